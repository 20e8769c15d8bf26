#pragma once
#include <cstdint>

#include "console/key.h"
#include "terminal/key_event.h"

namespace quillix {

// Where the keys come from: the terminal's keyboard, or a redirected
// standard input, whose every byte is a character key (its control
// characters standing for their keys) and whose LF, the line end that
// follows CR, is no key at all.
enum class KeyInput { keyboard, redirected };

// What a key from the keyboard or a redirected standard input does in the
// line editor: the one table of the editor's keys.
Key key_for(const terminal::KeyEvent& event, KeyInput input = KeyInput::keyboard);

// The meaning of a single byte typed as itself: control characters by the
// editor's table, every other byte a character.
Key key_for_byte(std::uint8_t byte, KeyInput input = KeyInput::keyboard);

}  // namespace quillix
