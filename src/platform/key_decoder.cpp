#include "platform/key_decoder.h"

#include <cstdlib>

#include "platform/cp437.h"

namespace quillix::host {
namespace {

constexpr char esc = 0x1B;

// The numbers of a parameter string "a;b": the first (default 1) and the
// modifier (default 1: none; 2 Shift, 3 Alt, 5 Ctrl, and their sums).
struct Parameters {
  int first = 1;
  int modifier = 1;
};

Parameters parse_parameters(const std::string& text) {
  Parameters p;
  const auto semicolon = text.find(';');
  const std::string first = text.substr(0, semicolon);
  if (!first.empty()) p.first = std::atoi(first.c_str());
  if (semicolon != std::string::npos) p.modifier = std::atoi(text.c_str() + semicolon + 1);
  if (p.modifier < 1) p.modifier = 1;
  return p;
}

constexpr int ctrl_modifier = 5;

Key of(KeyCode code) { return Key::of(code); }

// The keys of the cursor block and F1 to F4, by final byte, shared by CSI
// and SS3 forms.
std::optional<Key> cursor_block_key(char final_byte, int modifier) {
  const bool plain = modifier == 1;
  const bool ctrl = modifier == ctrl_modifier;
  switch (final_byte) {
    case 'A':
    case 'B': return of(plain ? KeyCode::refused : KeyCode::unnamed);
    case 'C': return of(plain ? KeyCode::right : ctrl ? KeyCode::word_right : KeyCode::unnamed);
    case 'D': return of(plain ? KeyCode::left : ctrl ? KeyCode::word_left : KeyCode::unnamed);
    case 'H': return of(plain ? KeyCode::home : ctrl ? KeyCode::refused : KeyCode::unnamed);
    case 'F': return of(plain ? KeyCode::end : ctrl ? KeyCode::erase_to_end : KeyCode::unnamed);
    case 'P':
    case 'Q':
    case 'R':
    case 'S': return of(plain ? KeyCode::function_key : KeyCode::refused);
    default: return std::nullopt;
  }
}

// The "CSI n ~" keys (VT220, xterm, Linux console, screen) and rxvt's
// "CSI n ^" (Ctrl), "CSI n $" (Shift) and "CSI n @" (Ctrl-Shift) forms.
Key numbered_key(int number, int modifier) {
  const bool plain = modifier == 1;
  const bool ctrl = modifier == ctrl_modifier;
  switch (number) {
    case 1:
    case 7: return of(plain ? KeyCode::home : ctrl ? KeyCode::refused : KeyCode::unnamed);
    case 4:
    case 8: return of(plain ? KeyCode::end : ctrl ? KeyCode::erase_to_end : KeyCode::unnamed);
    case 2: return of(plain ? KeyCode::insert_toggle : KeyCode::unnamed);
    case 3: return of(plain ? KeyCode::del : KeyCode::unnamed);
    case 5:
    case 6: return of(plain || ctrl ? KeyCode::refused : KeyCode::unnamed);  // PgUp, PgDn
    default: break;
  }
  const bool function =
      (number >= 11 && number <= 15) || (number >= 17 && number <= 21) || number == 23 || number == 24;
  if (function) return of(plain ? KeyCode::function_key : KeyCode::refused);
  // F13 and up: the function keys with Shift on VT220-like terminals.
  if (number >= 25 && number <= 34) return of(KeyCode::refused);
  return of(KeyCode::unnamed);
}

int modifier_of_rxvt_final(char final_byte) {
  switch (final_byte) {
    case '^': return ctrl_modifier;
    case '$': return 2;
    case '@': return 6;
    default: return 1;
  }
}

bool is_parameter_byte(char c) { return c >= 0x30 && c <= 0x3F; }
bool is_intermediate_byte(char c) { return c >= 0x20 && c <= 0x2F; }
bool is_final_byte(char c) { return c >= 0x40 && c <= 0x7E; }

bool starts_with(const std::string& text, const std::string& prefix) {
  return text.size() >= prefix.size() && text.compare(0, prefix.size(), prefix) == 0;
}

}  // namespace

Key key_for_csi(const std::string& parameters, char final_byte) {
  const Parameters p = parse_parameters(parameters);
  if (final_byte == '~' || final_byte == '^' || final_byte == '$' || final_byte == '@') {
    const int modifier = final_byte == '~' ? p.modifier : modifier_of_rxvt_final(final_byte);
    return numbered_key(p.first, modifier);
  }
  if (final_byte == 'Z') return of(KeyCode::refused);  // Shift-Tab
  if (auto key = cursor_block_key(final_byte, p.modifier)) return *key;
  return of(KeyCode::unnamed);
}

Key key_for_ss3(const std::string& parameters, char final_byte) {
  // Old xterms put the modifier alone between ESC O and the final byte.
  const int modifier = parameters.empty() ? 1 : std::atoi(parameters.c_str());
  if (auto key = cursor_block_key(final_byte, modifier)) return *key;
  switch (final_byte) {
    case 'c': return of(KeyCode::word_right);  // rxvt Ctrl-Right
    case 'd': return of(KeyCode::word_left);   // rxvt Ctrl-Left
    case 'M': return of(KeyCode::enter);       // keypad Enter
    default: break;
  }
  // The keypad's application forms of its digits and signs.
  static constexpr std::string_view keypad_finals = "pqrstuvwxyjkmno";
  static constexpr std::string_view keypad_chars = "0123456789*+-./";
  if (const auto at = keypad_finals.find(final_byte); at != std::string_view::npos) {
    return Key::character(static_cast<std::uint8_t>(keypad_chars[at]));
  }
  return of(KeyCode::unnamed);
}

KeyDecoder::KeyDecoder(std::vector<std::pair<std::string, Key>> declared, std::uint8_t erase_char, bool utf8)
    : declared_(std::move(declared)), erase_char_(erase_char), utf8_(utf8) {}

std::optional<Key> KeyDecoder::next(bool more_may_come) {
  if (pending_.empty()) return std::nullopt;
  std::optional<Match> match = decode(pending_, more_may_come);
  if (!match) return std::nullopt;
  pending_.erase(0, match->length);
  return match->key;
}

std::optional<KeyDecoder::Match> KeyDecoder::decode(const std::string& bytes, bool more_may_come) const {
  // Sequences the terminal's own entry declares come first.
  bool prefix_of_declared = false;
  for (const auto& [sequence, key] : declared_) {
    if (sequence.size() > 1 && starts_with(bytes, sequence)) return Match{key, sequence.size()};
    if (sequence.size() > bytes.size() && starts_with(sequence, bytes)) prefix_of_declared = true;
  }
  const auto first = static_cast<std::uint8_t>(bytes[0]);
  if (first == esc) {
    std::optional<Match> match = decode_escape(bytes, more_may_come);
    if (match || !prefix_of_declared || !more_may_come) return match;
    return std::nullopt;
  }
  if (first == 127 || first == 8 || first == erase_char_) return Match{of(KeyCode::backspace), 1};
  if (first >= 0x80 && utf8_) return decode_utf8(bytes, more_may_come);
  return Match{key_for_byte(first), 1};
}

std::optional<KeyDecoder::Match> KeyDecoder::decode_utf8(const std::string& bytes, bool more_may_come) const {
  const auto lead = static_cast<std::uint8_t>(bytes[0]);
  std::size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
  if (length == 1 || lead >= 0xF8) return Match{of(KeyCode::unnamed), 1};  // a stray byte
  for (std::size_t i = 1; i < length; ++i) {
    if (i >= bytes.size()) {
      if (more_may_come) return std::nullopt;
      return Match{of(KeyCode::unnamed), bytes.size()};
    }
    if ((static_cast<std::uint8_t>(bytes[i]) & 0xC0) != 0x80) return Match{of(KeyCode::unnamed), i};
  }
  const int byte = cp437_byte_for(std::string_view(bytes).substr(0, length));
  if (byte < 0) return Match{of(KeyCode::unnamed), length};  // no glyph for it: ignored
  return Match{Key::character(static_cast<std::uint8_t>(byte)), length};
}

std::optional<KeyDecoder::Match> KeyDecoder::decode_escape(const std::string& bytes,
                                                           bool more_may_come) const {
  if (bytes.size() == 1) {
    if (more_may_come) return std::nullopt;
    return Match{of(KeyCode::erase_line), 1};  // a lone ESC is the Esc key
  }
  const char second = bytes[1];
  if (second == '[') {
    // The Linux console's F1 to F5: ESC [ [ A .. E.
    if (bytes.size() >= 3 && bytes[2] == '[') {
      if (bytes.size() == 3)
        return more_may_come ? std::nullopt : std::optional<Match>(Match{of(KeyCode::unnamed), 3});
      const char f = bytes[3];
      return Match{of(f >= 'A' && f <= 'E' ? KeyCode::function_key : KeyCode::unnamed), 4};
    }
    std::size_t i = 2;
    while (i < bytes.size() && is_parameter_byte(bytes[i])) ++i;
    // rxvt ends its Shift forms with '$', which the grammar counts as an
    // intermediate byte; right after the parameters it ends the key.
    if (i < bytes.size() && bytes[i] == '$' && i > 2) {
      return Match{key_for_csi(bytes.substr(2, i - 2), '$'), i + 1};
    }
    const std::size_t parameters_end = i;
    while (i < bytes.size() && is_intermediate_byte(bytes[i])) ++i;
    if (i >= bytes.size()) {
      if (more_may_come) return std::nullopt;
      return Match{of(KeyCode::unnamed), bytes.size()};
    }
    if (!is_final_byte(bytes[i])) return Match{of(KeyCode::unnamed), i};  // broken: drop what was read
    if (i > parameters_end) return Match{of(KeyCode::unnamed), i + 1};    // intermediates: unknown
    return Match{key_for_csi(bytes.substr(2, parameters_end - 2), bytes[i]), i + 1};
  }
  if (second == 'O') {
    std::size_t i = 2;
    while (i < bytes.size() && bytes[i] >= '0' && bytes[i] <= '9') ++i;
    if (i >= bytes.size()) {
      if (more_may_come) return std::nullopt;
      return Match{of(KeyCode::refused), 2};  // Alt-O
    }
    return Match{key_for_ss3(bytes.substr(2, i - 2), bytes[i]), i + 1};
  }
  if (second == esc) {
    // ESC before another sequence: Alt with that key, which is not named.
    std::optional<Match> inner = decode_escape(bytes.substr(1), more_may_come);
    if (!inner) return std::nullopt;
    if (inner->length > 1) return Match{of(KeyCode::unnamed), inner->length + 1};
    return Match{of(KeyCode::erase_line), 1};
  }
  const bool alnum = (second >= '0' && second <= '9') || (second >= 'a' && second <= 'z') ||
                     (second >= 'A' && second <= 'Z');
  if (alnum || second == '-' || second == '=') return Match{of(KeyCode::refused), 2};
  return Match{of(KeyCode::unnamed), 2};
}

}  // namespace quillix::host
