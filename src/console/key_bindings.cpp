/*
 * Turns a key event or a single byte into the Key that LineEditor::apply acts on. key_for picks by
 * the event's name and modifiers and hands a character event without Alt to key_for_byte, where
 * control bytes stand for editor keys. Nothing is stored between calls, so a result depends on the
 * arguments alone. Of the results that change no text, refused makes the editor beep, while
 * unnamed passes in silence.
 */
#include "console/key_bindings.h"

#include "charset/ascii.h"

namespace quillix {
namespace {

using terminal::KeyName;

Key of(KeyCode code) { return Key::of(code); }

// A key of the cursor block: its meaning alone, another with Ctrl alone,
// and nothing with any other modifier.
Key with_ctrl(const terminal::KeyEvent& event, KeyCode plain, KeyCode ctrl) {
  if (event.modifiers.none()) return of(plain);
  if (event.modifiers.ctrl_only()) return of(ctrl);
  return of(KeyCode::unnamed);
}

// Alt with a letter, a digit, - or = beeps; Alt with another character does nothing.
bool alt_refused(std::uint8_t ch) {
  return charset::ascii_alphanumeric(static_cast<char>(ch)) || ch == '-' || ch == '=';
}

}  // namespace

Key key_for(const terminal::KeyEvent& event, KeyInput input) {
  switch (event.name) {
    case terminal::KeyName::character:
      // Alt is tested before the byte table, so a control byte typed with Alt never acts as its
      // key: byte 13 with Alt gives unnamed, not enter.
      if (event.modifiers.alt) return of(alt_refused(event.ch) ? KeyCode::refused : KeyCode::unnamed);
      return key_for_byte(event.ch, input);
    // The modifiers are not looked at for these keys, so Ctrl with Backspace still deletes one
    // character.
    case terminal::KeyName::backspace: return of(KeyCode::backspace);
    case terminal::KeyName::escape: return of(KeyCode::erase_line);
    case terminal::KeyName::keypad_enter: return of(KeyCode::enter);
    case terminal::KeyName::shift_tab: return of(KeyCode::refused);  // Shift-Tab
    case terminal::KeyName::up:
    case terminal::KeyName::down: return with_ctrl(event, KeyCode::refused, KeyCode::unnamed);
    case terminal::KeyName::left: return with_ctrl(event, KeyCode::left, KeyCode::word_left);
    case terminal::KeyName::right: return with_ctrl(event, KeyCode::right, KeyCode::word_right);
    case terminal::KeyName::home: return with_ctrl(event, KeyCode::home, KeyCode::refused);
    case terminal::KeyName::end: return with_ctrl(event, KeyCode::end, KeyCode::erase_to_end);
    case terminal::KeyName::insert: return with_ctrl(event, KeyCode::insert_toggle, KeyCode::unnamed);
    case terminal::KeyName::del: return with_ctrl(event, KeyCode::del, KeyCode::unnamed);
    case terminal::KeyName::page_up:
    case terminal::KeyName::page_down: return with_ctrl(event, KeyCode::refused, KeyCode::refused);
    case terminal::KeyName::function:
      // F1 to F12 do nothing; with a modifier, and the higher numbers (the
      // function keys with Shift, Ctrl or Alt), they are refused.
      return of(event.number <= 12 && event.modifiers.none() ? KeyCode::function_key : KeyCode::refused);
    case terminal::KeyName::unknown:
    // Console::next_answer_key returns before it calls key_for on a changed terminal; the case
    // gives any other caller a harmless key.
    case terminal::KeyName::terminal_changed: return of(KeyCode::unnamed);
  }
  return of(KeyCode::unnamed);
}

Key key_for_byte(std::uint8_t byte, KeyInput input) {
  switch (byte) {
    case 0: return of(KeyCode::refused);  // Ctrl-2
    case 2: return of(KeyCode::word_left);
    case 3: return of(KeyCode::interrupt);
    case 5: return of(KeyCode::erase_to_end);
    case 6: return of(KeyCode::word_right);
    case 7: return of(KeyCode::refused);
    case 8: return of(KeyCode::backspace);
    case 9: return of(KeyCode::tab);
    // In redirected input CR has already accepted the line, so the LF of a CR LF pair must not
    // count as a key of the next answer. From the keyboard the same byte ends insert mode.
    case 10: return of(input == KeyInput::redirected ? KeyCode::ignored : KeyCode::line_feed);
    case 11: return of(KeyCode::home);
    case 12: return of(KeyCode::refused);  // Ctrl-Home
    case 13: return of(KeyCode::enter);
    case 14: return of(KeyCode::end);
    case 18: return of(KeyCode::insert_toggle);
    case 20: return of(KeyCode::key_labels);
    case 21:
    case 27: return of(KeyCode::erase_line);
    case 28: return of(KeyCode::right);
    case 29: return of(KeyCode::left);
    case 30:                               // Up
    case 31: return of(KeyCode::refused);  // Down
    // The byte stays unsigned, so 128 to 255 are entered as single characters like the rest.
    default: return Key::character(byte);  // 1, 4, 15-17, 19, 22-26 and 32-255
  }
}

}  // namespace quillix
