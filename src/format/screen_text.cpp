#include "format/screen_text.h"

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
