#pragma once
#include "platform/key_decoder.h"
#include "platform/key_source.h"

namespace quillix::host {

// Keys from the terminal's keyboard in raw mode, decoded from the bytes it
// sends, read no further than the key being decoded needs. A lone ESC is
// the Esc key when no further byte follows within a short delay. A wait cut
// short by a signal gives KeyName::terminal_changed.
class TerminalKeys final : public KeySource {
 public:
  TerminalKeys(int fd, KeyDecoder decoder) : fd_(fd), decoder_(std::move(decoder)) {}
  std::optional<KeyEvent> next_key() override;
  bool key_waiting() override;
  void discard_typed_ahead() override;
  bool interactive() const override { return true; }

 private:
  enum class Read { byte, nothing, interrupted };
  // Reads one byte into the decoder, waiting up to timeout_ms (-1: no
  // limit). Nothing when none came or the terminal has gone.
  Read read_byte(int timeout_ms);

  int fd_;
  KeyDecoder decoder_;
  bool gone_ = false;
};

}  // namespace quillix::host
