#pragma once
#include <cstddef>

#include "terminal/key_source.h"

namespace quillix::terminal {

// Keys from a redirected standard input, each byte a character key, LF
// included: the console gives control characters their meaning, and passes
// over LF. A pipe or
// a device is read one byte at a time, so that nothing past the last key
// taken is ever consumed. A regular file is read a block at a time where it
// stands, and its position is set after the last key taken at every line
// end and when the keys are left: what follows stays for the next program.
class StreamKeys final : public KeySource {
 public:
  explicit StreamKeys(int fd);
  std::optional<KeyEvent> next_key() override;
  bool key_waiting() override { return true; }
  void discard_typed_ahead() override {}
  bool interactive() const override { return false; }
  void leave_unread() override;

 private:
  std::optional<unsigned char> next_byte();
  std::optional<unsigned char> next_byte_of_file();

  int fd_;
  // For a regular file: the position of the next byte, and the block read
  // ahead from it.
  bool regular_file_ = false;
  long long position_ = 0;
  unsigned char block_[512]{};
  std::size_t block_size_ = 0;
  std::size_t block_next_ = 0;
  bool settled_ = true;
};

}  // namespace quillix::terminal
