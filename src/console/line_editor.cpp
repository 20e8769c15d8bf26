/*
 * Keeps one answer line as text, cursor index and insert flag, and changes them key by key. apply
 * sends each key to enter, erase or move_cursor, or returns an outcome that the console must act
 * on. Text is added only through enter, Tab and Right at the end included, so the length limit is
 * checked in one place. The cursor stays within 0 to the line's length, which the string calls
 * here rely on.
 */
#include "console/line_editor.h"

#include "charset/ascii.h"

namespace quillix {
namespace {

constexpr std::size_t tab_width = 8;

}  // namespace

void LineEditor::reset() {
  line_.clear();
  cursor_ = 0;
  insert_ = false;
}

EditOutcome LineEditor::enter(std::string_view chars) {
  // Overwriting lengthens the line only by what passes its end. With 10 characters, the cursor at
  // 8 and 5 entered, inserting gives 15 and overwriting max(10, 13) = 13.
  const std::size_t grown =
      insert_ ? line_.size() + chars.size() : std::max(line_.size(), cursor_ + chars.size());
  // Tested before anything changes, so a refused batch leaves line and cursor as they were. A
  // length of exactly 255 is accepted.
  if (grown > longest_answer) return EditOutcome::beep;
  if (insert_) {
    line_.insert(cursor_, chars);
  } else {
    // Replaces no more than is left after the cursor: 2 characters in the example above, none at
    // the end, where this appends.
    line_.replace(cursor_, std::min(chars.size(), line_.size() - cursor_), chars);
  }
  cursor_ += chars.size();
  return EditOutcome::done;
}

// Skips separators first, then the word before them: in "ab, cd" the cursor goes from 4 to 2, then
// to 0.
void LineEditor::move_word_left() {
  while (cursor_ > 0 && !charset::ascii_alphanumeric(line_[cursor_ - 1])) --cursor_;
  while (cursor_ > 0 && charset::ascii_alphanumeric(line_[cursor_ - 1])) --cursor_;
}

// The reverse order lands on the start of the next word, or on the line's end after the last one:
// in "ab, cd" from 0 to 4, then to 6.
void LineEditor::move_word_right() {
  while (cursor_ < line_.size() && charset::ascii_alphanumeric(line_[cursor_])) ++cursor_;
  while (cursor_ < line_.size() && !charset::ascii_alphanumeric(line_[cursor_])) ++cursor_;
}

EditOutcome LineEditor::apply(Key key) {
  switch (key.code) {
    case KeyCode::character: return enter(std::string_view(reinterpret_cast<const char*>(&key.ch), 1));
    // The line is kept, since Console::accept_answer still reads it; reset clears it for the next
    // answer.
    case KeyCode::enter: insert_ = false; return EditOutcome::accept;
    case KeyCode::backspace:
    case KeyCode::del:
    case KeyCode::erase_to_end:
    case KeyCode::erase_line: return erase(key.code);
    case KeyCode::left:
    case KeyCode::right:
    case KeyCode::home:
    case KeyCode::end:
    case KeyCode::word_left:
    case KeyCode::word_right: return move_cursor(key.code);
    case KeyCode::insert_toggle: insert_ = !insert_; return EditOutcome::done;
    // Stops count from the answer's first character, not the screen's column: at 5 it enters 3
    // spaces, at 8 a full 8. In overwrite mode they replace text, and at 250 the 6 spaces would
    // reach 256, so it beeps.
    case KeyCode::tab: return enter(std::string(tab_width - cursor_ % tab_width, ' '));
    case KeyCode::key_labels: return EditOutcome::toggle_labels;
    case KeyCode::line_feed: insert_ = false; return EditOutcome::done;
    case KeyCode::interrupt: return EditOutcome::interrupt;
    case KeyCode::refused: return EditOutcome::beep;
    case KeyCode::function_key:
    case KeyCode::unnamed:
    case KeyCode::ignored: return EditOutcome::done;
  }
  return EditOutcome::done;
}

EditOutcome LineEditor::erase(KeyCode code) {
  switch (code) {
    case KeyCode::backspace:
      // At index 0 Backspace deletes the first character instead, as Del would: "abc" becomes "bc"
      // and the cursor stays.
      if (cursor_ > 0) {
        line_.erase(--cursor_, 1);
      } else if (!line_.empty()) {
        line_.erase(0, 1);
      }
      break;
    case KeyCode::del:
      if (cursor_ < line_.size()) line_.erase(cursor_, 1);
      break;
    case KeyCode::erase_to_end:
      insert_ = false;
      line_.erase(cursor_);
      break;
    case KeyCode::erase_line:
      insert_ = false;
      line_.clear();
      cursor_ = 0;
      break;
    default: break;
  }
  return EditOutcome::done;
}

EditOutcome LineEditor::move_cursor(KeyCode code) {
  // Every move ends insert mode.
  insert_ = false;
  switch (code) {
    case KeyCode::left:
      if (cursor_ > 0) --cursor_;
      break;
    case KeyCode::right:
      // Past the end, the cursor moves by entering a space.
      if (cursor_ == line_.size()) return enter(" ");
      // The cursor is before the end here, so one step cannot pass it. At the end of a full line,
      // the space above is refused with a beep.
      ++cursor_;
      break;
    case KeyCode::home: cursor_ = 0; break;
    case KeyCode::end: cursor_ = line_.size(); break;
    case KeyCode::word_left: move_word_left(); break;
    case KeyCode::word_right: move_word_right(); break;
    default: break;
  }
  return EditOutcome::done;
}

}  // namespace quillix
