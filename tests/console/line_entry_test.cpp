/*
 * Drives a whole answer line from waiting keys to the returned text through a fake console, and
 * checks what reaches standard output and the screen. Keys are queued first and then consumed by
 * read_answer_line. Characters are entered in batches, so where a batch ends decides what the 255
 * limit refuses.
 */
#include <gtest/gtest.h>

#include "support/failure_of.h"
#include "support/fake_console.h"
#include "support/key_printers.h"

namespace quillix {
namespace {

using testing::FakeConsole;

// The text goes "xx", then empty after 27, then "abcd" with the line feed ignored, "abc" after 8,
// and "abc" with 5 blanks up to column 8 before z.
TEST(LineEntry, RedirectedInputGoesThroughTheKeyRules) {
  FakeConsole fake(testing::redirected);
  // LF is ignored, 8 deletes, 27 erases what was read so far, Tab enters blanks.
  fake.keys.type(
      "xx\x1b"
      "ab\ncd\x08\x09z\r");
  EXPECT_EQ(fake.console.read_answer_line(), "abc     z");
  EXPECT_EQ(fake.out.text, "abc     z");
}

TEST(LineEntry, RefusedKeysAndTooLongABatchBeepOnStandardOutput) {
  FakeConsole fake(testing::redirected);
  fake.keys.type(std::string(250, 'x'));
  fake.keys.type("\x1e");        // Up: refused
  fake.keys.type("0123456789");  // a batch of 10 would pass 255
  fake.keys.type("\r");
  EXPECT_EQ(fake.console.read_answer_line(), std::string(250, 'x'));
  EXPECT_EQ(fake.out.text, "\a\a" + std::string(250, 'x'));
}

TEST(LineEntry, RedirectedBatchesHoldSixteenCharacters) {
  FakeConsole fake(testing::redirected);
  // 240 fit in batches of 16; the next batch of 16 would pass 255 and is
  // refused whole; after Home the last 15 overwrite the start.
  fake.keys.type(std::string(240, 'a') + std::string(16, 'b') + "\x0b" + std::string(15, 'c') + "\r");
  const std::string line = fake.console.read_answer_line();
  EXPECT_EQ(line, std::string(15, 'c') + std::string(225, 'a'));
  EXPECT_EQ(fake.out.text.substr(0, 1), "\a");
}

// The b's bring the line to exactly 255, so c alone is refused and gives the one beep.
TEST(LineEntry, TypedCharactersAreEnteredAsSoonAsNoKeyWaits) {
  FakeConsole fake(testing::on_console, 25, 80, /*interactive=*/true);
  fake.keys.type(std::string(250, 'a'));
  fake.keys.pause();
  fake.keys.type("bbbbb");  // fits: typed after a pause, it is a batch of its own
  fake.keys.pause();
  fake.keys.type("c\r");
  EXPECT_EQ(fake.console.read_answer_line(), std::string(250, 'a') + "bbbbb");
  EXPECT_EQ(fake.out.text, "\a");
}

TEST(LineEntry, EchoOnTheScreenWhenOnlyOutputIsRedirected) {
  FakeConsole fake(ConsoleFlags{true, false});
  fake.console.print_text("Enter source file:");
  fake.keys.type("help\r");
  EXPECT_EQ(fake.console.read_answer_line(), "help");
  fake.console.line_end();
  EXPECT_EQ(fake.out.text, "Enter source file:help\r\n");
  // Row 1 holds the answer without the prompt: the prompt went to the redirected output, while the
  // echo went to both.
  EXPECT_EQ(fake.screen.row_text(1), "help");
  EXPECT_EQ(fake.screen.cursor_row(), 2);
}

TEST(LineEntry, NoEchoWhenBothAreRedirected) {
  FakeConsole fake(testing::redirected);
  fake.keys.type("help\r");
  fake.console.read_answer_line();
  EXPECT_EQ(fake.screen.row_text(1), "");
}

// With 10 columns, "P:" and 12 letters fill row 1 and four places of row 2. Were the cursor left
// where Home put it, line_end would move to row 2, onto "ijkl", and not to row 3.
TEST(LineEntry, EnterInsideTheAnswerPutsTheCursorAfterIt) {
  FakeConsole fake(testing::on_console, 25, 10);
  fake.console.print_text("P:");
  fake.keys.type("abcdefghijkl");
  fake.keys.press(host::KeyEvent::named(host::KeyName::home));
  fake.keys.type("\r");
  EXPECT_EQ(fake.console.read_answer_line(), "abcdefghijkl");
  fake.console.line_end();
  EXPECT_EQ(fake.screen.row_text(1), "P:abcdefgh");
  EXPECT_EQ(fake.screen.row_text(2), "ijkl");
  EXPECT_EQ(fake.screen.cursor_row(), 3);
}

TEST(LineEntry, CtrlTSwitchesTheKeyLabelLine) {
  FakeConsole fake(testing::on_console);
  // The literal is split because a is a hexadecimal digit and would otherwise become part of the
  // \x14 escape.
  fake.keys.type(
      "\x14"
      "a\r");
  fake.console.read_answer_line();
  EXPECT_EQ(fake.screen.row_text(25).substr(0, 9), "1       2");
  fake.keys.type("\x14\r");
  fake.console.read_answer_line();
  EXPECT_EQ(fake.screen.row_text(25), "");
}

TEST(LineEntry, InputEndingBeforeEnterDropsTheLineWithFailure62) {
  FakeConsole fake(testing::redirected);
  fake.keys.type("partial");
  EXPECT_EQ(testing::failure_of([&] { fake.console.read_answer_line(); }), 62);
  EXPECT_EQ(fake.out.text, "");
}

}  // namespace
}  // namespace quillix
