// The read-only input file, told apart on its open descriptor.
#include "host/input_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <optional>
#include <string>
#include <thread>

#include "support/temp_dir.h"

namespace quillix::host {
namespace {

using testing::TempDir;
using testing::write_file;

// Everything the file gives from where it stands, in reads of size bytes.
std::string read_to_end(InputFile& file, std::size_t size) {
  std::string bytes;
  std::string buffer(size, '\0');
  for (;;) {
    const Transferred read = file.read_some(buffer.data(), buffer.size());
    EXPECT_EQ(read.error, 0);
    // An error ends the loop just as the end of the file does, so a failing read cannot repeat for
    // ever.
    if (read.error != 0 || read.bytes == 0) return bytes;
    bytes.append(buffer, 0, read.bytes);
  }
}

bool is_open(int fd) { return ::fcntl(fd, F_GETFD) != -1; }

struct KindCase {
  const char* name;
  std::string path;  // under the scratch folder when relative
  int error;
  // No value where there is no size to give, which differs from the 0 of an empty file.
  std::optional<std::uint64_t> size;
  bool char_device;
};

TEST(InputFile, TellsEachKindApartOnItsDescriptor) {
  TempDir dir;
  write_file(dir.file("help.txt"), "/\r\nabc\r\n");
  write_file(dir.file("empty.txt"), "");
  ASSERT_EQ(::mkfifo(dir.file("fifo").c_str(), 0600), 0);
  const KindCase cases[] = {
      {"a regular file has its size", "help.txt", 0, 8, false},
      {"an empty regular file has size 0", "empty.txt", 0, 0, false},
      {"a directory is refused", ".", EISDIR, std::nullopt, false},
      {"a missing file gives the open's error", "absent.txt", ENOENT, std::nullopt, false},
      {"a device has no size", "/dev/null", 0, std::nullopt, true},
  };
  for (const KindCase& c : cases) {
    SCOPED_TRACE(c.name);
    const InputFile file(c.path[0] == '/' ? c.path : dir.file(c.path));
    EXPECT_EQ(file.error(), c.error);
    EXPECT_EQ(file.size(), c.size);
    EXPECT_EQ(file.char_device(), c.char_device);
    // A directory can be opened for reading and is refused after that, so its descriptor is held
    // along with EISDIR; the missing file alone has none.
    EXPECT_EQ(file.descriptor() >= 0, c.error != ENOENT);
  }
  // A FIFO is neither sized nor a device; it is read as it comes.
  std::thread writer([&] { write_file(dir.file("fifo"), "through the fifo"); });
  // Opening a FIFO to write waits for a reader, so the writer needs a thread of its own while this
  // one opens the other end.
  InputFile fifo(dir.file("fifo"));
  EXPECT_EQ(fifo.error(), 0);
  EXPECT_FALSE(fifo.size());
  EXPECT_FALSE(fifo.char_device());
  // 16 bytes through a buffer of 5 take at least four reads; the end comes when the writer closes.
  EXPECT_EQ(read_to_end(fifo, 5), "through the fifo");
  writer.join();
}

TEST(InputFile, ReadsAFileWholeInAnyReadSize) {
  TempDir dir;
  std::string bytes;
  // As 7 is odd, i * 7 runs through all 256 byte values, NUL and line ends among them, so a read
  // that stopped at one or changed it would show.
  for (int i = 0; i < 5000; ++i) bytes += static_cast<char>(i * 7);
  write_file(dir.file("bytes"), bytes);
  // 5000 is no multiple of 7 or 4096, so the last pieces are short, of 2 and 904 bytes; 65536 has
  // room for the whole file.
  for (const std::size_t size : {1, 7, 4096, 65536}) {
    InputFile file(dir.file("bytes"));
    EXPECT_EQ(read_to_end(file, size), bytes) << size;
  }
}

TEST(InputFile, ClosesWhatItOpenedAndLeavesStandardInputOpen) {
  TempDir dir;
  write_file(dir.file("a"), "a");
  int fd = -1;
  {
    InputFile file(dir.file("a"));
    fd = file.descriptor();
    ASSERT_TRUE(is_open(fd));
    // Both objects end with this block; had both kept the number, it would be closed twice.
    InputFile moved(std::move(file));
    EXPECT_EQ(moved.descriptor(), fd);
    EXPECT_EQ(file.descriptor(), -1);  // NOLINT(bugprone-use-after-move): the moved-from file gives it up
  }
  EXPECT_FALSE(is_open(fd));

  // Standard input is shared by the whole test program, so a copy is kept to put back.
  const int saved = ::dup(STDIN_FILENO);
  ASSERT_GE(saved, 0);
  const int null = ::open("/dev/null", O_RDONLY);
  ASSERT_GE(null, 0);
  ASSERT_EQ(::dup2(null, STDIN_FILENO), STDIN_FILENO);
  ::close(null);
  {
    InputFile input = InputFile::standard_input();
    EXPECT_EQ(input.descriptor(), STDIN_FILENO);
    EXPECT_EQ(input.error(), 0);
    EXPECT_TRUE(input.char_device());
  }
  EXPECT_TRUE(is_open(STDIN_FILENO));
  ::dup2(saved, STDIN_FILENO);
  ::close(saved);
}

TEST(InputFile, WaitsOnADescriptorLeftNonBlocking) {
  int ends[2];
  ASSERT_EQ(::pipe(ends), 0);
  // The flag belongs to the open pipe end, not to its number, so it still holds once dup2 has made
  // that end standard input.
  ASSERT_EQ(::fcntl(ends[0], F_SETFL, ::fcntl(ends[0], F_GETFL) | O_NONBLOCK), 0);
  const int saved = ::dup(STDIN_FILENO);
  ASSERT_EQ(::dup2(ends[0], STDIN_FILENO), STDIN_FILENO);
  ::close(ends[0]);
  // The bytes come later than the first read: a read that gave up with
  // EAGAIN would report an error, or an end.
  std::thread writer([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(::write(ends[1], "late", 4), 4);
    ::close(ends[1]);
  });
  {
    InputFile input = InputFile::standard_input();
    EXPECT_EQ(read_to_end(input, 16), "late");
  }
  writer.join();
  ::dup2(saved, STDIN_FILENO);
  ::close(saved);
}

}  // namespace
}  // namespace quillix::host
