// The built program run with standard input and output redirected and no
// terminal at all, as a script drives it.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>

#include "support/run_program.h"
#include "support/temp_dir.h"

namespace quillix {
namespace {

using testing::read_file;
using testing::run_quillix;
using testing::RunOptions;
using testing::TempDir;
using testing::write_file;

const std::string banner =
    "Quillix File Generation Utility\r\n"
    "by the Quillix developers\r\n"
    "April 1988\r\n"
    " \r\n";

const std::string source_text =
    "Help for the application\r\n/\r\nFirst message\r\n/\r\nSecond\r\nmessage\r\n";

class RedirectedRun : public ::testing::Test {
 protected:
  void SetUp() override { write_file(dir_.file("help.txt"), source_text); }
  void TearDown() override { EXPECT_EQ(read_file(dir_.file("help.txt")), source_text) << "source changed"; }

  testing::RunResult run(const std::string& input, long file_size_limit = -1) {
    return run_quillix(RunOptions{input, dir_.path(), file_size_limit});
  }

  static std::string report(const std::string& text, const std::string& position) {
    return "\r\n" + text + " in module QUILLIX  at address 1E4C:" + position + "\r\n";
  }

  TempDir dir_;
};

TEST_F(RedirectedRun, AFullRunWritesTheTranscriptAndTheHelpFile) {
  const auto result = run("help.txt\r\nhelp.hlp\r\n2\r\n");
  EXPECT_EQ(result.exit_status, 0);
  EXPECT_EQ(result.output, banner +
                               "Enter source file:help.txt\r\n"
                               "Enter target file:help.hlp\r\n"
                               "Enter number of help messages:2\r\n");
  const std::string body = source_text;
  // Table 8; intro 8..33; "/" at 34 -> 37; "First message" 13; "/" at 52 -> 55; "Second\r\nmessage" 15.
  EXPECT_EQ(read_file(dir_.file("help.hlp")), std::string("\x25\x00\x0d\x00\x37\x00\x0f\x00", 8) + body);
}

TEST_F(RedirectedRun, RefusedAnswersShowRedoFromStartBetweenEmptyRows) {
  const auto result = run("help.txt\r\n\"a,b\"x\r\nhelp.hlp\r\nabc\r\n40000\r\n1\r\n");
  EXPECT_EQ(result.exit_status, 0);
  EXPECT_EQ(result.output, banner +
                               "Enter source file:help.txt\r\n"
                               "Enter target file:\"a,b\"x\r\n\r\nRedo from start\r\n"
                               "Enter target file:help.hlp\r\n"
                               "Enter number of help messages:abc\r\n\r\nRedo from start\r\n"
                               "Enter number of help messages:40000\r\n\r\nOverflow\r\nRedo from start\r\n"
                               "Enter number of help messages:1\r\n");
}

TEST_F(RedirectedRun, AMissingSourceIsReportedAndTheTargetUntouched) {
  write_file(dir_.file("help.hlp"), "old");
  const auto result = run("absent.txt\r\nhelp.hlp\r\n2\r\n");
  EXPECT_EQ(result.exit_status, 53);
  EXPECT_EQ(result.output, banner + "Enter source file:absent.txt\r\nEnter target file:help.hlp\r\n" +
                               "Enter number of help messages:2\r\n" + report("File not found", "007B"));
  EXPECT_EQ(read_file(dir_.file("help.hlp")), "old");
}

TEST_F(RedirectedRun, AnEmptySourceNameIsABadFileName) {
  const auto result = run("\r\nhelp.hlp\r\n2\r\n");
  EXPECT_EQ(result.exit_status, 52);
  EXPECT_NE(result.output.find(report("Bad file name or number", "007B")), std::string::npos);
}

TEST_F(RedirectedRun, ANegativeCountLeavesTheHelpFileEmpty) {
  write_file(dir_.file("help.hlp"), "old content");
  const auto result = run("help.txt\r\nhelp.hlp\r\n-1\r\n");
  EXPECT_EQ(result.exit_status, 5);
  EXPECT_NE(result.output.find(report("Illegal function call", "007B")), std::string::npos);
  EXPECT_EQ(read_file(dir_.file("help.hlp")), "");
}

TEST_F(RedirectedRun, InputEndingBeforeTheThirdAnswer) {
  const auto result = run("help.txt\r\nhelp.hlp\r\n2");
  EXPECT_EQ(result.exit_status, 62);
  EXPECT_EQ(result.output, banner + "Enter source file:help.txt\r\nEnter target file:help.hlp\r\n" +
                               "Enter number of help messages:" + report("Input past end of file", "006F"));
  EXPECT_FALSE(testing::file_exists(dir_.file("help.hlp")));
}

TEST_F(RedirectedRun, TheBreakByteEndsTheRunAfterTheTypedText) {
  const auto result = run("help\x03.txt\r\n");
  EXPECT_EQ(result.exit_status, 130);
  EXPECT_EQ(result.output, banner + "Enter source file:*Break*");
}

TEST_F(RedirectedRun, ALockHeldByAnotherProgramIsPermissionDenied) {
  const int fd = ::open(dir_.file("help.txt").c_str(), O_RDONLY);
  ASSERT_EQ(::flock(fd, LOCK_EX), 0);
  const auto result = run("help.txt\r\nhelp.hlp\r\n2\r\n");
  ::close(fd);
  EXPECT_EQ(result.exit_status, 70);
  EXPECT_NE(result.output.find(report("Permission denied", "007B")), std::string::npos);
}

TEST_F(RedirectedRun, TwoRunsMayWriteToTheSameCharacterDevice) {
  const int fd = ::open("/dev/null", O_WRONLY);
  ASSERT_EQ(::flock(fd, LOCK_EX), 0);
  const auto result = run("help.txt\r\n/dev/null\r\n2\r\n");
  ::close(fd);
  EXPECT_EQ(result.exit_status, 0);
}

// The disk fills up at every block boundary of the copy pass, and a byte
// either side of it: the help file keeps exactly the bytes the limit let
// through, its table region blanks.
TEST_F(RedirectedRun, DiskFullKeepsWhatTheDiskTook) {
  std::string big;
  for (int i = 0; i < 60; ++i) big += "/\r\nmessage text number " + std::to_string(i) + "\r\n";
  write_file(dir_.file("big.txt"), big);
  const std::string complete = std::string(32, ' ') + big;
  std::vector<long> limits = {0, 1, 100};
  for (long block = 512; block < static_cast<long>(complete.size()); block += 512) {
    limits.insert(limits.end(), {block - 1, block, block + 1});
  }
  limits.push_back(static_cast<long>(complete.size()) - 1);
  for (long limit : limits) {
    const auto result = run("big.txt\r\nbig.hlp\r\n8\r\n", limit);
    EXPECT_EQ(result.exit_status, 61) << limit;
    EXPECT_NE(result.output.find(report("Disk full", "007B")), std::string::npos) << limit;
    EXPECT_EQ(read_file(dir_.file("big.hlp")), complete.substr(0, static_cast<std::size_t>(limit))) << limit;
  }
  EXPECT_EQ(read_file(dir_.file("big.txt")), big);
  // With room for the whole file the run ends normally.
  EXPECT_EQ(run("big.txt\r\nbig.hlp\r\n8\r\n", static_cast<long>(complete.size())).exit_status, 0);
}

TEST_F(RedirectedRun, TheFullDeviceIsDiskFull) {
  const auto result = run("help.txt\r\n/dev/full\r\n2\r\n");
  EXPECT_EQ(result.exit_status, 61);
  EXPECT_NE(result.output.find(report("Disk full", "007B")), std::string::npos);
}

TEST_F(RedirectedRun, TargetInAMissingDirectoryIsPathNotFound) {
  const auto result = run("help.txt\r\nnowhere/help.hlp\r\n2\r\n");
  EXPECT_EQ(result.exit_status, 76);
}

TEST_F(RedirectedRun, SourceInAMissingDirectoryIsPathNotFound) {
  const auto result = run("nowhere/help.txt\r\nhelp.hlp\r\n2\r\n");
  EXPECT_EQ(result.exit_status, 76);
}

TEST_F(RedirectedRun, ADirectoryAsTargetIsAnAccessError) {
  ASSERT_EQ(::mkdir(dir_.file("sub").c_str(), 0755), 0);
  const auto result = run("help.txt\r\nsub\r\n2\r\n");
  EXPECT_EQ(result.exit_status, 75);
}

}  // namespace
}  // namespace quillix

