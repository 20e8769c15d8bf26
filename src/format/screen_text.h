#pragma once
#include <cstddef>
#include <string>
#include <string_view>

namespace quillix {

// A message's text as an application's screen shows it: each byte as its
// code page 437 glyph in UTF-8 (control characters included), CR LF as a
// line break, wrapped at the width, ending with a line end.
std::string as_screen_shows(std::string_view text, int columns = 80);

// The first bytes of a text, printable: CR, LF and tab as \r \n \t, other
// control bytes as \xHH, and 8-bit bytes as \xHH too or, as glyphs, as
// the characters of their code page 437 glyphs (for a text written in
// UTF-8); at most limit bytes of the text.
std::string printable_start(std::string_view text, std::size_t limit, bool as_glyphs = false);

}  // namespace quillix
