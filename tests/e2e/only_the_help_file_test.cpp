// The built program writes the help file and nothing else: not when the
// target's name is swapped while it runs, not when it is started without a
// standard stream.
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

}  // namespace
}  // namespace quillix