namespace quillix {
namespace {

TEST_F(RedirectedRun, AFailureWhileStoppingIsReportedAgainWithTheSameLocation) {
  // The long line stops the copy pass; the stop then writes the buffered
  // placeholder and marker line, which the disk no longer takes.
  write_file(dir_.file("long.txt"), "/\r\n" + std::string(40000, 'x'));
  const auto result = run("long.txt\r\nlong.hlp\r\n1\r\n", 3);
  EXPECT_EQ(result.exit_status, 61);
  EXPECT_EQ(result.output.substr(result.output.find("Enter number of help messages:1\r\n") + 33),
            report("Illegal function call", "007B") + report("Disk full", "007B"));
  EXPECT_EQ(read_file(dir_.file("long.hlp")), "   ");
}

}  // namespace
}  // namespace quillix

namespace quillix {
namespace {

// --help and --version are answered on standard output, and nothing else
// happens: no dialogue, no help file.
TEST_F(RedirectedRun, HelpAndVersionAreAnsweredAndNothingElseHappens) {
  const auto help = run_quillix(RunOptions{.directory = dir_.path(), .arguments = {"--help"}});
  EXPECT_EQ(help.exit_status, 0);
  EXPECT_EQ(help.output.rfind("usage: quillix\n", 0), 0u) << help.output;
  EXPECT_NE(help.output.find("--version"), std::string::npos);
  EXPECT_EQ(help.output.find('\r'), std::string::npos);
  const auto version = run_quillix(RunOptions{.directory = dir_.path(), .arguments = {"--version"}});
  EXPECT_EQ(version.exit_status, 0);
  EXPECT_EQ(version.output, "quillix " QUILLIX_VERSION "\n");
  EXPECT_EQ(run_quillix(RunOptions{.directory = dir_.path(), .arguments = {"x", "--he"}}).output,
            help.output);
  EXPECT_EQ(run_quillix(RunOptions{.directory = dir_.path(), .arguments = {"--v"}}).output, version.output);
}

// As in GNU programs, an answer that standard output does not take is an
// error: a message on standard error and status 1.
TEST_F(RedirectedRun, AnAnswerThatCannotBeWrittenIsAWriteError) {
  for (const char* request : {"--help", "--version"}) {
    const auto result = run_quillix(
        RunOptions{.directory = dir_.path(), .output_file = "/dev/full", .arguments = {request}}, true);
    EXPECT_EQ(result.exit_status, 1) << request;
    EXPECT_EQ(result.errors, "quillix: write error: No space left on device\n") << request;
  }
}

// Every argument but those two is ignored: the dialogue runs as always.
TEST_F(RedirectedRun, OtherArgumentsAreIgnored) {
  const auto result = run_quillix(RunOptions{.input = "help.txt\r\nhelp.hlp\r\n2\r\n",
                                             .directory = dir_.path(),
                                             .arguments = {"-h", "--", "--help", "out.hlp", "--helpme"}});
  EXPECT_EQ(result.exit_status, 0);
  EXPECT_EQ(result.output, banner +
                               "Enter source file:help.txt\r\n"
                               "Enter target file:help.hlp\r\n"
                               "Enter number of help messages:2\r\n");
  EXPECT_TRUE(testing::file_exists(dir_.file("help.hlp")));
}

}  // namespace
}  // namespace quillix

