#include "platform/terminal_keys.h"

#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>

namespace quillix::host {
namespace {

constexpr int escape_delay_ms = 50;

}  // namespace

bool TerminalKeys::read_more(int timeout_ms) {
  if (gone_) return false;
  pollfd pfd{fd_, POLLIN, 0};
  int ready = ::poll(&pfd, 1, timeout_ms);
  if (ready < 0 && errno == EINTR) return timeout_ms < 0 ? read_more(timeout_ms) : false;
  if (ready <= 0) return false;
  unsigned char bytes[64];
  ssize_t n = ::read(fd_, bytes, sizeof bytes);
  if (n < 0 && (errno == EINTR || errno == EAGAIN)) return false;
  if (n <= 0) {
    gone_ = true;  // the terminal hung up
    return false;
  }
  for (ssize_t i = 0; i < n; ++i) decoder_.feed(bytes[i]);
  return true;
}

std::optional<Key> TerminalKeys::next_key() {
  for (;;) {
    if (std::optional<Key> key = decoder_.next(true)) return key;
    if (decoder_.has_pending()) {
      if (!read_more(escape_delay_ms)) {
        if (std::optional<Key> key = decoder_.next(false)) return key;
      }
      continue;
    }
    if (!read_more(-1) && gone_) return std::nullopt;
  }
}

bool TerminalKeys::key_waiting() {
  if (decoder_.has_pending()) return true;
  return read_more(0);
}

void TerminalKeys::discard_typed_ahead() {
  ::tcflush(fd_, TCIFLUSH);
  decoder_.clear();
}

}  // namespace quillix::host
