// quillix-inspect's command line, called as main calls it, on streams of
// the test's own: the options read, what is answered and said, and the
// status.
#include "inspect/command.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <vector>

#include "support/fake_streams.h"
#include "support/temp_dir.h"

namespace quillix::inspect {
namespace {

using testing::TempDir;
using testing::write_file;

// What one run leaves behind, copied out of streams that are local to run_with, so a test can
// check it after they are gone.
struct Outcome {
  int status;
  std::string out;
  std::string err;
  bool finished;
};

// The arguments are those after the program's name. A finish_error other than 0 is the errno value
// with which finishing the output fails.
Outcome run_with(std::vector<std::string> arguments, int finish_error = 0) {
  CommandLine line(std::move(arguments));
  StringStreams streams(finish_error);
  const int status = run(streams, line.argc(), line.argv());
  return {status, streams.out, streams.err, streams.finished};
}

// Two messages, "abc" and "de", behind a table of two entries.
class InspectCommand : public ::testing::Test {
 protected:
  void SetUp() override {
    // The length is given because the bytes hold zeros: without it the string would end at the
    // first one, after a single byte. The literal is split before abcde because those letters are
    // hex digits and would be read as part of the last escape.
    write_file(dir_.file("h.hlp"), std::string("\x08\x00\x03\x00\x0b\x00\x02\x00"
                                               "abcde",
                                               13));
    write_file(dir_.file("s.txt"), "/\r\nabc\r\n/\r\nde\r\n");
  }
  std::string file(const char* name) const { return dir_.file(name); }
  TempDir dir_;
};

TEST_F(InspectCommand, ReadsItsOptionsAnywhereUntilTwoDashes) {
  // The 5 between options is still an operand, and after the two dashes --json is one too. Options
  // that run refuses together are accepted here: reading them and judging their combination are
  // separate steps.
  CommandLine line({"src.txt", "--check", "5", "--strict", "--encoding=Utf-8", "--verify", "v.txt", "--json",
                    "--recover", "--glyphs", "--", "--json", "-1"});
  StringStreams streams;
  int status = -1;
  const std::optional<Options> options = read_command_line(streams, line.argc(), line.argv(), status);
  ASSERT_TRUE(options);
  EXPECT_TRUE(options->check && options->strict && options->json && options->recover && options->glyphs);
  EXPECT_EQ(options->encoding, Encoding::utf8);
  EXPECT_EQ(options->verify, "v.txt");
  EXPECT_EQ(options->operands, (std::vector<std::string>{"src.txt", "5", "--json", "-1"}));
  EXPECT_EQ(streams.out + streams.err, "");
}

TEST_F(InspectCommand, OptionsThatDoNotGoTogetherAreUsageErrors) {
  // The rows name h.hlp without the test's folder: the arguments are judged before a file is
  // opened, or the complaint would be that it cannot be read.
  for (const auto& [arguments, complaint] : std::vector<std::pair<std::vector<std::string>, std::string>>{
           {{"h.hlp", "2", "--strict"}, "--strict goes with --check"},
           {{"h.hlp", "2", "--encoding=utf8"}, "--encoding goes with --check, --verify or --recover"},
           {{"h.hlp", "2", "--encoding=latin1"}, "invalid encoding 'latin1': give cp437 or utf-8"},
           {{"h.hlp", "2", "--json", "--recover"},
            "--glyphs, --json, --recover and --verify go one at a time"},
           {{"h.hlp"}, "expected a file and a number of entries"},
           {{"h.hlp", "2", "1", "--json"}, "expected a file and a number of entries"},
           {{"h.hlp", "2", "--glyphs"}, "--glyphs shows one message: give K"},
           {{"h.hlp", "16384"}, "N must be a whole number from 0 to 16383, not '16384'"},
           {{"h.hlp", "2", "3"}, "K must be a whole number from 1 to N, not '3'"},
           {{"--check"}, "--check takes a source and N"},
           {{"--check", "s.txt", "1", "2"}, "--check takes a source and N"},
           {{"--check", "s.txt", "32768"}, "N must be a whole number, not '32768'"},
       }) {
    SCOPED_TRACE(complaint);
    const Outcome run = run_with(arguments);
    EXPECT_EQ(run.status, usage_error);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err,
              "quillix-inspect: " + complaint + "\nTry 'quillix-inspect --help' for more information.\n");
  }
  // What getopt_long refuses it says itself, on standard error.
  const Outcome refused = run_with({"--frobnicate", "h.hlp", "2"});
  // The streams hold the hint alone, without the complaint line that the rows above expect before
  // it.
  EXPECT_EQ(refused.status, usage_error);
  EXPECT_EQ(refused.err, "Try 'quillix-inspect --help' for more information.\n");
}

TEST_F(InspectCommand, AnswersOnItsOutputAndFinishesIt) {
  const Outcome table = run_with({file("h.hlp"), "2"});
  EXPECT_EQ(table.status, all_readable);
  // The second text starts where the first ends: 8 + 3 = 11.
  EXPECT_EQ(table.out,
            "entry  offset  length  text\n"
            "    1       8       3  \"abc\"\n"
            "    2      11       2  \"de\"\n");
  EXPECT_TRUE(table.finished);
  // With K given, the message's bytes come alone, with no quotes and no line end added.
  EXPECT_EQ(run_with({file("h.hlp"), "2", "2"}).out, "de");
  // Two entries take 8 bytes, so three take 12: the table now reaches into the text, and the
  // offsets 8 and 11 both fall inside it.
  const Outcome larger = run_with({file("h.hlp"), "3"});
  EXPECT_EQ(larger.status, some_unreadable);
  // A mismatch with the source shares its status with an unreadable entry.
  const Outcome verified = run_with({file("h.hlp"), "2", "--verify", file("s.txt")});
  EXPECT_EQ(verified.status, some_unreadable) << "quillix builds its messages with their line ends";

  // Reading stops at --help, so the unknown option after it is not refused.
  const Outcome help = run_with({"--help", "--frobnicate"});
  EXPECT_EQ(help.status, all_readable);
  EXPECT_EQ(help.out, help_text());
  for (const cli::OptionRow& row : options())
    EXPECT_NE(help.out.find("  --" + std::string(row.name)), std::string::npos) << row.name;
  // getopt_long takes a prefix that fits one option only; --ver would fit --verify as well.
  EXPECT_EQ(run_with({"--vers"}).out, "quillix-inspect " QUILLIX_VERSION "\n");
}

TEST_F(InspectCommand, AFileThatCannotBeReadOrAnAnswerThatCannotBeWrittenIsStatusTwo) {
  const Outcome missing = run_with({file("none.hlp"), "2"});
  EXPECT_EQ(missing.status, usage_error);
  EXPECT_EQ(missing.err,
            "quillix-inspect: cannot read " + file("none.hlp") + ": No such file or directory\n");
  // One operand is enough for --check here: the complaint is about reading the source, not about a
  // lacking N.
  const Outcome folder = run_with({"--check", dir_.path()});
  EXPECT_EQ(folder.status, usage_error);
  EXPECT_EQ(folder.err, "quillix-inspect: cannot read " + dir_.path() + ": Is a directory\n");
  // Whatever the run found, an answer that did not arrive is status 2.
  const Outcome full = run_with({file("h.hlp"), "2"}, ENOSPC);
  // The same command gives all_readable when its output can be finished.
  EXPECT_EQ(full.status, usage_error);
  EXPECT_EQ(full.err, "quillix-inspect: write error: No space left on device\n");
}

}  // namespace
}  // namespace quillix::inspect
