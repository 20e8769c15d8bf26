// quillix-build as make and CI run it: the same bytes as quillix from the
// same source and count, the failures that leave the old help file as it
// was, UTF-8 sources and their round trip through quillix-inspect, a
// terminal that receives nothing, and a make session on the example.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "support/other_user.h"
#include "support/run_program.h"
#include "support/temp_dir.h"

namespace quillix {
namespace {

using testing::read_file;
using testing::run_command;
using testing::RunOptions;
using testing::RunResult;
using testing::TempDir;
using testing::write_file;

// Runs the real programs as child processes in temporary folders and judges them by exit status,
// standard output, standard error and the files left behind. For the byte comparisons, quillix
// first makes a reference help file from the same source and count, and the build's file must
// equal it. The failure tests record the folder before the run and compare it afterwards, and the
// signal, pipe and terminal tests hold the child at a known point with a FIFO, a pipe or a
// pseudo-terminal. Folders are not shared between tests, and fixed seeds make the random sources
// repeatable.
RunResult build(const std::string& directory, std::vector<std::string> arguments,
                const std::string& input = "") {
  // Designated initializers have to follow the order in which the struct declares its members, so
  // a new option goes in at its declared place.
  return run_command({.input = input,
                      .directory = directory,
                      .arguments = std::move(arguments),
                      .program = QUILLIX_BUILD,
                      .output_to_file = true});
}

// What quillix itself makes of src.txt with the count, as out.hlp.
std::string built_by_quillix(const TempDir& dir, int count) {
  // The answers to quillix's three questions, each ended by CR LF: for count 5 the input is
  // src.txt, out.hlp and 5.
  const auto run =
      testing::run_quillix({"src.txt\r\nout.hlp\r\n" + std::to_string(count) + "\r\n", dir.path()});
  // An ASSERT macro returns without a value and cannot be used in a function that returns a
  // string; after a failure here the caller goes on and compares what was read.
  EXPECT_EQ(run.exit_status, 0);
  return read_file(dir.file("out.hlp"));
}

// Lists one level, folders and dot files included, so a forgotten temporary file shows up whatever
// its name.
std::vector<std::string> names_in(const std::string& directory) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(directory))
    names.push_back(entry.path().filename().string());
  // A directory is read in no particular order; sorting lets the result be compared with a literal
  // list.
  std::sort(names.begin(), names.end());
  return names;
}

// A source over all 256 bytes, with line ends, marker lines, NULs and byte
// 26 made frequent enough to matter.
std::string random_source(std::mt19937& random) {
  std::string source;
  // The length to reach, not the exact one: the last piece added can be three bytes long and
  // overshoot it by two. A size of 0 gives an empty source.
  const std::size_t size = std::uniform_int_distribution<std::size_t>(0, 3000)(random);
  std::uniform_int_distribution<int> kind(0, 99);
  std::uniform_int_distribution<int> byte(0, 255);
  while (source.size() < size) {
    // Out of 100 draws, 8 give CR LF, 2 a lone CR, 2 a lone LF and 4 a line that starts with the
    // marker; nearly all the rest give one byte of any value.
    const int k = kind(random);
    if (k < 8) {
      source += "\r\n";
    } else if (k < 10) {
      source += '\r';
    } else if (k < 12) {
      source += '\n';
    } else if (k < 16) {
      source += "\r\n/";
    } else if (k == 16 && kind(random) < 10) {
      // Needs a 16, one draw in 100, and then a second draw below 10, so about one piece in 1000.
      // When the second draw fails, the piece is an ordinary random byte.
      source += '\x1a';
    } else {
      source += static_cast<char>(byte(random));
    }
  }
  return source;
}

// A source whose lines survive the way back from a help file: no NUL, no
// byte 26, no carriage return inside a line, and a line feed only inside a
// line, not at its start or end.
std::string round_trip_source(std::mt19937& random) {
  std::string source;
  // Zero lines is a valid draw and gives an empty source.
  const int lines = std::uniform_int_distribution<int>(0, 60)(random);
  std::uniform_int_distribution<int> byte(0, 255);
  std::uniform_int_distribution<int> length(0, 40);
  for (int i = 0; i < lines; ++i) {
    std::string line = i % 5 == 0 ? "/" : "";
    for (int n = length(random); n > 0; --n) {
      const int b = byte(random);
      // A dropped byte still uses up its draw, so a line can be shorter than the length drawn,
      // down to nothing.
      if (b == 0 || b == '\r' || b == 26) continue;
      if (b == '\n' && (line.empty() || n == 1)) continue;
      line += static_cast<char>(b);
    }
    source += line + "\r\n";
  }
  return source;
}

// One source with its count. The count goes both to quillix as its third answer and to the
// programs as an argument, so it has to stay within 0 to 64; the name serves only to trace a
// failure.
struct SameBytesCase {
  std::string name;
  std::string source;
  int count;
};

std::vector<SameBytesCase> same_bytes_cases() {
  // The edges of the count: 5 is one more than the example's four messages, 0 leaves no table
  // entry, and 64 is the largest table, here with no message to fill it.
  std::vector<SameBytesCase> cases{{"the example", read_file(QUILLIX_EXAMPLES "/ledger.txt"), 5},
                                   {"the example, N = 0", read_file(QUILLIX_EXAMPLES "/ledger.txt"), 0},
                                   {"empty, N = 64", "", 64}};
  // The seed makes a failing case come back on the next run. The generator's numbers are fixed by
  // the standard but the distributions are not, so another standard library may draw other
  // sources.
  std::mt19937 random(18);
  for (int i = 0; i < 30; ++i) {
    // A braced list is evaluated from left to right, so the source is drawn before the count;
    // swapping the members would change the cases.
    cases.push_back({"random source " + std::to_string(i), random_source(random),
                     std::uniform_int_distribution<int>(0, 64)(random)});
  }
  return cases;
}

