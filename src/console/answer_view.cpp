#include "console/answer_view.h"

#include <algorithm>

namespace quillix {

AnswerView::AnswerView(ScreenModel& screen)
    : screen_(screen),
      start_(static_cast<long long>(screen.cursor_row() - 1) * screen.columns() +
             (screen.cursor_column() - 1)),
      starts_with_pending_wrap_(screen.cursor_column() > screen.columns()) {}

// Scrolls the scrolling area until the cell with the linear number lies on it.
void AnswerView::scroll_for(long long linear) {
  const long long columns = screen_.columns();
  while (linear / columns + 1 > screen_.last_scrolling_row()) {
    screen_.scroll_up();
    start_ -= columns;
    linear -= columns;
  }
}

void AnswerView::draw(std::size_t index, std::uint8_t ch) {
  long long linear = start_ + static_cast<long long>(index);
  scroll_for(linear);
  linear = start_ + static_cast<long long>(index);
  if (linear < 0) return;  // scrolled off the top
  const long long columns = screen_.columns();
  screen_.put(static_cast<int>(linear / columns) + 1, static_cast<int>(linear % columns) + 1, ch);
}

void AnswerView::place_cursor(std::size_t index, std::size_t length) {
  const long long columns = screen_.columns();
  long long linear = start_ + static_cast<long long>(index);
  if (index == length && (index > 0 || starts_with_pending_wrap_) && linear % columns == 0) {
    // After the last character in column C: a pending wrap on that row.
    const long long before = linear - 1;
    screen_.place_cursor(static_cast<int>(before / columns) + 1, static_cast<int>(columns) + 1);
    return;
  }
  scroll_for(linear);
  linear = start_ + static_cast<long long>(index);
  linear = std::max(linear, 0LL);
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

}  // namespace quillix
