#pragma once
#include <cstdint>

namespace quillix::terminal {

enum class CursorShape { hidden, underline, block };

// Where the screen model sends its changes: a real terminal, or nothing.
// A screen operation is a series of calls closed by finish(), which sends
// the whole operation at once. Rows and columns count from 1.
class TerminalSink {
 public:
  virtual ~TerminalSink() = default;
  // Clears the whole screen in the normal text colours.
  virtual void clear_all() = 0;
  // Writes one character's glyph at a cell.
  virtual void put(int row, int column, std::uint8_t ch) = 0;
  // Blanks a row from a column to its end.
  virtual void clear_to_end_of_row(int row, int column) = 0;
  // Moves the scrolling area, rows 1 to bottom, up by one row, a blank row
  // coming in at its bottom. False when the terminal has no way to: the
  // screen is then drawn again whole.
  virtual bool scroll_area_up(int bottom) = 0;
  // The window now has rows x columns: the scrolling area is rows 1..R-1 of
  // it. What was drawn is not known to be there any more.
  virtual void resize(int rows, int columns) = 0;
  // Closes the operation: the cursor is placed and shown in the given shape
  // (or left hidden) and everything is sent.
  virtual void finish(int row, int column, CursorShape shape) = 0;
};

// A sink for a run with no screen at all.
class NullSink final : public TerminalSink {
 public:
  void clear_all() override {}
  void put(int, int, std::uint8_t) override {}
  void clear_to_end_of_row(int, int) override {}
  bool scroll_area_up(int) override { return true; }
  void resize(int, int) override {}
  void finish(int, int, CursorShape) override {}
};

}  // namespace quillix::terminal
