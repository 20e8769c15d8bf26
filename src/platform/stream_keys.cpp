#include "platform/stream_keys.h"

#include <unistd.h>

#include <cerrno>

namespace quillix::host {

std::optional<KeyEvent> StreamKeys::next_key() {
  for (;;) {
    unsigned char byte = 0;
    ssize_t n = ::read(fd_, &byte, 1);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return std::nullopt;
    if (byte == '\n') continue;
    return KeyEvent::character(byte);
  }
}

}  // namespace quillix::host
