// The built program on pseudo-terminals of several terminfo entries: each
// dialogue completes, no terminfo padding reaches the terminal as text, the
// plain text keeps the terminal's own colours, and the terminal modes are
// given back.
#include <gtest/gtest.h>

#include <csignal>

#include "support/run_program.h"
#include "support/temp_dir.h"
#include "support/terminfo_entry.h"

namespace quillix {
namespace {

using testing::read_file;
using testing::TempDir;
using testing::write_file;

class TerminalEntry : public ::testing::TestWithParam<const char*> {};

TEST_P(TerminalEntry, TheDialogueCompletesInTheTerminalsOwnColoursWithNoPaddingAndTheModesGivenBack) {
  TempDir dir;
  write_file(dir.file("help.txt"), "/\r\nabc\r\n");
  const auto run = testing::run_on_pseudo_terminal(dir.path(), "help.txt\rout.hlp\r1\r", -1, GetParam());
  EXPECT_EQ(run.exit_status, 0);
  EXPECT_TRUE(run.modes_given_back);
  EXPECT_EQ(run.screen.find("$<"), std::string::npos) << "padding sent as text";
  // No light grey on black forced on a terminal that may be light.
  for (const char* forced : {"\x1b[37m", "\x1b[40m", "37;40m"}) {
    EXPECT_EQ(run.screen.find(forced), std::string::npos) << "colours forced";
  }
  EXPECT_NE(run.screen.find("Enter number of help messages:"), std::string::npos);
  EXPECT_EQ(read_file(dir.file("out.hlp")), std::string("\x07\x00\x03\x00", 4) + "/\r\nabc\r\n");
}

INSTANTIATE_TEST_SUITE_P(Entries, TerminalEntry,
                         ::testing::Values("xterm-256color", "vt100", "vt102", "vt220", "linux",
                                           "screen-256color"),
                         [](const auto& info) {
                           std::string name = info.param;
                           for (char& c : name) c = (c == '-') ? '_' : c;
                           return name;
                         });

// Every size a terminal can report, at the start or halfway through an
// answer: the run completes and builds the help file.
TEST(WindowSizes, TheLargestAWindowCanReportEndsNoRun) {
  struct Size {
    int rows;
    int columns;
  };
  for (const Size start : {Size{65535, 65535}, Size{25, 80}}) {
    TempDir dir;
    write_file(dir.file("help.txt"), "/\r\nabc\r\n");
    testing::TerminalOptions options;
    options.rows = start.rows;
    options.columns = start.columns;
    testing::PseudoTerminal terminal(dir.path(), options);
    ASSERT_NE(terminal.read_until("Enter source file:").find("Enter source file:"), std::string::npos);
    terminal.type("help.t");
    terminal.read_until("help.t");
    terminal.resize(65535, 65535);
    terminal.type("xt\r");
    ASSERT_NE(terminal.read_until("Enter target file:").find("Enter target file:"), std::string::npos);
    terminal.resize(65535, 1);
    terminal.type("out.hlp\r1\r");
    const testing::TerminalRun run = terminal.finish("");
    EXPECT_EQ(run.exit_status, 0) << start.rows;
    EXPECT_TRUE(run.modes_given_back);
    EXPECT_EQ(run.screen.find("Out of memory"), std::string::npos);
    EXPECT_EQ(read_file(dir.file("out.hlp")), std::string("\x07\x00\x03\x00", 4) + "/\r\nabc\r\n");
  }
}

std::string repeated(const std::string& text, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += text;
  return out;
}

// The last bytes of a run, from the cursor position saved by the give-back
// on: the attributes, the cursor and the keypad reset, the keypad last.
void expect_given_back_whole(const std::string& screen, const std::vector<std::string>& wholes,
                             const std::string& last) {
  const std::size_t start = screen.rfind(
      "\x1b"
      "7");
  ASSERT_NE(start, std::string::npos) << "nothing given back";
  const std::string given_back = screen.substr(start);
  for (const std::string& whole : wholes) {
    EXPECT_NE(given_back.find(whole), std::string::npos) << whole.size() << " bytes not sent whole";
  }
  EXPECT_TRUE(given_back.ends_with(last)) << last.size() << " bytes not sent whole at the end";
}

// An entry whose attribute reset and keypad switches are longer than any
// buffer would guess: the bytes that give the terminal back (at the end of
// the run, at a signal that ends it) and those that take it again (at a
// continue) carry each of them whole.
TEST(LongCapabilities, AreSentWholeWhenTheTerminalIsGivenBackOrTakenAgain) {
  TempDir dir;
  write_file(dir.file("help.txt"), "/\r\nabc\r\n");
  const std::string sgr0 = repeated("\\E[0m", 150) + "\\E[m";
  const std::string rmkx = repeated("\\E[?1l", 100) + "\\E>";
  const std::string smkx = repeated("\\E[?1h", 60) + "\\E=";
  const std::string terminfo = testing::compile_terminfo(
      dir, "qx-long|xterm-256color with long strings,\n\tsgr0=" + sgr0 + ",\n\trmkx=" + rmkx +
               ",\n\tsmkx=" + smkx + ",\n\tuse=xterm-256color,\n");
  ASSERT_FALSE(terminfo.empty()) << read_file(dir.file("tic.log"));
  const std::string normal_cursor = "\x1b[?12l\x1b[?25h";
  testing::TerminalOptions options;
  options.term = "qx-long";
  options.environment = {{"TERMINFO", terminfo}};
  {
    // The end of a run.
    testing::PseudoTerminal terminal(dir.path(), options);
    ASSERT_NE(terminal.read_until("Enter source file:").find("Enter source file:"), std::string::npos);
    terminal.type("help.txt\rout.hlp\r");
    ASSERT_NE(terminal.read_until("Enter number of help messages:").find(":"), std::string::npos);
    terminal.type("1\r");
    expect_given_back_whole(terminal.finish("").screen, {testing::escaped(sgr0), normal_cursor},
                            testing::escaped(rmkx));
  }
  {
    // A continue, then a signal that ends the run.
    testing::PseudoTerminal terminal(dir.path(), options);
    ASSERT_NE(terminal.read_until("Enter source file:").find("Enter source file:"), std::string::npos);
    terminal.signal(SIGCONT);
    const std::string taken_again = terminal.read_until(testing::escaped(smkx));
    EXPECT_NE(taken_again.find(testing::escaped(smkx)), std::string::npos) << "the keypad not switched whole";
    terminal.signal(SIGTERM);
    const testing::TerminalRun run = terminal.finish("");
    EXPECT_EQ(run.signal, SIGTERM);
    EXPECT_TRUE(run.modes_given_back);
    expect_given_back_whole(run.screen, {testing::escaped(sgr0), normal_cursor}, testing::escaped(rmkx));
  }
}

// A keystroke sends the cursor's shape only when the shape changes: the
// first key after the prompt sets the underline, the next ones only hide
// and show the cursor around their character; Ins sets the block once.
TEST(Keystrokes, SendTheCursorShapeOnlyWhenItChanges) {
  TempDir dir;
  testing::PseudoTerminal terminal(dir.path(), "xterm-256color");
  const std::string underline = "\x1b[4 q";
  const std::string block = "\x1b[2 q";
  const std::string first = terminal.read_until("Enter source file:") + terminal.read_until("");
  ASSERT_NE(first.find("Enter source file:"), std::string::npos);
  terminal.type("a");
  // Each keystroke's bytes read to their end before the next key.
  const std::string second = terminal.read_until("a") + terminal.read_until("");
  terminal.type("b");
  const std::string third = terminal.read_until("b") + terminal.read_until("");
  EXPECT_NE((first + second).find(underline), std::string::npos);
  EXPECT_EQ(third.find(" q"), std::string::npos) << "shape sent again";
  EXPECT_LT(third.size(), 29u);
  terminal.type("\x1b[2~");  // Ins
  const std::string insert = terminal.read_until(block) + terminal.read_until("");
  EXPECT_NE(insert.find(block), std::string::npos);
  terminal.type("c");
  EXPECT_EQ(terminal.read_until("c").find(" q"), std::string::npos);
  terminal.type("\x03");  // Ctrl-C: the break, then a key ends the run
  EXPECT_EQ(terminal.finish("").exit_status, 130);
}

}  // namespace
}  // namespace quillix
