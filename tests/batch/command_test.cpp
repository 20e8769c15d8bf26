// quillix-build's command line, called as main calls it, on streams and a
// build of the test's own: what reaches the build, what is said, and the
// status.
#include "batch/command.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <new>
#include <string>
#include <vector>

#include "support/fake_streams.h"

namespace quillix::batch {
namespace {

struct Outcome {
  int status;
  std::string out;
  std::string err;
  std::vector<BuildRequest> built;  // the requests the build was given
};

Outcome run_with(std::vector<std::string> arguments, int build_status = built, int finish_error = 0,
                 host::ClosedStreams closed = {}) {
  CommandLine line(std::move(arguments));
  StringStreams streams(finish_error);
  Outcome outcome;
  outcome.status = run(line.argc(), line.argv(), closed, streams, [&](const BuildRequest& request) {
    outcome.built.push_back(request);
    return build_status;
  });
  outcome.out = streams.out;
  outcome.err = streams.err;
  return outcome;
}

TEST(BuildCommandLine, GivesTheBuildWhatItAsks) {
  const Outcome plain = run_with({"src.txt"});
  ASSERT_EQ(plain.built.size(), 1U);
  const BuildRequest& defaults = plain.built[0];
  EXPECT_EQ(defaults.source, "src.txt");
  EXPECT_FALSE(defaults.output);
  EXPECT_FALSE(defaults.count);
  EXPECT_EQ(defaults.encoding, Encoding::cp437);
  EXPECT_TRUE(defaults.check);
  EXPECT_FALSE(defaults.strict || defaults.quiet || defaults.verbose || defaults.input_closed ||
               defaults.output_closed);
  EXPECT_EQ(plain.status, built);
  EXPECT_EQ(plain.out + plain.err, "");

  // Every option, short and long, before and after the source; the build's
  // status is the run's, and the streams the program lacked reach it.
  const Outcome all = run_with({"-o", "a.hlp", "--count=07", "src.txt", "--encoding=UTF8", "--strict",
                                "--no-check", "-q", "--verb", "--output=-"},
                               not_built, 0, {.input = true, .output = true});
  ASSERT_EQ(all.built.size(), 1U);
  const BuildRequest& asked = all.built[0];
  EXPECT_EQ(asked.source, "src.txt");
  EXPECT_EQ(asked.output, "-");
  EXPECT_EQ(asked.count, 7);
  EXPECT_EQ(asked.encoding, Encoding::utf8);
  EXPECT_TRUE(asked.strict && asked.quiet && asked.verbose && asked.input_closed && asked.output_closed);
  EXPECT_FALSE(asked.check);
  EXPECT_EQ(all.status, not_built);

  // A source read from standard input with -o; "--" before a source that
  // looks like an option.
  EXPECT_EQ(run_with({"-o", "x.hlp", "-"}).built.at(0).source, "-");
  EXPECT_EQ(run_with({"-n", "64", "--", "-v"}).built.at(0).source, "-v");
}

TEST(BuildCommandLine, UsageErrorsAreStatusTwoAndBuildNothing) {
  for (const auto& [arguments, message] : std::vector<std::pair<std::vector<std::string>, std::string>>{
           {{"-n", "65", "s"}, "quillix-build: invalid count '65': give 0 to 64\n"},
           {{"--count=", "s"}, "quillix-build: invalid count '': give 0 to 64\n"},
           {{"-n", "+5", "s"}, "quillix-build: invalid count '+5': give 0 to 64\n"},
           {{"-n", "100", "s"}, "quillix-build: invalid count '100': give 0 to 64\n"},
           {{"--encoding", "utf-16", "s"}, "quillix-build: invalid encoding 'utf-16': give cp437 or utf-8\n"},
           {{}, "quillix-build: missing source operand\n"},
           {{"a", "b", "c"}, "quillix-build: extra operand 'b'\n"},
           {{""}, "quillix-build: the source name is empty\n"},
           {{"-o", "", "s"}, "quillix-build: the help file name is empty\n"},
           {{"-"}, "quillix-build: a source read from standard input needs -o\n"},
           // getopt_long says what is wrong on standard error itself.
           {{"--bogus", "s"}, ""},
           {{"s", "-n"}, ""},
       }) {
    SCOPED_TRACE(message);
    const Outcome run = run_with(arguments);
    EXPECT_EQ(run.status, usage_error);
    EXPECT_EQ(run.err, message + "Try 'quillix-build --help' for more information.\n");
    EXPECT_EQ(run.out, "");
    EXPECT_TRUE(run.built.empty());
  }
}

TEST(BuildCommandLine, AnswersHelpAndVersionAndAFailedAnswerIsStatusOne) {
  const Outcome help = run_with({"src.txt", "--help", "--bogus"});
  EXPECT_EQ(help.status, built);
  EXPECT_EQ(help.out, help_text());
  EXPECT_EQ(help.err, "");
  EXPECT_TRUE(help.built.empty());
  // Every option of the table has its line.
  for (const cli::OptionRow& row : options())
    EXPECT_NE(help.out.find("--" + std::string(row.name)), std::string::npos) << row.name;

  EXPECT_EQ(run_with({"--vers"}).out, "quillix-build " QUILLIX_VERSION "\n");
  for (const char* request : {"--help", "--version"}) {
    const Outcome full = run_with({request}, built, ENOSPC);
    EXPECT_EQ(full.status, not_built);
    EXPECT_EQ(full.err, "quillix-build: write error: No space left on device\n");
  }
}

TEST(BuildCommandLine, ARunOutOfMemorySaysSo) {
  CommandLine line({"src.txt"});
  StringStreams streams;
  const int status =
      run(line.argc(), line.argv(), {}, streams, [](const BuildRequest&) -> int { throw std::bad_alloc(); });
  EXPECT_EQ(status, not_built);
  EXPECT_EQ(streams.err, "quillix-build: out of memory\n");
}

}  // namespace
}  // namespace quillix::batch