TEST(QuillixBuild, WritesTheBytesQuillixWritesFromTheSameSourceAndCount) {
  for (const SameBytesCase& c : same_bytes_cases()) {
    SCOPED_TRACE(c.name);
    // A folder for each case: a help file left by the case before would upset the checks for files
    // that must not exist.
    TempDir dir;
    write_file(dir.file("src.txt"), c.source);
    const std::string expected = built_by_quillix(dir, c.count);
    const std::string n = std::to_string(c.count);

    // Without the check the build has to accept whatever quillix accepts, stray control bytes
    // included.
    const RunResult unchecked = build(dir.path(), {"--no-check", "-n", n, "-o", "plain.hlp", "src.txt"});
    EXPECT_EQ(unchecked.exit_status, 0) << unchecked.errors;
    // Compared inside EXPECT_TRUE so that a mismatch does not print two binary files into the log.
    EXPECT_TRUE(read_file(dir.file("plain.hlp")) == expected);

    // With the check: the same bytes, or an error and no help file at all.
    const RunResult checked = build(dir.path(), {"-q", "-n", n, "-o", "checked.hlp", "src.txt"});
    // A random source may rightly fail the check, so both outcomes are allowed here, but a refusal
    // must be status 1 with an error and no file.
    if (checked.exit_status == 0) {
      EXPECT_TRUE(read_file(dir.file("checked.hlp")) == expected);
    } else {
      EXPECT_EQ(checked.exit_status, 1);
      EXPECT_NE(checked.errors.find(": error: "), std::string::npos) << checked.errors;
      EXPECT_FALSE(testing::file_exists(dir.file("checked.hlp")));
    }
    // Standard input in (kept for the build while the check reads it),
    // standard output out: the same bytes, or the same error.
    const RunResult piped = build(dir.path(), {"-q", "-n", n, "-o", "-", "-"}, c.source);
    // Compared with the run on the file, not with 0, because the check must decide the same way
    // wherever the bytes come from.
    EXPECT_EQ(piped.exit_status, checked.exit_status) << piped.errors;
    if (piped.exit_status == 0) {
      EXPECT_TRUE(piped.output == expected);
    }
    EXPECT_EQ(names_in(dir.path()),
              (std::vector<std::string>{"checked.hlp", "out.hlp", "plain.hlp", "src.txt"}))
        << "only the help files asked for, no temporary file";
  }
}

TEST(QuillixBuild, WithoutACountTakesTheSourcesMessagesAndTheDefaultName) {
  TempDir dir;
  write_file(dir.file("src.txt"), read_file(QUILLIX_EXAMPLES "/ledger.txt"));
  const std::string expected = built_by_quillix(dir, 4);  // the example has four messages
  // With no -n the count comes from the source, and with no -o the name comes from src.txt by
  // changing its ending.
  const RunResult run = build(dir.path(), {"-v", "src.txt"});
  EXPECT_EQ(run.exit_status, 0);
  EXPECT_TRUE(read_file(dir.file("src.hlp")) == expected);
  // The sizes fit together: four entries of 4 bytes are 16, and 483 bytes of source make 499. That
  // is 0.76% of 65,536, shown as 1%. The note about the empty message does not change the exit
  // status.
  EXPECT_EQ(run.errors,
            "src.txt:9:1: note: message 3 is empty\n"
            "quillix-build: src.txt: 4 messages of 0 to 121 bytes (324 in all); source 483 bytes; help file "
            "499 bytes, 1% of the 65,536 a 16-bit offset reaches\n");
  EXPECT_TRUE(run.output.empty());
}

TEST(QuillixBuild, TheHelpFileReplacedThroughALinkKeepsTheLinkAndThePermissions) {
  TempDir dir;
  write_file(dir.file("src.txt"), "/\r\nabc\r\n");
  std::filesystem::create_directory(dir.file("real"));
  write_file(dir.file("real/help.hlp"), "old");
  // A mode that a new file would not get under the usual umask, so a replacement that forgets to
  // copy the permissions is noticed.
  ASSERT_EQ(::chmod(dir.file("real/help.hlp").c_str(), 0640), 0);
  // A relative target is resolved from the link's own folder, not from the working directory of
  // whoever opens it.
  std::filesystem::create_symlink("real/help.hlp", dir.file("link.hlp"));
  const RunResult run = build(dir.path(), {"-o", "link.hlp", "src.txt"});
  EXPECT_EQ(run.exit_status, 0) << run.errors;
  EXPECT_TRUE(std::filesystem::is_symlink(dir.file("link.hlp")));
  // One entry of two little-endian 16-bit numbers, then the source: the text abc starts at byte 7,
  // after 4 bytes of table and 3 of marker line, and is 3 bytes long. The length 12 is given
  // because the literal holds NULs.
  EXPECT_EQ(read_file(dir.file("real/help.hlp")), std::string("\x07\x00\x03\x00/\r\nabc\r\n", 12));
  struct stat st {};
  ASSERT_EQ(::stat(dir.file("real/help.hlp").c_str(), &st), 0);
  // The mask leaves out the file type bits, which stat returns in the same field.
  EXPECT_EQ(st.st_mode & 07777, 0640U);
  EXPECT_EQ(names_in(dir.file("real")), std::vector<std::string>{"help.hlp"});
}

// The line may hold line ends of its own: a marker line and a text line joined by CR LF, repeated
// six times, make a source of six messages.
std::string lines_of(const std::string& line, int times) {
  std::string lines;
  for (int i = 0; i < times; ++i) lines += line + "\r\n";
  return lines;
}

// A failure, what the run says, and what it is run on.
struct FailureCase {
  // The members from as_other_user on have defaults, so a case names them only as far as it needs;
  // since the cases fill them by position, a new member belongs at the end.
  std::string name;
  // Runs in a folder that already holds old.hlp, so it may move that file or shut the folder it is
  // in.
  std::function<void(const TempDir&)> prepare;
  std::vector<std::string> arguments;
  std::string message;         // a part of standard error
  bool as_other_user = false;  // refusals root would not meet
  // A limit in bytes stands in for a full disk: with 4096, writing a file of 20,000 bytes fails
  // midway.
  long file_size_limit = -1;
  std::string input{};  // standard input's bytes
  std::vector<std::pair<std::string, std::string>> environment{};
  // Why it cannot run here (it needs another user's file, which only root
  // can make): empty when it can.
  std::function<std::string()> cannot_run = [] { return std::string(); };
};

