#pragma once
#include <algorithm>
#include <string_view>

namespace quillix::charset {

// The letters a to z as A to Z, every other byte as it is: the only case
// the system knows, whatever the host's locale.
constexpr char ascii_upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

// Two texts the same but for the letter case of a to z.
constexpr bool equal_ignoring_case(std::string_view a, std::string_view b) {
  return std::ranges::equal(a, b, {}, ascii_upper, ascii_upper);
}

// The digits 0 to 9, and those with the letters A to Z and a to z: what
// the system counts as a word's characters, whatever the host's locale.
constexpr bool ascii_digit(char c) { return c >= '0' && c <= '9'; }
constexpr bool ascii_alphanumeric(char c) {
  return ascii_digit(c) || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

}  // namespace quillix::charset
