#include "console/screen_model.h"

#include <algorithm>

namespace quillix {

namespace {

std::size_t cell_count(int rows, int columns) {
  return static_cast<std::size_t>(rows) * static_cast<std::size_t>(columns);
}

// Where a cell lies in a grid of the given width, rows and columns from 1.
std::size_t cell_index(int row, int column, int columns) {
  return static_cast<std::size_t>(row - 1) * static_cast<std::size_t>(columns) +
         static_cast<std::size_t>(column - 1);
}

}  // namespace

ScreenModel::ScreenModel(int rows, int columns, terminal::TerminalSink& sink)
    : rows_(terminal::drawn_rows(rows)),
      columns_(terminal::drawn_columns(columns)),
      sink_(sink),
      cells_(cell_count(rows_, columns_), ' ') {}

std::uint8_t& ScreenModel::at(int row, int column) { return cells_[cell_index(row, column, columns_)]; }

std::uint8_t ScreenModel::cell(int row, int column) const {
  return cells_[cell_index(row, column, columns_)];
}

std::string ScreenModel::row_text(int row) const {
  std::string text;
  for (int c = 1; c <= columns_; ++c) text += static_cast<char>(cell(row, c));
  // For a blank row the search gives npos, and npos + 1 wraps to 0, so the whole text is erased.
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

void ScreenModel::clear() {
  std::fill(cells_.begin(), cells_.end(), ' ');
  sink_.clear_all();
  if (key_labels_) draw_bottom_row();
  row_ = 1;
  column_ = 1;
}

void ScreenModel::put(int row, int column, std::uint8_t ch) {
  at(row, column) = ch;
  sink_.put(row, column, ch);
}

void ScreenModel::write_text(std::string_view text) {
  for (char c : text) {
    // The wrap waits for a further character: 80 characters in 80 columns leave column_ at 81, and
    // a line_end() then moves down one row, not two.
    if (column_ > columns_) line_end();
    put(row_, column_, static_cast<std::uint8_t>(c));
    ++column_;
  }
}

void ScreenModel::line_end() {
  if (row_ >= last_scrolling_row()) {
    scroll_up();
    row_ = last_scrolling_row();
  } else {
    ++row_;
  }
  column_ = 1;
}

void ScreenModel::write_stream(std::string_view bytes) {
  for (char c : bytes) {
    switch (c) {
      case '\r': column_ = 1; break;
      case '\n': {
        // A line feed alone moves straight down, so the column that line_end() resets is put back.
        const int column = column_;
        line_end();
        column_ = column;
        break;
      }
      case '\a': break;
      default: write_text(std::string_view(&c, 1));
    }
  }
}

void ScreenModel::scroll_up() {
  const auto row_size = static_cast<std::ptrdiff_t>(columns_);
  auto first = cells_.begin();
  auto last = cells_.begin() + row_size * last_scrolling_row();
  // Moving forward is right for this overlap, as the target lies before the source. With a single
  // scrolling row nothing moves and the row is just blanked.
  std::move(first + row_size, last, first);
  std::fill(last - row_size, last, ' ');
  // The cells must be shifted by now, because repaint draws from them when the sink cannot scroll.
  if (!sink_.scroll_area_up(last_scrolling_row())) repaint();
}

void ScreenModel::place_cursor(int row, int column) {
  row_ = std::clamp(row, 1, last_scrolling_row());
  column_ = std::clamp(column, 1, columns_ + 1);
}

int ScreenModel::resize(int rows, int columns) {
  rows = terminal::drawn_rows(rows);
  columns = terminal::drawn_columns(columns);
  const int new_last_scrolling_row = rows > 1 ? rows - 1 : 1;
  const int shift = std::max(0, row_ - new_last_scrolling_row);
  std::vector<std::uint8_t> cells(cell_count(rows, columns), ' ');
  for (int r = 1 + shift; r <= last_scrolling_row() && r - shift <= new_last_scrolling_row; ++r) {
    for (int c = 1; c <= std::min(columns_, columns); ++c) {
      cells[cell_index(r - shift, c, columns)] = cell(r, c);
    }
  }
  cells_ = std::move(cells);
  rows_ = rows;
  columns_ = columns;
  row_ -= shift;
  column_ = std::min(column_, columns_ + 1);
  sink_.resize(rows_, columns_);
  repaint();
  return shift;
}

// Every cell of the scrolling area again, then the bottom row.
void ScreenModel::repaint() {
  sink_.clear_all();
  for (int r = 1; r <= last_scrolling_row(); ++r) {
    for (int c = 1; c <= columns_; ++c) {
      // Blanks are skipped because the sink has just been cleared.
      if (cell(r, c) != ' ') sink_.put(r, c, cell(r, c));
    }
  }
  if (key_labels_) draw_bottom_row();
}

void ScreenModel::set_key_labels(bool shown) {
  // clear() and repaint() read this flag to bring the labels back.
  key_labels_ = shown;
  if (shown) {
    draw_bottom_row();
  } else {
    blank_bottom_row();
  }
}

void ScreenModel::blank_bottom_row() {
  if (!has_bottom_row()) return;
  for (int c = 1; c <= columns_; ++c) at(rows_, c) = ' ';
  sink_.clear_to_end_of_row(rows_, 1);
}

// One 8-column field per function key: its number, then its key text (none
// is defined), padded with blanks.
void ScreenModel::draw_bottom_row() {
  if (!has_bottom_row()) return;
  blank_bottom_row();
  // 80 columns give ten fields, the second starting at column 9; columns left over after the last
  // whole field stay blank.
  const int fields = columns_ / key_label_width;
  for (int k = 1; k <= fields; ++k) {
    const std::string number = std::to_string(k);
    for (std::size_t i = 0; i < number.size(); ++i) {
      put(rows_, (k - 1) * key_label_width + 1 + static_cast<int>(i), static_cast<std::uint8_t>(number[i]));
    }
  }
}

void ScreenModel::finish(terminal::CursorShape shape) {
  // The physical cursor stays in column C during a pending wrap.
  sink_.finish(row_, std::min(column_, columns_), shape);
}

}  // namespace quillix
