#pragma once
#include "terminal/key_decoder.h"
#include "terminal/key_source.h"

namespace quillix::terminal {

// Keys from the terminal's keyboard in raw mode, decoded from the bytes it
// sends, read no further than the key being decoded needs. A lone ESC is
// the Esc key when no further byte follows within a short delay. A wait for
// a key that a signal cuts short, or that finds a byte in wake_fd (the pipe
// the signal handlers write to, -1 for none), gives
// KeyName::terminal_changed.
class TerminalKeys final : public KeySource {
 public:
  TerminalKeys(int fd, KeyDecoder decoder, int wake_fd = -1)
      : fd_(fd), wake_fd_(wake_fd), decoder_(std::move(decoder)) {}
  std::optional<KeyEvent> next_key() override;
  bool key_waiting() override;
  void discard_typed_ahead() override;
  bool interactive() const override { return true; }

 private:
  enum class Read { byte, nothing, interrupted };
  // Reads one byte into the decoder, waiting up to timeout_ms (-1: no
  // limit). Nothing when none came or the terminal has gone; interrupted
  // by a signal or, when wakeable, by a wake-up (which it takes).
  Read read_byte(int timeout_ms, bool wakeable);

  int fd_;
  int wake_fd_;
  KeyDecoder decoder_;
  bool gone_ = false;
};

}  // namespace quillix::terminal
