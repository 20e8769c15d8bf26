/*
 * Reads the terminal's terminfo entry into plain strings and builds the cursor, region, shape and
 * line-drawing sequences from them. load() starts from the ecma48() defaults and replaces what the
 * entry supplies; where cup or csr is absent, move_to() and scroll_region() write the ECMA-48 form
 * themselves. Strings pass through without_padding(), so the results can be written directly,
 * without tputs. Key sequences are collected in keys for the decoder to match against input.
 */
#include "platform/terminfo.h"

// term.h defines a macro for every capability name; it is kept to this file.
#include <term.h>

#undef clear_screen

#include <cstdio>

namespace quillix::host {
namespace {

// An absent capability and a name of the wrong type both give an empty string, which callers take
// as "not available". setupterm must have succeeded first, since tigetstr reads the entry it
// loaded.
std::string string_capability(const char* name) {
  char* value = tigetstr(const_cast<char*>(name));
  // tigetstr gives (char*)-1 for a name that is not a string capability.
  // NOLINTNEXTLINE(performance-no-int-to-ptr)
  if (value == nullptr || value == reinterpret_cast<char*>(-1)) return {};
  return without_padding(value);
}

// tiparm returns a buffer that its next call may overwrite, so the result is copied out at once. A
// capability with one parameter, such as Ss, ignores b.
std::string with_parameters(const std::string& cap, long a, long b = 0) {
  if (cap.empty()) return {};
  char* out = tiparm(cap.c_str(), a, b);
  return out != nullptr ? without_padding(out) : std::string();
}

struct KeyCapability {
  const char* name;
  KeyEvent key;
};

constexpr Modifiers ctrl{false, false, true};

// The order matters when two names share a sequence: KeyDecoder takes the first match. It also
// passes over declared sequences of a single byte, so a one-byte kbs is left to its own backspace
// test.
const KeyCapability key_capabilities[] = {
    {"kcub1", KeyEvent::named(KeyName::left)},
    {"kcuf1", KeyEvent::named(KeyName::right)},
    {"kcuu1", KeyEvent::named(KeyName::up)},
    {"kcud1", KeyEvent::named(KeyName::down)},
    {"khome", KeyEvent::named(KeyName::home)},
    {"kend", KeyEvent::named(KeyName::end)},
    {"kich1", KeyEvent::named(KeyName::insert)},
    {"kdch1", KeyEvent::named(KeyName::del)},
    {"kpp", KeyEvent::named(KeyName::page_up)},
    {"knp", KeyEvent::named(KeyName::page_down)},
    {"kcbt", KeyEvent::named(KeyName::shift_tab)},
    {"kbs", KeyEvent::named(KeyName::backspace)},
    {"kLFT5", KeyEvent::named(KeyName::left, ctrl)},
    {"kRIT5", KeyEvent::named(KeyName::right, ctrl)},
    {"kHOM5", KeyEvent::named(KeyName::home, ctrl)},
    {"kEND5", KeyEvent::named(KeyName::end, ctrl)},
    {"kPRV5", KeyEvent::named(KeyName::page_up, ctrl)},
    {"kNXT5", KeyEvent::named(KeyName::page_down, ctrl)},
    {"kent", KeyEvent::named(KeyName::keypad_enter)},
};

}  // namespace

// Removes terminfo delays: "\x1b[J$<50/>" becomes "\x1b[J". Anything that only resembles a delay
// is kept as text, such as "$<>", which has no digit, or "$<5" without its closing bracket.
std::string without_padding(std::string_view capability) {
  std::string out;
  std::size_t i = 0;
  while (i < capability.size()) {
    if (capability.compare(i, 2, "$<") == 0) {
      // A delay: digits, at most one point, then '*' or '/' in any order.
      std::size_t j = i + 2;
      bool digit_seen = false;
      while (j < capability.size() &&
             ((capability[j] >= '0' && capability[j] <= '9') || capability[j] == '.')) {
        digit_seen = digit_seen || capability[j] != '.';
        ++j;
      }
      while (j < capability.size() && (capability[j] == '*' || capability[j] == '/')) ++j;
      if (digit_seen && j < capability.size() && capability[j] == '>') {
        i = j + 1;
        continue;
      }
    }
    // Only one character is copied, so the scan resumes right after a '$' that began no delay.
    out += capability[i++];
  }
  return out;
}

TerminalCapabilities TerminalCapabilities::ecma48() { return TerminalCapabilities{}; }

TerminalCapabilities TerminalCapabilities::load(int fd) {
  TerminalCapabilities caps = ecma48();
  int status = 0;
  // Given a status pointer, setupterm returns an error for an unknown terminal; without one it
  // would print a message and exit the program. The null name means the TERM variable is used.
  if (setupterm(nullptr, fd, &status) != 0) return caps;
  caps.parametrized_by_terminfo_ = true;
  // Keeps the default where the entry has nothing, unlike the direct assignments below, where an
  // empty string records that the capability is absent.
  const auto take = [](std::string& field, const char* name) {
    std::string value = string_capability(name);
    if (!value.empty()) field = value;
  };
  caps.cup_ = string_capability("cup");
  caps.csr_ = string_capability("csr");
  take(caps.clear_all, "clear");
  take(caps.clear_to_eol, "el");
  take(caps.index_down, "ind");
  take(caps.hide_cursor, "civis");
  take(caps.normal_cursor, "cnorm");
  take(caps.save_position, "sc");
  take(caps.restore_position, "rc");
  take(caps.reset_attributes, "sgr0");
  caps.cvvis_ = string_capability("cvvis");
  // Copied before Se is appended below, so show_cursor() can make the cursor visible without also
  // resetting its shape, while normal_cursor does both.
  caps.cnorm_ = caps.normal_cursor;
  caps.ss_ = string_capability("Ss");
  caps.keypad_on = string_capability("smkx");
  caps.keypad_off = string_capability("rmkx");
  caps.acsc_ = string_capability("acsc");
  caps.enable_line_drawing = string_capability("enacs");
  caps.smacs_ = string_capability("smacs");
  caps.rmacs_ = string_capability("rmacs");
  const std::string se = string_capability("Se");
  if (!se.empty()) caps.normal_cursor += se;
  // The dialogue's plain text shows in the terminal's own default colours,
  // so that it looks as the user's terminal looks (light or dark) and
  // nothing stays painted after the run.
  caps.normal_colours = caps.reset_attributes + string_capability("op");
  for (const KeyCapability& cap : key_capabilities) {
    std::string sequence = string_capability(cap.name);
    if (!sequence.empty()) caps.keys.emplace_back(std::move(sequence), cap.key);
  }
  // These follow the named keys, so a named key wins over a function key with the same sequence.
  for (int f = 1; f <= 48; ++f) {
    char name[8];
    std::snprintf(name, sizeof name, "kf%d", f);
    std::string sequence = string_capability(name);
    if (!sequence.empty()) caps.keys.emplace_back(std::move(sequence), KeyEvent::function(f));
  }
  return caps;
}

// Rows and columns count from 1 here but from 0 in terminfo, whose cup usually adds the 1 back
// through %i. Row 5, column 10 is passed as 4 and 9 and typically comes out as "\x1b[5;10H".
std::string TerminalCapabilities::move_to(int row, int column) const {
  if (parametrized_by_terminfo_ && !cup_.empty()) return with_parameters(cup_, row - 1, column - 1);
  return "\x1b[" + std::to_string(row) + ";" + std::to_string(column) + "H";
}

// Both bounds are inclusive and count from 1; csr takes them from 0, as cup does.
std::string TerminalCapabilities::scroll_region(int top, int bottom) const {
  if (parametrized_by_terminfo_ && !csr_.empty()) return with_parameters(csr_, top - 1, bottom - 1);
  return "\x1b[" + std::to_string(top) + ";" + std::to_string(bottom) + "r";
}

// A thin underline is DECSCUSR 4, a taller block DECSCUSR 2.
std::string TerminalCapabilities::underline_shape() const { return with_parameters(ss_, 4); }
// Empty when the terminal has no Ss, since with_parameters() returns nothing for an empty
// capability.
std::string TerminalCapabilities::block_shape() const { return with_parameters(ss_, 2); }

// Without Ss the terminal's normal cursor is the underline (the Linux
// console's is one) and the very visible cursor the block.
std::string TerminalCapabilities::show_cursor(bool block) const {
  // When Ss exists the shape comes from block_shape() or underline_shape(), so only visibility is
  // handled here.
  const std::string& visible = cnorm_.empty() ? normal_cursor : cnorm_;
  if (block && ss_.empty() && !cvvis_.empty()) return visible + cvvis_;
  return visible;
}

// acsc_ is a list of pairs, a VT100 letter and then the terminal's own character for it. With
// "l+q-", the letter 'q' is found at index 2 and gives '-' between smacs_ and rmacs_. Stepping by
// two keeps the second characters from matching as letters, and an odd last character is ignored.
// An empty result means the line cannot be drawn this way.
std::string TerminalCapabilities::line_drawing(char letter) const {
  if (smacs_.empty() || rmacs_.empty()) return {};
  for (std::size_t i = 0; i + 1 < acsc_.size(); i += 2) {
    if (acsc_[i] == letter) return smacs_ + acsc_[i + 1] + rmacs_;
  }
  return {};
}

}  // namespace quillix::host
