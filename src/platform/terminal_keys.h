#pragma once
#include "console/key_source.h"
#include "platform/key_decoder.h"

namespace quillix::host {

// Keys from the terminal's keyboard in raw mode, decoded from the bytes it
// sends. A lone ESC is the Esc key when no further byte follows within a
// short delay.
class TerminalKeys final : public KeySource {
 public:
  TerminalKeys(int fd, KeyDecoder decoder) : fd_(fd), decoder_(std::move(decoder)) {}
  std::optional<Key> next_key() override;
  bool key_waiting() override;
  void discard_typed_ahead() override;
  bool interactive() const override { return true; }

 private:
  // Reads what the terminal has sent, waiting up to timeout_ms (-1: no
  // limit). False when nothing came, or the terminal has gone.
  bool read_more(int timeout_ms);

  int fd_;
  KeyDecoder decoder_;
  bool gone_ = false;
};

}  // namespace quillix::host
