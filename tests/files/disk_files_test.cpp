// The host files reached by path, on real files and links: the identity
// rules of the build's opens, decided on the opened descriptor before
// anything is locked or changed, and a disk file that fills up.
#include "files/disk_files.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>

#include "support/failure_of.h"
#include "support/temp_dir.h"

namespace quillix {
namespace {

using testing::failure_of;
using testing::read_file;
using testing::TempDir;
using testing::write_file;

TEST(HostOpens, TheOpenForWritingRefusesAnOpenFileReachedThroughAnyName) {
  TempDir dir;
  write_file(dir.file("help.txt"), "source");
  host::HostFile source = open_for_reading(dir.file("help.txt"));
  ASSERT_EQ(::symlink("help.txt", dir.file("soft").c_str()), 0);
  ASSERT_EQ(::link(dir.file("help.txt").c_str(), dir.file("hard").c_str()), 0);
  const host::FileIdentity open_files[] = {source.identity};
  for (const char* name : {"help.txt", "soft", "hard"}) {
    // The source's shared lock would give "Permission denied": the identity
    // is told before the lock is asked for.
    EXPECT_EQ(failure_of([&] { open_for_writing(dir.file(name), open_files); }), 55) << name;
  }
  EXPECT_EQ(read_file(dir.file("help.txt")), "source");
  host::HostFile other = open_for_writing(dir.file("other.hlp"), open_files);
  EXPECT_NE(other.identity, source.identity);
  ::close(other.fd);
  ::close(source.fd);
}

// A directory is no file for any of the opens, the open for reading's
// included: there it is not a missing file but one the access is refused
// to, "Path/File access error".
TEST(HostOpens, ADirectoryIsRefusedWithAnAccessError) {
  TempDir dir;
  ASSERT_EQ(::mkdir(dir.file("folder").c_str(), 0755), 0);
  for (const std::string& name : {dir.file("folder"), dir.file("folder/")}) {
    EXPECT_EQ(failure_of([&] { open_for_reading(name); }), 75) << name;
    EXPECT_EQ(failure_of([&] { open_for_writing(name, {}); }), 75) << name;
    EXPECT_EQ(failure_of([&] { open_for_update(name, std::nullopt); }), 75) << name;
  }
}

TEST(HostOpens, TheOpenForRecordUpdateTakesOnlyTheExpectedFileOrANewOne) {
  TempDir dir;
  write_file(dir.file("out.hlp"), "help file");
  write_file(dir.file("third.txt"), "third");
  host::HostFile written = open_for_reading(dir.file("out.hlp"));
  const host::FileIdentity expected = written.identity;
  ::close(written.fd);

  host::HostFile again = open_for_update(dir.file("out.hlp"), expected);
  EXPECT_EQ(again.identity, expected);
  ::close(again.fd);

  ASSERT_EQ(::rename(dir.file("out.hlp").c_str(), dir.file("out.old").c_str()), 0);
  ASSERT_EQ(::symlink("third.txt", dir.file("out.hlp").c_str()), 0);
  EXPECT_EQ(failure_of([&] { open_for_update(dir.file("out.hlp"), expected); }), 75);
  ASSERT_EQ(::unlink(dir.file("out.hlp").c_str()), 0);
  ASSERT_EQ(::symlink("nowhere.txt", dir.file("out.hlp").c_str()), 0);
  EXPECT_EQ(failure_of([&] { open_for_update(dir.file("out.hlp"), expected); }), 75);
  EXPECT_FALSE(testing::file_exists(dir.file("nowhere.txt")));
  EXPECT_EQ(read_file(dir.file("third.txt")), "third");

  ASSERT_EQ(::unlink(dir.file("out.hlp").c_str()), 0);
  host::HostFile created = open_for_update(dir.file("out.hlp"), expected);
  EXPECT_NE(created.identity, expected);
  ::close(created.fd);
  EXPECT_EQ(read_file(dir.file("out.hlp")), "");
}

// Writes a block to a help file on a disk that takes only 100 bytes (a file
// size limit stands for the full disk), in a child of its own so that the
// limit holds nowhere else. The child exits with 0 when "Disk full" was
// raised with the file given up: its descriptor closed, so its lock is free
// for another open, and a later close does nothing.
[[noreturn]] void fill_the_disk(const std::string& path) {
  std::signal(SIGXFSZ, SIG_IGN);
  const rlimit limit{100, RLIM_INFINITY};
  if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) std::_Exit(3);
  const std::unique_ptr<OpenFile> file =
      open_host_file(path, OpenPurpose::write, std::nullopt, {}, std::nullopt);
  const std::string block(write_block_size, 'x');
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(block.data());
  const int failure = failure_of([&] { file->write(bytes, block.size()); });
  if (failure != 61) {
    std::fprintf(stderr, "the write gave failure %d, not 61\n", failure);
    std::_Exit(1);
  }
  const int other = ::open(path.c_str(), O_WRONLY);
  if (other < 0 || ::flock(other, LOCK_EX | LOCK_NB) != 0) {
    std::fprintf(stderr, "the file was not given up: its lock is still held\n");
    std::_Exit(2);
  }
  if (failure_of([&] { file->close(); }) != 0) {
    std::fprintf(stderr, "a close after the failure raised one again\n");
    std::_Exit(4);
  }
  std::fprintf(stderr, "given up\n");
  std::_Exit(0);
}

TEST(DiskFull, TheFileIsGivenUpBeforeTheFailureAndKeepsWhatTheDiskTook) {
  TempDir dir;
  write_file(dir.file("full.hlp"), "old content");
  EXPECT_EXIT(fill_the_disk(dir.file("full.hlp")), ::testing::ExitedWithCode(0), "given up");
  EXPECT_EQ(read_file(dir.file("full.hlp")), std::string(100, 'x'));
}

}  // namespace
}  // namespace quillix
