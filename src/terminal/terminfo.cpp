#include "terminal/terminfo.h"

#include <dlfcn.h>

#include <cstdio>

#include "charset/ascii.h"

namespace quillix::terminal {
namespace {

// ncurses' tinfo library is loaded only when a terminal is there to be
// described: a run with no terminal (a script, make, CI) never pays for
// loading and relocating it. Its few functions are looked up by name; a
// library that cannot be loaded is a terminal without an entry.
struct Tinfo {
  int (*setupterm)(const char*, int, int*) = nullptr;
  char* (*tigetstr)(const char*) = nullptr;
  int (*tigetflag)(const char*) = nullptr;
  char* (*tiparm)(const char*, ...) = nullptr;
  void* (*set_curterm)(void*) = nullptr;
  int (*del_curterm)(void*) = nullptr;

  bool complete() const {
    return setupterm != nullptr && tigetstr != nullptr && tigetflag != nullptr && tiparm != nullptr &&
           set_curterm != nullptr && del_curterm != nullptr;
  }
};

template <typename Function>
void look_up(void* library, const char* name, Function& function) {
  // NOLINTNEXTLINE(cppcoreguidelines-pro-type-reinterpret-cast)
  function = reinterpret_cast<Function>(::dlsym(library, name));
}

// The library, loaded at the first use and kept for the rest of the run.
const Tinfo* tinfo() {
  static const Tinfo loaded = [] {
    Tinfo functions;
    void* library = ::dlopen(QUILLIX_TINFO_SONAME, RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) return functions;
    look_up(library, "setupterm", functions.setupterm);
    look_up(library, "tigetstr", functions.tigetstr);
    look_up(library, "tigetflag", functions.tigetflag);
    look_up(library, "tiparm", functions.tiparm);
    look_up(library, "set_curterm", functions.set_curterm);
    look_up(library, "del_curterm", functions.del_curterm);
    return functions;
  }();
  return loaded.complete() ? &loaded : nullptr;
}

std::string tinfo_string(const Tinfo& t, const char* name) {
  char* value = t.tigetstr(name);
  // tigetstr gives (char*)-1 for a name that is not a string capability.
  // NOLINTNEXTLINE(performance-no-int-to-ptr)
  if (value == nullptr || value == reinterpret_cast<char*>(-1)) return {};
  return without_padding(value);
}

bool tinfo_flag(const Tinfo& t, const char* name) { return t.tigetflag(name) > 0; }

// The parameters filled in; only a loaded entry's strings reach here.
std::string with_parameters(const std::string& cap, long a, long b = 0) {
  const Tinfo* t = tinfo();
  if (cap.empty() || t == nullptr) return {};
  char* out = t->tiparm(cap.c_str(), a, b);
  return out != nullptr ? without_padding(out) : std::string();
}

struct KeyCapability {
  const char* name;
  KeyEvent key;
};

constexpr Modifiers ctrl{false, false, true};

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

std::string without_padding(std::string_view capability) {
  std::string out;
  std::size_t i = 0;
  while (i < capability.size()) {
    if (capability.substr(i).starts_with("$<")) {
      // A delay: digits, at most one point, then '*' or '/' in any order.
      std::size_t j = i + 2;
      bool digit_seen = false;
      while (j < capability.size() && (charset::ascii_digit(capability[j]) || capability[j] == '.')) {
        digit_seen = digit_seen || capability[j] != '.';
        ++j;
      }
      while (j < capability.size() && (capability[j] == '*' || capability[j] == '/')) ++j;
      if (digit_seen && j < capability.size() && capability[j] == '>') {
        i = j + 1;
        continue;
      }
    }
    out += capability[i++];
  }
  return out;
}

TerminalCapabilities TerminalCapabilities::ecma48() {
  // Moved in as strings: g++ 12 at -O3 takes assigning short literals for
  // an overlapping copy (a -Wrestrict false positive).
  using namespace std::string_literals;
  TerminalCapabilities caps;
  caps.ecma48_ = true;
  caps.clear_all = "\x1b[H\x1b[2J"s;
  caps.clear_to_eol = "\x1b[K"s;
  caps.index_down = "\n"s;
  caps.hide_cursor = "\x1b[?25l"s;
  caps.normal_cursor = "\x1b[?25h"s;
  caps.normal_colours = "\x1b[0;39;49m"s;
  caps.reset_attributes = "\x1b[0m"s;
  caps.save_position =
      "\x1b"
      "7"s;
  caps.restore_position =
      "\x1b"
      "8"s;
  return caps;
}

TerminalCapabilities TerminalCapabilities::load(int fd) {
  const Tinfo* t = tinfo();
  int status = 0;
  if (t == nullptr || t->setupterm(nullptr, fd, &status) != 0) return ecma48();
  const auto string_capability = [t](const char* name) { return tinfo_string(*t, name); };
  const auto flag_capability = [t](const char* name) { return tinfo_flag(*t, name); };
  TerminalCapabilities caps;
  caps.last_cell_scrolls_ = flag_capability("am") && !flag_capability("xenl");
  caps.cup_ = string_capability("cup");
  caps.csr_ = string_capability("csr");
  caps.delete_row_ = string_capability("dl1");
  if (caps.delete_row_.empty()) caps.delete_row_ = with_parameters(string_capability("dl"), 1);
  caps.insert_row_ = string_capability("il1");
  if (caps.insert_row_.empty()) caps.insert_row_ = with_parameters(string_capability("il"), 1);
  caps.clear_all = string_capability("clear");
  caps.clear_to_eol = string_capability("el");
  caps.index_down = string_capability("ind");
  // A cursor hidden is shown again by cnorm: without it, it is never hidden.
  caps.normal_cursor = string_capability("cnorm");
  if (!caps.normal_cursor.empty()) {
    caps.hide_cursor = string_capability("civis");
    caps.cvvis_ = string_capability("cvvis");
  }
  caps.save_position = string_capability("sc");
  caps.restore_position = string_capability("rc");
  if (caps.save_position.empty() || caps.restore_position.empty()) {
    caps.save_position.clear();
    caps.restore_position.clear();
  }
  caps.reset_attributes = string_capability("sgr0");
  caps.ss_ = string_capability("Ss");
  caps.se_ = string_capability("Se");
  caps.keypad_on = string_capability("smkx");
  caps.keypad_off = string_capability("rmkx");
  caps.acsc_ = string_capability("acsc");
  caps.enable_line_drawing = string_capability("enacs");
  caps.smacs_ = string_capability("smacs");
  caps.rmacs_ = string_capability("rmacs");
  // The dialogue's plain text shows in the terminal's own default colours,
  // so that it looks as the user's terminal looks (light or dark) and
  // nothing stays painted after the run.
  caps.normal_colours = caps.reset_attributes + string_capability("op");
  for (const KeyCapability& cap : key_capabilities) {
    std::string sequence = string_capability(cap.name);
    if (!sequence.empty()) caps.keys.emplace_back(std::move(sequence), cap.key);
  }
  for (int f = 1; f <= 48; ++f) {
    char name[8];
    std::snprintf(name, sizeof name, "kf%d", f);
    std::string sequence = string_capability(name);
    if (!sequence.empty()) caps.keys.emplace_back(std::move(sequence), KeyEvent::function(f));
  }
  // Everything is in the strings now; the parameters are filled in without
  // the entry (tiparm needs none), so it is freed.
  t->del_curterm(t->set_curterm(nullptr));
  return caps;
}

std::string TerminalCapabilities::move_to(int row, int column) const {
  if (!ecma48_) return with_parameters(cup_, row - 1, column - 1);
  return "\x1b[" + std::to_string(row) + ";" + std::to_string(column) + "H";
}

std::string TerminalCapabilities::scroll_region(int top, int bottom) const {
  if (!ecma48_) return with_parameters(csr_, top - 1, bottom - 1);
  return "\x1b[" + std::to_string(top) + ";" + std::to_string(bottom) + "r";
}

// A thin underline is DECSCUSR 4, a taller block DECSCUSR 2.
std::string TerminalCapabilities::underline_shape() const { return with_parameters(ss_, 4); }
std::string TerminalCapabilities::block_shape() const { return with_parameters(ss_, 2); }
std::string TerminalCapabilities::default_shape() const {
  if (ss_.empty()) return {};
  return se_.empty() ? with_parameters(ss_, 0) : se_;
}

// Without Ss the terminal's normal cursor is the underline (the Linux
// console's is one) and the very visible cursor the block.
std::string TerminalCapabilities::show_cursor(bool block) const {
  if (block && ss_.empty() && !cvvis_.empty()) return normal_cursor + cvvis_;
  return normal_cursor;
}

std::string TerminalCapabilities::line_drawing(char letter) const {
  if (smacs_.empty() || rmacs_.empty()) return {};
  for (std::size_t i = 0; i + 1 < acsc_.size(); i += 2) {
    if (acsc_[i] == letter) return smacs_ + acsc_[i + 1] + rmacs_;
  }
  return {};
}

}  // namespace quillix::terminal
