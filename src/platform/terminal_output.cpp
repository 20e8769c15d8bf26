#include "platform/terminal_output.h"

#include "platform/cp437.h"
#include "platform/fd_output.h"

namespace quillix::host {

TerminalOutput::TerminalOutput(int fd, int rows, int columns, TerminalCapabilities caps, bool utf8)
    : fd_(fd), rows_(rows), columns_(columns), caps_(std::move(caps)), utf8_(utf8) {}

void TerminalOutput::start() {
  buffer_ += caps_.scroll_region(1, rows_ - 1);
  buffer_ += caps_.normal_colours;
  row_ = column_ = 0;  // setting the region homes the cursor on most terminals
}

std::string TerminalOutput::give_back_sequence() const {
  std::string out;
  out += caps_.save_position;
  out += caps_.scroll_region(1, rows_);
  out += caps_.move_to(rows_, 1);
  out += caps_.normal_colours;
  out += caps_.clear_to_eol;
  out += caps_.restore_position;
  out += caps_.reset_attributes;
  out += caps_.normal_cursor;
  return out;
}

void TerminalOutput::go_to(int row, int column) {
  if (!hidden_) {
    buffer_ += caps_.hide_cursor;
    hidden_ = true;
  }
  if (row == row_ && column == column_) return;
  buffer_ += caps_.move_to(row, column);
  row_ = row;
  column_ = column;
}

void TerminalOutput::clear_all() {
  if (!hidden_) {
    buffer_ += caps_.hide_cursor;
    hidden_ = true;
  }
  buffer_ += caps_.normal_colours;
  buffer_ += caps_.clear_all;
  row_ = column_ = 1;
}

void TerminalOutput::put(int row, int column, std::uint8_t ch) {
  go_to(row, column);
  if (utf8_) {
    buffer_ += cp437_glyph(ch);
  } else {
    buffer_ += ch == 0 ? ' ' : static_cast<char>(ch);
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
  buffer_ += caps_.clear_to_eol;
}

void TerminalOutput::scroll_up(int /*top*/, int bottom) {
  // The region is rows 1..R-1; a line feed at its bottom scrolls it.
  go_to(bottom, 1);
  buffer_ += caps_.index_down;
  row_ = column_ = 0;
}

void TerminalOutput::finish(int row, int column, CursorShape shape) {
  go_to(row, column);
  switch (shape) {
    case CursorShape::hidden: break;
    case CursorShape::underline:
      buffer_ += caps_.cursor_underline();
      hidden_ = false;
      break;
    case CursorShape::block:
      buffer_ += caps_.cursor_block();
      hidden_ = false;
      break;
  }
  send();
}

void TerminalOutput::send() {
  write_fully(fd_, buffer_.data(), buffer_.size());  // a screen that cannot be written is left alone
  buffer_.clear();
}

}  // namespace quillix::host
