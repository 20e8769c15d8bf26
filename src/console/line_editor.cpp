#include "console/line_editor.h"

namespace quillix {
namespace {

constexpr std::size_t tab_width = 8;

bool is_word_char(char c) {
  return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

}  // namespace

void LineEditor::reset() {
  line_.clear();
  cursor_ = 0;
  insert_ = false;
}

EditOutcome LineEditor::enter(std::string_view chars) {
  const std::size_t grown =
      insert_ ? line_.size() + chars.size() : std::max(line_.size(), cursor_ + chars.size());
  if (grown > longest_answer) return EditOutcome::beep;
  if (insert_) {
    line_.insert(cursor_, chars);
  } else {
    line_.replace(cursor_, std::min(chars.size(), line_.size() - cursor_), chars);
  }
  cursor_ += chars.size();
  return EditOutcome::done;
}

void LineEditor::move_word_left() {
  while (cursor_ > 0 && !is_word_char(line_[cursor_ - 1])) --cursor_;
  while (cursor_ > 0 && is_word_char(line_[cursor_ - 1])) --cursor_;
}

void LineEditor::move_word_right() {
  while (cursor_ < line_.size() && is_word_char(line_[cursor_])) ++cursor_;
  while (cursor_ < line_.size() && !is_word_char(line_[cursor_])) ++cursor_;
}

EditOutcome LineEditor::apply(Key key) {
  switch (key.code) {
    case KeyCode::character: return enter(std::string_view(reinterpret_cast<const char*>(&key.ch), 1));
    case KeyCode::enter: insert_ = false; return EditOutcome::accept;
    case KeyCode::backspace:
      if (cursor_ > 0) {
        line_.erase(--cursor_, 1);
      } else if (!line_.empty()) {
        line_.erase(0, 1);
      }
      return EditOutcome::done;
    case KeyCode::del:
      if (cursor_ < line_.size()) line_.erase(cursor_, 1);
      return EditOutcome::done;
    case KeyCode::left:
      insert_ = false;
      if (cursor_ > 0) --cursor_;
      return EditOutcome::done;
    case KeyCode::right:
      insert_ = false;
      if (cursor_ < line_.size()) {
        ++cursor_;
        return EditOutcome::done;
      }
      return enter(" ");
    case KeyCode::home:
      insert_ = false;
      cursor_ = 0;
      return EditOutcome::done;
    case KeyCode::end:
      insert_ = false;
      cursor_ = line_.size();
      return EditOutcome::done;
    case KeyCode::word_left:
      insert_ = false;
      move_word_left();
      return EditOutcome::done;
    case KeyCode::word_right:
      insert_ = false;
      move_word_right();
      return EditOutcome::done;
    case KeyCode::erase_to_end:
      insert_ = false;
      line_.erase(cursor_);
      return EditOutcome::done;
    case KeyCode::erase_line:
      insert_ = false;
      line_.clear();
      cursor_ = 0;
      return EditOutcome::done;
    case KeyCode::insert_toggle: insert_ = !insert_; return EditOutcome::done;
    case KeyCode::tab: return enter(std::string(tab_width - cursor_ % tab_width, ' '));
    case KeyCode::key_labels: return EditOutcome::toggle_labels;
    case KeyCode::line_feed: insert_ = false; return EditOutcome::done;
    case KeyCode::interrupt: return EditOutcome::interrupt;
    case KeyCode::refused: return EditOutcome::beep;
    case KeyCode::function_key:
    case KeyCode::unnamed: return EditOutcome::done;
  }
  return EditOutcome::done;
}

}  // namespace quillix
