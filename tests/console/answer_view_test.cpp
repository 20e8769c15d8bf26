// The answer as it is typed: drawn from where the prompt left the cursor,
// wrapped at the last column and scrolled within the scrolling area.
#include "console/answer_view.h"

#include <gtest/gtest.h>

#include "support/fake_console.h"

namespace quillix {
namespace {

using testing::FakeConsole;
using testing::on_console;

TEST(AnswerView, ALongAnswerWrapsAndFreedCellsAreBlanked) {
  terminal::NullSink sink;
  ScreenModel screen(5, 10, sink);
  screen.place_cursor(3, 6);
  AnswerView view(screen);
  view.show("abcdefghij", 10);
  EXPECT_EQ(screen.row_text(3), "     abcde");
  EXPECT_EQ(screen.row_text(4), "fghij");
  EXPECT_EQ(screen.cursor_row(), 4);
  EXPECT_EQ(screen.cursor_column(), 6);
  view.show("abc", 1);
  EXPECT_EQ(screen.row_text(3), "     abc");
  EXPECT_EQ(screen.row_text(4), "");
  EXPECT_EQ(screen.cursor_row(), 3);
  EXPECT_EQ(screen.cursor_column(), 7);
}

TEST(AnswerView, GrowingPastTheLastScrollingRowScrollsTheAreaNotTheBottomRow) {
  terminal::NullSink sink;
  ScreenModel screen(4, 8, sink);
  screen.set_key_labels(true);
  screen.write_text("top");
  screen.line_end();
  screen.line_end();
  screen.write_text("P:");
  AnswerView view(screen);
  view.show("12345678901234", 14);
  EXPECT_EQ(screen.row_text(1), "");
  EXPECT_EQ(screen.row_text(2), "P:123456");
  EXPECT_EQ(screen.row_text(3), "78901234");
  EXPECT_EQ(screen.row_text(4), "1");
  // The end of a full row: a pending wrap, the cursor still on that row.
  EXPECT_EQ(screen.cursor_row(), 3);
  EXPECT_EQ(screen.cursor_column(), 9);
}

TEST(AnswerView, AnEmptyAnswerAfterAPromptThatFillsTheLastRowScrollsOnce) {
  FakeConsole fake(on_console, 4, 10);
  fake.screen.place_cursor(3, 1);
  fake.console.print_text("0123456789");  // a pending wrap on the last scrolling row
  fake.keys.type("\r");
  EXPECT_EQ(fake.console.read_answer_line(), "");
  fake.console.line_end();
  EXPECT_EQ(fake.screen.row_text(2), "0123456789");
  EXPECT_EQ(fake.screen.row_text(3), "");
  EXPECT_EQ(fake.screen.cursor_row(), 3);
  EXPECT_EQ(fake.screen.cursor_column(), 1);
}

}  // namespace
}  // namespace quillix
