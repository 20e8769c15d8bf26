#pragma once
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "terminal/key_event.h"

namespace quillix::terminal {

// A terminfo string without its padding delays ("$<5>", "$<2*/>"): no
// terminal of today needs them, and sent as they stand they print as text.
std::string without_padding(std::string_view capability);

// The control sequences of the terminal on a file descriptor. Where $TERM
// has a terminfo entry, only what the entry declares is sent: a string it
// lacks is empty, and the drawing does without it or by other means. Where
// there is no entry at all, the ECMA-48 forms are taken.
class TerminalCapabilities {
 public:
  // Reads the entry of $TERM for the terminal on fd.
  static TerminalCapabilities load(int fd);
  // The ECMA-48 forms alone.
  static TerminalCapabilities ecma48();

  // Whether the cursor can be placed on any cell (cup): without it the
  // terminal cannot hold the screen.
  bool addresses_cursor() const { return ecma48_ || !cup_.empty(); }
  // Whether a character written in the last column of the last row scrolls
  // the screen (automatic margins without the VT100's delayed wrap).
  bool last_cell_scrolls() const { return last_cell_scrolls_; }
  std::string move_to(int row, int column) const;  // 1-based
  // Empty without a scrolling region (csr).
  std::string scroll_region(int top, int bottom) const;  // 1-based, inclusive
  // Delete the cursor's row (the rows below move up) and insert a blank one
  // there (the rows below move down); empty unless the entry has both.
  std::string delete_row() const { return insert_row_.empty() ? std::string() : delete_row_; }
  std::string insert_row() const { return delete_row_.empty() ? std::string() : insert_row_; }
  // Whether the shape of a shown cursor is set apart from showing it (a
  // DECSCUSR-like Ss), so that it need be sent only when it changes.
  bool sets_cursor_shape() const { return !ss_.empty(); }
  // The shape alone, where sets_cursor_shape(): a thin underline, a taller block.
  std::string underline_shape() const;
  std::string block_shape() const;
  // The terminal's own default shape, where sets_cursor_shape(): the
  // entry's Se, else Ss with 0 (the user's default shape).
  std::string default_shape() const;
  // Shows the cursor: as it is, where the shape is set apart; else in the
  // shape asked for (the very visible cursor for the block).
  std::string show_cursor(bool block) const;
  // The terminal's line-drawing form of a VT100 alternate-character-set
  // letter ('q' a horizontal line, '0' a block …), switched in and out;
  // empty where the entry has none for it.
  std::string line_drawing(char letter) const;

  std::string clear_all;     // clear screen, cursor home
  std::string clear_to_eol;  // the cursor does not move
  std::string index_down;    // at the bottom of the region (or the screen): scroll it up
  // Hiding and showing again: both or neither.
  std::string hide_cursor;
  std::string normal_cursor;   // the terminal's default cursor
  std::string normal_colours;  // the terminal's default colours
  std::string reset_attributes;
  // Saving and restoring the cursor's place: both or neither.
  std::string save_position;
  std::string restore_position;
  // The keypad's application mode, where the entry declares it: keypad
  // Enter then sends a sequence of its own instead of a line feed.
  std::string keypad_on;
  std::string keypad_off;
  // Makes the line-drawing set reachable, on terminals that need it first.
  std::string enable_line_drawing;

  // Key sequences the entry declares, with the keys they stand for.
  std::vector<std::pair<std::string, KeyEvent>> keys;

 private:
  bool ecma48_ = false;  // no entry: the ECMA-48 forms, with their parameters
  bool last_cell_scrolls_ = false;
  std::string cup_;
  std::string csr_;
  std::string delete_row_;
  std::string insert_row_;
  std::string ss_;     // DECSCUSR-like cursor style, with its parameter
  std::string se_;     // the default cursor style
  std::string cvvis_;  // the "very visible" cursor
  std::string acsc_;   // pairs: VT100 letter, the terminal's character
  std::string smacs_;
  std::string rmacs_;
};

}  // namespace quillix::terminal
