#include "platform/terminal_keys.h"

#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>

namespace quillix::host {
namespace {

constexpr int escape_delay_ms = 50;

}  // namespace

TerminalKeys::Read TerminalKeys::read_byte(int timeout_ms) {
  if (gone_) return Read::nothing;
  pollfd pfd{fd_, POLLIN, 0};
  const int ready = ::poll(&pfd, 1, timeout_ms);
  if (ready < 0 && errno == EINTR) return Read::interrupted;
  if (ready <= 0) return Read::nothing;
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
      if (read_byte(escape_delay_ms) == Read::nothing) {
        if (std::optional<KeyEvent> key = decoder_.next(false)) return key;
      }
      continue;
    }
    switch (read_byte(-1)) {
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

}  // namespace quillix::host
