#pragma once
#include <string_view>

#include "terminal/console_host.h"

namespace quillix::terminal {

// A terminal without cursor addressing on a file descriptor: characters
// are sent as their glyphs (look-alikes without UTF-8), CR and LF as they
// are, and nothing else.
class LineTerminalOutput final : public LineTerminal {
 public:
  LineTerminalOutput(int fd, bool utf8, bool is_standard_output)
      : fd_(fd), utf8_(utf8), is_standard_output_(is_standard_output) {}

  void write(std::string_view bytes) override;
  bool is_standard_output() const override { return is_standard_output_; }

 private:
  int fd_;
  bool utf8_;
  bool is_standard_output_;
};

}  // namespace quillix::terminal
