#pragma once
#include <optional>

#include "terminal/key_event.h"

namespace quillix::terminal {

// Where the line entry's keys come from: the terminal's keyboard or a
// redirected standard input.
class KeySource {
 public:
  virtual ~KeySource() = default;
  // Waits for the next key; nothing when the input has ended.
  virtual std::optional<KeyEvent> next_key() = 0;
  // Whether a key is already waiting (typed ahead).
  virtual bool key_waiting() = 0;
  // Throws away every key typed ahead and not yet read.
  virtual void discard_typed_ahead() = 0;
  // True for a keyboard, where a batch of typed characters is entered as
  // soon as no further key waits; false for a stream, where a batch is
  // entered when full or when a key other than a character arrives.
  virtual bool interactive() const = 0;
  // Gives back to the input what was read ahead of the keys used, so that
  // the next program reads on from the last key this one took.
  virtual void leave_unread() {}
};

}  // namespace quillix::terminal
