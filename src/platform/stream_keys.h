#pragma once
#include "console/key_source.h"

namespace quillix::host {

// Keys from a redirected standard input: one byte at a time, each byte the
// key it stands for; LF is ignored.
class StreamKeys final : public KeySource {
 public:
  explicit StreamKeys(int fd) : fd_(fd) {}
  std::optional<Key> next_key() override;
  bool key_waiting() override { return true; }
  void discard_typed_ahead() override {}
  bool interactive() const override { return false; }

 private:
  int fd_;
};

}  // namespace quillix::host
