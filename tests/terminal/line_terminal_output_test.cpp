#include "terminal/line_terminal_output.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

namespace quillix::terminal {
namespace {

// What a line terminal receives for bytes written to it.
std::string received(std::string_view bytes, bool utf8) {
  int pipe_fds[2];
  if (::pipe(pipe_fds) != 0) return "no pipe";
  LineTerminalOutput(pipe_fds[1], utf8, false).write(bytes);
  ::close(pipe_fds[1]);
  std::string out;
  char buffer[256];
  ssize_t n;
  while ((n = ::read(pipe_fds[0], buffer, sizeof buffer)) > 0)
    out.append(buffer, static_cast<std::size_t>(n));
  ::close(pipe_fds[0]);
  return out;
}

// Characters go as their glyphs, CR and LF as they are, BEL nowhere: no
// control byte of the text reaches the terminal as one.
TEST(LineTerminalOutput, SendsGlyphsAndLineEndsOnly) {
  const std::string text = "ab\x1b[2J\x01\a\r\n\x82";
  EXPECT_EQ(received(text, true), "ab\xE2\x86\x90[2J\xE2\x98\xBA\r\n\xC3\xA9");
  EXPECT_EQ(received(text, false), "ab<[2Jo\r\ne");
}

}  // namespace
}  // namespace quillix::terminal
