/*
 * Keeps a typed answer drawn on the screen model as one run of cells that flows over rows. An
 * index in the line plus start() gives a linear cell number, which is divided by the width to get
 * row and column. show() redraws from the first changed character and places the cursor last,
 * since drawing may scroll. shown_ must match what is on the screen, and start_row_ must follow
 * each scroll and resize.
 */
#include "console/answer_view.h"

#include <algorithm>

namespace quillix {

AnswerView::AnswerView(ScreenModel& screen)
    : screen_(screen), start_row_(screen.cursor_row()), start_column_(screen.cursor_column()) {}

// With start_column_ at C+1 this gives the first cell of the next row: row 3, column 81 of 80 is
// 240, which is row 4, column 1.
long long AnswerView::start() const {
  return static_cast<long long>(start_row_ - 1) * screen_.columns() + (start_column_ - 1);
}

void AnswerView::scroll_for(long long linear) {
  const long long columns = screen_.columns();
  while ((start() + linear) / columns + 1 > screen_.last_scrolling_row()) {
    screen_.scroll_up();
    --start_row_;
  }
}

void AnswerView::draw(std::size_t index, std::uint8_t ch) {
  scroll_for(static_cast<long long>(index));
  const long long linear = start() + static_cast<long long>(index);
  if (linear < 0) return;  // scrolled off the top
  const long long columns = screen_.columns();
  screen_.put(static_cast<int>(linear / columns) + 1, static_cast<int>(linear % columns) + 1, ch);
}

void AnswerView::place_cursor(std::size_t index, std::size_t length) {
  const long long columns = screen_.columns();
  const bool starts_with_pending_wrap = start_column_ > columns;
  long long linear = start() + static_cast<long long>(index);
  // A full row must not scroll until another character comes: ten characters from column 71 of 80
  // leave the cursor at column 81 of that row. An empty answer that starts in column 1 is left
  // out, or its cursor would jump to the row above.
  if (index == length && (index > 0 || starts_with_pending_wrap) && linear % columns == 0) {
    // After the last character in column C: a pending wrap on that row.
    const long long before = linear - 1;
    screen_.place_cursor(static_cast<int>(before / columns) + 1, static_cast<int>(columns) + 1);
    return;
  }
  scroll_for(static_cast<long long>(index));
  linear = std::max(start() + static_cast<long long>(index), 0LL);
  screen_.place_cursor(static_cast<int>(linear / columns) + 1, static_cast<int>(linear % columns) + 1);
}

void AnswerView::show(const std::string& line, std::size_t cursor) {
  const auto mismatch = std::mismatch(line.begin(), line.end(), shown_.begin(), shown_.end());
  const auto first = static_cast<std::size_t>(mismatch.first - line.begin());
  for (std::size_t i = first; i < line.size(); ++i) draw(i, static_cast<std::uint8_t>(line[i]));
  for (std::size_t i = line.size(); i < shown_.size(); ++i) draw(i, ' ');
  shown_ = line;
  place_cursor(cursor, line.size());
}

void AnswerView::resize_screen(int rows, int columns, const std::string& line, std::size_t cursor) {
  // Blanking needs the old width, so it comes before the resize; clearing shown_ then makes show()
  // draw the whole line.
  for (std::size_t i = 0; i < shown_.size(); ++i) draw(i, ' ');
  shown_.clear();
  // The screen keeps the cursor's row in its scrolling area: the answer's
  // first row, so that the answer is drawn again where it stood.
  const int first_row = std::max(start_row_, 1);
  screen_.place_cursor(first_row, start_row_ >= 1 ? start_column_ : 1);
  const int shift = screen_.resize(rows, columns);
  start_row_ -= shift;
  start_column_ = std::min(start_column_, screen_.columns() + 1);
  show(line, cursor);
}

}  // namespace quillix
