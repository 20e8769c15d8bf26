// The built program on a real terminal: tmux runs it in a pseudo-terminal
// of its own and the screen is read back from tmux.
#include <gtest/gtest.h>
#include <unistd.h>

#include <csignal>

#include "support/run_program.h"
#include "support/sanitizer.h"
#include "support/temp_dir.h"
#include "support/tmux_terminal.h"

namespace quillix {
namespace {

using testing::read_file;
using testing::TempDir;
using testing::TmuxTerminal;
using testing::write_file;

const std::string source_text = "/\r\nabc\r\n";

// Runs the program in the terminal; its exit status and the terminal modes
// before and after go to files beside it.
class OnATerminal : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!TmuxTerminal::available()) GTEST_SKIP() << "tmux is not installed";
    write_file(dir_.file("help.txt"), source_text);
    const std::string command = "stty -g > modes.before; sh -c 'echo $$ > pid; exec " QUILLIX_PROGRAM
                                "'; echo $? > status.tmp; stty -g > modes.after; mv status.tmp status; "
                                "exec sleep 600";
    terminal_ = std::make_unique<TmuxTerminal>(dir_.path(), command);
    ASSERT_TRUE(terminal_->wait_for_text("Enter source file:"));
  }

  // Waits for the run to end and gives its exit status.
  int exit_status() {
    if (!terminal_->wait_for_file(dir_.file("status"))) return -1;
    return std::stoi(read_file(dir_.file("status")));
  }
  // Presses a key until the run ends: keys typed during the key prompt's
  // pause are thrown away, so one press may not be enough.
  int exit_status_after_pressing(const std::string& key) {
    for (int i = 0; i < 100 && !testing::file_exists(dir_.file("status")); ++i) {
      terminal_->keys({key});
      ::usleep(100'000);
    }
    return exit_status();
  }
  void TearDown() override {
    if (terminal_) {
      EXPECT_EQ(read_file(dir_.file("help.txt")), source_text) << "the help source changed";
    }
  }
  bool modes_given_back() {
    return read_file(dir_.file("modes.before")) == read_file(dir_.file("modes.after"));
  }

  TempDir dir_;
  std::unique_ptr<TmuxTerminal> terminal_;
};

TEST_F(OnATerminal, TheBannerAndTheFirstPrompt) {
  EXPECT_EQ(terminal_->row(1), "Quillix File Generation Utility");
  EXPECT_EQ(terminal_->row(2), "by the Quillix developers");
  EXPECT_EQ(terminal_->row(3), "April 1988");
  EXPECT_EQ(terminal_->row(4), "");
  EXPECT_EQ(terminal_->row(5), "Enter source file:");
  EXPECT_EQ(terminal_->cursor_row(), 5);
  EXPECT_EQ(terminal_->cursor_column(), 19);
}

TEST_F(OnATerminal, TypingAndEditingThenANormalRunEndsWithoutWaiting) {
  terminal_->type("helo.txt");
  terminal_->keys({"Left", "Left", "Left", "Left", "Left", "IC"});
  terminal_->type("l");
  ASSERT_TRUE(terminal_->wait_for_row(5, "Enter source file:hello.txt"));
  // Insert mode ended with Home: "H" now overwrites.
  terminal_->keys({"Home"});
  terminal_->type("H");
  terminal_->keys({"C-Right", "C-k"});  // Ctrl-K is Home as well
  terminal_->keys({"DC", "End", "BSpace", "BSpace", "BSpace", "BSpace", "BSpace", "BSpace"});
  ASSERT_TRUE(terminal_->wait_for_row(5, "Enter source file:el"));
  terminal_->keys({"Escape"});
  ASSERT_TRUE(terminal_->wait_for_row(5, "Enter source file:"));
  terminal_->type("help.txt");
  terminal_->keys({"Enter"});
  ASSERT_TRUE(terminal_->wait_for_text("Enter target file:"));
  EXPECT_EQ(terminal_->cursor_row(), 6);
  EXPECT_EQ(terminal_->cursor_column(), 19);
  terminal_->type("help.hlp");
  terminal_->keys({"Enter"});
  ASSERT_TRUE(terminal_->wait_for_text("Enter number of help messages:"));
  terminal_->type("1");
  terminal_->keys({"Enter"});
  EXPECT_EQ(exit_status(), 0);
  EXPECT_EQ(read_file(dir_.file("help.hlp")), std::string("\x07\0\x03\0", 4) + source_text);
  EXPECT_EQ(terminal_->row(7), "Enter number of help messages:1");
  EXPECT_EQ(terminal_->row(8), "");  // nothing printed at the end
  EXPECT_TRUE(modes_given_back());
}

