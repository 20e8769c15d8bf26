#pragma once
#include <termios.h>

#include <optional>

namespace quillix::host {

// A serial line's speed and framing.
struct SerialLine {
  long baud = 300;
  char parity = 'E';  // N, E, O, S or M
  int data_bits = 7;
  int stop_bits = 1;
};

enum class RawUse {
  keyboard,  // keys one by one, unechoed, no signals; output as it was
  device,    // every byte read and written as it is; a read ends after a second without one
};

// The modes of a terminal in raw mode for a use, from the modes it had. The
// one place where a raw mode is made; the run's keyboard enters and leaves
// it through the terminal session, a device through RawTerminal.
termios raw_modes(const termios& saved, RawUse use, const std::optional<SerialLine>& line = std::nullopt);

// A terminal device switched to raw mode for as long as the object lives.
class RawTerminal {
 public:
  // Nothing when fd is not a terminal or refuses the modes.
  static std::optional<RawTerminal> enter(int fd, const std::optional<SerialLine>& line = std::nullopt);
  RawTerminal(RawTerminal&& other) noexcept : fd_(other.fd_), saved_(other.saved_) { other.fd_ = -1; }
  RawTerminal& operator=(RawTerminal&&) = delete;
  ~RawTerminal() { leave(); }
  // Gives the terminal back the modes it had, once.
  void leave();

 private:
  RawTerminal(int fd, const termios& saved) : fd_(fd), saved_(saved) {}
  int fd_;
  termios saved_;
};

}  // namespace quillix::host
