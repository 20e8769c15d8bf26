/*
 * Maps one byte to its editor key through a single switch, with no state and no modifiers. Control
 * bytes that have a meaning become actions or refusals, and the rest are entered as typed.
 */
#include "console/key.h"

namespace quillix {

Key key_for_byte(std::uint8_t byte) {
  switch (byte) {
    case 0: return Key::of(KeyCode::refused);  // Ctrl-2
    case 2: return Key::of(KeyCode::word_left);
    case 3: return Key::of(KeyCode::interrupt);
    case 5: return Key::of(KeyCode::erase_to_end);
    case 6: return Key::of(KeyCode::word_right);
    case 7: return Key::of(KeyCode::refused);
    case 8: return Key::of(KeyCode::backspace);
    case 9: return Key::of(KeyCode::tab);
    case 10: return Key::of(KeyCode::line_feed);
    case 11: return Key::of(KeyCode::home);
    case 12: return Key::of(KeyCode::refused);  // Ctrl-Home
    case 13: return Key::of(KeyCode::enter);
    case 14: return Key::of(KeyCode::end);
    case 18: return Key::of(KeyCode::insert_toggle);
    case 20: return Key::of(KeyCode::key_labels);
    case 21: return Key::of(KeyCode::erase_line);
    case 27: return Key::of(KeyCode::erase_line);
    case 28: return Key::of(KeyCode::right);
    case 29: return Key::of(KeyCode::left);
    case 30: return Key::of(KeyCode::refused);  // Up
    case 31: return Key::of(KeyCode::refused);  // Down
    // Control bytes without a case, such as 1 or 4, are ordinary characters of the answer, and so
    // is 127; adding a case takes that character away from the user.
    default: return Key::character(byte);       // 1, 4, 15-17, 19, 22-26 and 32-255
  }
}

}  // namespace quillix
