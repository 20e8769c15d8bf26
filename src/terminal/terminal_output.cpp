#include "terminal/terminal_output.h"

#include <algorithm>

#include "charset/cp437.h"
#include "host/fd_output.h"
#include "terminal/console_host.h"

namespace quillix::terminal {

TerminalOutput::TerminalOutput(int fd, int rows, int columns, TerminalCapabilities caps, bool utf8)
    : fd_(fd),
      rows_(drawn_rows(rows)),
      columns_(drawn_columns(columns)),
      caps_(std::move(caps)),
      utf8_(utf8),
      bottom_row_(static_cast<std::size_t>(columns_), ' ') {}

void TerminalOutput::start() {
  buffer_ += resume_sequence(rows_);
  row_ = column_ = 0;  // setting the region homes the cursor on most terminals
}

// Rows 1..R-1 where they are two rows or more. Terminals ignore a region of
// one row (its top the same as its bottom), so a one-row area has the whole
// window as its region and is scrolled by clearing it.
std::string TerminalOutput::area_region(int rows) const {
  const int drawn = drawn_rows(rows);
  if (drawn >= 3) return caps_.scroll_region(1, drawn - 1);
  if (rows == 2) return caps_.scroll_region(1, 2);
  return {};
}

std::string TerminalOutput::blanking(int row, int column) const {
  if (!caps_.clear_to_eol.empty()) return caps_.clear_to_eol;
  // Where writing the last row's last cell scrolls, that cell is left,
  // except when the whole row of a one-row window is blanked: that scroll
  // blanks it all the same.
  const bool last_cell_kept = row == rows_ && caps_.last_cell_scrolls() && (rows_ > 1 || column > 1);
  const int last = last_cell_kept ? columns_ - 1 : columns_;
  return std::string(static_cast<std::size_t>(std::max(last - column + 1, 0)), ' ');
}

// Setting the region moves the cursor on most terminals: where the entry
// can, the cursor is put back.
std::string TerminalOutput::resume_sequence(int rows) const {
  const std::string region = area_region(rows);
  std::string out;
  if (!region.empty()) out += caps_.save_position + region + caps_.restore_position;
  out += caps_.normal_colours + caps_.keypad_on;
  if (!utf8_) out += caps_.enable_line_drawing;
  return out;
}

// The bottom row is blanked here only where the cursor can be put back
// afterwards; at the normal end the screen model has blanked it already.
std::string TerminalOutput::give_back_sequence(int rows) const {
  std::string out;
  out += caps_.save_position;
  if (rows >= 2) out += caps_.scroll_region(1, rows);
  const int bottom = drawn_rows(rows);
  if (bottom >= 2 && !caps_.save_position.empty()) {
    out += caps_.move_to(bottom, 1);
    out += caps_.normal_colours;
    out += blanking(bottom, 1);
  }
  out += caps_.restore_position;
  out += caps_.reset_attributes;
  out += caps_.normal_cursor;
  out += caps_.default_shape();
  out += caps_.keypad_off;
  return out;
}

void TerminalOutput::hide_cursor() {
  if (hidden_) return;
  buffer_ += caps_.hide_cursor;
  hidden_ = true;
}

void TerminalOutput::go_to(int row, int column) {
  hide_cursor();
  if (row == row_ && column == column_) return;
  buffer_ += caps_.move_to(row, column);
  row_ = row;
  column_ = column;
}

void TerminalOutput::clear_all() {
  hide_cursor();
  buffer_ += caps_.normal_colours;
  bottom_row_.assign(bottom_row_.size(), ' ');
  if (!caps_.clear_all.empty()) {
    buffer_ += caps_.clear_all;
    row_ = column_ = 1;
    return;
  }
  for (int r = 1; r <= rows_; ++r) clear_to_end_of_row(r, 1);
}

void TerminalOutput::put(int row, int column, std::uint8_t ch) {
  go_to(row, column);
  if (row == rows_) bottom_row_[static_cast<std::size_t>(column - 1)] = static_cast<char>(ch);
  if (utf8_) {
    buffer_ += charset::cp437_glyph(ch);
  } else {
    // One cell for every character, and no control or 8-bit byte that the
    // terminal could take for something else.
    const charset::AsciiSubstitute substitute = charset::cp437_substitute(ch);
    const std::string line = substitute.line_drawing != 0 ? caps_.line_drawing(substitute.line_drawing) : "";
    if (line.empty()) {
      buffer_ += substitute.ascii;
    } else {
      buffer_ += line;
    }
  }
  // After the last column terminals differ in where the cursor is.
  if (column < columns_) {
    ++column_;
  } else {
    row_ = column_ = 0;
  }
}

void TerminalOutput::clear_to_end_of_row(int row, int column) {
  go_to(row, column);
  if (row == rows_) {
    std::fill(bottom_row_.begin() + column - 1, bottom_row_.end(), ' ');
  }
  if (!caps_.clear_to_eol.empty()) {
    buffer_ += caps_.clear_to_eol;
    return;
  }
  buffer_ += blanking(row, column);
  row_ = column_ = 0;  // after blanks up to the last column, terminals differ
}

bool TerminalOutput::scroll_area_up(int bottom) {
  if (bottom == 1) {
    // One row: what scrolls out is cleared, the cursor stays.
    clear_to_end_of_row(1, 1);
    return true;
  }
  if (!area_region(rows_).empty() && !caps_.index_down.empty()) {
    // The region is rows 1..R-1; a line feed at its bottom scrolls it.
    go_to(bottom, 1);
    buffer_ += caps_.index_down;
    row_ = column_ = 0;
    return true;
  }
  if (!caps_.delete_row().empty()) {
    // Row 1 out, every row below up; then a blank row in above the bottom
    // row, which moves back down to its place.
    go_to(1, 1);
    buffer_ += caps_.delete_row();
    row_ = column_ = 0;
    go_to(bottom, 1);
    buffer_ += caps_.insert_row();
    row_ = column_ = 0;
    return true;
  }
  // The whole screen up, its bottom row with it; only where that row is
  // the window's own last (a window larger than what is drawn has rows below).
  if (!caps_.index_down.empty() && rows_ < largest_rows) {
    go_to(rows_, 1);
    buffer_ += caps_.index_down;
    row_ = column_ = 0;
    if (bottom_row_.find_first_not_of(' ') != std::string::npos) {
      const std::string shown = bottom_row_;
      clear_to_end_of_row(bottom, 1);
      for (int c = 1; c <= columns_; ++c) {
        const auto ch = static_cast<std::uint8_t>(shown[static_cast<std::size_t>(c - 1)]);
        if (ch != ' ') put(rows_, c, ch);
      }
    }
    return true;
  }
  return false;
}

void TerminalOutput::resize(int rows, int columns) {
  rows_ = drawn_rows(rows);
  columns_ = drawn_columns(columns);
  bottom_row_.assign(static_cast<std::size_t>(columns_), ' ');
  hide_cursor();
  buffer_ += area_region(rows_);
  row_ = column_ = 0;
  // The terminal may have been reset meanwhile (after a stop, the shell's
  // own use of it): the shape is sent again.
  shape_sent_ = CursorShape::hidden;
}

void TerminalOutput::finish(int row, int column, CursorShape shape) {
  go_to(row, column);
  if (shape != CursorShape::hidden) {
    if (caps_.sets_cursor_shape() && shape != shape_sent_) {
      buffer_ += shape == CursorShape::block ? caps_.block_shape() : caps_.underline_shape();
      shape_sent_ = shape;
    }
    buffer_ += caps_.show_cursor(shape == CursorShape::block);
    hidden_ = false;
  }
  send();
}

void TerminalOutput::send() {
  host::write_fully(fd_, buffer_.data(), buffer_.size());  // a screen that cannot be written is left alone
  buffer_.clear();
}

}  // namespace quillix::terminal