// A sticky folder everyone may write to, as /tmp is.
void make_sticky_folder(const TempDir& dir) {
  // The mode is set in a second step because create_directory is subject to the umask, which would
  // usually take the write permission from others.
  std::filesystem::create_directory(dir.file("sticky"));
  ::chmod(dir.file("sticky").c_str(), 01777);
}

// More than the 64 MiB the build keeps for a second reading or to write
// out in one piece.
const std::string& more_than_is_kept() {
  // Each line is 23 characters and CR LF, 25 bytes, so 3,000,000 of them are 75,000,000 bytes
  // against the 67,108,864 of 64 MiB. Built once, at the first call.
  static const std::string lines = lines_of("a line of a long source", 3'000'000);
  return lines;
}

// The file has to belong to someone other than the user the build runs as. Root makes it and the
// run then changes user; without root both would be the same user.
std::string unless_root() { return ::geteuid() == 0 ? "" : "only root can make another user's file"; }

std::vector<FailureCase> failure_cases() {
  // Turns a source into a prepare step. The inner lambda copies the bytes, because the parameter
  // is gone by the time the step runs.
  const auto source = [](std::string bytes) {
    return [bytes](const TempDir& dir) { write_file(dir.file("src.txt"), bytes); };
  };
  // At least 20,000 bytes in short lines, so the size limit is what stops the run and not the
  // length of a line.
  std::string big = "/\r\n";
  while (big.size() < 20000) big += "a line of the message, long enough to fill the file\r\n";
  // Seventy messages, six more than the table holds.
  std::string many;
  for (int i = 0; i < 70; ++i) many += "/\r\nx\r\n";
  // Worked limits: a line of 40,000 bytes is reported at column 32,767, the first byte past
  // 32,766. Three lines of 30,000 are each short enough, but with their line ends come to 90,006
  // bytes, past 65,535. The cases repeated with -n take the path on which check and build share
  // one reading.
  return {
      {"a missing source",
       [](const TempDir&) {},
       {"-o", "old.hlp", "missing.txt"},
       "quillix-build: missing.txt: cannot open: No such file or directory"},
      {"a source that cannot be read",
       [](const TempDir& dir) {
         // Written before the mode is taken away; afterwards an ordinary user could not open it
         // for writing.
         write_file(dir.file("src.txt"), "/\r\nabc\r\n");
         ::chmod(dir.file("src.txt").c_str(), 0);
       },
       {"-o", "old.hlp", "src.txt"},
       "quillix-build: src.txt: cannot open: Permission denied",
       true},
      {"a source that is a folder",
       [](const TempDir& dir) { std::filesystem::create_directory(dir.file("src.txt")); },
       {"-o", "old.hlp", "src.txt"},
       "quillix-build: src.txt: cannot open: Is a directory"},
      {"a folder the help file cannot be made in",
       [](const TempDir& dir) {
         write_file(dir.file("src.txt"), "/\r\nabc\r\n");
         std::filesystem::create_directory(dir.file("out"));
         // Moved in while the folder can still be written to: a rename changes the folder, and
         // mode 0555 would refuse it.
         std::filesystem::rename(dir.file("old.hlp"), dir.file("out/old.hlp"));
         ::chmod(dir.file("out").c_str(), 0555);
       },
       {"-o", "out/old.hlp", "src.txt"},
       "quillix-build: out/: cannot make a temporary file beside old.hlp: Permission denied\n",
       true},
      {"a read-only folder, the help file writable",
       [](const TempDir& dir) {
         write_file(dir.file("src.txt"), "/\r\nabc\r\n");
         std::filesystem::create_directory(dir.file("out"));
         // The file itself is made writable to show that this does not help: replacing a file by
         // another needs write permission on its folder.
         std::filesystem::rename(dir.file("old.hlp"), dir.file("out/old.hlp"));
         ::chmod(dir.file("out/old.hlp").c_str(), 0666);
         ::chmod(dir.file("out").c_str(), 0555);
       },
       {"-o", "out/old.hlp", "src.txt"},
       "quillix-build: out/: cannot make a temporary file beside old.hlp: Permission denied\n",
       true},
      {"another user's file in a sticky folder",
       [](const TempDir& dir) {
         write_file(dir.file("src.txt"), "/\r\nabc\r\n");
         make_sticky_folder(dir);
         // Mode 0666 and a folder open to everyone would let the run write to the file, but the
         // sticky bit reserves replacing it to an owner, and the run is not one.
         write_file(dir.file("sticky/old.hlp"), "root's help file");
         ::chmod(dir.file("sticky/old.hlp").c_str(), 0666);
       },
       {"-o", "sticky/old.hlp", "src.txt"},
       "quillix-build: sticky/old.hlp: cannot replace: Operation not permitted (it is another user's file, "
       "in a "
       "sticky folder where only its owner may replace it)\n",
       true,
       -1,
       "",
       {},
       unless_root},
      {"a missing $TMPDIR, to standard output",
       source("/\r\nabc\r\n"),
       {"-o", "-", "src.txt"},
       "quillix-build: /nonexistent/tmp ($TMPDIR): cannot make a temporary file: No such file or directory\n",
       false,
       -1,
       "",
       {{"TMPDIR", "/nonexistent/tmp"}}},
      {"a full temporary folder (the file size limit), to standard output",
       [](const TempDir& dir) {
         std::string big = "/\r\n";
         while (big.size() < 20000) big += "a line of the message, long enough to fill the file\r\n";
         // Larger than the limit of 4096, so the copy kept for standard output cannot be
         // completed, and nothing of it may be sent.
         write_file(dir.file("src.txt"), big);
       },
       {"-o", "-", "src.txt"},
       ": cannot keep the help file for <stdout>: File too large\n",
       false,
       4096},
      {"more than is kept of standard input without a count",
       [](const TempDir&) {},
       {"-o", "old.hlp", "-"},
       "quillix-build: <stdin>: more than 64 MiB of a source that cannot be read twice, which the build "
       "keeps in ",
       false,
       -1,
       more_than_is_kept()},
      {"a help file of more than is kept, to standard output",
       source(more_than_is_kept()),
       {"-n", "0", "-o", "-", "src.txt"},
       "quillix-build: <stdout>: a help file of more than 64 MiB is not kept in "},
      {"a line too long, without the check",
       source("/\r\n" + std::string(40000, 'x') + "\r\n"),
       {"--no-check", "-n", "1", "-o", "old.hlp", "src.txt"},
       "src.txt:2:32767: error: line longer than 32,766 bytes"},
      {"a line too long, without the check or the count",
       source("/\r\n" + std::string(40000, 'x') + "\r\n"),
       {"--no-check", "-o", "old.hlp", "src.txt"},
       "src.txt:2:32767: error: line longer than 32,766 bytes"},
      {"a full disk (the file size limit)",
       source(big),
       {"-o", "old.hlp", "src.txt"},
       "quillix-build: old.hlp: cannot write: File too large",
       false,
       4096},
      {"an error of the check",
       source("/\nline feeds alone\n"),
       {"-o", "old.hlp", "src.txt"},
       "src.txt:1:1: error: no carriage return"},
      {"a warning with --strict",
       source("/1  Title\r\nabc\r\n"),
       {"--strict", "-q", "-o", "old.hlp", "src.txt"},
       "src.txt:1:4: error: message 1 starts with a blank"},
      // With the count given, the check is made in the reading that builds.
      {"an error of the check, the count given",
       source("/\nline feeds alone\n"),
       {"-n", "1", "-o", "old.hlp", "src.txt"},
       "src.txt:1:1: error: no carriage return"},
      {"an error of the check, the count given, to standard output",
       source("/\nline feeds alone\n"),
       {"-n", "1", "-o", "-", "src.txt"},
       "src.txt:1:1: error: no carriage return"},
      {"a warning with --strict, the count given",
       source("/1  Title\r\nabc\r\n"),
       {"--strict", "-q", "-n", "1", "-o", "old.hlp", "src.txt"},
       "src.txt:1:4: error: message 1 starts with a blank"},
      {"a line too long, the count given",
       source("/\r\n" + std::string(40000, 'x') + "\r\n"),
       {"-n", "1", "-o", "old.hlp", "src.txt"},
       "src.txt:2:32767: error: line longer than 32,766 bytes"},
      {"a message past what an offset reaches, the count given",
       source("/\r\n" + lines_of(std::string(30000, 'x'), 3)),
       {"-n", "1", "-o", "old.hlp", "src.txt"},
       "src.txt:1:1: error: message 1 reaches past byte 65,535"},
      {"a byte that is not UTF-8, the count given",
       source("/\r\nabc\r\n\xE9\r\n"),
       {"--encoding=utf-8", "-n", "1", "-o", "old.hlp", "src.txt"},
       "src.txt:3:1: error: byte 0xE9 is not UTF-8"},
      {"more than 64 messages without a count",
       source(many),
       {"-o", "old.hlp", "src.txt"},
       "quillix-build: src.txt: error: the source has 70 messages, more than the 64 a help file's table "
       "holds: give the count with -n"},
      {"a character without a code page 437 byte",
       source("/\r\nprice: 5 \xE2\x82\xAC\r\n"),
       {"--encoding=utf-8", "-o", "old.hlp", "src.txt"},
       "src.txt:2:10: error: U+20AC EURO SIGN has no code page 437 byte"},
      // The column counts bytes, as vim's does: the accent before is two.
      {"a byte that is not UTF-8",
       source("/\r\n\xC3\xA9t\xE9\r\n"),
       {"--encoding=utf-8", "-o", "old.hlp", "src.txt"},
       "src.txt:2:4: error: byte 0xE9 is not UTF-8"},
      {"a byte that is not UTF-8, without the check",
       source("/\r\n\xC3\xA9t\xE9\r\n"),
       {"--no-check", "--encoding=utf-8", "-o", "old.hlp", "src.txt"},
       "src.txt:2:4: error: byte 0xE9 is not UTF-8"},
      {"the source as the help file, through a link",
       [](const TempDir& dir) {
         write_file(dir.file("src.txt"), "/\r\nabc\r\n");
         // The name given differs from the source's; only following the link shows that both are
         // one file.
         std::filesystem::create_symlink("src.txt", dir.file("link.hlp"));
       },
       {"-o", "link.hlp", "src.txt"},
       "quillix-build: link.hlp: cannot create: it is the source src.txt"},
      {"the source as the help file, through a hard link",
       [](const TempDir& dir) {
         write_file(dir.file("src.txt"), "/\r\nabc\r\n");
         // There is no link to follow here: the two names are equal entries for one inode, so
         // comparing resolved paths would not find the match.
         std::filesystem::create_hard_link(dir.file("src.txt"), dir.file("twin.hlp"));
       },
       {"--no-check", "-n", "1", "-o", "twin.hlp", "src.txt"},
       "quillix-build: twin.hlp: cannot create: it is the source src.txt"},
  };
}

