#pragma once
#include <string>

#include "terminal/terminal_sink.h"
#include "terminal/terminfo.h"

namespace quillix::terminal {

// Draws the screen model on a real terminal, one that places its cursor
// (TerminalCapabilities::addresses_cursor()). Every operation is collected
// in one buffer, with the cursor hidden, and sent by finish() in one write.
// Sizes are those of the window; what is drawn of it is drawn_rows() x
// drawn_columns(), as the screen model has it. Only what the terminal's
// entry declares is sent: the scrolling area keeps the bottom row out by a
// scrolling region, else by deleting and inserting a row, else by
// scrolling the whole screen and drawing the bottom row again, else by
// drawing the area again.
class TerminalOutput final : public TerminalSink {
 public:
  TerminalOutput(int fd, int rows, int columns, TerminalCapabilities caps, bool utf8);

  // Sets the scrolling region to rows 1..R-1 (where that is more than one
  // row), the normal colours and the keypad's application mode.
  void start();
  // The bytes that give back the terminal of a window of rows: the
  // scrolling region reset to the whole window and the bottom row drawn
  // blanked without moving the cursor, the default cursor shown, colours
  // and keypad reset.
  std::string give_back_sequence(int rows) const;
  // The bytes that take the terminal of a window of rows again after a
  // stop: what start() sets.
  std::string resume_sequence(int rows) const;

  void clear_all() override;
  void put(int row, int column, std::uint8_t ch) override;
  void clear_to_end_of_row(int row, int column) override;
  bool scroll_area_up(int bottom) override;
  void resize(int rows, int columns) override;
  void finish(int row, int column, CursorShape shape) override;

 private:
  // The scrolling region set for a window of rows.
  std::string area_region(int rows) const;
  // What blanks a row from the cursor's column on: the entry's el, else
  // blanks (short of the bottom row's last cell where writing it scrolls,
  // but for the whole row of a one-row window).
  std::string blanking(int row, int column) const;
  void go_to(int row, int column);
  void hide_cursor();
  void send();

  int fd_;
  int rows_;
  int columns_;
  TerminalCapabilities caps_;
  bool utf8_;
  std::string buffer_;
  // Where the terminal's cursor is, as far as is known (0: unknown).
  int row_ = 0;
  int column_ = 0;
  bool hidden_ = false;
  // What the bottom row shows, drawn again after scrolling the whole screen
  // on a terminal that can scroll nothing less.
  std::string bottom_row_;
  // The shape last sent, where the terminal keeps the shape apart from
  // showing the cursor (hidden: none sent yet).
  CursorShape shape_sent_ = CursorShape::hidden;
};

}  // namespace quillix::terminal
