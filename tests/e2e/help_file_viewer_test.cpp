// quillix-inspect run as a user runs it, on help files the build made.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>

#include "support/run_program.h"
#include "support/temp_dir.h"

namespace quillix {
namespace {

using testing::TempDir;
using testing::write_file;

struct Outcome {
  int status;
  std::string output;
};

Outcome inspect(const std::string& arguments) {
  Outcome outcome;
  FILE* pipe = ::popen((QUILLIX_INSPECT " " + arguments + " 2>&1").c_str(), "r");
  char buffer[4096];
  std::size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) outcome.output.append(buffer, n);
  const int status = ::pclose(pipe);
  outcome.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return outcome;
}

class Inspect : public ::testing::Test {
 protected:
  static constexpr const char* source = "intro\r\n/\r\nFirst\r\nmessage\r\n/\r\n/\r\nthird\r\n";
  void SetUp() override {
    write_file(dir_.file("help.txt"), source);
    const auto run = testing::run_quillix({"help.txt\r\nhelp.hlp\r\n4\r\n", dir_.path()});
    ASSERT_EQ(run.exit_status, 0);
  }
  void TearDown() override { EXPECT_EQ(testing::read_file(dir_.file("help.txt")), source); }
  std::string file(const std::string& name) const { return dir_.file(name); }

  TempDir dir_;
};

TEST_F(Inspect, ListsTheTable) {
  const Outcome outcome = inspect(file("help.hlp") + " 4");
  EXPECT_EQ(outcome.status, 0);
  EXPECT_EQ(outcome.output,
            "entry  offset  length  text\n"
            "    1      26      14  \"First\\r\\nmessage\"\n"
            "    2      45       0  \"\"\n"
            "    3      48       5  \"third\"\n"
            "    4       0       0  \"\"\n");
}

TEST_F(Inspect, WritesOneMessageExactly) {
  const Outcome outcome = inspect(file("help.hlp") + " 4 1");
  EXPECT_EQ(outcome.status, 0);
  EXPECT_EQ(outcome.output, "First\r\nmessage");
}

TEST_F(Inspect, FlagsAPlaceholderLeftByAStoppedRun) {
  write_file(file("stopped.hlp"), std::string(8, ' ') + "/\r\nx\r\n");
  const Outcome outcome = inspect(file("stopped.hlp") + " 2");
  EXPECT_EQ(outcome.status, 1);
  EXPECT_NE(outcome.output.find("    1    8224    8224  placeholder blanks"), std::string::npos);
  EXPECT_EQ(inspect(file("stopped.hlp") + " 2 1").status, 1);
}

TEST_F(Inspect, RefusesWhatItCannotRead) {
  EXPECT_EQ(inspect(file("absent.hlp") + " 1").status, 2);
  EXPECT_EQ(inspect(file("help.hlp") + " many").status, 2);
  EXPECT_EQ(inspect(file("help.hlp") + " 4 5").status, 2);
  EXPECT_EQ(inspect(file("help.hlp")).status, 2);
  const Outcome short_file = inspect(file("help.hlp") + " 400");
  EXPECT_EQ(short_file.status, 1);
  EXPECT_NE(short_file.output.find("fewer than its table of 400 entries"), std::string::npos);
  EXPECT_EQ(inspect("--version").output, "quillix-inspect 1.0.0\n");
  EXPECT_EQ(inspect("--help").status, 0);
}

}  // namespace
}  // namespace quillix
