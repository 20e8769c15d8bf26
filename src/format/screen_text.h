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
// control and 8-bit bytes as \xHH, at most limit bytes of the text.
std::string printable_start(std::string_view text, std::size_t limit);

// Help source bytes as UTF-8 text an editor shows as the screen would: each
// byte as its code page 437 glyph, except carriage return, line feed, tab
// and byte 26, which stay themselves, so that the lines stay the same.
// Reading the result as UTF-8 (Utf8Source) gives the bytes back.
std::string as_utf8_text(std::string_view bytes);

}  // namespace quillix
