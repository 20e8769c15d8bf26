#include "terminal/terminal_keys.h"

#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>

namespace quillix::terminal {
namespace {

constexpr int escape_delay_ms = 50;

}  // namespace

TerminalKeys::Read TerminalKeys::read_byte(int timeout_ms, bool wakeable) {
  if (gone_) return Read::nothing;
  pollfd ready_fds[2] = {{fd_, POLLIN, 0}, {wake_fd_, POLLIN, 0}};
  const nfds_t count = wakeable && wake_fd_ >= 0 ? 2 : 1;
  const int ready = ::poll(ready_fds, count, timeout_ms);
  if (ready < 0 && errno == EINTR) return Read::interrupted;
  if (ready <= 0) return Read::nothing;
  // A change comes before a key typed after it: the screen is drawn again
  // first. Every wake-up waiting is taken; the change itself is told by the
  // session's flags.
  if (count == 2 && (ready_fds[1].revents & POLLIN) != 0) {
    char wake_ups[64];
    while (::read(wake_fd_, wake_ups, sizeof wake_ups) > 0) {
    }
    return Read::interrupted;
  }
  // One byte at a time: what the dialogue does not take stays in the
  // terminal's queue for the program that comes after it.
  unsigned char byte = 0;
  const ssize_t n = ::read(fd_, &byte, 1);
  if (n < 0 && errno == EINTR) return Read::interrupted;
  if (n < 0 && errno == EAGAIN) return Read::nothing;
  if (n <= 0) {
    gone_ = true;  // the terminal hung up
    return Read::nothing;
  }
  decoder_.feed(byte);
  return Read::byte;
}

std::optional<KeyEvent> TerminalKeys::next_key() {
  for (;;) {
    if (std::optional<KeyEvent> key = decoder_.next(true)) return key;
    if (decoder_.has_pending()) {
      // A signal meanwhile does not cut the sequence short: the wait starts again.
      if (read_byte(escape_delay_ms, false) == Read::nothing) {
        if (std::optional<KeyEvent> key = decoder_.next(false)) return key;
      }
      continue;
    }
    switch (read_byte(-1, true)) {
      case Read::byte: break;
      case Read::interrupted: return KeyEvent::named(KeyName::terminal_changed);
      case Read::nothing:
        if (gone_) return std::nullopt;
        break;
    }
  }
}

bool TerminalKeys::key_waiting() {
  if (decoder_.has_pending()) return true;
  pollfd pfd{fd_, POLLIN, 0};
  return !gone_ && ::poll(&pfd, 1, 0) > 0;
}

void TerminalKeys::discard_typed_ahead() {
  ::tcflush(fd_, TCIFLUSH);
  decoder_.clear();
}

}  // namespace quillix::terminal
