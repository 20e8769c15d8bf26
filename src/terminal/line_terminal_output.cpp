/*
 * Translates bytes one by one through the code page 437 tables into one string, then hands it to
 * the descriptor in a single call.
 */
#include "terminal/line_terminal_output.h"

#include <string>

#include "charset/cp437.h"
#include "host/fd_output.h"

namespace quillix::terminal {

void LineTerminalOutput::write(std::string_view bytes) {
  std::string out;
  for (char c : bytes) {
    const auto ch = static_cast<std::uint8_t>(c);
    if (c == '\r' || c == '\n') {
      out += c;
    } else if (c == '\a') {
      // Only BEL is dropped; another control byte, such as 27, is looked up below like any
      // character.
      continue;
    } else if (utf8_) {
      out += charset::cp437_glyph(ch);
    } else {
      out += charset::cp437_substitute(ch).ascii;
    }
  }
  host::write_fully(fd_, out.data(), out.size());  // a screen that cannot be written is left alone
}

}  // namespace quillix::terminal
