#pragma once
#include "platform/key_source.h"

namespace quillix::host {

// Keys from a redirected standard input: one byte at a time, each byte a
// character key (the console gives control characters their meaning); LF is
// ignored.
class StreamKeys final : public KeySource {
 public:
  explicit StreamKeys(int fd) : fd_(fd) {}
  std::optional<KeyEvent> next_key() override;
  bool key_waiting() override { return true; }
  void discard_typed_ahead() override {}
  bool interactive() const override { return false; }

 private:
  int fd_;
};

}  // namespace quillix::host
