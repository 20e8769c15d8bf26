#include "console/answer_view.h"

#include <algorithm>

namespace quillix {
namespace {

// Rounded down, so that the cells above row 1 get row numbers below 1.
long long floor_div(long long a, long long b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }

}  // namespace

AnswerView::AnswerView(ScreenModel& screen)
    : screen_(screen),
      start_row_(screen.cursor_row()),
      start_column_(screen.cursor_column()),
      drawn_to_row_(screen.cursor_row()) {
  for (int c = 1; c < start_column_ && c <= screen.columns(); ++c) {
    prompt_ += static_cast<char>(screen.cell(screen.cursor_row(), c));
  }
}

long long AnswerView::prompt_start() const { return (start_row_ - 1) * screen_.columns(); }

long long AnswerView::start() const { return prompt_start() + (start_column_ - 1); }

AnswerView::Place AnswerView::place_of(long long linear) const {
  const long long columns = screen_.columns();
  const long long row = floor_div(linear, columns);
  return Place{row + 1, static_cast<int>(linear - row * columns) + 1};
}

AnswerView::Place AnswerView::cursor_place(std::size_t index, std::size_t length) const {
  const long long columns = screen_.columns();
  const bool starts_with_pending_wrap = start_column_ > columns;
  const long long linear = start() + static_cast<long long>(index);
  if (index == length && (index > 0 || starts_with_pending_wrap) && place_of(linear).column == 1) {
    // After the last character in column C: a pending wrap on that row.
    return Place{place_of(linear - 1).row, static_cast<int>(columns) + 1};
  }
  return place_of(linear);
}

long long AnswerView::end_row(const std::string& line, Place cursor) const {
  if (line.empty()) return cursor.row;
  return std::max(cursor.row, place_of(start() + static_cast<long long>(line.size()) - 1).row);
}

std::uint8_t AnswerView::shown_at(long long linear, const std::string& line) const {
  if (linear < start()) {
    const auto at = static_cast<std::size_t>(linear - prompt_start());
    return at < prompt_.size() ? static_cast<std::uint8_t>(prompt_[at]) : ' ';
  }
  const auto index = static_cast<std::size_t>(linear - start());
  return index < line.size() ? static_cast<std::uint8_t>(line[index]) : ' ';
}

void AnswerView::bring_into_view(const std::string& line, std::size_t cursor) {
  const Place at = cursor_place(cursor, line.size());
  if (at.row < 1) {
    // The rows from the cursor's on come back from above: drawn again, not
    // scrolled, since what scrolled off is not kept by the screen.
    start_row_ += 1 - at.row;
    return;
  }
  const int last = screen_.last_scrolling_row();
  for (long long up = std::min(end_row(line, at) - last, at.row - 1); up > 0; --up) {
    screen_.scroll_up();
    --start_row_;
    --drawn_to_row_;
  }
}

void AnswerView::draw_rows(long long first, long long last, const std::string& line) {
  const int columns = screen_.columns();
  const long long to = std::min<long long>(last, screen_.last_scrolling_row());
  for (long long row = std::max(first, 1LL); row <= to; ++row) {
    const int r = static_cast<int>(row);
    for (int c = 1; c <= columns; ++c) {
      const std::uint8_t ch = shown_at((row - 1) * columns + (c - 1), line);
      if (screen_.cell(r, c) != ch) screen_.put(r, c, ch);
    }
  }
}

void AnswerView::show(const std::string& line, std::size_t cursor) {
  bring_into_view(line, cursor);
  const Place at = cursor_place(cursor, line.size());
  const long long last_row = end_row(line, at);
  draw_rows(start_row_, std::max(last_row, drawn_to_row_), line);
  drawn_to_row_ = std::min<long long>(last_row, screen_.last_scrolling_row());
  screen_.place_cursor(static_cast<int>(at.row), at.column);
}

void AnswerView::resize_screen(int rows, int columns, const std::string& line, std::size_t cursor) {
  // The answer's cells blanked, the prompt's kept.
  const int columns_now = screen_.columns();
  const long long to = std::min<long long>(drawn_to_row_, screen_.last_scrolling_row());
  for (long long row = std::max(start_row_, 1LL); row <= to; ++row) {
    const int r = static_cast<int>(row);
    for (int c = 1; c <= columns_now; ++c) {
      if ((row - 1) * columns_now + (c - 1) >= start() && screen_.cell(r, c) != ' ') screen_.put(r, c, ' ');
    }
  }
  // The screen keeps the cursor's row in its scrolling area: the prompt's,
  // so that the answer is drawn again where it stood; one that had scrolled
  // off is row 1 now.
  start_row_ = std::max(start_row_, 1LL);
  screen_.place_cursor(static_cast<int>(start_row_), 1);
  start_row_ -= screen_.resize(rows, columns);
  start_column_ = std::min(start_column_, screen_.columns() + 1);
  prompt_.resize(std::min(prompt_.size(), static_cast<std::size_t>(start_column_ - 1)));
  drawn_to_row_ = start_row_;
  show(line, cursor);
}

}  // namespace quillix
