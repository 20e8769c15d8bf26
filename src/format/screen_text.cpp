/*
 * Turns code page 437 bytes into readable text, either wrapped as on a screen or as a short
 * escaped excerpt.
 */
#include "format/screen_text.h"

#include <cstdio>

#include "charset/cp437.h"

namespace quillix {

std::string as_screen_shows(std::string_view text, int columns) {
  std::string shown;
  int column = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
      shown += '\n';
      column = 0;
      ++i;
      continue;
    }
    // Wrapping waits for the next byte, so a line that exactly fills the columns and then has CR
    // LF gives no extra blank line. A CR or LF on its own is shown as a glyph and takes a column.
    if (column == columns) {
      shown += '\n';
      column = 0;
    }
    shown += charset::cp437_glyph(static_cast<std::uint8_t>(text[i]));
    ++column;
  }
  shown += '\n';
  return shown;
}

std::string printable_start(std::string_view text, std::size_t limit, bool as_glyphs) {
  std::string out;
  for (std::size_t i = 0; i < text.size() && i < limit; ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c == '\r') {
      out += "\\r";
    } else if (c == '\n') {
      out += "\\n";
    } else if (c == '\t') {
      out += "\\t";
    } else if (c == '\\' || c == '"') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c >= 128 && as_glyphs) {
      out += charset::cp437_glyph(c);
    } else if (c < 32 || c >= 127) {
      char hex[5];
      std::snprintf(hex, sizeof hex, "\\x%02X", c);
      out += hex;
    } else {
      out += static_cast<char>(c);
    }
  }
  // The limit counts bytes of text, not the longer escapes written for them.
  if (text.size() > limit) out += "...";
  return out;
}

}  // namespace quillix