TEST_F(OnATerminal, ARefusedAnswerLeavesOneEmptyRowBeforeItsMessages) {
  terminal_->type("help.txt");
  terminal_->keys({"Enter"});
  terminal_->type("help.hlp");
  terminal_->keys({"Enter"});
  ASSERT_TRUE(terminal_->wait_for_text("Enter number of help messages:"));
  terminal_->type("40000");
  terminal_->keys({"Enter"});
  ASSERT_TRUE(terminal_->wait_for_row(11, "Enter number of help messages:"));
  EXPECT_EQ(terminal_->row(7), "Enter number of help messages:40000");
  EXPECT_EQ(terminal_->row(8), "");
  EXPECT_EQ(terminal_->row(9), "Overflow");
  EXPECT_EQ(terminal_->row(10), "Redo from start");
  EXPECT_EQ(terminal_->cursor_column(), 31);
  terminal_->type("0");
  terminal_->keys({"Enter"});
  EXPECT_EQ(exit_status(), 0);
}

TEST_F(OnATerminal, CtrlCBreaksAfterTheTypedTextAndWaitsForOneKey) {
  terminal_->type("partial");
  terminal_->keys({"Home", "C-c"});
  ASSERT_TRUE(terminal_->wait_for_text("Hit any key to return to system"));
  EXPECT_EQ(terminal_->row(5), "Enter source file:partial*Break*");
  EXPECT_EQ(terminal_->row(6), "Hit any key to return to system");
  ::usleep(300'000);
  EXPECT_FALSE(testing::file_exists(dir_.file("status"))) << "the run ended without a key";
  // Any key, the interrupt key included.
  EXPECT_EQ(exit_status_after_pressing("C-c"), 130);
  EXPECT_TRUE(modes_given_back());
  EXPECT_FALSE(testing::file_exists(dir_.file("help.hlp")));
}

TEST_F(OnATerminal, AFailureShowsItsReportThenAnEmptyRowAndTheKeyPrompt) {
  terminal_->type("absent.txt");
  terminal_->keys({"Enter"});
  terminal_->type("help.hlp");
  terminal_->keys({"Enter"});
  terminal_->type("1");
  terminal_->keys({"Enter"});
  ASSERT_TRUE(terminal_->wait_for_text("Hit any key to return to system"));
  EXPECT_EQ(terminal_->row(7), "Enter number of help messages:1");
  EXPECT_EQ(terminal_->row(8), "");
  EXPECT_EQ(terminal_->row(9), "File not found in module QUILLIX  at address 1E4C:007B");
  EXPECT_EQ(terminal_->row(10), "");
  EXPECT_EQ(terminal_->row(11), "Hit any key to return to system");
  EXPECT_EQ(exit_status_after_pressing("Space"), 53);
  EXPECT_TRUE(modes_given_back());
}

TEST_F(OnATerminal, TheKeyLabelLineIsRemovedAtTheEnd) {
  terminal_->keys({"C-t"});
  ASSERT_TRUE(terminal_->wait_for_row(
      25, "1       2       3       4       5       6       7       8       9       10"));
  terminal_->keys({"Up", "F1"});
  terminal_->type("help.txt");
  terminal_->keys({"Enter"});
  terminal_->type("help.hlp");
  terminal_->keys({"Enter"});
  terminal_->type("0");
  terminal_->keys({"Enter"});
  EXPECT_EQ(exit_status(), 0);
  EXPECT_EQ(terminal_->row(5), "Enter source file:help.txt");
  EXPECT_EQ(terminal_->row(25), "");
}

class EndedBySignal : public OnATerminal, public ::testing::WithParamInterface<int> {};

// Every signal whose default action ends the process, the crash signals
// among them: the terminal is given back (its modes, and the label line
// gone from the bottom row), then the process dies of the signal.
TEST_P(EndedBySignal, WhileAQuestionWaitsGivesTheTerminalBack) {
  terminal_->type("abc");
  terminal_->keys({"C-t"});
  ASSERT_TRUE(terminal_->wait_for_row(
      25, "1       2       3       4       5       6       7       8       9       10"));
  ASSERT_EQ(::kill(std::stoi(read_file(dir_.file("pid"))), GetParam()), 0);
  EXPECT_EQ(exit_status(), 128 + GetParam());
  EXPECT_TRUE(modes_given_back());
  EXPECT_TRUE(terminal_->wait_for_row(25, ""));
}

INSTANTIATE_TEST_SUITE_P(Signals, EndedBySignal,
                         ::testing::Values(SIGTERM, SIGHUP, SIGQUIT, SIGINT, SIGUSR1, SIGUSR2, SIGALRM,
                                           SIGVTALRM, SIGPROF, SIGXCPU, SIGPWR, SIGSEGV, SIGBUS, SIGFPE,
                                           SIGILL, SIGABRT),
                         [](const auto& info) { return std::string(sigabbrev_np(info.param)); });

}  // namespace
}  // namespace quillix
