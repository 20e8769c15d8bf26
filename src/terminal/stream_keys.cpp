#include "terminal/stream_keys.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "host/host_file.h"

namespace quillix::terminal {

StreamKeys::StreamKeys(int fd) : fd_(fd) {
  struct stat st {};
  if (::fstat(fd_, &st) == 0 && S_ISREG(st.st_mode)) {
    const off_t position = ::lseek(fd_, 0, SEEK_CUR);
    if (position >= 0) {
      regular_file_ = true;
      position_ = position;
    }
  }
}

std::optional<unsigned char> StreamKeys::next_byte_of_file() {
  if (block_next_ == block_size_) {
    for (;;) {
      const ssize_t n = ::pread(fd_, block_, sizeof block_, static_cast<off_t>(position_));
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) return std::nullopt;
      block_size_ = static_cast<std::size_t>(n);
      block_next_ = 0;
      break;
    }
  }
  ++position_;
  settled_ = false;
  return block_[block_next_++];
}

std::optional<unsigned char> StreamKeys::next_byte() {
  if (regular_file_) return next_byte_of_file();
  // A non-blocking input (a pipe the program before us set so) is waited
  // on: the answers are still to come. The descriptor's own mode is shared
  // with that program and left alone.
  unsigned char byte = 0;
  if (host::read_waiting(fd_, &byte, 1).bytes != 1) return std::nullopt;
  return byte;
}

std::optional<KeyEvent> StreamKeys::next_key() {
  const std::optional<unsigned char> byte = next_byte();
  if (!byte) {
    leave_unread();
    return std::nullopt;
  }
  if (*byte == '\r') leave_unread();
  return KeyEvent::character(*byte);
}

void StreamKeys::leave_unread() {
  if (!regular_file_ || settled_) return;
  ::lseek(fd_, static_cast<off_t>(position_), SEEK_SET);
  settled_ = true;
}

}  // namespace quillix::terminal
