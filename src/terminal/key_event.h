#pragma once
#include <cstdint>

namespace quillix::terminal {

// The keys a keyboard sends, by name, before any meaning is given to them:
// what the key does in the line editor is decided in console/, in one table.
enum class KeyName : std::uint8_t {
  character,  // ch: a byte typed as itself, control characters included
  backspace,  // the terminal's erase key
  escape,     // Esc pressed alone
  shift_tab,  // Shift-Tab (plain Tab is the character 9)
  up,
  down,
  left,
  right,
  home,
  end,
  insert,
  del,
  page_up,
  page_down,
  function,      // number: F1 to F48 (terminfo counts shifted keys on from F13)
  keypad_enter,  // the keypad's Enter in application mode
  unknown,       // a whole sequence with no name here
  // Not a key: a wait for one was cut short because the terminal changed
  // (its size, a continue after a stop).
  terminal_changed,
};

struct Modifiers {
  bool shift = false;
  bool alt = false;
  bool ctrl = false;
  bool none() const { return !shift && !alt && !ctrl; }
  bool ctrl_only() const { return ctrl && !shift && !alt; }
  friend constexpr bool operator==(const Modifiers&, const Modifiers&) = default;
};

struct KeyEvent {
  KeyName name = KeyName::unknown;
  std::uint8_t ch = 0;  // for a character
  int number = 0;       // for a function key
  Modifiers modifiers;

  static constexpr KeyEvent named(KeyName name, Modifiers modifiers = {}) { return {name, 0, 0, modifiers}; }
  static constexpr KeyEvent character(std::uint8_t ch, Modifiers modifiers = {}) {
    return {KeyName::character, ch, 0, modifiers};
  }
  static constexpr KeyEvent function(int number, Modifiers modifiers = {}) {
    return {KeyName::function, 0, number, modifiers};
  }
  friend constexpr bool operator==(const KeyEvent&, const KeyEvent&) = default;
};

}  // namespace quillix::terminal
