#include "platform/stream_keys.h"

#include <unistd.h>

#include <cerrno>

namespace quillix::host {

std::optional<Key> StreamKeys::next_key() {
  for (;;) {
    unsigned char byte = 0;
    ssize_t n = ::read(fd_, &byte, 1);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return std::nullopt;
    if (byte == '\n') continue;
    return key_for_byte(byte);
  }
}

}  // namespace quillix::host
