// libquillix-help as an application calls it, through its installed header:
// help files as quillix builds them and as damage leaves them, each opened
// from memory, by descriptor and by name, with every entry's state asserted.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <quillix/help.h>
#include <sys/inotify.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "support/help_file_cases.h"
#include "support/sanitizer.h"
#include "support/temp_dir.h"

// In tests/reader/from_c.c, compiled as C.
extern "C" const char* status_name_of(int value);
// Casting an int outside an enumeration's range can be undefined in C++, so the cast is left to a
// C file; the linkage has to be C here for the names to match when linking.
extern "C" const char* state_name_of(int value);

namespace quillix {
namespace {

using testing::built;
using testing::entry;
using testing::help_file_cases;
using testing::HelpFileCase;
using testing::TempDir;
using testing::write_file;

// The ways an application opens a file, each giving the status and the handle.
enum class Opening { memory, descriptor, name };
const char* name_of(Opening opening) {
  switch (opening) {
    case Opening::memory: return "memory";
    case Opening::descriptor: return "descriptor";
    case Opening::name: return "name";
  }
  // Reached only by a value that is no enumerator; without a default label a compiler can still
  // warn of a missing case.
  return "";
}

// The memory form leaves path alone; the other two write the bytes there first. The descriptor is
// closed before the caller reads any message, so the handle has to work without it.
qxh_status open_by(Opening opening, const std::string& bytes, unsigned count, const std::string& path,
                   qxh_file** file) {
  if (opening == Opening::memory) return qxh_open_memory(bytes.data(), bytes.size(), count, file);
  write_file(path, bytes);
  if (opening == Opening::name) return qxh_open(path.c_str(), count, file);
  const int fd = ::open(path.c_str(), O_RDONLY);
  // gtest's fatal ASSERT macros need a function returning void, so here a failure is recorded and
  // the function carries on.
  EXPECT_GE(fd, 0);
  const qxh_status status = qxh_open_fd(fd, count, file);
  // A close that succeeds shows that qxh_open_fd did not close the descriptor itself.
  EXPECT_EQ(::close(fd), 0);
  return status;
}

// The length bounds the copy, not a terminator, and the copy stays valid after the handle is
// closed.
std::string message_of(const qxh_file* file, unsigned k) {
  const char* bytes = nullptr;
  std::size_t length = 0;
  EXPECT_EQ(qxh_message(file, k, &bytes, &length), QXH_OK);
  return {bytes, length};
}

// The one table of built, stopped and damaged files, each opened three ways.
TEST(HelpReader, EveryEntryOfEveryBuiltStoppedAndDamagedFileInEveryOpening) {
  TempDir dir;
  for (const HelpFileCase& row : help_file_cases()) {
    for (const Opening opening : {Opening::memory, Opening::descriptor, Opening::name}) {
      SCOPED_TRACE(std::string(row.name) + ", opened from " + name_of(opening));
      static char not_a_handle;
      qxh_file* file = reinterpret_cast<qxh_file*>(&not_a_handle);  // to see a failed open clear it
      const qxh_status opened = open_by(opening, row.bytes, row.count, dir.file("help.hlp"), &file);
      ASSERT_EQ(opened, row.open) << qxh_status_name(opened);
      if (row.open != QXH_OK) {
        EXPECT_EQ(file, nullptr);
        continue;
      }
      ASSERT_NE(file, nullptr);
      EXPECT_EQ(qxh_count(file), row.count);
      EXPECT_EQ(qxh_size(file), row.bytes.size());
      ASSERT_EQ(row.entries.size(), row.count);
      for (unsigned k = 1; k <= row.count; ++k) {
        SCOPED_TRACE("entry " + std::to_string(k));
        const testing::ExpectedEntry& expected = row.entries[k - 1];
        ASSERT_TRUE(expected.state);
        qxh_entry e{};
        ASSERT_EQ(qxh_entry_at(file, k, &e, sizeof e), QXH_OK);
        EXPECT_EQ(e.state, *expected.state) << qxh_entry_state_name(e.state);
        EXPECT_STREQ(qxh_entry_state_name(e.state), testing::state_word(expected.state));
        EXPECT_EQ(e.offset, expected.offset);
        EXPECT_EQ(e.length, expected.length);
        EXPECT_EQ(e.unsigned_only != 0, expected.unsigned_only);
        const char* bytes = nullptr;
        std::size_t length = 0;
        const qxh_status read = qxh_message(file, k, &bytes, &length);
        switch (*expected.state) {
          case QXH_ENTRY_PRESENT:
          case QXH_ENTRY_EMPTY:
            ASSERT_EQ(read, QXH_OK);
            EXPECT_EQ(std::string(bytes, length), row.bytes.substr(expected.offset, expected.length));
            break;
          case QXH_ENTRY_PAST_END: EXPECT_EQ(read, QXH_ERR_PAST_END); break;
          case QXH_ENTRY_PLACEHOLDER:
          case QXH_ENTRY_HALF_WRITTEN: EXPECT_EQ(read, QXH_ERR_PLACEHOLDER); break;
          case QXH_ENTRY_INSIDE_TABLE: EXPECT_EQ(read, QXH_ERR_INSIDE_TABLE); break;
        }
      }
      qxh_entry e{};
      EXPECT_EQ(qxh_entry_at(file, 0, &e, sizeof e), QXH_ERR_NO_ENTRY);
      EXPECT_EQ(qxh_entry_at(file, row.count + 1, &e, sizeof e), QXH_ERR_NO_ENTRY);
      qxh_close(file);
    }
  }
}

TEST(HelpReader, TheTextsOfAHelpFileAsBuilt) {
  // "intro" stands before the first separator and belongs to no message. Message 1 keeps its inner
  // line end but not its last one, message 2 is empty because the next separator follows at once,
  // message 3 begins with the rest of its separator line after "/1 ", and message 4 has no source
  // at all.
  const std::string file_bytes = built("intro\r\n/\r\nFirst\r\nmessage\r\n/\r\n/1 Title\r\nx\r\n", 4);
  qxh_file* file = nullptr;
  ASSERT_EQ(qxh_open_memory(file_bytes.data(), file_bytes.size(), 4, &file), QXH_OK);
  EXPECT_EQ(message_of(file, 1), "First\r\nmessage");
  EXPECT_EQ(message_of(file, 2), "");
  EXPECT_EQ(message_of(file, 3), "Title\r\nx");
  EXPECT_EQ(message_of(file, 4), "");
  qxh_close(file);
}

// One message's text as UTF-8 glyphs, through a buffer of the size it needs.
std::string text_of(const std::string& message) {
  // The one-entry table takes 4 bytes, so the text starts at offset 4; the message's size has to
  // fit 16 bits.
  const std::string file_bytes = entry(4, static_cast<unsigned>(message.size())) + message;
  qxh_file* file = nullptr;
  EXPECT_EQ(qxh_open_memory(file_bytes.data(), file_bytes.size(), 1, &file), QXH_OK);
  std::size_t needed = 0;
  // Even an empty text does not fit 0 bytes, because of its NUL. The needed length leaves that NUL
  // out, hence the + 1 below.
  EXPECT_EQ(qxh_message_text(file, 1, nullptr, 0, &needed), QXH_ERR_TOO_SMALL);
  // Filled with 'x' so that the NUL checked at text[needed] can only be one the call wrote.
  std::string text(needed + 1, 'x');
  std::size_t written = 0;
  EXPECT_EQ(qxh_message_text(file, 1, text.data(), text.size(), &written), QXH_OK);
  EXPECT_EQ(written, needed);
  EXPECT_EQ(text[needed], '\0');
  qxh_close(file);
  text.resize(needed);
  return text;
}

TEST(HelpReader, TextIsGlyphsWithCrLfAsLineEnds) {
  // Text can be shorter or longer than its message: "ab\r\ncd" shrinks from 6 bytes to 5, while
  // the five bytes from 7F to FF grow to 12. Literals are split before a b, which a hex escape
  // would take as one more digit, and the string with byte 0 is given its length because the NUL
  // would otherwise end it.
  const struct {
    std::string message;
    std::string text;
  } cases[] = {
      {"ab\r\ncd", "ab\ncd"},
      {"\r\n\r\n", "\n\n"},
      {"a\rb",
       "a\xE2\x99\xAA"
       "b"},  // a lone CR is its glyph, a note
      {"a\nb",
       "a\xE2\x97\x99"
       "b"},                                        // so is a lone LF
      {"\r\r\n", "\xE2\x99\xAA\n"},                 // CR CR LF: a glyph, a line end
      {"\n\r", "\xE2\x97\x99\xE2\x99\xAA"},         // LF CR is no line end
      {"x\r", "x\xE2\x99\xAA"},                     // a CR at the end
      {std::string("\0\x01", 2), " \xE2\x98\xBA"},  // byte 0 a blank, 1 a face
      {"\x1F\x20\x7E", "\xE2\x96\xBC ~"},           // the edges of printable ASCII
      {"\x7F\x80\xB0\xE1\xFF", "\xE2\x8C\x82\xC3\x87\xE2\x96\x91\xC3\x9F\xC2\xA0"},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(text_of(c.message), c.text) << c.message;
}

// Every buffer size from 0 to one more than the result takes, on a message
// of glyphs of 1, 2 and 3 bytes: the copies say the length they need each
// time; a copy that does not fit writes nothing, a text that does not fit
// leaves an empty text; nothing is ever written past size.
TEST(HelpReader, CopiesFitEveryBufferSizeOrSaySoAndNeverWritePastIt) {
  // a, a face (3 bytes), e acute (2), a line end, b, a block (3), sharp s (2).
  const std::string message = "a\x01\x82\r\nb\xDB\xE1";
  const std::string text = "a\xE2\x98\xBA\xC3\xA9\nb\xE2\x96\x88\xC3\x9F";
  const std::string file_bytes = entry(4, static_cast<unsigned>(message.size())) + message;
  qxh_file* file = nullptr;
  ASSERT_EQ(qxh_open_memory(file_bytes.data(), file_bytes.size(), 1, &file), QXH_OK);
  constexpr std::size_t guard = 8;
  constexpr char untouched = '#';
  for (std::size_t size = 0; size <= text.size() + 2; ++size) {
    SCOPED_TRACE("size " + std::to_string(size));
    std::string buffer(size + guard, untouched);
    std::size_t needed = 0;
    const qxh_status copied = qxh_message_copy(file, 1, buffer.data(), size, &needed);
    EXPECT_EQ(needed, message.size());
    if (size < message.size()) {
      EXPECT_EQ(copied, QXH_ERR_TOO_SMALL);
      EXPECT_EQ(buffer, std::string(size + guard, untouched));
    } else {
      EXPECT_EQ(copied, QXH_OK);
      EXPECT_EQ(buffer, message + std::string(size + guard - message.size(), untouched));
    }

    buffer.assign(size + guard, untouched);
    needed = 0;
    const qxh_status written = qxh_message_text(file, 1, buffer.data(), size, &needed);
    EXPECT_EQ(needed, text.size());
    if (size <= text.size()) {
      EXPECT_EQ(written, QXH_ERR_TOO_SMALL);
      if (size > 0) {
        EXPECT_EQ(buffer[0], '\0');
      }
    } else {
      EXPECT_EQ(written, QXH_OK);
      EXPECT_EQ(buffer.substr(0, text.size() + 1), text + '\0');
    }
    EXPECT_EQ(buffer.substr(size), std::string(guard, untouched));
  }
  qxh_close(file);
}

TEST(HelpReader, RefusesNullPointersAndNumbersOutsideTheTable) {
  const std::string file_bytes = entry(4, 1) + "x";
  qxh_file* file = nullptr;
  EXPECT_EQ(qxh_open_memory(file_bytes.data(), file_bytes.size(), 1, nullptr), QXH_ERR_ARGUMENT);
  EXPECT_EQ(qxh_open_memory(nullptr, 5, 1, &file), QXH_ERR_ARGUMENT);
  EXPECT_EQ(qxh_open_memory(nullptr, 0, 0, &file), QXH_OK);
  qxh_close(file);
  EXPECT_EQ(qxh_open(nullptr, 0, &file), QXH_ERR_ARGUMENT);
  EXPECT_EQ(file, nullptr);
  ASSERT_EQ(qxh_open_memory(file_bytes.data(), file_bytes.size(), 1, &file), QXH_OK);
  const char* bytes = nullptr;
  std::size_t length = 0;
  char buffer[4];
  EXPECT_EQ(qxh_message(file, 1, nullptr, &length), QXH_ERR_ARGUMENT);
  EXPECT_EQ(qxh_message(file, 1, &bytes, nullptr), QXH_ERR_ARGUMENT);
  EXPECT_EQ(qxh_message(nullptr, 1, &bytes, &length), QXH_ERR_ARGUMENT);
  EXPECT_EQ(qxh_message_copy(file, 1, nullptr, 4, nullptr), QXH_ERR_ARGUMENT);
  EXPECT_EQ(qxh_message_text(file, 1, nullptr, 4, nullptr), QXH_ERR_ARGUMENT);
  EXPECT_EQ(qxh_entry_at(file, 1, nullptr, sizeof(qxh_entry)), QXH_ERR_ARGUMENT);
  for (const unsigned k : {0u, 2u}) {
    EXPECT_EQ(qxh_message(file, k, &bytes, &length), QXH_ERR_NO_ENTRY);
    EXPECT_EQ(qxh_message_copy(file, k, buffer, sizeof buffer, nullptr), QXH_ERR_NO_ENTRY);
    EXPECT_EQ(qxh_message_text(file, k, buffer, sizeof buffer, nullptr), QXH_ERR_NO_ENTRY);
  }
  EXPECT_EQ(qxh_count(nullptr), 0u);
  EXPECT_EQ(qxh_size(nullptr), 0u);
  qxh_close(nullptr);
  qxh_close(file);
}

TEST(HelpReader, EveryStatusAndStateHasItsOwnName) {
  std::vector<std::string> names;
  for (int s = QXH_OK; s <= QXH_ERR_INSIDE_TABLE; ++s)
    names.emplace_back(qxh_status_name(static_cast<qxh_status>(s)));
  for (int s = QXH_ENTRY_PRESENT; s <= QXH_ENTRY_INSIDE_TABLE; ++s) {
    const auto state = static_cast<qxh_entry_state>(s);
    names.emplace_back(qxh_entry_state_name(state));
    // The names quillix-inspect --json gives.
    EXPECT_STREQ(qxh_entry_state_name(state), testing::state_word(state));
  }
  // Values outside the enumerations, as a C caller may pass them.
  names.emplace_back(status_name_of(99));
  names.emplace_back(state_name_of(-1));
  for (std::size_t i = 0; i < names.size(); ++i) {
    EXPECT_FALSE(names[i].empty());
    for (std::size_t j = 0; j < i; ++j) EXPECT_NE(names[i], names[j]);
  }
}

TEST(HelpReader, ADescriptorIsReadWhereItStandsAndLeftOpenWhereItWas) {
  TempDir dir;
  write_file(dir.file("help.hlp"), built("/\r\nabc\r\n/\r\n", 3));
  const int fd = ::open(dir.file("help.hlp").c_str(), O_RDONLY);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(::lseek(fd, 5, SEEK_SET), 5);
  qxh_file* file = nullptr;
  ASSERT_EQ(qxh_open_fd(fd, 3, &file), QXH_OK);
  EXPECT_EQ(::lseek(fd, 0, SEEK_CUR), 5);
  // The file changing afterwards changes nothing in the handle.
  write_file(dir.file("help.hlp"), "");
  EXPECT_EQ(message_of(file, 1), "abc");
  qxh_close(file);
  EXPECT_EQ(::close(fd), 0);
}

TEST(HelpReader, WhatIsNotARegularFileHoldsNoTable) {
  TempDir dir;
  qxh_file* file = nullptr;
  errno = 0;
  EXPECT_EQ(qxh_open(dir.file("absent.hlp").c_str(), 0, &file), QXH_ERR_SYSTEM);
  EXPECT_EQ(errno, ENOENT);
  EXPECT_EQ(qxh_open(dir.path().c_str(), 0, &file), QXH_ERR_SYSTEM);
  EXPECT_EQ(errno, EISDIR);
  EXPECT_EQ(qxh_open_fd(-1, 0, &file), QXH_ERR_SYSTEM);
  EXPECT_EQ(errno, EBADF);
  // A device and a FIFO without a writer: nothing is read, nothing waits.
  ASSERT_EQ(::mkfifo(dir.file("fifo").c_str(), 0600), 0);
  for (const std::string& path : {std::string("/dev/zero"), dir.file("fifo")}) {
    EXPECT_EQ(qxh_open(path.c_str(), 1, &file), QXH_ERR_SHORT_TABLE) << path;
    ASSERT_EQ(qxh_open(path.c_str(), 0, &file), QXH_OK) << path;
    EXPECT_EQ(qxh_size(file), 0u);
    qxh_close(file);
  }
}

// A look at a FIFO opens it not: opening it would complete the open of a
// writer waiting on it, whose writes would then meet a closed pipe.
TEST(HelpReader, AFifoIsLookedAtNotOpened) {
  TempDir dir;
  const std::string fifo = dir.file("fifo");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const int watch = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  ASSERT_GE(watch, 0);
  ASSERT_GE(::inotify_add_watch(watch, fifo.c_str(), IN_OPEN), 0);
  qxh_file* file = nullptr;
  EXPECT_EQ(qxh_open(fifo.c_str(), 1, &file), QXH_ERR_SHORT_TABLE);
  ASSERT_EQ(qxh_open(fifo.c_str(), 0, &file), QXH_OK);
  EXPECT_EQ(qxh_size(file), 0u);
  qxh_close(file);
  char events[4096];
  EXPECT_EQ(::read(watch, events, sizeof events), -1) << "the FIFO was opened";
  // The watch itself sees an open.
  const int fd = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(fd, 0);
  EXPECT_GT(::read(watch, events, sizeof events), 0);
  EXPECT_EQ(::close(fd), 0);
  EXPECT_EQ(::close(watch), 0);
}

// qxh_entry grows only at its end: qxh_entry_at fills the size the caller
// gives, from the first structure's on, and sets to 0 what lies past the
// structure it knows.
TEST(HelpReader, AnEntryIsStoredInTheSizeTheCallerGives) {
  const std::string file_bytes = entry(4, 1) + "x";
  qxh_file* file = nullptr;
  ASSERT_EQ(qxh_open_memory(file_bytes.data(), file_bytes.size(), 1, &file), QXH_OK);
  struct Later {
    qxh_entry known;
    unsigned added[3];
  };
  Later later{};
  std::memset(&later, 0xA5, sizeof later);
  ASSERT_EQ(qxh_entry_at(file, 1, &later.known, sizeof later), QXH_OK);
  EXPECT_EQ(later.known.offset, 4u);
  EXPECT_EQ(later.known.length, 1u);
  EXPECT_EQ(later.known.state, QXH_ENTRY_PRESENT);
  for (const unsigned added : later.added) EXPECT_EQ(added, 0u);
  struct Guarded {
    qxh_entry known;
    unsigned char after[8];
  };
  Guarded guarded{};
  std::memset(&guarded, 0xA5, sizeof guarded);
  ASSERT_EQ(qxh_entry_at(file, 1, &guarded.known, sizeof guarded.known), QXH_OK);
  EXPECT_EQ(guarded.known.offset, 4u);
  for (const unsigned char byte : guarded.after) EXPECT_EQ(byte, 0xA5);
  // Less than the first structure's 16 bytes is refused, and nothing is written.
  for (const std::size_t size : {std::size_t{0}, std::size_t{15}}) {
    std::memset(&guarded, 0xA5, sizeof guarded);
    EXPECT_EQ(qxh_entry_at(file, 1, &guarded.known, size), QXH_ERR_ARGUMENT);
    EXPECT_EQ(guarded.known.offset, 0xA5A5A5A5u);
  }
  qxh_close(file);
}

#ifndef QUILLIX_ADDRESS_SANITIZER
// The address space of this process in bytes.
std::optional<long> address_space() {
  FILE* statm = std::fopen("/proc/self/statm", "r");
  if (statm == nullptr) return std::nullopt;
  long pages = 0;
  const bool read = std::fscanf(statm, "%ld", &pages) == 1;
  std::fclose(statm);
  if (!read) return std::nullopt;
  return pages * ::sysconf(_SC_PAGESIZE);
}
#endif

TEST(HelpReader, TakesInOnlyWhatTheEntriesReachHoweverLongTheFile) {
#ifdef QUILLIX_ADDRESS_SANITIZER
  GTEST_SKIP() << "AddressSanitizer reserves more address space than any limit here allows";
#else
  // Measured before the fork: the child starts with a copy of this address space, so its limit can
  // be set relative to this size.
  const std::optional<long> space = address_space();
  ASSERT_TRUE(space);
  TempDir dir;
  // 2 GiB, sparse: its table points at its start.
  const std::string big = dir.file("big.hlp");
  // "hello" follows the 8-byte table, at offset 8. The second entry ends at 65537, the farthest
  // that either entry reaches; truncate then extends the file with bytes that read as zero.
  write_file(big, entry(8, 5) + entry(65535, 2) + "hello");
  ASSERT_EQ(::truncate(big.c_str(), 2L * 1024 * 1024 * 1024), 0);
  // An unprivileged process cannot raise a hard limit again once it is lowered, so the limit is
  // set in a child and the test process keeps its own.
  const pid_t pid = ::fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    // 16 MiB more address space than there is now: far less than the file.
    const rlimit limit{static_cast<rlim_t>(*space + 16L * 1024 * 1024),
                       static_cast<rlim_t>(*space + 16L * 1024 * 1024)};
    // The child reports through its exit code and leaves with _exit, so neither gtest's exit
    // handling nor the destructor of dir runs in it.
    if (::setrlimit(RLIMIT_AS, &limit) != 0) ::_exit(3);
    qxh_file* file = nullptr;
    if (qxh_open(big.c_str(), 2, &file) != QXH_OK) ::_exit(1);
    const char* bytes = nullptr;
    std::size_t length = 0;
    if (qxh_message(file, 1, &bytes, &length) != QXH_OK || std::string(bytes, length) != "hello") ::_exit(2);
    qxh_close(file);
    ::_exit(0);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  // False when a signal ended the child, in which case there is no exit code to read.
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "1: the open failed, 2: the text is wrong, 3: no limit could be set";
#endif
}

}  // namespace
}  // namespace quillix
