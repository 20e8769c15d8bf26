#include "console/console.h"

#include <gtest/gtest.h>

#include <utility>

#include "support/failure_of.h"
#include "support/fake_console.h"
#include "support/key_printers.h"

namespace quillix {
namespace {

using testing::FakeConsole;
using testing::on_console;

TEST(LineEntry, RedirectedInputGoesThroughTheKeyRules) {
  FakeConsole fake(testing::redirected);
  // LF is ignored, 8 deletes, 27 erases what was read so far, Tab enters blanks.
  fake.keys.type(
      "xx\x1b"
      "ab\ncd\x08\x09z\r");
  EXPECT_EQ(fake.console.read_answer_line(), "abc     z");
  EXPECT_EQ(fake.out.text, "abc     z");
}

// LF of a redirected input is no key at all: insert mode stays on across
// it and a batch goes on past it (8 and 8 characters make one batch of 16,
// which would pass 255 and is refused whole). From the keyboard it is
// Ctrl-J, which ends insert mode and, not being a character, the batch.
TEST(LineEntry, ARedirectedLineFeedIsReadAsIfItWereNotThere) {
  struct Case {
    terminal::ConsoleFlags flags;
    std::string inserted;
    std::string batched;
  };
  const std::string start(240, 'x');
  const Case cases[] = {
      {testing::redirected, "xyabc", start},
      {on_console, "xybc", start + "abcdefgh"},
  };
  for (const Case& c : cases) {
    FakeConsole fake(c.flags);
    fake.keys.type("abc\x0b\x12x\ny\r");  // Home, Ins, x, LF, y
    EXPECT_EQ(fake.console.read_answer_line(), c.inserted) << c.flags.input_is_console;
    fake.keys.type(start + "abcdefgh\nijklmnop\r");
    EXPECT_EQ(fake.console.read_answer_line(), c.batched) << c.flags.input_is_console;
  }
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

TEST(LineEntry, TypedCharactersAreEnteredAsSoonAsNoKeyWaits) {
  FakeConsole fake(testing::on_console);
  fake.keys.type(std::string(250, 'a'));
  fake.keys.pause();
  fake.keys.type("bbbbb");  // fits: typed after a pause, it is a batch of its own
  fake.keys.pause();
  fake.keys.type("c\r");
  EXPECT_EQ(fake.console.read_answer_line(), std::string(250, 'a') + "bbbbb");
  EXPECT_EQ(fake.out.text, "\a");
}

TEST(LineEntry, EchoOnTheScreenWhenOnlyOutputIsRedirected) {
  FakeConsole fake(terminal::ConsoleFlags{true, false});
  fake.console.print_text("Enter source file:");
  fake.keys.type("help\r");
  EXPECT_EQ(fake.console.read_answer_line(), "help");
  fake.console.line_end();
  EXPECT_EQ(fake.out.text, "Enter source file:help\r\n");
  EXPECT_EQ(fake.screen.row_text(1), "help");
  EXPECT_EQ(fake.screen.cursor_row(), 2);
}

TEST(LineEntry, NoEchoWhenBothAreRedirected) {
  FakeConsole fake(testing::redirected);
  fake.keys.type("help\r");
  fake.console.read_answer_line();
  EXPECT_EQ(fake.screen.row_text(1), "");
}

TEST(LineEntry, EnterInsideTheAnswerPutsTheCursorAfterIt) {
  FakeConsole fake(testing::on_console, 25, 10);
  fake.console.print_text("P:");
  fake.keys.type("abcdefghijkl");
  fake.keys.press(terminal::KeyEvent::named(terminal::KeyName::home));
  fake.keys.type("\r");
  EXPECT_EQ(fake.console.read_answer_line(), "abcdefghijkl");
  fake.console.line_end();
  EXPECT_EQ(fake.screen.row_text(1), "P:abcdefgh");
  EXPECT_EQ(fake.screen.row_text(2), "ijkl");
  EXPECT_EQ(fake.screen.cursor_row(), 3);
}

TEST(LineEntry, CtrlTSwitchesTheKeyLabelLine) {
  FakeConsole fake(testing::on_console);
  fake.keys.type(
      "\x14"
      "a\r");
  fake.console.read_answer_line();
  EXPECT_EQ(fake.screen.row_text(25).substr(0, 9), "1       2");
  fake.keys.type("\x14\r");
  fake.console.read_answer_line();
  EXPECT_EQ(fake.screen.row_text(25), "");
}

// A screen that is a line terminal, recording what it is sent; where it is
// standard output too, into standard output's record.
class RecordingLineTerminal final : public terminal::LineTerminal, public terminal::ConsoleHost {
 public:
  RecordingLineTerminal(std::string& record, bool is_standard_output)
      : record_(record), is_standard_output_(is_standard_output) {}
  void write(std::string_view bytes) override { record_.append(bytes); }
  bool is_standard_output() const override { return is_standard_output_; }
  std::optional<terminal::WindowSize> take_change() override { return std::nullopt; }
  void restore() override {}
  terminal::LineTerminal* line_screen() override { return this; }

 private:
  std::string& record_;
  bool is_standard_output_;
};

// The keyboard a terminal, the screen a line terminal: the dialogue is
// written as on a redirected output, and the echo shows what needs no cursor
// movement: characters added at the end as they come, any other change as
// the whole line again on a new line.
TEST(LineEntry, OnALineTerminalTheEchoShowsWhatNeedsNoCursorMovement) {
  struct Case {
    bool screen_is_output;
    std::string output;  // standard output
    std::string screen;  // the line terminal, when it is not standard output
  };
  const Case cases[] = {
      {true, "Enter source file:hlp.txx\r\nhlp.txt\r\nhelp.txt\r\n", ""},
      {false, "Enter source file:help.txt\r\n", "hlp.txx\r\nhlp.txt\r\nhelp.txt\r\n"},
  };
  for (const Case& c : cases) {
    std::string screen;
    testing::StringOutput out;
    RecordingLineTerminal line(c.screen_is_output ? out.text : screen, c.screen_is_output);
    terminal::NullSink sink;
    ScreenModel model(25, 80, sink);
    testing::ScriptedKeys keys(/*interactive=*/true);  // standard input is the console
    Console console(terminal::ConsoleFlags{true, c.screen_is_output}, model, keys, out, &line);
    console.print_text("Enter source file:");
    keys.type("hlp.txx\bt");
    keys.press(terminal::KeyEvent::named(terminal::KeyName::home));
    keys.press(terminal::KeyEvent::named(terminal::KeyName::right));
    keys.press(terminal::KeyEvent::named(terminal::KeyName::insert));
    keys.type("e\r");
    EXPECT_EQ(console.read_answer_line(), "help.txt");
    console.line_end();
    EXPECT_EQ(out.text, c.output);
    EXPECT_EQ(screen, c.screen);
    EXPECT_EQ(model.row_text(1), "") << "the screen model drawn";
  }
}

// What the SCRN: device writes shows on the line terminal, and so does
// what the CONS: device writes where standard output is that terminal.
TEST(LineEntry, TheDevicesWriteToTheLineTerminal) {
  for (const bool screen_is_output : {true, false}) {
    std::string screen;
    testing::StringOutput out;
    RecordingLineTerminal line(screen, screen_is_output);
    terminal::NullSink sink;
    ScreenModel model(25, 80, sink);
    testing::ScriptedKeys keys(/*interactive=*/true);  // standard input is the console
    Console console(terminal::ConsoleFlags{true, screen_is_output}, model, keys, out, &line);
    console.write_screen("scrn\r\n");
    console.write_direct("cons\x1b");
    EXPECT_EQ(screen, screen_is_output ? "scrn\r\ncons\x1b" : "scrn\r\n");
    EXPECT_EQ(out.text, screen_is_output ? "" : "cons\x1b");
  }
}

// A terminal that changed once, a continue after a stop or a new size,
// while no key was awaited.
class ChangedOnce final : public terminal::ConsoleHost {
 public:
  explicit ChangedOnce(terminal::WindowSize size) : change_(size) {}
  std::optional<terminal::WindowSize> take_change() override { return std::exchange(change_, std::nullopt); }
  void restore() override {}

 private:
  std::optional<terminal::WindowSize> change_;
};

// While the build runs the screen follows a changed terminal at a call of
// the build that a signal interrupted, and at the latest when the console
// is given back, so that the shell goes on from where the cursor really is.
TEST(TerminalChange, IsFollowedWhereTheBuildWaitsAndAtTheEnd) {
  for (const bool at_the_end : {false, true}) {
    ChangedOnce host(terminal::WindowSize{10, 40});
    terminal::NullSink sink;
    ScreenModel model(25, 80, sink);
    testing::ScriptedKeys keys(/*interactive=*/true);  // standard input is the console
    testing::StringOutput out;
    Console console(on_console, model, keys, out, &host);
    console.print_line("Enter number of help messages:1");
    if (at_the_end) {
      console.give_back();
    } else {
      console.interrupted();
    }
    EXPECT_EQ(model.rows(), 10) << at_the_end;
    EXPECT_EQ(model.columns(), 40) << at_the_end;
    EXPECT_EQ(model.row_text(1), "Enter number of help messages:1") << at_the_end;
  }
}

TEST(LineEntry, InputEndingBeforeEnterDropsTheLineWithFailure62) {
  FakeConsole fake(testing::redirected);
  fake.keys.type("partial");
  EXPECT_EQ(testing::failure_of([&] { fake.console.read_answer_line(); }), 62);
  EXPECT_EQ(fake.out.text, "");
}

TEST(PrintLine, ATextLongerThanTheRestOfTheRowStartsOnANewRow) {
  FakeConsole fake(on_console, 25, 20);
  fake.console.print_text("Prompt:");
  fake.console.print_line("fourteen chars");
  EXPECT_EQ(fake.screen.row_text(1), "Prompt:");
  EXPECT_EQ(fake.screen.row_text(2), "fourteen chars");
  EXPECT_EQ(fake.screen.cursor_row(), 3);
}

TEST(PrintLine, ATextThatFitsStaysOnTheRowAndALongOneWrapsAtColumnC) {
  FakeConsole fake(on_console, 25, 20);
  fake.console.print_text("Prompt:");
  fake.console.print_line("thirteen ch");
  EXPECT_EQ(fake.screen.row_text(1), "Prompt:thirteen ch");
  fake.console.print_line("abcdefghijklmnopqrstuvwxyz");
  EXPECT_EQ(fake.screen.row_text(2), "abcdefghijklmnopqrst");
  EXPECT_EQ(fake.screen.row_text(3), "uvwxyz");
  EXPECT_EQ(fake.screen.cursor_row(), 4);
}

TEST(PrintLine, AFullRowEndsWithOneLineEndOnly) {
  FakeConsole fake(on_console, 25, 10);
  fake.console.print_line("0123456789");
  fake.console.print_line("x");
  EXPECT_EQ(fake.screen.row_text(1), "0123456789");
  EXPECT_EQ(fake.screen.row_text(2), "x");
}

TEST(PrintLine, ABlankPutsOneBlankAndEndsTheLine) {
  FakeConsole fake(on_console);
  fake.console.print_line(" ");
  EXPECT_EQ(fake.screen.cursor_row(), 2);
  EXPECT_EQ(fake.screen.cell(1, 1), ' ');
}

}  // namespace
}  // namespace quillix
