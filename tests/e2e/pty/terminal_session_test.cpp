// The built program on a pseudo-terminal of its own, in the sessions a
// console meets beside the dialogue: a terminal that belongs to another
// user, a stop the kernel throws away, signals ignored at the start, and
// memory running out (on the terminal, and redirected beside it).
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstring>
#include <thread>

#include "support/other_user.h"
#include "support/run_program.h"
#include "support/sanitizer.h"
#include "support/temp_dir.h"

namespace quillix {
namespace {

using testing::read_file;
using testing::RunOptions;
using testing::TempDir;
using testing::write_file;

const std::string source_text = "/\r\nabc\r\n";
const std::string help_file_of_one = std::string("\x07\0\x03\0", 4) + source_text;

// Waits (up to a generous limit) until the file holds text.
bool wait_for_file_text(const std::string& path, const std::string& text) {
  for (int i = 0; i < 1000; ++i) {
    if (read_file(path).find(text) != std::string::npos) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return false;
}

// After su or sudo the terminal's device belongs to the user who logged in,
// and cannot be opened by its name. With standard output redirected the
// program reaches the terminal through standard input, or through /dev/tty
// where standard input was opened for reading only: raw mode, one echo,
// the answers accepted, the modes given back.
struct TheirKeyboard {
  const char* name;
  bool read_only;
  bool controlling_terminal;
  friend void PrintTo(const TheirKeyboard& k, std::ostream* os) { *os << k.name; }
};

class OutputRedirectedOnATerminalOfAnotherUser : public ::testing::TestWithParam<TheirKeyboard> {};

TEST_P(OutputRedirectedOnATerminalOfAnotherUser, TakesTheAnswersAndGivesTheModesBack) {
  std::string why_not;
  if (testing::runnable_by_other_user(QUILLIX_PROGRAM, why_not).empty()) GTEST_SKIP() << why_not;
  TempDir dir;
  write_file(dir.file("help.txt"), source_text);
  ASSERT_EQ(::chmod(dir.path().c_str(), 0777), 0);  // nobody writes the help file
  testing::PseudoTerminal terminal(
      dir.path(), testing::TerminalOptions{.output_file = dir.file("transcript"),
                                           .read_only_input = GetParam().read_only,
                                           .controlling_terminal = GetParam().controlling_terminal,
                                           .terminal_of_another_user = true});
  // The prompt is in the transcript once the keyboard is in raw mode.
  ASSERT_TRUE(wait_for_file_text(dir.file("transcript"), "Enter source file:"));
  terminal.type("help.txt\rout.hlp\r1\r");
  const testing::TerminalRun run = terminal.finish("");
  EXPECT_EQ(run.exit_status, 0);
  EXPECT_TRUE(run.modes_given_back);
  EXPECT_EQ(read_file(dir.file("transcript")),
            "Quillix File Generation Utility\r\nby the Quillix developers\r\nApril 1988\r\n \r\n"
            "Enter source file:help.txt\r\nEnter target file:out.hlp\r\nEnter number of help messages:1\r\n");
  EXPECT_EQ(read_file(dir.file("out.hlp")), help_file_of_one);
  // Echoed on the terminal by the program alone, not by the terminal too.
  EXPECT_NE(run.screen.find("help.txt"), std::string::npos);
  EXPECT_EQ(run.screen.find("help.txthelp.txt"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(
    Keyboard, OutputRedirectedOnATerminalOfAnotherUser,
    ::testing::Values(TheirKeyboard{"ReadAndWrite", false, true}, TheirKeyboard{"ReadOnly", true, true},
                      TheirKeyboard{"ReadAndWriteWithoutControllingTerminal", false, false}),
    [](const auto& info) { return std::string(info.param.name); });

// The program leads its own session (tmux new-session 'exec quillix', ssh
// -t, script -c), where the kernel throws a stop away: the terminal, given
// back for the stop, is taken again at once and the screen drawn again.
TEST(AStopThatDoesNotHappen, LeavesTheKeyboardInRawModeAndTheScreenDrawnAgain) {
  TempDir dir;
  write_file(dir.file("help.txt"), source_text);
  testing::PseudoTerminal terminal(dir.path(), testing::TerminalOptions{});
  ASSERT_NE(terminal.read_until("Enter source file:").find("Enter source file:"), std::string::npos);
  terminal.type("help");
  ASSERT_NE(terminal.read_until("help").find("help"), std::string::npos);
  ASSERT_EQ(::kill(terminal.program_pid(), SIGTSTP), 0);
  // The whole screen again, the answer typed so far on its row (the blanks
  // between words are left to the cleared screen).
  ASSERT_NE(terminal.read_until("file:help").find("file:help"), std::string::npos);
  const termios modes = terminal.modes();
  EXPECT_EQ(modes.c_lflag & (ICANON | ECHO | ISIG), 0u);
  EXPECT_EQ(modes.c_iflag & ICRNL, 0u);
  terminal.type(".txt\rout.hlp\r1\r");
  const testing::TerminalRun run = terminal.finish("");
  EXPECT_EQ(run.exit_status, 0);
  EXPECT_TRUE(run.modes_given_back);
  EXPECT_EQ(read_file(dir.file("out.hlp")), help_file_of_one);
}

class IgnoredAtStart : public ::testing::TestWithParam<int> {};

// A signal the program was started with ignored (nohup, trap '', the
// background job of a shell without job control) stays ignored: sent while
// a question waits, it changes nothing and the run completes. The program
// runs as a job of a shell with job control, where a stop would stop it.
TEST_P(IgnoredAtStart, StaysIgnoredAndTheRunCompletes) {
#ifdef QUILLIX_ADDRESS_SANITIZER
  if (GetParam() == SIGSEGV || GetParam() == SIGBUS || GetParam() == SIGFPE) {
    GTEST_SKIP() << "AddressSanitizer puts its own handler in place of an ignored "
                 << sigabbrev_np(GetParam()) << " before the program starts";
  }
#endif
  TempDir dir;
  write_file(dir.file("help.txt"), source_text);
  testing::PseudoTerminal terminal(dir.path(),
                                   testing::TerminalOptions{.ignored_signal = GetParam(), .as_job = true});
  ASSERT_NE(terminal.read_until("Enter source file:").find("Enter source file:"), std::string::npos);
  terminal.type("help.txt\r");
  ASSERT_NE(terminal.read_until("Enter target file:").find("Enter target file:"), std::string::npos);
  ASSERT_EQ(::kill(terminal.program_pid(), GetParam()), 0);
  terminal.type("help.hlp\r1\r");
  const testing::TerminalRun run = terminal.finish("");
  EXPECT_EQ(run.signal, 0);
  EXPECT_EQ(run.exit_status, 0);
  EXPECT_TRUE(run.modes_given_back);
  EXPECT_EQ(read_file(dir.file("help.hlp")), std::string("\x07\0\x03\0", 4) + source_text);
}

// Every signal the program handles but SIGCONT and SIGWINCH, whose default
// action does nothing to the process: the crash signals too, sent by
// another process.
INSTANTIATE_TEST_SUITE_P(Signals, IgnoredAtStart,
                         ::testing::Values(SIGHUP, SIGINT, SIGQUIT, SIGTERM, SIGTSTP, SIGUSR1, SIGUSR2,
                                           SIGALRM, SIGVTALRM, SIGPROF, SIGXCPU, SIGPWR, SIGSEGV, SIGBUS,
                                           SIGFPE, SIGILL, SIGABRT),
                         [](const auto& info) { return std::string(sigabbrev_np(info.param)); });

// A source of two messages, and the table quillix writes for it.
const std::string two_messages = "/\r\none\r\n/\r\ntwo\r\n";
const std::string table_of_two = std::string("\x0b\x00\x03\x00\x13\x00\x03\x00", 8);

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
    write_file(dir_.file("help.txt"), two_messages);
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
  EXPECT_EQ(read_file(dir_.file("out.hlp")), table_of_two + two_messages);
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
