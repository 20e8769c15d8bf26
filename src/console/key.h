#pragma once
#include <cstdint>

namespace quillix {

// What a key does in the line editor. The keyboard's named keys and the
// control characters that stand for a key are given these meanings in one
// table (console/key_bindings.h).
enum class KeyCode {
  character,  // enter ch as typed
  enter,      // accept the line
  backspace,
  del,
  left,
  right,
  home,
  end,
  word_left,      // Ctrl-Left
  word_right,     // Ctrl-Right
  erase_to_end,   // Ctrl-End
  erase_line,     // Esc
  insert_toggle,  // Ins
  tab,
  key_labels,    // Ctrl-T
  line_feed,     // Ctrl-J: nothing, but ends insert mode
  interrupt,     // Ctrl-C, Ctrl-Break
  function_key,  // F1 to F12: nothing, no beep
  refused,       // a key the editor answers with a beep
  unnamed,       // any other key: nothing, no beep
};

struct Key {
  KeyCode code = KeyCode::unnamed;
  std::uint8_t ch = 0;

  static constexpr Key of(KeyCode code) { return Key{code, 0}; }
  static constexpr Key character(std::uint8_t ch) { return Key{KeyCode::character, ch}; }
  friend constexpr bool operator==(const Key&, const Key&) = default;
};

}  // namespace quillix
