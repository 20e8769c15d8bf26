#pragma once
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "console/key.h"

namespace quillix::host {

// A terminfo string without its padding delays ("$<5>", "$<2*/>"): no
// terminal of today needs them, and sent as they stand they print as text.
std::string without_padding(std::string_view capability);

// The control sequences of the terminal on a file descriptor, from its
// terminfo entry where it has one, else the ECMA-48 forms.
class TerminalCapabilities {
 public:
  // Reads the entry of $TERM for the terminal on fd.
  static TerminalCapabilities load(int fd);
  // The ECMA-48 forms alone.
  static TerminalCapabilities ecma48();

  std::string move_to(int row, int column) const;        // 1-based
  std::string scroll_region(int top, int bottom) const;  // 1-based, inclusive
  std::string cursor_underline() const;
  std::string cursor_block() const;

  // Each starts as its ECMA-48 form; an entry's own string replaces it.
  std::string clear_all = "\x1b[H\x1b[2J";  // clear screen, cursor home
  std::string clear_to_eol = "\x1b[K";
  std::string index_down = "\n";  // at the bottom of the region: scroll it up
  std::string hide_cursor = "\x1b[?25l";
  std::string normal_cursor = "\x1b[?25h";       // the terminal's default cursor
  std::string normal_colours = "\x1b[0;39;49m";  // the terminal's default colours
  std::string reset_attributes = "\x1b[0m";
  std::string save_position =
      "\x1b"
      "7";
  std::string restore_position =
      "\x1b"
      "8";

  // Key sequences the entry declares, with the keys they stand for.
  std::vector<std::pair<std::string, Key>> keys;

 private:
  std::string cup_;
  std::string csr_;
  std::string ss_;     // DECSCUSR-like cursor style, with its parameter
  std::string cvvis_;  // the "very visible" cursor
  bool parametrized_by_terminfo_ = false;
};

}  // namespace quillix::host
