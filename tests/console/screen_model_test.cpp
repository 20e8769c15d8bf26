#include "console/screen_model.h"

#include <gtest/gtest.h>

#include "support/fake_console.h"

namespace quillix {
namespace {

using testing::FakeConsole;
using testing::on_console;

TEST(ScreenModel, PendingWrapAfterTheLastColumn) {
  terminal::NullSink sink;
  ScreenModel screen(25, 10, sink);
  screen.write_text("0123456789");
  EXPECT_EQ(screen.cursor_row(), 1);
  EXPECT_EQ(screen.cursor_column(), 11);
  screen.write_text("a");
  EXPECT_EQ(screen.row_text(2), "a");
  EXPECT_EQ(screen.cursor_column(), 2);
}

TEST(ScreenModel, ScrollingMovesRowsAboveTheBottomRowOnly) {
  terminal::NullSink sink;
  ScreenModel screen(4, 20, sink);
  screen.set_key_labels(true);
  screen.write_text("one");
  screen.line_end();
  screen.write_text("two");
  screen.line_end();
  screen.write_text("three");
  screen.line_end();
  EXPECT_EQ(screen.row_text(1), "two");
  EXPECT_EQ(screen.row_text(2), "three");
  EXPECT_EQ(screen.row_text(3), "");
  EXPECT_EQ(screen.row_text(4), "1       2");
  EXPECT_EQ(screen.cursor_row(), 3);
}

TEST(ScreenModel, KeyLabelLineHasOneFieldPerEightColumns) {
  terminal::NullSink sink;
  ScreenModel screen(25, 80, sink);
  screen.set_key_labels(true);
  EXPECT_EQ(screen.row_text(25),
            "1       2       3       4       5       6       7       8       9       10");
  screen.clear();
  EXPECT_EQ(screen.row_text(25).substr(0, 1), "1");  // redrawn by a clear
  screen.set_key_labels(false);
  EXPECT_EQ(screen.row_text(25), "");
}

// Whatever size a terminal reports, the screen drawn has a bounded number
// of cells (at most largest_rows x largest_columns) and at least one row to
// scroll; typing, scrolling and resizing work on it.
TEST(ScreenModel, EverySizeATerminalCanReportIsDrawnWithinBounds) {
  struct Size {
    int rows;
    int columns;
    int drawn_rows;
    int drawn_columns;
  };
  const Size sizes[] = {
      {65535, 65535, terminal::largest_rows, terminal::largest_columns},
      {65535, 80, terminal::largest_rows, 80},
      {25, 65535, 25, terminal::largest_columns},
      {1001, 1001, terminal::largest_rows, terminal::largest_columns},
      {1000, 1000, 1000, 1000},
      {0, 0, 1, 1},
      {-1, -1, 1, 1},
      {2147483647, 2147483647, terminal::largest_rows, terminal::largest_columns},
  };
  for (const Size& size : sizes) {
    terminal::NullSink sink;
    ScreenModel screen(size.rows, size.columns, sink);
    EXPECT_EQ(screen.rows(), size.drawn_rows) << size.rows;
    EXPECT_EQ(screen.columns(), size.drawn_columns) << size.columns;
    screen.set_key_labels(true);
    screen.write_text("Enter source file:");
    for (int i = 0; i < 3; ++i) screen.line_end();
    screen.write_text("x");
    EXPECT_EQ(screen.cell(screen.cursor_row(), screen.cursor_column() - 1), 'x');
    // From the huge size to a small one and back again.
    screen.resize(25, 80);
    EXPECT_EQ(screen.rows(), 25);
    screen.resize(size.rows, size.columns);
    EXPECT_EQ(screen.rows(), size.drawn_rows);
    EXPECT_EQ(screen.columns(), size.drawn_columns);
    EXPECT_EQ(screen.cell(screen.cursor_row(), screen.cursor_column() - 1), 'x');
  }
}

// One row is all a window may have: it is the scrolling area, and there is
// no bottom row for the key labels to take.
TEST(ScreenModel, AWindowOfOneRowScrollsItsOnlyRow) {
  terminal::NullSink sink;
  ScreenModel screen(1, 20, sink);
  EXPECT_EQ(screen.rows(), 1);
  EXPECT_EQ(screen.last_scrolling_row(), 1);
  screen.set_key_labels(true);
  EXPECT_EQ(screen.row_text(1), "");
  screen.write_text("banner");
  screen.line_end();
  EXPECT_EQ(screen.row_text(1), "");
  screen.write_text("Prompt:");
  EXPECT_EQ(screen.row_text(1), "Prompt:");
  EXPECT_EQ(screen.cursor_row(), 1);
  // Larger again: the labels show on the new bottom row.
  screen.resize(3, 20);
  EXPECT_EQ(screen.row_text(1), "Prompt:");
  EXPECT_EQ(screen.row_text(3), "1       2");
  screen.resize(1, 20);
  EXPECT_EQ(screen.row_text(1), "Prompt:");
}

}  // namespace
}  // namespace quillix
