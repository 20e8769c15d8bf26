#pragma once
#include <cstdint>

namespace quillix {

// The keys the line editor tells apart, as soft key codes. Terminal escape
// sequences and the control characters that stand for a key both decode to
// these.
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
  // Not a key: the wait for one was cut short because the terminal changed
  // (a new window size, a continue after a stop); the console catches up.
  terminal_changed,
};

struct Key {
  KeyCode code = KeyCode::unnamed;
  std::uint8_t ch = 0;

  static constexpr Key of(KeyCode code) { return Key{code, 0}; }
  static constexpr Key character(std::uint8_t ch) { return Key{KeyCode::character, ch}; }
  friend constexpr bool operator==(const Key&, const Key&) = default;
};

// The key a single byte stands for, read from a keyboard or a redirected
// standard input: control characters by the editor's table, every other
// byte as a character.
Key key_for_byte(std::uint8_t byte);

}  // namespace quillix
