#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace quillix::terminal {

// The keys a keyboard sends, by name, before any meaning is given to them:
// what the key does in the line editor is decided in console/, in one table.
// KeyName and key_names below are both made from this list, so every name
// has its text; add a key here and nowhere else.
#define QUILLIX_KEY_NAMES(KEY)                                                         \
  KEY(character) /* ch: a byte typed as itself, control characters included */         \
  KEY(backspace) /* the terminal's erase key */                                        \
  KEY(escape)    /* Esc pressed alone */                                               \
  KEY(shift_tab) /* Shift-Tab (plain Tab is the character 9) */                        \
  KEY(up)                                                                              \
  KEY(down)                                                                            \
  KEY(left)                                                                            \
  KEY(right)                                                                           \
  KEY(home)                                                                            \
  KEY(end)                                                                             \
  KEY(insert)                                                                          \
  KEY(del)                                                                             \
  KEY(page_up)                                                                         \
  KEY(page_down)                                                                       \
  KEY(function)     /* number: F1 to F48 (terminfo counts shifted keys on from F13) */ \
  KEY(keypad_enter) /* the keypad's Enter in application mode */                       \
  KEY(unknown)      /* a whole sequence with no name here */                           \
  /* Not a key: a wait for one was cut short because the terminal changed */           \
  /* (its size, a continue after a stop). */                                           \
  KEY(terminal_changed)

enum class KeyName : std::uint8_t {
#define QUILLIX_KEY_NAME_ENUMERATOR(name) name,
  QUILLIX_KEY_NAMES(QUILLIX_KEY_NAME_ENUMERATOR)
#undef QUILLIX_KEY_NAME_ENUMERATOR
};

// Each key name beside its text, in the order of the enumerators, for
// whatever shows a key: the tests' printers and their reports of the keys read.
struct KeyNameText {
  KeyName name;
  std::string_view text;
};
inline constexpr std::array key_names{
#define QUILLIX_KEY_NAME_ENTRY(name) KeyNameText{KeyName::name, #name},
    QUILLIX_KEY_NAMES(QUILLIX_KEY_NAME_ENTRY)
#undef QUILLIX_KEY_NAME_ENTRY
};

consteval bool key_names_in_order() {
  for (std::size_t i = 0; i < key_names.size(); ++i) {
    if (static_cast<std::size_t>(key_names[i].name) != i) return false;
  }
  return true;
}
static_assert(key_names_in_order(), "key_names[i] must hold the KeyName of value i");

constexpr std::string_view text_of(KeyName name) { return key_names[static_cast<std::size_t>(name)].text; }

struct Modifiers {
  bool shift = false;
  bool alt = false;
  bool ctrl = false;
  bool none() const { return !shift && !alt && !ctrl; }
  bool ctrl_only() const { return ctrl && !shift && !alt; }
  friend constexpr bool operator==(const Modifiers&, const Modifiers&) = default;
};

struct KeyEvent {
  KeyName name = KeyName::unknown;
  std::uint8_t ch = 0;  // for a character
  int number = 0;       // for a function key
  Modifiers modifiers;

  static constexpr KeyEvent named(KeyName name, Modifiers modifiers = {}) { return {name, 0, 0, modifiers}; }
  static constexpr KeyEvent character(std::uint8_t ch, Modifiers modifiers = {}) {
    return {KeyName::character, ch, 0, modifiers};
  }
  static constexpr KeyEvent function(int number, Modifiers modifiers = {}) {
    return {KeyName::function, 0, number, modifiers};
  }
  friend constexpr bool operator==(const KeyEvent&, const KeyEvent&) = default;
};

}  // namespace quillix::terminal
