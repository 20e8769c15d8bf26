// The built program writes the help file and nothing else: not when the
// target's name is swapped while it runs, not when it is started without a
// standard stream, not when memory runs out.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "support/run_program.h"
#include "support/sanitizer.h"
#include "support/temp_dir.h"

namespace quillix {
namespace {

using testing::file_exists;
using testing::read_file;
using testing::RunOptions;
using testing::TempDir;
using testing::write_file;

std::string report(const std::string& text) {
  return "\r\n" + text + " in module QUILLIX  at address 1E4C:007B\r\n";
}

bool ends_with(const std::string& text, const std::string& tail) {
  return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

// The table of two entries that the source below gives.
const std::string source_text = "/\r\none\r\n/\r\ntwo\r\n";
const std::string table_of_source = std::string("\x0b\x00\x03\x00\x13\x00\x03\x00", 8);
const std::string third_text = "a file of the user's that the run must not touch\r\n";

// What is put in the help file's place while the copy pass runs.
enum class Swap { symbolic_link, hard_link, dangling_link, removed };

struct SwapCase {
  Swap swap;
  int status;
  friend void PrintTo(const SwapCase& c, std::ostream* os) { *os << static_cast<int>(c.swap); }
};

class TargetSwappedDuringTheCopyPass : public ::testing::TestWithParam<SwapCase> {
 protected:
  TempDir dir_;
};

// A FIFO as the help source holds the copy pass open until the test has
// swapped the target; the table pass then meets whatever is in its place.
TEST_P(TargetSwappedDuringTheCopyPass, TheTablePassWritesOnlyTheFileTheCopyPassWrote) {
  const SwapCase& c = GetParam();
  ASSERT_EQ(::mkfifo(dir_.file("src.fifo").c_str(), 0600), 0);
  write_file(dir_.file("third.txt"), third_text);
  const auto result =
      testing::run_quillix_while(RunOptions{"src.fifo\r\nout.hlp\r\n2\r\n", dir_.path()}, [&] {
        const int fifo = ::open(dir_.file("src.fifo").c_str(), O_WRONLY);
        ASSERT_GE(fifo, 0);
        for (int i = 0; i < 500 && !file_exists(dir_.file("out.hlp")); ++i) {
          std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        ASSERT_EQ(::rename(dir_.file("out.hlp").c_str(), dir_.file("out.old").c_str()), 0);
        switch (c.swap) {
          case Swap::symbolic_link: EXPECT_EQ(::symlink("third.txt", dir_.file("out.hlp").c_str()), 0); break;
          case Swap::hard_link:
            EXPECT_EQ(::link(dir_.file("third.txt").c_str(), dir_.file("out.hlp").c_str()), 0);
            break;
          case Swap::dangling_link:
            EXPECT_EQ(::symlink("nowhere.txt", dir_.file("out.hlp").c_str()), 0);
            break;
          case Swap::removed: break;
        }
        ASSERT_EQ(::write(fifo, source_text.data(), source_text.size()),
                  static_cast<ssize_t>(source_text.size()));
        ::close(fifo);
      });
  EXPECT_EQ(result.exit_status, c.status);
  EXPECT_EQ(read_file(dir_.file("third.txt")), third_text);
  EXPECT_FALSE(file_exists(dir_.file("nowhere.txt")));
  // The copy pass's file keeps its placeholder: the table went nowhere.
  EXPECT_EQ(read_file(dir_.file("out.old")), std::string(8, ' ') + source_text);
  if (c.status == 0) {
    EXPECT_EQ(read_file(dir_.file("out.hlp")), table_of_source);  // created anew, as a new file
  } else {
    EXPECT_TRUE(ends_with(result.output, report("Path/File access error")));
  }
}

INSTANTIATE_TEST_SUITE_P(Swaps, TargetSwappedDuringTheCopyPass,
                         ::testing::Values(SwapCase{Swap::symbolic_link, 75}, SwapCase{Swap::hard_link, 75},
                                           SwapCase{Swap::dangling_link, 75}, SwapCase{Swap::removed, 0}));

// A source whose third message lies beyond what a 16-bit offset reaches, so
// that the table pass reports "Overflow" with the help file open.
std::string overflowing_source() {
  std::string source = "/\r\na\r\n/\r\nb\r\n";
  const std::string line(1000, 'x');
  for (int i = 0; i < 70; ++i) source += line + "\r\n";
  return source + "/\r\nbeyond\r\n";
}

TEST(StartedWithoutAStandardStream, NoFileOfTheRunTakesItsPlace) {
  TempDir dir;
  const std::string source = overflowing_source();
  write_file(dir.file("help.txt"), source);
  RunOptions without_output{"help.txt\r\nout.hlp\r\n3\r\n", dir.path()};
  without_output.close_output = true;
  const auto closed_output = testing::run_quillix(without_output);
  EXPECT_EQ(closed_output.exit_status, 6);
  // The report went nowhere; the help file keeps its blanks and its body.
  EXPECT_EQ(read_file(dir.file("out.hlp")), std::string(12, ' ') + source);

  RunOptions without_errors{"help.txt\r\nerr.hlp\r\n1\r\n", dir.path()};
  without_errors.close_errors = true;
  EXPECT_EQ(testing::run_quillix(without_errors).exit_status, 0);
  EXPECT_EQ(read_file(dir.file("err.hlp")).substr(4), source);

  RunOptions without_input{"", dir.path()};
  without_input.close_input = true;
  const auto closed_input = testing::run_quillix(without_input);
  EXPECT_EQ(closed_input.exit_status, 62);
  EXPECT_TRUE(ends_with(closed_input.output,
                        "Enter source file:\r\nInput past end of file in module QUILLIX  "
                        "at address 1E4C:0053\r\n"));
  EXPECT_EQ(read_file(dir.file("help.txt")), source);
}

// Whether a run under a memory limit ended as a run of the program must:
// never by a signal; exit 0, or a failure number after its report. The
// loader's own refusal (127, before the program runs) means it never started.
void expect_orderly_end(int status, int signal, const std::string& output, long limit) {
  EXPECT_EQ(signal, 0) << "limit " << limit << ":\n" << output;
  if (status == 127 && output.find("Quillix") == std::string::npos) return;
  if (status == 0) return;
  EXPECT_GT(status, 0) << "limit " << limit;
  EXPECT_TRUE(output.find("Out of memory") != std::string::npos ||
              output.find(" in module QUILLIX ") != std::string::npos)
      << "limit " << limit << ":\n"
      << output;
}

// The address space a run may have is swept from where the loader itself
// fails to where the run completes.
class UnderAMemoryLimit : public ::testing::Test {
 protected:
  void SetUp() override {
#ifdef QUILLIX_ADDRESS_SANITIZER
    GTEST_SKIP() << "AddressSanitizer reserves more address space than any limit here allows";
#endif
    write_file(dir_.file("help.txt"), source_text);
  }
  static constexpr long step = 32 * 1024;
  static constexpr long lowest = 1024 * 1024;
  static constexpr long highest = 256L * 1024 * 1024;
  TempDir dir_;
};

TEST_F(UnderAMemoryLimit, RedirectedEveryRunEndsWithItsReportOrCompletes) {
  int completed = 0;
  for (long limit = lowest; limit < highest && completed < 8; limit += step) {
    RunOptions options{"help.txt\r\nout.hlp\r\n2\r\n", dir_.path()};
    options.memory_limit = limit;
    const auto result = testing::run_quillix(options, true);
    expect_orderly_end(result.exit_status, result.signal, result.output + result.errors, limit);
    if (result.exit_status == 0) ++completed;
  }
  EXPECT_EQ(completed, 8) << "no limit below 256 MiB let the run complete";
  EXPECT_EQ(read_file(dir_.file("out.hlp")), table_of_source + source_text);
}

TEST_F(UnderAMemoryLimit, OnATerminalEveryRunEndsWithItsReportOrCompletesAndGivesTheTerminalBack) {
  int completed = 0;
  for (long limit = lowest; limit < highest && completed < 4; limit += 2 * step) {
    const auto run = testing::run_on_pseudo_terminal(dir_.path(), "help.txt\rout.hlp\r2\r", limit);
    expect_orderly_end(run.exit_status, run.signal, run.screen, limit);
    EXPECT_TRUE(run.modes_given_back) << "limit " << limit;
    if (run.exit_status == 0) ++completed;
  }
  EXPECT_EQ(completed, 4) << "no limit below 256 MiB let the run complete";
}

}  // namespace
}  // namespace quillix