TEST(QuillixBuild, AFailedBuildLeavesTheOldHelpFileAndNoTemporaryFile) {
  std::string why_not;
  // Gives an empty string when another user cannot run the program, with the reason left in
  // why_not.
  const std::string as_other_user = testing::runnable_by_other_user(QUILLIX_BUILD, why_not);
  std::vector<std::string> not_run;  // each case not run, and why
  for (const FailureCase& c : failure_cases()) {
    SCOPED_TRACE(c.name);
    // A case that needs the other user fails first on why_not; the case's own reason is asked for
    // otherwise.
    const std::string cannot_run = c.as_other_user && as_other_user.empty() ? why_not : c.cannot_run();
    if (!cannot_run.empty()) {
      // Collected and reported at the end: GTEST_SKIP returns from the test, and here it would
      // drop the cases still to come.
      not_run.push_back(c.name + ": " + cannot_run);
      continue;
    }
    TempDir dir;
    ASSERT_EQ(::chmod(dir.path().c_str(), 0755), 0);  // open to the user the run may become
    // Before prepare, since some cases move this file into another folder.
    write_file(dir.file("old.hlp"), "the old help file");
    c.prepare(dir);
    // Taken after prepare, so it is the state the build finds: each file's path and its bytes,
    // subfolders included.
    std::map<std::string, std::string> before;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(dir.path())) {
      if (entry.is_regular_file()) before[entry.path().string()] = read_file(entry.path().string());
    }
    const RunResult run = run_command({.input = c.input,
                                       .directory = dir.path(),
                                       .file_size_limit = c.file_size_limit,
                                       .arguments = c.arguments,
                                       .environment = c.environment,
                                       .program = c.as_other_user ? as_other_user : QUILLIX_BUILD,
                                       .output_to_file = true,
                                       .as_other_user = c.as_other_user});
    EXPECT_EQ(run.exit_status, 1);
    // Only a part is looked for, as some messages continue with a path that changes from run to
    // run.
    EXPECT_NE(run.errors.find(c.message), std::string::npos) << run.errors;
    // This matters for the cases with -o -: a reader of the pipe must get no first half of a help
    // file that then fails.
    EXPECT_TRUE(run.output.empty());
    std::map<std::string, std::string> after;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(dir.path())) {
      if (entry.is_regular_file()) after[entry.path().string()] = read_file(entry.path().string());
    }
    // Comparing the maps catches changed bytes, a file that has gone and a temporary file left
    // over, in whichever folder.
    EXPECT_EQ(after, before) << "every file as it was, and no file more";
  }
  if (!not_run.empty()) {
    std::string said;
    for (const std::string& one : not_run) said += (said.empty() ? "" : "; ") + one;
    // Names the cases left out, so a run without root does not look complete. A failure recorded
    // earlier still counts as a failure.
    GTEST_SKIP() << not_run.size() << " cases not run: " << said;
  }
}

