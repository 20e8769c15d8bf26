/*
 * Renders help bytes as readable text in three independent ways: laid out in screen columns,
 * escaped and cut short, or converted glyph by glyph with the line ends kept.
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
    // Breaks only when another glyph follows, so a line of exactly 80 bytes before CR LF gives one
    // line break, not two.
    if (column == columns) {
      shown += '\n';
      column = 0;
    }
    shown += host::cp437_glyph(static_cast<std::uint8_t>(text[i]));
    ++column;
  }
  shown += '\n';
  return shown;
}

std::string printable_start(std::string_view text, std::size_t limit) {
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
    } else if (c < 32 || c >= 127) {
      // Room for the backslash, the x, two digits and the closing zero.
      char hex[5];
      std::snprintf(hex, sizeof hex, "\\x%02X", c);
      out += hex;
    } else {
      out += static_cast<char>(c);
    }
  }
  // limit counts input bytes, not the escapes made from them: a limit of 2 on a, tab, b gives
  // a\t...
  if (text.size() > limit) out += "...";
  return out;
}

std::string as_utf8_text(std::string_view bytes) {
  std::string text;
  text.reserve(bytes.size());
  for (const char c : bytes) {
    if (c == '\r' || c == '\n' || c == '\t' || c == 26) {
      text += c;
    } else {
      text += host::cp437_glyph(static_cast<std::uint8_t>(c));
    }
  }
  return text;
}

}  // namespace quillix
