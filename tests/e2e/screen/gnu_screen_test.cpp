// The built program in GNU screen, a second terminal emulator beside tmux:
// the dialogue with its editing keys, the label line, a refused answer, a
// normal run, the break, and the terminal given back.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "support/screen_terminal.h"
#include "support/temp_dir.h"

namespace quillix {
namespace {

using testing::file_exists;
using testing::read_file;
using testing::ScreenTerminal;
using testing::TempDir;
using testing::write_file;

const std::string source_text = "/\r\nabc\r\n";

class InGnuScreen : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!ScreenTerminal::available()) GTEST_SKIP() << "GNU screen is not installed";
    write_file(dir_.file("help.txt"), source_text);
    terminal_ = std::make_unique<ScreenTerminal>(
        dir_.path(), "stty -g > modes.before; " QUILLIX_PROGRAM
                     "; echo $? > status.tmp; stty -g > modes.after; mv status.tmp status; exec sleep 600");
    ASSERT_TRUE(terminal_->wait_for_row(5, "Enter source file:"));
  }
  void TearDown() override { EXPECT_EQ(read_file(dir_.file("help.txt")), source_text); }
  // The run's exit status, pressing a key at the key prompt until it ends.
  int exit_status() {
    for (int i = 0; i < 100 && !file_exists(dir_.file("status")); ++i) {
      for (const std::string& row : terminal_->screen()) {
        if (row.find("Hit any key") != std::string::npos) terminal_->type(" ");
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    const std::string status = read_file(dir_.file("status"));
    return status.empty() ? -1 : std::stoi(status);
  }
  bool modes_given_back() {
    return read_file(dir_.file("modes.before")) == read_file(dir_.file("modes.after"));
  }

  TempDir dir_;
  std::unique_ptr<ScreenTerminal> terminal_;
};

TEST_F(InGnuScreen, TheDialogueWithItsEditingKeysAndTheLabelLineEndsNormally) {
  EXPECT_TRUE(terminal_->wait_for_row(1, "Quillix File Generation Utility"));
  // Typed, then mended: Home, Right, Ins, "e"; a word left, Del, inserted again.
  terminal_->type("hlp.txt\x1b[1~\x1b[C\x1b[2~e");
  ASSERT_TRUE(terminal_->wait_for_row(5, "Enter source file:help.txt"));
  terminal_->type("\x1b[4~\x1b[1;5D\x1b[3~\x1b[2~t\x14");  // End, Ctrl-Left, Del, Ins, "t", Ctrl-T
  ASSERT_TRUE(terminal_->wait_for_row(
      24, "1       2       3       4       5       6       7       8       9       10"));
  EXPECT_EQ(terminal_->row(5), "Enter source file:help.txt");
  terminal_->type("\rout.hlp\r");
  ASSERT_TRUE(terminal_->wait_for_row(7, "Enter number of help messages:"));
  terminal_->type("1,2\r");  // refused
  ASSERT_TRUE(terminal_->wait_for_row(9, "Redo from start"));
  EXPECT_EQ(terminal_->row(8), "");
  terminal_->type("1\r");
  EXPECT_EQ(exit_status(), 0);
  EXPECT_TRUE(modes_given_back());
  EXPECT_EQ(read_file(dir_.file("out.hlp")), std::string("\x07\0\x03\0", 4) + source_text);
  EXPECT_EQ(terminal_->row(10), "Enter number of help messages:1");
  EXPECT_TRUE(terminal_->wait_for_row(24, ""));  // the label line given back
}

TEST_F(InGnuScreen, TheBreakShowsItsTextAndEndsAfterOneKey) {
  terminal_->type("partial\x1b[1~\x03");
  ASSERT_TRUE(terminal_->wait_for_row(6, "Hit any key to return to system"));
  EXPECT_EQ(terminal_->row(5), "Enter source file:partial*Break*");
  EXPECT_EQ(exit_status(), 130);
  EXPECT_TRUE(modes_given_back());
}

}  // namespace
}  // namespace quillix