// Every signal whose default action ends the process: make's whole group
// gets the quit key (Ctrl-Backslash), a CI time-out sends one of the alarms,
// a CPU limit SIGXCPU.
TEST(QuillixBuild, ASignalDuringTheBuildRemovesTheTemporaryFile) {
  // SIGKILL has no place in the list: it cannot be caught, so a process has no chance to remove
  // its file.
  for (const int signal_number : {SIGTERM, SIGINT, SIGHUP, SIGQUIT, SIGUSR1, SIGUSR2, SIGALRM, SIGXCPU,
                                  SIGVTALRM, SIGPROF, SIGPWR, SIGRTMIN, SIGRTMAX}) {
    SCOPED_TRACE(signal_number);
    TempDir dir;
    write_file(dir.file("old.hlp"), "the old help file");
    // A FIFO as the source lets the test decide how far the build gets: a read waits as long as a
    // writer holds it open and sends nothing.
    ASSERT_EQ(::mkfifo(dir.file("src.txt").c_str(), 0600), 0);
    const RunResult run =
        run_command({.directory = dir.path(),
                     .arguments = {"--no-check", "-n", "1", "-o", "old.hlp", "src.txt"},
                     .program = QUILLIX_BUILD,
                     .output_to_file = true},
                    [&](pid_t pid) {
                      // The source is held open, half written: the build waits in it.
                      const int writer = ::open(dir.file("src.txt").c_str(), O_WRONLY);
                      // Inside the lambda an ASSERT leaves only the lambda, not the test.
                      ASSERT_GE(writer, 0);
                      // The second line has no line end, and the FIFO stays open, so the source
                      // cannot look finished.
                      ASSERT_EQ(::write(writer, "/\r\nabc", 6), 6);
                      // A limit on the wait, so a build that makes no temporary file fails the
                      // test and does not hang it.
                      const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(20);
                      // Two names are there from the start, old.hlp and src.txt; the third is the
                      // temporary file. A signal sent earlier could arrive with nothing to remove
                      // and prove nothing.
                      while (names_in(dir.path()).size() < 3 && std::chrono::steady_clock::now() < give_up)
                        std::this_thread::sleep_for(std::chrono::milliseconds(1));
                      // Not an ASSERT: returning here would leave the child waiting on a FIFO that
                      // is still open for writing, and the run would not end.
                      EXPECT_EQ(names_in(dir.path()).size(), 3U) << "the temporary file is made";
                      ::kill(pid, signal_number);
                      // The writer goes only once the run has ended (and is still
                      // there to be waited for).
                      siginfo_t ended{};
                      ::waitid(P_PID, static_cast<id_t>(pid), &ended, WEXITED | WNOWAIT);
                      ::close(writer);
                    });
    // The process has to die of the signal itself, not exit with a status of its own, so that make
    // or a shell can tell it was interrupted.
    EXPECT_EQ(run.signal, signal_number) << "the run ends as the signal ends it";
    EXPECT_EQ(names_in(dir.path()), (std::vector<std::string>{"old.hlp", "src.txt"}));
    EXPECT_EQ(read_file(dir.file("old.hlp")), "the old help file");
  }
}

