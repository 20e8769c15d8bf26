#pragma once
#include <cstdint>
#include <string_view>

namespace quillix::charset {

// The UTF-8 form of a byte's code page 437 glyph.
std::string_view cp437_glyph(std::uint8_t byte);

// How a byte's glyph is shown on a terminal that takes only ASCII (a
// locale whose codeset is not UTF-8): always in one cell, never as a control
// byte or a byte of 128 and above. A line or a block has its VT100
// line-drawing letter, for a terminal that has that set; every glyph has an
// ASCII look-alike.
struct AsciiSubstitute {
  char ascii;
  char line_drawing;  // 0 for none
};
AsciiSubstitute cp437_substitute(std::uint8_t byte);

// The byte whose glyph is the given UTF-8 character (a single ASCII byte
// stands for itself), or -1 when code page 437 has no such glyph.
int cp437_byte_for(std::string_view utf8);

}  // namespace quillix::charset
