#include "terminal/key_decoder.h"

#include <algorithm>
#include <iterator>
#include <string_view>

#include "charset/ascii.h"
#include "charset/cp437.h"

namespace quillix::terminal {
namespace {

constexpr char esc = 0x1B;

// No key sequence a terminal sends is longer: the bytes of a longer one are
// dropped up to its end, so that what is held stays small whatever comes.
constexpr std::size_t longest_sequence = 64;

// Numbers in a sequence stop growing here: no key has a larger one, and a
// larger one names no key.
constexpr int largest_number = 9999;

// The number at the start of text (its leading digits; none is 0), held at
// largest_number.
int leading_number(std::string_view text) {
  int n = 0;
  for (char c : text) {
    if (!charset::ascii_digit(c)) break;
    n = std::min(n * 10 + (c - '0'), largest_number);
  }
  return n;
}

// The numbers of a parameter string "a;b": the first (default 1) and the
// modifier (default 1: none; 2 Shift, 3 Alt, 5 Ctrl, and their sums).
struct Parameters {
  int first = 1;
  int modifier = 1;
};

Parameters parse_parameters(std::string_view text) {
  Parameters p;
  const auto semicolon = text.find(';');
  const std::string_view first = text.substr(0, semicolon);
  if (!first.empty()) p.first = leading_number(first);
  if (semicolon != std::string_view::npos) p.modifier = leading_number(text.substr(semicolon + 1));
  if (p.modifier < 1) p.modifier = 1;
  return p;
}

// xterm's modifier parameter: 1 plus the sum of 1 Shift, 2 Alt, 4 Ctrl and
// 8 Meta, so 1 to 16; the parameter is in that range.
Modifiers modifiers_of(int parameter) {
  const int bits = parameter - 1;
  return Modifiers{(bits & 1) != 0, (bits & 2) != 0, (bits & 4) != 0};
}

// Whether a modifier parameter is one a terminal sends.
bool known_modifier(int parameter) { return parameter >= 1 && parameter <= 16; }

KeyEvent named(KeyName name, int modifier) { return KeyEvent::named(name, modifiers_of(modifier)); }

// The keys of the cursor block and F1 to F4, by final byte, shared by CSI
// and SS3 forms.
std::optional<KeyEvent> cursor_block_key(char final_byte, int modifier) {
  switch (final_byte) {
    case 'A': return named(KeyName::up, modifier);
    case 'B': return named(KeyName::down, modifier);
    case 'C': return named(KeyName::right, modifier);
    case 'D': return named(KeyName::left, modifier);
    case 'H': return named(KeyName::home, modifier);
    case 'F': return named(KeyName::end, modifier);
    case 'P':
    case 'Q':
    case 'R':
    case 'S': return KeyEvent::function(final_byte - 'P' + 1, modifiers_of(modifier));
    default: return std::nullopt;
  }
}

// The function key numbers of "CSI n ~": F1 to F12, then the VT220's F13 up.
int function_number(int code) {
  constexpr int codes[] = {11, 12, 13, 14, 15, 17, 18, 19, 20, 21, 23, 24, 25, 26, 28, 29, 31, 32, 33, 34};
  for (int i = 0; i < static_cast<int>(std::size(codes)); ++i) {
    if (codes[i] == code) return i + 1;
  }
  return 0;
}

// The "CSI n ~" keys (VT220, xterm, Linux console, screen) and rxvt's
// "CSI n ^" (Ctrl), "CSI n $" (Shift) and "CSI n @" (Ctrl-Shift) forms.
KeyEvent numbered_key(int number, int modifier) {
  switch (number) {
    case 1:
    case 7: return named(KeyName::home, modifier);
    case 4:
    case 8: return named(KeyName::end, modifier);
    case 2: return named(KeyName::insert, modifier);
    case 3: return named(KeyName::del, modifier);
    case 5: return named(KeyName::page_up, modifier);
    case 6: return named(KeyName::page_down, modifier);
    default: break;
  }
  if (const int f = function_number(number); f != 0) return KeyEvent::function(f, modifiers_of(modifier));
  return KeyEvent::named(KeyName::unknown);
}

int modifier_of_rxvt_final(char final_byte) {
  switch (final_byte) {
    case '^': return 5;
    case '$': return 2;
    case '@': return 6;
    default: return 1;
  }
}

// The key of a complete CSI sequence, from its parameters and final byte
// ("1;5" and 'D' for Ctrl-Left).
KeyEvent key_for_csi(std::string_view parameters, char final_byte) {
  const Parameters p = parse_parameters(parameters);
  if (!known_modifier(p.modifier)) return KeyEvent::named(KeyName::unknown);
  if (final_byte == '~' || final_byte == '^' || final_byte == '$' || final_byte == '@') {
    const int modifier = final_byte == '~' ? p.modifier : modifier_of_rxvt_final(final_byte);
    return numbered_key(p.first, modifier);
  }
  if (final_byte == 'Z') return KeyEvent::named(KeyName::shift_tab);  // Shift-Tab
  // rxvt's Shift with the arrows: CSI a .. d.
  if (final_byte >= 'a' && final_byte <= 'd')
    return *cursor_block_key(static_cast<char>(final_byte - 'a' + 'A'), 2);
  if (auto key = cursor_block_key(final_byte, p.modifier)) return *key;
  return KeyEvent::named(KeyName::unknown);
}

// The keys of the keypad in its application mode, by the final byte of
// their ESC O forms (ESC ? on a VT52): Enter, the digits, the signs, the
// point and the comma.
std::optional<KeyEvent> keypad_key(char final_byte) {
  if (final_byte == 'M') return KeyEvent::named(KeyName::keypad_enter);
  static constexpr std::string_view keypad_finals = "pqrstuvwxyjklmnoX";
  static constexpr std::string_view keypad_chars = "0123456789*+,-./=";
  if (const auto at = keypad_finals.find(final_byte); at != std::string_view::npos) {
    return KeyEvent::character(static_cast<std::uint8_t>(keypad_chars[at]));
  }
  return std::nullopt;
}

// Whether bytes are a keypad key's whole sequence in application mode.
bool is_keypad_sequence(std::string_view bytes) {
  return bytes.size() == 3 && bytes[0] == esc && (bytes[1] == 'O' || bytes[1] == '?') &&
         keypad_key(bytes[2]).has_value();
}

// The key of an SS3 sequence (ESC O, optional modifier digits, final byte).
KeyEvent key_for_ss3(std::string_view parameters, char final_byte) {
  // Old xterms put the modifier alone between ESC O and the final byte.
  const int modifier = std::max(leading_number(parameters), 1);
  if (!known_modifier(modifier)) return KeyEvent::named(KeyName::unknown);
  if (auto key = cursor_block_key(final_byte, modifier)) return *key;
  switch (final_byte) {
    case 'c': return named(KeyName::right, 5);  // rxvt Ctrl-Right
    case 'd': return named(KeyName::left, 5);   // rxvt Ctrl-Left
    default: break;
  }
  return keypad_key(final_byte).value_or(KeyEvent::named(KeyName::unknown));
}

bool is_parameter_byte(char c) { return c >= 0x30 && c <= 0x3F; }
bool is_intermediate_byte(char c) { return c >= 0x20 && c <= 0x2F; }
bool is_final_byte(char c) { return c >= 0x40 && c <= 0x7E; }

}  // namespace

KeyDecoder::KeyDecoder(std::vector<std::pair<std::string, KeyEvent>> declared, std::uint8_t erase_char,
                       bool utf8)
    : declared_(std::move(declared)), erase_char_(erase_char), utf8_(utf8) {
  // The keypad's keys are its own whatever the entry calls them: vt100 and
  // vt52 declare the keypad's 4 to 8 as F5 to F9. The grammar reads them.
  std::erase_if(declared_, [](const auto& sequence) { return is_keypad_sequence(sequence.first); });
}

std::optional<KeyEvent> KeyDecoder::next(bool more_may_come) {
  drop_rest_of_cut_sequence();
  if (pending_.empty()) return std::nullopt;
  std::optional<Match> match = decode(pending_, more_may_come);
  if (!match) return std::nullopt;
  pending_.erase(0, match->length);
  in_cut_sequence_ = match->cut;
  drop_rest_of_cut_sequence();
  return match->key;
}

// The rest of a sequence cut at its longest: its parameter and
// intermediate bytes and its final byte, as far as they have come.
void KeyDecoder::drop_rest_of_cut_sequence() {
  if (!in_cut_sequence_) return;
  std::size_t i = 0;
  while (i < pending_.size() && (is_parameter_byte(pending_[i]) || is_intermediate_byte(pending_[i]))) ++i;
  if (i < pending_.size()) {
    if (is_final_byte(pending_[i])) ++i;
    in_cut_sequence_ = false;
  }
  pending_.erase(0, i);
}

std::optional<KeyDecoder::Match> KeyDecoder::decode(const std::string& bytes, bool more_may_come) const {
  // Sequences the terminal's own entry declares come first.
  bool prefix_of_declared = false;
  for (const auto& [sequence, key] : declared_) {
    if (sequence.size() > 1 && std::string_view(bytes).starts_with(sequence))
      return Match{key, sequence.size()};
    if (sequence.size() > bytes.size() && std::string_view(sequence).starts_with(bytes))
      prefix_of_declared = true;
  }
  const auto first = static_cast<std::uint8_t>(bytes[0]);
  if (first == esc) {
    // The bytes so far may also be the start of a longer sequence the entry
    // declares: wait for the rest while more may come.
    if (prefix_of_declared && more_may_come) return std::nullopt;
    return decode_escape(bytes, more_may_come);
  }
  if (first == 127 || first == 8 || first == erase_char_)
    return Match{KeyEvent::named(KeyName::backspace), 1};
  if (first >= 0x80 && utf8_) return decode_utf8(bytes, more_may_come);
  return Match{KeyEvent::character(first), 1};
}

std::optional<KeyDecoder::Match> KeyDecoder::decode_utf8(const std::string& bytes, bool more_may_come) const {
  const auto lead = static_cast<std::uint8_t>(bytes[0]);
  std::size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
  if (length == 1 || lead >= 0xF8) return Match{KeyEvent::named(KeyName::unknown), 1};  // a stray byte
  for (std::size_t i = 1; i < length; ++i) {
    if (i >= bytes.size()) {
      if (more_may_come) return std::nullopt;
      return Match{KeyEvent::named(KeyName::unknown), bytes.size()};
    }
    if ((static_cast<std::uint8_t>(bytes[i]) & 0xC0) != 0x80)
      return Match{KeyEvent::named(KeyName::unknown), i};
  }
  const int byte = charset::cp437_byte_for(std::string_view(bytes).substr(0, length));
  if (byte < 0) return Match{KeyEvent::named(KeyName::unknown), length};  // no glyph for it: ignored
  return Match{KeyEvent::character(static_cast<std::uint8_t>(byte)), length};
}

std::optional<KeyDecoder::Match> KeyDecoder::decode_escape(std::string_view bytes, bool more_may_come) const {
  if (bytes.size() == 1) {
    if (more_may_come) return std::nullopt;
    return Match{KeyEvent::named(KeyName::escape), 1};  // a lone ESC is the Esc key
  }
  const char second = bytes[1];
  if (second == '[') {
    if (bytes.size() >= 3 && bytes[2] == '[') return decode_linux_function(bytes, more_may_come);
    return decode_csi(bytes, more_may_come);
  }
  if (second == 'O') return decode_ss3(bytes, more_may_come);
  if (second == '?') return decode_vt52_keypad(bytes, more_may_come);
  if (second == esc) return decode_escape_prefix(bytes, more_may_come);
  // ESC before a printable byte: Alt with that character.
  if (static_cast<std::uint8_t>(second) >= 0x20 && static_cast<std::uint8_t>(second) < 0x7F) {
    return Match{KeyEvent::character(static_cast<std::uint8_t>(second), Modifiers{false, true, false}), 2};
  }
  return Match{KeyEvent::named(KeyName::unknown), 2};
}

// The Linux console's F1 to F5: ESC [ [ A .. E.
std::optional<KeyDecoder::Match> KeyDecoder::decode_linux_function(std::string_view bytes,
                                                                   bool more_may_come) {
  if (bytes.size() == 3) {
    if (more_may_come) return std::nullopt;
    return Match{KeyEvent::named(KeyName::unknown), 3};
  }
  const char f = bytes[3];
  if (f >= 'A' && f <= 'E') return Match{KeyEvent::function(f - 'A' + 1), 4};
  return Match{KeyEvent::named(KeyName::unknown), 4};
}

// ESC [, parameter bytes, intermediate bytes, a final byte.
std::optional<KeyDecoder::Match> KeyDecoder::decode_csi(std::string_view bytes, bool more_may_come) {
  const std::size_t end = std::min(bytes.size(), longest_sequence);
  std::size_t i = 2;
  while (i < end && is_parameter_byte(bytes[i])) ++i;
  // rxvt ends its Shift forms with '$', which the grammar counts as an
  // intermediate byte; right after the parameters it ends the key.
  if (i < end && bytes[i] == '$' && i > 2) return Match{key_for_csi(bytes.substr(2, i - 2), '$'), i + 1};
  const std::size_t parameters_end = i;
  while (i < end && is_intermediate_byte(bytes[i])) ++i;
  if (i >= longest_sequence) return Match{KeyEvent::named(KeyName::unknown), i, true};
  if (i >= bytes.size()) {
    if (more_may_come) return std::nullopt;
    return Match{KeyEvent::named(KeyName::unknown), bytes.size()};
  }
  if (!is_final_byte(bytes[i]))
    return Match{KeyEvent::named(KeyName::unknown), i};  // broken: drop what was read
  if (i > parameters_end) return Match{KeyEvent::named(KeyName::unknown), i + 1};  // intermediates: unknown
  return Match{key_for_csi(bytes.substr(2, parameters_end - 2), bytes[i]), i + 1};
}

// ESC O, optional modifier digits, a final byte.
std::optional<KeyDecoder::Match> KeyDecoder::decode_ss3(std::string_view bytes, bool more_may_come) {
  const std::size_t end = std::min(bytes.size(), longest_sequence);
  std::size_t i = 2;
  while (i < end && charset::ascii_digit(bytes[i])) ++i;
  if (i >= longest_sequence) return Match{KeyEvent::named(KeyName::unknown), i, true};
  if (i >= bytes.size()) {
    if (more_may_come) return std::nullopt;
    return Match{KeyEvent::character('O', Modifiers{false, true, false}), 2};  // Alt-O
  }
  return Match{key_for_ss3(bytes.substr(2, i - 2), bytes[i]), i + 1};
}

// ESC ? and a keypad key's final byte: the VT52's keypad in its application
// mode; with any other byte, Alt-? and that byte's key.
std::optional<KeyDecoder::Match> KeyDecoder::decode_vt52_keypad(std::string_view bytes, bool more_may_come) {
  const Match alt_question{KeyEvent::character('?', Modifiers{false, true, false}), 2};
  if (bytes.size() == 2) {
    if (more_may_come) return std::nullopt;
    return alt_question;
  }
  if (const std::optional<KeyEvent> key = keypad_key(bytes[2])) return Match{*key, 3};
  return alt_question;
}

// ESC ESC: Alt with the key of the sequence the second ESC starts.
std::optional<KeyDecoder::Match> KeyDecoder::decode_escape_prefix(std::string_view bytes,
                                                                  bool more_may_come) const {
  // A third ESC: the first is the Esc key on its own, so that a run of
  // them is taken one at a time.
  if (bytes.size() >= 3 && bytes[2] == esc) return Match{KeyEvent::named(KeyName::escape), 1};
  std::optional<Match> inner = decode_escape(bytes.substr(1), more_may_come);
  if (!inner) return std::nullopt;
  if (inner->length > 1) {
    KeyEvent key = inner->key;
    key.modifiers.alt = true;
    return Match{key, inner->length + 1, inner->cut};
  }
  return Match{KeyEvent::named(KeyName::escape), 1};
}

}  // namespace quillix::terminal
