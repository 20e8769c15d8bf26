#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "terminal/console_host.h"
#include "terminal/terminal_sink.h"

namespace quillix {

inline constexpr int key_label_width = 8;

// The text screen: R rows of C columns, at most largest_rows x
// largest_columns of a larger window. Rows 1 to R-1 scroll; row R shows
// only the key-label line. A window of one row has no bottom row: its one
// row scrolls, and the key-label line is not shown. After a character is written in column C the
// cursor's column is C+1 (a pending wrap) and the next printable character
// first performs a line end. The model is authoritative; every change also
// goes to the sink.
class ScreenModel {
 public:
  ScreenModel(int rows, int columns, terminal::TerminalSink& sink);

  int rows() const { return rows_; }
  int columns() const { return columns_; }
  int last_scrolling_row() const { return rows_ > 1 ? rows_ - 1 : 1; }
  int cursor_row() const { return row_; }
  int cursor_column() const { return column_; }
  std::uint8_t cell(int row, int column) const;
  // A row's characters, trailing blanks removed (for tests and checks).
  std::string row_text(int row) const;

  // Blanks rows 1..R-1 and the bottom row (or redraws the key labels);
  // the cursor goes to row 1, column 1.
  void clear();
  // Writes characters at the cursor, wrapping at column C.
  void write_text(std::string_view text);
  // Moves to column 1 of the next row, scrolling at the last scrolling row.
  void line_end();
  // Interprets bytes as a stream written to the console: CR to column 1, LF
  // to the next row (scrolling), BEL ignored here, other bytes written.
  void write_stream(std::string_view bytes);

  // Cell-level changes, for the answer being typed.
  void put(int row, int column, std::uint8_t ch);
  void scroll_up();
  // column may be C+1 for a pending wrap.
  void place_cursor(int row, int column);

  // The window has a new size (or has to be drawn again whole, after a stop,
  // when the size is the same): rows 1..R'-1 scroll and row R' is the bottom
  // row. Rows keep their places from the top, except that when the cursor's
  // row is no longer in the scrolling area, the rows move up until it is on
  // its last row; the number of rows they moved is returned. The whole
  // screen is drawn again from the model.
  int resize(int rows, int columns);

  bool key_labels_shown() const { return key_labels_; }
  void set_key_labels(bool shown);
  // Blanks the bottom row whatever it shows (the key labels switched off).
  void blank_bottom_row();

  // Sends the operation, showing the cursor in the given shape.
  void finish(terminal::CursorShape shape);

 private:
  bool has_bottom_row() const { return rows_ > 1; }
  void draw_bottom_row();
  void repaint();
  std::uint8_t& at(int row, int column);

  int rows_;
  int columns_;
  terminal::TerminalSink& sink_;
  std::vector<std::uint8_t> cells_;
  int row_ = 1;
  int column_ = 1;
  bool key_labels_ = false;
};

}  // namespace quillix
