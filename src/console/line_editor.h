#pragma once
#include <cstddef>
#include <string>
#include <string_view>

#include "console/key.h"

namespace quillix {

inline constexpr std::size_t longest_answer = 255;

// What a key did to the answer line.
enum class EditOutcome {
  done,       // applied (or nothing to do)
  beep,       // refused: beep, line unchanged
  accept,     // Enter
  interrupt,  // the break key
  toggle_labels,
};

// The editing state of one answer: the line, the cursor index (0 to the
// line's length) and the insert flag. It knows nothing of the screen.
class LineEditor {
 public:
  const std::string& line() const { return line_; }
  std::size_t cursor() const { return cursor_; }
  bool insert_mode() const { return insert_; }

  // Starts a fresh answer: empty line, index 0, overwrite mode.
  void reset();

  // Applies one key: a character is entered as typed, any other key does
  // what the editor's table says.
  EditOutcome apply(Key key);

  // Enters characters as typed at the cursor: overwriting or inserting. A
  // batch that would make the line longer than 255 is refused whole.
  EditOutcome enter(std::string_view chars);

 private:
  // The keys that delete: backspace, delete, erase to the end, erase the line.
  EditOutcome erase(KeyCode code);
  // The keys that move the cursor; each ends insert mode.
  EditOutcome move_cursor(KeyCode code);
  void move_word_left();
  void move_word_right();

  std::string line_;
  std::size_t cursor_ = 0;
  bool insert_ = false;
};

}  // namespace quillix
