#pragma once
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/key_event.h"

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
  // Whether the shape of a shown cursor is set apart from showing it (a
  // DECSCUSR-like Ss), so that it need be sent only when it changes.
  bool sets_cursor_shape() const { return !ss_.empty(); }
  // The shape alone, where sets_cursor_shape(): a thin underline, a taller block.
  std::string underline_shape() const;
  std::string block_shape() const;
  // Shows the cursor: as it is, where the shape is set apart; else in the
  // shape asked for (the very visible cursor for the block).
  std::string show_cursor(bool block) const;
  // The terminal's line-drawing form of a VT100 alternate-character-set
  // letter ('q' a horizontal line, '0' a block …), switched in and out;
  // empty where the entry has none for it.
  std::string line_drawing(char letter) const;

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
  // The keypad's application mode, where the entry declares it: keypad
  // Enter then sends a sequence of its own instead of a line feed.
  std::string keypad_on;
  std::string keypad_off;
  // Makes the line-drawing set reachable, on terminals that need it first.
  std::string enable_line_drawing;

  // Key sequences the entry declares, with the keys they stand for.
  std::vector<std::pair<std::string, KeyEvent>> keys;

 private:
  std::string cup_;
  std::string csr_;
  std::string ss_;     // DECSCUSR-like cursor style, with its parameter
  std::string cvvis_;  // the "very visible" cursor
  std::string cnorm_;  // the visible cursor, without a style reset
  std::string acsc_;   // pairs: VT100 letter, the terminal's character
  std::string smacs_;
  std::string rmacs_;
  bool parametrized_by_terminfo_ = false;
};

}  // namespace quillix::host
