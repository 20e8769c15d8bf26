// quillix-inspect run as a user runs it, on help files the build made.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>

#include "support/run_program.h"
#include "support/temp_dir.h"

namespace quillix {
namespace {

using testing::TempDir;
using testing::write_file;

using Outcome = testing::RunResult;

// quillix-inspect with the arguments, as a shell runs it: its standard
// error after its standard output.
Outcome inspect(const std::string& arguments) {
  // The arguments reach the shell unquoted, so a path passed here must hold no space or shell
  // character.
  return testing::run_shell("", QUILLIX_INSPECT " " + arguments + " 2>&1");
}

// Each test gets a fresh directory with help.hlp built from source for four messages; a test may
// add files but must leave help.txt as it was.
class Inspect : public ::testing::Test {
 protected:
  // The text before the first slash belongs to no message, two slashes in a row give an empty one,
  // and three slashes for a count of 4 leave the last entry without a message.
  static constexpr const char* source = "intro\r\n/\r\nFirst\r\nmessage\r\n/\r\n/\r\nthird\r\n";
  void SetUp() override {
    write_file(dir_.file("help.txt"), source);
    const auto run = testing::run_quillix({"help.txt\r\nhelp.hlp\r\n4\r\n", dir_.path()});
    // A fatal failure in SetUp keeps the test body from running on a help file that was not built.
    ASSERT_EQ(run.exit_status, 0);
  }
  void TearDown() override { EXPECT_EQ(testing::read_file(dir_.file("help.txt")), source); }
  std::string file(const std::string& name) const { return dir_.file(name); }

  TempDir dir_;
};

TEST_F(Inspect, ListsTheTable) {
  const Outcome outcome = inspect(file("help.hlp") + " 4");
  EXPECT_EQ(outcome.exit_status, 0);
  // The table takes 4 x 4 = 16 bytes; "intro\r\n" (7) and "/\r\n" (3) follow, so message 1 starts
  // at 26. Its 14 bytes, their CR LF and the next slash line put entry 2 at 45.
  EXPECT_EQ(outcome.output,
            "entry  offset  length  text\n"
            "    1      26      14  \"First\\r\\nmessage\"\n"
            "    2      45       0  \"\"\n"
            "    3      48       5  \"third\"\n"
            "    4       0       0  \"\"\n");
}

TEST_F(Inspect, WritesOneMessageExactly) {
  const Outcome outcome = inspect(file("help.hlp") + " 4 1");
  EXPECT_EQ(outcome.exit_status, 0);
  EXPECT_EQ(outcome.output, "First\r\nmessage");
}

TEST_F(Inspect, FlagsAPlaceholderLeftByAStoppedRun) {
  write_file(file("stopped.hlp"), std::string(8, ' ') + "/\r\nx\r\n");
  const Outcome outcome = inspect(file("stopped.hlp") + " 2");
  EXPECT_EQ(outcome.exit_status, 1);
  // Two blanks read as one 16-bit number are 0x2020, which is 8224.
  EXPECT_NE(outcome.output.find("    1    8224    8224  placeholder blanks"), std::string::npos);
  EXPECT_EQ(inspect(file("stopped.hlp") + " 2 1").exit_status, 1);
}

TEST_F(Inspect, RefusesWhatItCannotRead) {
  EXPECT_EQ(inspect(file("absent.hlp") + " 1").exit_status, 2);
  EXPECT_EQ(inspect(file("help.hlp") + " many").exit_status, 2);
  EXPECT_EQ(inspect(file("help.hlp") + " 4 5").exit_status, 2);
  EXPECT_EQ(inspect(file("help.hlp")).exit_status, 2);
  // 400 entries need 1600 bytes and help.hlp has 55. The count itself is well formed, so the
  // status is 1, not the 2 of the requests above.
  const Outcome short_file = inspect(file("help.hlp") + " 400");
  EXPECT_EQ(short_file.exit_status, 1);
  EXPECT_NE(short_file.output.find("fewer than its table of 400 entries"), std::string::npos);
  EXPECT_EQ(inspect("--version").output, "quillix-inspect " QUILLIX_VERSION "\n");
  EXPECT_EQ(inspect("--help").exit_status, 0);
}

// The peak resident memory of one run of the inspector, in KiB.
long peak_memory_of_inspect(const std::string& file, const std::string& count, const char* wanted) {
  std::vector<std::string> arguments{file, count};
  if (wanted != nullptr) arguments.emplace_back(wanted);
  const testing::RunResult run =
      testing::run_command({.output_file = "/dev/null", .arguments = arguments, .program = QUILLIX_INSPECT});
  // EXPECT, as ASSERT cannot be used in a function that returns a value.
  EXPECT_NE(run.exit_status, -1) << file;
  return run.peak_kib;
}

TEST_F(Inspect, ReadsOnlyWhatItShowsHoweverLargeTheFile) {
  // A sparse file of 2 GiB whose table points at its start and past it.
  const std::string big = file("big.hlp");
  // Little-endian pairs of offset and length: 8 and 5 give "hello" right behind the table, 65535
  // and 16 lie in the zeros that truncate adds.
  const char table[] = {8, 0, 5, 0, -1, -1, 16, 0};
  write_file(big, std::string(table, sizeof table) + "hello");
  ASSERT_EQ(::truncate(big.c_str(), 2L * 1024 * 1024 * 1024), 0);
  const long small = peak_memory_of_inspect(file("help.hlp"), "4", nullptr);
  // The cast gives the list one element type; a bare nullptr beside string literals would not
  // compile.
  for (const char* wanted : {static_cast<const char*>(nullptr), "1", "2"}) {
    // The margin is 1 MiB over the run on the small file, far less than reading 2 GiB into memory
    // would take.
    EXPECT_LT(peak_memory_of_inspect(big, "2", wanted), small + 1024) << (wanted ? wanted : "table");
  }
  EXPECT_EQ(inspect(big + " 2 1").output, "hello");
  // A device has no size: its table cannot be read, and nothing is taken in.
  EXPECT_EQ(inspect("/dev/zero 3").exit_status, 1);
  EXPECT_LT(peak_memory_of_inspect("/dev/zero", "3", nullptr), small + 1024);
}

}  // namespace
}  // namespace quillix