// With the count given, the findings go to standard error while the help
// file is still beside its name: a pipe nobody reads any more ends the run
// there, and the temporary file goes with it.
TEST(QuillixBuild, AFindingWrittenToAClosedPipeLeavesNoTemporaryFile) {
  TempDir dir;
  write_file(dir.file("old.hlp"), "the old help file");
  write_file(dir.file("src.txt"), "/1  Title\r\nabc\r\n");  // a warning
  int pipe_fds[2];
  // The read end is closed before the fork, so no process holds one and the child's first write to
  // the pipe meets SIGPIPE.
  ASSERT_EQ(::pipe(pipe_fds), 0);
  ::close(pipe_fds[0]);
  const pid_t pid = ::fork();
  // SIGPIPE is set back to its default in the child because an ignored signal stays ignored across
  // exec, and the write would then just return an error.
  if (pid == 0) {
    ::signal(SIGPIPE, SIG_DFL);
    ::dup2(pipe_fds[1], 2);
    // 126 and 127 lie outside the build's own statuses 0, 1 and 2, so a failed set-up is told
    // apart. _exit leaves without running the test program's exit handlers a second time.
    if (::chdir(dir.path().c_str()) != 0) ::_exit(126);
    ::execl(QUILLIX_BUILD, QUILLIX_BUILD, "-n", "1", "-o", "old.hlp", "src.txt", static_cast<char*>(nullptr));
    ::_exit(127);
  }
  ::close(pipe_fds[1]);
  int status = 0;
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  // Shows that the run ended at the write; a plain exit would mean that the finding had gone
  // unwritten or the error had been handled.
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGPIPE) << status;
  EXPECT_EQ(names_in(dir.path()), (std::vector<std::string>{"old.hlp", "src.txt"}));
  EXPECT_EQ(read_file(dir.file("old.hlp")), "the old help file");
}

TEST(QuillixBuild, UsageErrorsAreStatusTwoInGetoptsWords) {
  // 65 and -1 are just outside the range, and ' 5' has the leading blank that strtol would skip.
  // getopt takes the -1 after -n as its argument, not as an option. A lone - offers no name to
  // derive the help file's from.
  const std::vector<std::pair<std::vector<std::string>, std::string>> cases{
      {{"--bogus", "src.txt"}, "quillix-build: unrecognized option '--bogus'\n"},
      {{"-n"}, "quillix-build: option requires an argument -- 'n'\n"},
      {{"-n", "65", "src.txt"}, "quillix-build: invalid count '65': give 0 to 64\n"},
      {{"-n", "-1", "src.txt"}, "quillix-build: invalid count '-1': give 0 to 64\n"},
      {{"-n", " 5", "src.txt"}, "quillix-build: invalid count ' 5': give 0 to 64\n"},
      {{"--encoding=latin1", "src.txt"}, "quillix-build: invalid encoding 'latin1': give cp437 or utf-8\n"},
      {{}, "quillix-build: missing source operand\n"},
      {{"a.txt", "b.txt"}, "quillix-build: extra operand 'b.txt'\n"},
      {{"-"}, "quillix-build: a source read from standard input needs -o\n"},
  };
  // The folder is empty: src.txt does not exist, so a usage error has to be found before the
  // source is opened, which would give status 1.
  TempDir dir;
  for (const auto& [arguments, message] : cases) {
    SCOPED_TRACE(message);
    const RunResult run = build(dir.path(), arguments);
    EXPECT_EQ(run.exit_status, 2);
    // Compares the whole of standard error, so a second message beside the hint would fail too.
    EXPECT_EQ(run.errors, message + "Try 'quillix-build --help' for more information.\n");
  }
  EXPECT_TRUE(names_in(dir.path()).empty());
}

// An answer that cannot be written is a failure (1), not a usage error (2);
// -v without the check says why it shows no summary.
TEST(QuillixBuild, WhatARunSaysBesideTheHelpFile) {
  TempDir dir;
  write_file(dir.file("src.txt"), "/\r\nabc\r\n");
  for (const char* request : {"--help", "--version"}) {
    SCOPED_TRACE(request);
    // Writes to /dev/full fail with no space left. Buffered output may meet that only when it is
    // flushed, so a program that does not check its last flush would report success.
    const RunResult full = run_command({.output_file = "/dev/full",
                                        .arguments = {request},
                                        .program = QUILLIX_BUILD,
                                        .append_output = true});
    EXPECT_EQ(full.exit_status, 1);
    EXPECT_EQ(full.errors, "quillix-build: write error: No space left on device\n");
  }
  // The two options do not go together, yet this is no error: the help file is built and the note
  // explains the silence.
  const RunResult verbose = build(dir.path(), {"-v", "--no-check", "src.txt"});
  EXPECT_EQ(verbose.exit_status, 0);
  EXPECT_EQ(verbose.errors,
            "quillix-build: note: -v shows the check's summary, and --no-check makes no check\n");
}

// Through the programs: recovered in either encoding, the source builds the
// same help file; in UTF-8, where a line feed ends a line, one inside a
// line cannot come back, and the recovery says so.
TEST(QuillixBuild, ARecoveredSourceBuildsTheSameHelpFileInEitherEncoding) {
  std::vector<SameBytesCase> cases{{"the example", read_file(QUILLIX_EXAMPLES "/ledger.txt"), 5}};
  std::mt19937 random(437);
  for (int i = 0; i < 20; ++i) {
    // Drawn from left to right, source first; the count need not match the number of messages in
    // it.
    cases.push_back({"random source " + std::to_string(i), round_trip_source(random),
                     std::uniform_int_distribution<int>(0, 64)(random)});
  }
  for (const SameBytesCase& c : cases) {
    TempDir dir;
    write_file(dir.file("src.txt"), c.source);
    // The reference comes from the first source; what is compared later is the help file rebuilt
    // from the recovered one, not the two sources.
    const std::string expected = built_by_quillix(dir, c.count);
    const std::string n = std::to_string(c.count);
    // True when a line feed follows something other than a carriage return. The search starts at 1
    // because it looks one byte back.
    bool line_feed_inside = false;
    for (std::size_t i = 1; i < c.source.size(); ++i)
      line_feed_inside = line_feed_inside || (c.source[i] == '\n' && c.source[i - 1] != '\r');
    for (const std::string encoding : {"cp437", "utf-8"}) {
      SCOPED_TRACE(c.name + ", " + encoding);
      const RunResult recovered =
          run_command({.directory = dir.path(),
                       .arguments = {"out.hlp", n, "--recover", "--encoding=" + encoding},
                       .program = QUILLIX_INSPECT,
                       .output_to_file = true});
      // In code page 437 a line is ended by CR LF, so an inner line feed survives; in UTF-8 it
      // would split the line, and a refusal is the right answer.
      if (encoding == "utf-8" && line_feed_inside) {
        EXPECT_EQ(recovered.exit_status, 1);
        EXPECT_NE(recovered.errors.find("a line feed inside a line cannot be given back in UTF-8"),
                  std::string::npos)
            << recovered.errors;
        // There is no source to build again after a refusal.
        continue;
      }
      ASSERT_EQ(recovered.exit_status, 0) << recovered.errors;
      write_file(dir.file("again.txt"), recovered.output);
      const RunResult run = build(
          dir.path(), {"--no-check", "--encoding=" + encoding, "-n", n, "-o", "again.hlp", "again.txt"});
      EXPECT_EQ(run.exit_status, 0) << run.errors;
      EXPECT_TRUE(read_file(dir.file("again.hlp")) == expected);
    }
  }
}

