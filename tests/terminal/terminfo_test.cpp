#include "terminal/terminfo.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>

namespace quillix::terminal {
namespace {

TEST(TerminfoPadding, DelaysAreDroppedAndEverythingElseKept) {
  const std::pair<std::string, std::string> cases[] = {
      {"\x1b[H\x1b[J$<50>", "\x1b[H\x1b[J"},  // vt100's clear
      {"\x1b[%i%p1%d;%p2%dr$<5>", "\x1b[%i%p1%d;%p2%dr"},
      {"a$<2*/>b$<1.5>c", "abc"},
      {"\x1b[K$<3/>", "\x1b[K"},
      {"$<>", "$<>"},  // no delay without a digit
      {"$<5", "$<5"},  // not closed
      {"$x<5>", "$x<5>"},
      {"", ""},
  };
  for (const auto& [with, without] : cases) EXPECT_EQ(without_padding(with), without) << with;
}

// The capabilities of $TERM's entry for the terminal on a descriptor.
TerminalCapabilities capabilities_of(const char* term) {
  const char* before = std::getenv("TERM");
  const std::string saved = before != nullptr ? before : "";
  ::setenv("TERM", term, 1);
  const int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
  TerminalCapabilities caps = TerminalCapabilities::load(null);
  ::close(null);
  if (before != nullptr) {
    ::setenv("TERM", saved.c_str(), 1);
  } else {
    ::unsetenv("TERM");
  }
  return caps;
}

// Only what an entry declares is taken; a terminal without an entry at all
// gets the ECMA-48 forms.
TEST(TerminalCapabilities, AreWhatTheEntryDeclaresAndNothingElse) {
  struct Expected {
    const char* term;
    bool addresses_cursor;
    std::string region;  // scroll_region(1, 24)
    std::string delete_row;
    std::string hide_cursor;
    std::string reset_attributes;
    std::string save_position;
    std::string default_shape;
  };
  const Expected table[] = {
      {"dumb", false, "", "", "", "", "", ""},
      {"vt52", true, "", "", "", "", "", ""},
      {"ansi", true, "", "\x1b[M", "", "\x1b[0;10m", "", ""},
      {"vt100", true, "\x1b[1;24r", "", "", "\x1b[m\x0f",
       "\x1b"
       "7",
       ""},
      {"xterm-256color", true, "\x1b[1;24r", "\x1b[M", "\x1b[?25l", "\x1b(B\x1b[m",
       "\x1b"
       "7",
       "\x1b[2 q"},
      {"qx-no-such-terminal", true, "\x1b[1;24r", "", "\x1b[?25l", "\x1b[0m",
       "\x1b"
       "7",
       ""},
  };
  for (const Expected& e : table) {
    const TerminalCapabilities caps = capabilities_of(e.term);
    EXPECT_EQ(caps.addresses_cursor(), e.addresses_cursor) << e.term;
    EXPECT_EQ(caps.scroll_region(1, 24), e.region) << e.term;
    EXPECT_EQ(caps.delete_row(), e.delete_row) << e.term;
    EXPECT_EQ(caps.hide_cursor, e.hide_cursor) << e.term;
    EXPECT_EQ(caps.reset_attributes, e.reset_attributes) << e.term;
    EXPECT_EQ(caps.save_position, e.save_position) << e.term;
    EXPECT_EQ(caps.default_shape(), e.default_shape) << e.term;
  }
}

}  // namespace
}  // namespace quillix::terminal
