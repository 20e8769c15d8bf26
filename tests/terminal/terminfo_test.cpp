#include "terminal/terminfo.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "support/key_printers.h"
#include "support/temp_dir.h"
#include "support/terminfo_source.h"
#include "terminal/key_decoder.h"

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

// Sets an environment variable for as long as it lives.
class Variable {
 public:
  Variable(const char* name, const std::string& value) : name_(name) {
    const char* before = std::getenv(name);
    if (before != nullptr) saved_ = before;
    ::setenv(name, value.c_str(), 1);
  }
  Variable(const Variable&) = delete;
  Variable& operator=(const Variable&) = delete;
  ~Variable() {
    if (saved_) {
      ::setenv(name_, saved_->c_str(), 1);
    } else {
      ::unsetenv(name_);
    }
  }

 private:
  const char* name_;
  std::optional<std::string> saved_;
};

// The capabilities of $TERM's entry for the terminal on a descriptor, from
// the folder terminfo or, when it is empty, the system's entries.
TerminalCapabilities capabilities_of(const char* term, const std::string& terminfo = "") {
  const Variable term_variable("TERM", term);
  const std::optional<Variable> terminfo_variable =
      terminfo.empty() ? std::nullopt : std::make_optional<Variable>("TERMINFO", terminfo);
  const int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
  TerminalCapabilities caps = TerminalCapabilities::load(null);
  ::close(null);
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

// Every key capability the program reads, in an entry compiled with tic
// that gives each a sequence of its own which the decoder's grammar names
// no key (CSI 9nn ~): the entry's sequence decodes to the capability's key
// only when the program reads the capability by the name terminfo gives it.
TEST(TerminalCapabilities, TheKeySequencesAnEntryDeclaresDecodeToTheirKeys) {
  constexpr Modifiers ctrl{false, false, true};
  std::vector<std::pair<std::string, KeyEvent>> capabilities = {
      {"kcub1", KeyEvent::named(KeyName::left)},
      {"kcuf1", KeyEvent::named(KeyName::right)},
      {"kcuu1", KeyEvent::named(KeyName::up)},
      {"kcud1", KeyEvent::named(KeyName::down)},
      {"khome", KeyEvent::named(KeyName::home)},
      {"kend", KeyEvent::named(KeyName::end)},
      {"kich1", KeyEvent::named(KeyName::insert)},
      {"kdch1", KeyEvent::named(KeyName::del)},
      {"kpp", KeyEvent::named(KeyName::page_up)},
      {"knp", KeyEvent::named(KeyName::page_down)},
      {"kcbt", KeyEvent::named(KeyName::shift_tab)},
      {"kbs", KeyEvent::named(KeyName::backspace)},
      {"kLFT5", KeyEvent::named(KeyName::left, ctrl)},
      {"kRIT5", KeyEvent::named(KeyName::right, ctrl)},
      {"kHOM5", KeyEvent::named(KeyName::home, ctrl)},
      {"kEND5", KeyEvent::named(KeyName::end, ctrl)},
      {"kPRV5", KeyEvent::named(KeyName::page_up, ctrl)},
      {"kNXT5", KeyEvent::named(KeyName::page_down, ctrl)},
      {"kent", KeyEvent::named(KeyName::keypad_enter)},
  };
  for (int f = 1; f <= 48; ++f) capabilities.emplace_back("kf" + std::to_string(f), KeyEvent::function(f));
  std::string source = "qx-keys|a sequence of its own for every key,\n";
  std::vector<std::string> sequences;
  for (std::size_t i = 0; i < capabilities.size(); ++i) {
    const std::string number = std::to_string(901 + i);
    source += "\t" + capabilities[i].first + "=\\E[" + number + "~,\n";
    sequences.push_back("\x1b[" + number + "~");
  }
  const testing::TempDir dir;
  const std::string terminfo = testing::compile_terminfo(dir, source);
  ASSERT_FALSE(terminfo.empty()) << testing::read_file(dir.file("tic.log"));
  const TerminalCapabilities caps = capabilities_of("qx-keys", terminfo);
  for (std::size_t i = 0; i < capabilities.size(); ++i) {
    KeyDecoder decoder(caps.keys, 127, true);
    for (const char c : sequences[i]) decoder.feed(static_cast<std::uint8_t>(c));
    EXPECT_EQ(decoder.next(false), std::optional<KeyEvent>(capabilities[i].second)) << capabilities[i].first;
    EXPECT_FALSE(decoder.has_pending()) << capabilities[i].first;
  }
}

}  // namespace
}  // namespace quillix::terminal
