#pragma once
// How a key reads in a test's output: `{word_left}`, `{character 'x'}`,
// `{left ctrl}`, `{function 5 shift}`, in place of the bytes of the struct.
// gtest finds these through the namespaces of the key types.
#include <array>
#include <ostream>

#include "console/key.h"
#include "terminal/key_event.h"

namespace quillix {

inline void print_character(std::uint8_t ch, std::ostream* os) {
  if (ch >= 32 && ch < 127) {
    *os << '\'' << static_cast<char>(ch) << '\'';
  } else {
    *os << "byte " << int{ch};
  }
}

inline void PrintTo(const Key& key, std::ostream* os) {
  static constexpr std::array names{"character",    "enter",      "backspace",     "del",       "left",
                                    "right",        "home",       "end",           "word_left", "word_right",
                                    "erase_to_end", "erase_line", "insert_toggle", "tab",       "key_labels",
                                    "line_feed",    "interrupt",  "function_key",  "refused",   "unnamed"};
  static_assert(names.size() == static_cast<std::size_t>(KeyCode::unnamed) + 1,
                "a KeyCode has no printed name");
  *os << '{' << names[static_cast<std::size_t>(key.code)];
  if (key.code == KeyCode::character) {
    *os << ' ';
    print_character(key.ch, os);
  }
  *os << '}';
}

namespace host {

inline void PrintTo(const terminal::KeyEvent& event, std::ostream* os) {
  static constexpr std::array names{"character",    "backspace", "escape",          "shift_tab", "up",
                                    "down",         "left",      "right",           "home",      "end",
                                    "insert",       "del",       "page_up",         "page_down", "function",
                                    "keypad_enter", "unknown",   "terminal_changed"};
  static_assert(names.size() == static_cast<std::size_t>(terminal::KeyName::terminal_changed) + 1,
                "a KeyName has no printed name");
  *os << '{' << names[static_cast<std::size_t>(event.name)];
  if (event.name == terminal::KeyName::character) {
    *os << ' ';
    print_character(event.ch, os);
  }
  if (event.name == terminal::KeyName::function) *os << ' ' << event.number;
  if (event.modifiers.shift) *os << " shift";
  if (event.modifiers.alt) *os << " alt";
  if (event.modifiers.ctrl) *os << " ctrl";
  *os << '}';
}

}  // namespace host
}  // namespace quillix
