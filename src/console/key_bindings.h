#pragma once
#include <cstdint>

#include "console/key.h"
#include "terminal/key_event.h"

namespace quillix {

// What a key from the keyboard or a redirected standard input does in the
// line editor: the one table of the editor's keys.
Key key_for(const terminal::KeyEvent& event);

// The meaning of a single byte typed as itself: control characters by the
// editor's table, every other byte a character.
Key key_for_byte(std::uint8_t byte);

}  // namespace quillix
