#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace quillix {

// What a key does in the line editor. The keyboard's named keys and the
// control characters that stand for a key are given these meanings in one
// table (console/key_bindings.h). KeyCode and key_codes below are both made
// from this list, so every meaning has its text; add one here and nowhere
// else.
#define QUILLIX_KEY_CODES(CODE)                                  \
  CODE(character) /* enter ch as typed */                        \
  CODE(enter)     /* accept the line */                          \
  CODE(backspace)                                                \
  CODE(del)                                                      \
  CODE(left)                                                     \
  CODE(right)                                                    \
  CODE(home)                                                     \
  CODE(end)                                                      \
  CODE(word_left)     /* Ctrl-Left */                            \
  CODE(word_right)    /* Ctrl-Right */                           \
  CODE(erase_to_end)  /* Ctrl-End */                             \
  CODE(erase_line)    /* Esc */                                  \
  CODE(insert_toggle) /* Ins */                                  \
  CODE(tab)                                                      \
  CODE(key_labels)   /* Ctrl-T */                                \
  CODE(line_feed)    /* Ctrl-J: nothing, but ends insert mode */ \
  CODE(interrupt)    /* Ctrl-C, Ctrl-Break */                    \
  CODE(function_key) /* F1 to F12: nothing, no beep */           \
  CODE(refused)      /* a key the editor answers with a beep */  \
  CODE(unnamed)      /* any other key: nothing, no beep */       \
  CODE(ignored)      /* LF of a redirected input: read as if it were not there */

enum class KeyCode : std::uint8_t {
#define QUILLIX_KEY_CODE_ENUMERATOR(code) code,
  QUILLIX_KEY_CODES(QUILLIX_KEY_CODE_ENUMERATOR)
#undef QUILLIX_KEY_CODE_ENUMERATOR
};

// Each meaning beside its text, in the order of the enumerators, for
// whatever shows a key's meaning: the tests' printers and reports.
struct KeyCodeText {
  KeyCode code;
  std::string_view text;
};
inline constexpr std::array key_codes{
#define QUILLIX_KEY_CODE_ENTRY(code) KeyCodeText{KeyCode::code, #code},
    QUILLIX_KEY_CODES(QUILLIX_KEY_CODE_ENTRY)
#undef QUILLIX_KEY_CODE_ENTRY
};

consteval bool key_codes_in_order() {
  for (std::size_t i = 0; i < key_codes.size(); ++i) {
    if (static_cast<std::size_t>(key_codes[i].code) != i) return false;
  }
  return true;
}
static_assert(key_codes_in_order(), "key_codes[i] must hold the KeyCode of value i");

constexpr std::string_view text_of(KeyCode code) { return key_codes[static_cast<std::size_t>(code)].text; }

struct Key {
  KeyCode code = KeyCode::unnamed;
  std::uint8_t ch = 0;

  static constexpr Key of(KeyCode code) { return Key{code, 0}; }
  static constexpr Key character(std::uint8_t ch) { return Key{KeyCode::character, ch}; }
  friend constexpr bool operator==(const Key&, const Key&) = default;
};

}  // namespace quillix
