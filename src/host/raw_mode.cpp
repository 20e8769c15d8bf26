/*
 * Derives raw modes from a terminal's saved ones, and switches a device into them and back.
 * raw_modes only computes; RawTerminal::enter applies its device result and keeps the saved modes,
 * which leave restores without closing the descriptor.
 */
#include "host/raw_mode.h"

#include <unistd.h>

#include <array>

namespace quillix::host {
namespace {

struct Speed {
  long baud;
  speed_t code;
};

constexpr std::array speeds{
    Speed{75, B75},       Speed{110, B110},       Speed{150, B150},     Speed{300, B300},
    Speed{600, B600},     Speed{1200, B1200},     Speed{1800, B1800},   Speed{2400, B2400},
    Speed{4800, B4800},   Speed{9600, B9600},     Speed{19200, B19200}, Speed{38400, B38400},
    Speed{57600, B57600}, Speed{115200, B115200},
};

void apply(const SerialLine& line, termios& mode) {
  // A baud that is not in the table falls back to 300.
  speed_t code = B300;
  for (const Speed& s : speeds) {
    if (s.baud == line.baud) code = s.code;
  }
  ::cfsetispeed(&mode, code);
  ::cfsetospeed(&mode, code);
  // Cleared first, since the code below only sets bits and the old framing would mix with the new.
  mode.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB | PARODD | CSTOPB | CMSPAR);
  static constexpr tcflag_t sizes[] = {CS5, CS6, CS7, CS8};
  // Sizes outside 5 to 8 count as 8; 7 bits give index 2, CS7.
  const int bits = line.data_bits < 5 || line.data_bits > 8 ? 8 : line.data_bits;
  mode.c_cflag |= sizes[bits - 5] | CREAD | CLOCAL;
  switch (line.parity) {
    case 'E': mode.c_cflag |= PARENB; break;
    case 'O': mode.c_cflag |= PARENB | PARODD; break;
    case 'M': mode.c_cflag |= PARENB | PARODD | CMSPAR; break;
    case 'S': mode.c_cflag |= PARENB | CMSPAR; break;
    default: break;
  }
  if (line.stop_bits == 2) mode.c_cflag |= CSTOPB;
}

}  // namespace

termios raw_modes(const termios& saved, RawUse use, const std::optional<SerialLine>& line) {
  termios raw = saved;
  if (use == RawUse::keyboard) {
    raw.c_iflag &= ~static_cast<tcflag_t>(IXON | ICRNL | INLCR | IGNCR);
    raw.c_lflag &= ~static_cast<tcflag_t>(ISIG | ICANON | ECHO | IEXTEN);
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    return raw;
  }
  ::cfmakeraw(&raw);
  // Comes after cfmakeraw, which sets 8 bits without parity and would undo the line's framing.
  if (line) apply(*line, raw);
  raw.c_cc[VMIN] = 0;
  raw.c_cc[VTIME] = 10;  // tenths of a second: the end of the input
  return raw;
}

std::optional<RawTerminal> RawTerminal::enter(int fd, const std::optional<SerialLine>& line) {
  termios saved{};
  if (::isatty(fd) == 0 || ::tcgetattr(fd, &saved) != 0) return std::nullopt;
  const termios raw = raw_modes(saved, RawUse::device, line);
  if (::tcsetattr(fd, TCSANOW, &raw) != 0) return std::nullopt;
  return RawTerminal(fd, saved);
}

void RawTerminal::leave() {
  if (fd_ < 0) return;
  ::tcsetattr(fd_, TCSADRAIN, &saved_);
  // A second call, such as the destructor's after an explicit leave, then does nothing.
  fd_ = -1;
}

}  // namespace quillix::host
