#include "platform/stream_keys.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>

namespace quillix::host {

std::optional<KeyEvent> StreamKeys::next_key() {
  for (;;) {
    unsigned char byte = 0;
    const ssize_t n = ::read(fd_, &byte, 1);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno == EAGAIN) {
      // A non-blocking input (a pipe the program before us set so) has
      // nothing yet: the answers are still to come, so wait for them. The
      // descriptor's own mode is shared with that program and left alone.
      pollfd ready{fd_, POLLIN, 0};
      if (::poll(&ready, 1, -1) < 0 && errno != EINTR) return std::nullopt;
      continue;
    }
    if (n <= 0) return std::nullopt;
    if (byte == '\n') continue;
    return KeyEvent::character(byte);
  }
}

}  // namespace quillix::host