TEST(QuillixBuild, OnATerminalSendsNothingToItAndLoadsNoTerminfo) {
  TempDir dir;
  write_file(dir.file("src.txt"), "/1  Title\r\nabc\r\n");  // a warning, on standard error
  // O_NOCTTY keeps the new terminal from becoming the test program's own controlling terminal.
  const int master = ::posix_openpt(O_RDWR | O_NOCTTY);
  ASSERT_GE(master, 0);
  ASSERT_EQ(::grantpt(master), 0);
  // The slave side cannot be opened until it is unlocked.
  ASSERT_EQ(::unlockpt(master), 0);
  // Copied into a string because ptsname returns a static buffer, which a later call overwrites.
  const std::string slave_name = ::ptsname(master);
  const pid_t pid = ::fork();
  // After setsid the child leads a session without a terminal, and the first one it opens becomes
  // its controlling terminal. A write to /dev/tty would then reach this one and be seen.
  if (pid == 0) {
    ::setsid();
    const int slave = ::open(slave_name.c_str(), O_RDWR);  // the controlling terminal
    // Standard error goes to a file; the expected warning would otherwise arrive on the terminal
    // and hide the difference this test looks for.
    const int err = ::open(dir.file("err").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (slave < 0 || err < 0 || ::chdir(dir.path().c_str()) != 0) ::_exit(126);
    ::dup2(slave, 0);
    ::dup2(slave, 1);
    ::dup2(err, 2);
    ::setenv("TERM", "xterm-256color", 1);
    ::execl(QUILLIX_BUILD, QUILLIX_BUILD, "src.txt", static_cast<char*>(nullptr));
    ::_exit(127);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  pollfd ready{master, POLLIN, 0};
  std::string screen;
  // The child has ended, so what it wrote is already waiting and a poll without a delay is enough.
  // Once the slave side is closed, poll reports a hang-up without POLLIN and the loop ends.
  while (::poll(&ready, 1, 0) > 0 && (ready.revents & POLLIN) != 0) {
    char buffer[256];
    const ssize_t n = ::read(master, buffer, sizeof buffer);
    if (n <= 0) break;
    screen.append(buffer, static_cast<std::size_t>(n));
  }
  ::close(master);
  EXPECT_EQ(screen, "") << "the terminal received bytes";
  // The warning shows that the run had something to say and kept it off the terminal.
  EXPECT_NE(read_file(dir.file("err")).find("src.txt:1:4: warning: message 1 starts with a blank"),
            std::string::npos);
  EXPECT_TRUE(testing::file_exists(dir.file("src.hlp")));

  // What the program has mapped while it waits for its source: itself, and
  // no terminfo (whether it is linked statically or loads a C library).
  int pipe_fds[2];
  ASSERT_EQ(::pipe(pipe_fds), 0);
  const pid_t reading = ::fork();
  // The child closes its own copy of the write end; while it held one, its standard input would
  // not reach an end.
  if (reading == 0) {
    ::dup2(pipe_fds[0], 0);
    ::close(pipe_fds[0]);
    ::close(pipe_fds[1]);
    if (::chdir(dir.path().c_str()) != 0) ::_exit(126);
    ::setenv("TERM", "xterm-256color", 1);
    ::execl(QUILLIX_BUILD, QUILLIX_BUILD, "-q", "-n", "1", "-o", "piped.hlp", "-",
            static_cast<char*>(nullptr));
    ::_exit(127);
  }
  ::close(pipe_fds[0]);
  const std::string proc = "/proc/" + std::to_string(reading);
  // The link /proc/<pid>/exe gives the resolved path, so the name compared with it has to be
  // resolved as well.
  const std::string program = std::filesystem::canonical(QUILLIX_BUILD).string();
  std::string maps;
  // Up to 10,000 waits of a millisecond, then the test goes on and fails on the empty maps.
  for (int waited = 0; waited < 10000 && maps.empty(); ++waited) {
    std::error_code error;
    const std::string state = read_file(proc + "/stat");
    // The second field is the program's name in parentheses, which may itself hold blanks or a
    // parenthesis, so the last one is searched for. In '12 (name) S 1' the state is two characters
    // after it.
    const std::size_t after_name = state.rfind(") ");
    // Until exec has happened the child is a copy of the test program, with that program's
    // libraries. State S then means that it sleeps, waiting for its source. With the error_code a
    // link that cannot be read gives an empty path, not an exception.
    if (std::filesystem::read_symlink(proc + "/exe", error).string() == program &&
        after_name != std::string::npos && state.compare(after_name + 2, 1, "S") == 0) {
      maps = read_file(proc + "/maps");
    } else {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  }
  // Sent only after the maps are read, because the process ends soon after its input does.
  ASSERT_EQ(::write(pipe_fds[1], "/\r\nabc\r\n", 8), 8);
  ::close(pipe_fds[1]);
  ASSERT_EQ(::waitpid(reading, &status, 0), reading);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_EQ(read_file(dir.file("piped.hlp")), std::string("\x07\x00\x03\x00/\r\nabc\r\n", 12));
  // Also guards the two checks below, which an empty string would pass.
  EXPECT_NE(maps.find(program), std::string::npos) << maps;
  EXPECT_EQ(maps.find("tinfo"), std::string::npos) << maps;
  EXPECT_EQ(maps.find("ncurses"), std::string::npos) << maps;
}

// The runs share one folder and build on each other: the help file left by one step is what the
// next must replace or keep.
TEST(QuillixBuild, TheExampleMakefileBuildsRebuildsAndKeepsTheOldHelpFileOnAFailure) {
  TempDir dir;
  write_file(dir.file("Makefile"), read_file(QUILLIX_EXAMPLES "/Makefile"));
  write_file(dir.file("ledger.txt"), read_file(QUILLIX_EXAMPLES "/ledger.txt"));
  // Variables given on make's command line take precedence over the Makefile's, so the programs
  // just built are used, not installed ones.
  const RunOptions make{
      .arguments = {"-C", dir.path(), "QUILLIX_BUILD=" QUILLIX_BUILD, "QUILLIX_INSPECT=" QUILLIX_INSPECT},
      .program = "/usr/bin/make",
      .output_to_file = true};
  if (!testing::file_exists(make.program)) GTEST_SKIP() << "no make at /usr/bin/make";

  const RunResult first = run_command(make);
  EXPECT_EQ(first.exit_status, 0) << first.output << first.errors;
  EXPECT_NE(first.output.find("ledger.hlp: as quillix builds it from ledger.txt with 5 entries"),
            std::string::npos)
      << first.output;
  EXPECT_TRUE(read_file(dir.file("ledger.hlp")) == read_file(QUILLIX_EXAMPLES "/ledger.hlp"));

  const RunResult second = run_command(make);
  EXPECT_EQ(second.exit_status, 0);
  // The help file is newer than the source, so make has no work; a build that left an old time on
  // the file would run again here.
  EXPECT_NE(second.output.find("Nothing to be done"), std::string::npos) << second.output;

  // The source changes (and is newer than the help file): it is built again.
  const auto touch_later = [&](const std::string& name) {
    // Set two seconds past the help file's time. Two writes in quick succession can get the same
    // time, and make would then see nothing to rebuild.
    const auto then = std::filesystem::last_write_time(dir.file("ledger.hlp")) + std::chrono::seconds(2);
    std::filesystem::last_write_time(dir.file(name), then);
  };
  write_file(dir.file("ledger.txt"), "/\r\nThe only message.\r\n");
  touch_later("ledger.txt");
  const RunResult third = run_command(make);
  EXPECT_EQ(third.exit_status, 0) << third.output << third.errors;
  // The reference for the two failing runs that follow.
  const std::string rebuilt = read_file(dir.file("ledger.hlp"));
  EXPECT_NE(third.output.find("ledger.hlp: as quillix builds it"), std::string::npos) << third.output;
  // Makes sure the third run replaced the file; otherwise the later comparisons would hold for the
  // wrong reason.
  EXPECT_NE(rebuilt, read_file(QUILLIX_EXAMPLES "/ledger.hlp"));

  // A source with an error: make fails, the help file stays as it was.
  write_file(dir.file("ledger.txt"), "/\nline feeds alone\n");
  touch_later("ledger.txt");
  const RunResult fourth = run_command(make);
  // make gives a failed recipe its own exit status, so just a status other than 0 is asked for.
  EXPECT_NE(fourth.exit_status, 0);
  EXPECT_NE(fourth.errors.find("ledger.txt:1:1: error: no carriage return"), std::string::npos)
      << fourth.errors;
  EXPECT_EQ(read_file(dir.file("ledger.hlp")), rebuilt);
  EXPECT_EQ(names_in(dir.path()), (std::vector<std::string>{"Makefile", "ledger.hlp", "ledger.txt"}));

  // Messages 5 and 6 added: the sixth is out of reach of the 5 entries, and
  // make says so and fails, the help file left as it was.
  write_file(dir.file("ledger.txt"), lines_of("/\r\ntext", 6));
  touch_later("ledger.txt");
  const RunResult fifth = run_command(make);
  EXPECT_NE(fifth.exit_status, 0);
  EXPECT_NE(fifth.errors.find("ledger.txt:11:1: error: message 6 is not reachable with 5 entries"),
            std::string::npos)
      << fifth.errors;
  EXPECT_EQ(read_file(dir.file("ledger.hlp")), rebuilt);

  // A source saved as UTF-8 by an editor, with LF line ends: built and
  // verified in the same rule.
  write_file(dir.file("ledger.txt"),
             "/\nCaf\xC3\xA9 cr\xC3\xA8me\n/\n\xE2\x95\x94\xE2\x95\x90\xE2\x95\x97\n");
  touch_later("ledger.txt");
  RunOptions in_utf8 = make;
  // Added to a copy of the options, which leaves the ones for the earlier runs as they were.
  in_utf8.arguments.push_back("ENCODING=utf-8");
  const RunResult sixth = run_command(in_utf8);
  EXPECT_EQ(sixth.exit_status, 0) << sixth.output << sixth.errors;
  EXPECT_NE(sixth.output.find("ledger.hlp: as quillix builds it from ledger.txt with 5 entries"),
            std::string::npos)
      << sixth.output;
  // The table of 5 entries takes 20 bytes and is skipped. After it each LF has become CR LF, and
  // the accents and box characters are single code page 437 bytes: e acute is 0x82, e grave 0x8A,
  // and the three box pieces C9, CD and BB.
  EXPECT_EQ(read_file(dir.file("ledger.hlp")).substr(20), "/\r\nCaf\x82 cr\x8Ame\r\n/\r\n\xC9\xCD\xBB\r\n");
}

}  // namespace
}  // namespace quillix
