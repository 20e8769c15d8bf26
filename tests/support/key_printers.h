#pragma once
// How a key reads in a test's output: `{word_left}`, `{character 'x'}`,
// `{left ctrl}`, `{function 5 shift}`, in place of the bytes of the struct.
// gtest finds these through the namespaces of the key types.
#include <ostream>

#include "console/key.h"
#include "terminal/key_event.h"

namespace quillix {

inline void print_character(std::uint8_t ch, std::ostream* os) {
  // A std::uint8_t streamed as it is prints as a character, so bytes outside 32 to 126 go through
  // int: 13 gives "byte 13".
  if (ch >= 32 && ch < 127) {
    *os << '\'' << static_cast<char>(ch) << '\'';
  } else {
    *os << "byte " << int{ch};
  }
}

inline void PrintTo(const Key& key, std::ostream* os) {
  *os << '{' << text_of(key.code);
  if (key.code == KeyCode::character) {
    *os << ' ';
    print_character(key.ch, os);
  }
  *os << '}';
}

namespace terminal {

inline void PrintTo(const KeyEvent& event, std::ostream* os) {
  *os << '{' << text_of(event.name);
  if (event.name == KeyName::character) {
    *os << ' ';
    print_character(event.ch, os);
  }
  if (event.name == KeyName::function) *os << ' ' << event.number;
  if (event.modifiers.shift) *os << " shift";
  if (event.modifiers.alt) *os << " alt";
  if (event.modifiers.ctrl) *os << " ctrl";
  *os << '}';
}

}  // namespace terminal
}  // namespace quillix