namespace quillix {
namespace {

// A pipe the program before quillix set non-blocking: an empty pipe means
// the answers are still to come, not the end of the input. The answers are
// written once the program has gone to sleep waiting for them.
TEST_F(RedirectedRun, ANonBlockingInputIsWaitedFor) {
  testing::PipedRun run(dir_.path(), true);
  ASSERT_NE(run.read_until("Enter source file:").find("Enter source file:"), std::string::npos);
  ASSERT_TRUE(run.wait_until_asleep()) << run.read_until("in module");
  run.write_input("help.txt\r\nhelp.hlp\r\n");
  ASSERT_NE(run.read_until("Enter number of help messages:").find("Enter number"), std::string::npos);
  ASSERT_TRUE(run.wait_until_asleep());
  run.write_input("2\r\n");
  const testing::RunResult result = run.finish();
  EXPECT_EQ(result.exit_status, 0);
  EXPECT_EQ(result.errors, "");
  EXPECT_EQ(result.output, banner +
                               "Enter source file:help.txt\r\n"
                               "Enter target file:help.hlp\r\n"
                               "Enter number of help messages:2\r\n");
  EXPECT_EQ(read_file(dir_.file("help.hlp")),
            std::string("\x25\x00\x0d\x00\x37\x00\x0f\x00", 8) + source_text);
}

// Standard input is left right after the last byte the dialogue took,
// however the program reads it, so that the next program sharing it reads
// on from there: after the last answer's CR, after a break, at the end of
// an input that ran out.
TEST_F(RedirectedRun, TheInputIsLeftRightAfterTheLastByteTheDialogueTook) {
  struct Case {
    std::string input;
    std::size_t taken;
    int status;
  };
  const std::string answers = "help.txt\r\nout.hlp\r\n1\r";
  const std::string typed_to_break = "help.txt\r\nou\x03";
  for (const Case& c :
       {Case{answers + "\nthe next program's\r\n", answers.size(), 0},
        Case{typed_to_break + "rest", typed_to_break.size(), 130}, Case{"help.txt\r\nout", 13, 62}}) {
    const testing::RunResult result = run(c.input);
    EXPECT_EQ(result.exit_status, c.status) << c.input;
    EXPECT_EQ(result.input_offset, static_cast<long long>(c.taken)) << c.input;
  }
}

// A run with no terminal neither loads the terminal library nor needs it.
TEST_F(RedirectedRun, WithNoTerminalTheTerminalLibraryIsNotLoaded) {
  RunOptions options{"help.txt\r\nout.hlp\r\n1\r\n", dir_.path()};
  options.environment = {{"LD_DEBUG", "libs"}};
  const testing::RunResult result = run_quillix(options, true);
  EXPECT_EQ(result.exit_status, 0);
  ASSERT_NE(result.errors.find("libc.so"), std::string::npos) << "the loader said nothing:\n"
                                                              << result.errors;
  EXPECT_EQ(result.errors.find("libtinfo"), std::string::npos) << result.errors;
}

}  // namespace
}  // namespace quillix
