// The built program on pseudo-terminals of several terminfo entries: each
// dialogue completes, no terminfo padding reaches the terminal as text, the
// plain text keeps the terminal's own colours, and the terminal modes are
// given back. Terminals that declare little receive only what they declare;
// long capabilities are sent whole; the cursor's shape given back is the
// terminal's own; any window size a terminal reports ends no run.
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

// Terminals that declare little: none with cursor addressing (dumb), or
// without a scrolling region, with or without rows to delete and insert, or
// even without a line feed that scrolls, or a clear. Each runs the whole
// dialogue, with the label line on and enough refusals to scroll, and
// receives nothing but text and the sequences its entry declares.
struct FewCapabilities {
  const char* term;
  const char* source;  // a terminfo entry of the test's own; empty for an installed one
};

void PrintTo(const FewCapabilities& entry, std::ostream* out) { *out << entry.term; }

// Entries made from tmux's by taking capabilities away.
const FewCapabilities without_a_region{
    "qx-nocsr", "qx-nocsr|tmux without a scrolling region,\n\tcsr@,\n\tuse=tmux-256color,\n"};
const FewCapabilities without_moving_rows{
    "qx-noscroll",
    "qx-noscroll|tmux without a scrolling region or rows to delete and insert,\n"
    "\tcsr@, dl@, dl1@, il@, il1@, indn@, rin@,\n\tuse=tmux-256color,\n"};
const FewCapabilities placing_the_cursor_alone{
    "qx-bare",
    "qx-bare|cursor addressing alone,\n\tam, cols#80, lines#24,\n\tbel=^G, cr=\\r,\n"
    "\tcup=\\E[%i%p1%d;%p2%dH,\n"};

class FewCapabilitiesTerminal : public ::testing::TestWithParam<FewCapabilities> {};

TEST_P(FewCapabilitiesTerminal, ReceivesOnlyWhatItsEntryDeclaresAndTheHelpFileIsBuilt) {
  TempDir dir;
  write_file(dir.file("help.txt"), "/\r\nabc\r\n");
  testing::TerminalOptions options;
  options.term = GetParam().term;
  options.environment = {{"LC_ALL", "C"}};
  std::string terminfo;
  if (*GetParam().source != 0) {
    terminfo = testing::compile_terminfo(dir, GetParam().source);
    ASSERT_FALSE(terminfo.empty()) << read_file(dir.file("tic.log"));
    options.environment.emplace_back("TERMINFO", terminfo);
  }
  const std::vector<std::string> declared =
      testing::declared_sequences(options.term, terminfo, options.rows, options.columns);
  ASSERT_FALSE(declared.empty()) << "no terminfo entry " << options.term;
  testing::PseudoTerminal terminal(dir.path(), options);
  std::string screen = terminal.read_until("Enter source file:");
  ASSERT_NE(screen.find("Enter source file:"), std::string::npos);
  std::string keys = "\x14";  // the label line on
  for (int i = 0; i < 12; ++i) keys += "a,b\r";
  terminal.type(keys + "help.txt\rout.hlp\r1\r");
  const testing::TerminalRun run = terminal.finish(screen);
  EXPECT_EQ(run.exit_status, 0);
  EXPECT_TRUE(run.modes_given_back);
  EXPECT_EQ(testing::first_undeclared(run.screen, declared), "");
  EXPECT_NE(run.screen.find("Redo from start"), std::string::npos);
  EXPECT_NE(run.screen.find("Enter number of help messages:"), std::string::npos);
  EXPECT_EQ(read_file(dir.file("out.hlp")), std::string("\x07\x00\x03\x00", 4) + "/\r\nabc\r\n");
}

INSTANTIATE_TEST_SUITE_P(Entries, FewCapabilitiesTerminal,
                         ::testing::Values(FewCapabilities{"dumb", ""}, FewCapabilities{"vt52", ""},
                                           FewCapabilities{"ansi", ""}, without_a_region, without_moving_rows,
                                           placing_the_cursor_alone),
                         [](const auto& info) {
                           std::string name = info.param.term;
                           for (char& c : name) c = (c == '-') ? '_' : c;
                           return name;
                         });

// The keypad, switched to its application mode where the entry can: its
// Enter accepts an answer and its digits and point are typed, in each
// terminal's own sequences (vt100 and vt52 declare keypad 4 as F5).
struct Keypad {
  const char* term;
  std::string keypad_on;  // the entry's smkx
  std::string enter;
  std::string point;
  std::string one;
  std::string four;
};

void PrintTo(const Keypad& keypad, std::ostream* out) { *out << keypad.term; }

class KeypadOfEntry : public ::testing::TestWithParam<Keypad> {};

TEST_P(KeypadOfEntry, EntersItsCharactersAndAcceptsTheAnswer) {
  const Keypad& keypad = GetParam();
  TempDir dir;
  write_file(dir.file("help.txt"), "/\r\nabc\r\n");
  testing::PseudoTerminal terminal(dir.path(), keypad.term);
  const std::string screen = terminal.read_until("Enter source file:");
  ASSERT_NE(screen.find("Enter source file:"), std::string::npos);
  EXPECT_NE(screen.find(keypad.keypad_on), std::string::npos) << "the keypad not switched";
  terminal.type("help" + keypad.point + "txt" + keypad.enter + "out" + keypad.four + keypad.point + "hlp" +
                keypad.enter + keypad.one + keypad.enter);
  const testing::TerminalRun run = terminal.finish(screen);
  EXPECT_EQ(run.exit_status, 0);
  EXPECT_EQ(read_file(dir.file("out4.hlp")), std::string("\x07\x00\x03\x00", 4) + "/\r\nabc\r\n");
}

INSTANTIATE_TEST_SUITE_P(
    Entries, KeypadOfEntry,
    ::testing::Values(Keypad{"xterm-256color", "\x1b[?1h\x1b=", "\x1bOM", "\x1bOn", "\x1bOq", "\x1bOt"},
                      Keypad{"vt100", "\x1b[?1h\x1b=", "\x1bOM", "\x1bOn", "\x1bOq", "\x1bOt"},
                      Keypad{"vt52", "\x1b=", "\x1b?M", "\x1b?n", "\x1b?q", "\x1b?t"}),
    [](const auto& info) {
      std::string name = info.param.term;
      for (char& c : name) c = (c == '-') ? '_' : c;
      return name;
    });

// The cursor's shape given back is the terminal's own default, not the
// block: the entry's Se, else Ss with 0 (the user's default shape), and
// nothing on a terminal whose shape was never set.
struct ShapeGivenBack {
  const char* term;
  const char* source;  // a terminfo entry of the test's own; empty for an installed one
  const char* shape;   // what the give-back ends the shapes with; empty for none
};

void PrintTo(const ShapeGivenBack& entry, std::ostream* out) { *out << entry.term; }

class CursorShapeGivenBack : public ::testing::TestWithParam<ShapeGivenBack> {};

TEST_P(CursorShapeGivenBack, IsTheTerminalsOwnDefault) {
  TempDir dir;
  write_file(dir.file("help.txt"), "/\r\nabc\r\n");
  testing::TerminalOptions options;
  options.term = GetParam().term;
  if (*GetParam().source != 0) {
    const std::string terminfo = testing::compile_terminfo(dir, GetParam().source);
    ASSERT_FALSE(terminfo.empty()) << read_file(dir.file("tic.log"));
    options.environment = {{"TERMINFO", terminfo}};
  }
  testing::PseudoTerminal terminal(dir.path(), options);
  ASSERT_NE(terminal.read_until("Enter source file:").find("Enter source file:"), std::string::npos);
  terminal.type("\x1b[2~");  // Ins: the block, in insert mode
  terminal.read_until("");
  terminal.type("help.txt\rout.hlp\r1\r");
  const std::string screen = terminal.finish("").screen;
  const std::size_t start = screen.rfind(
      "\x1b"
      "7");
  ASSERT_NE(start, std::string::npos) << "nothing given back";
  const std::string given_back = screen.substr(start);
  const std::string shape = GetParam().shape;
  if (shape.empty()) {
    EXPECT_EQ(given_back.find(" q"), std::string::npos) << "a shape given back";
  } else {
    const std::size_t last_shape = given_back.rfind(" q");
    ASSERT_NE(last_shape, std::string::npos) << "no shape given back";
    EXPECT_EQ(given_back.substr(last_shape + 2 - shape.size(), shape.size()), shape);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Entries, CursorShapeGivenBack,
    ::testing::Values(ShapeGivenBack{"xterm-256color", "", "\x1b[2 q"},
                      ShapeGivenBack{"qx-nose", "qx-nose|xterm without Se,\n\tSe@,\n\tuse=xterm-256color,\n",
                                     "\x1b[0 q"},
                      ShapeGivenBack{"vt220", "", ""}),
    [](const auto& info) {
      std::string name = info.param.term;
      for (char& c : name) c = (c == '-') ? '_' : c;
      return name;
    });

// A keystroke sends the cursor's shape only when the shape changes: the
// first key after the prompt sets the underline, the next ones only hide
// and show the cursor around their character; Ins sets the block once.
TEST(Keystrokes, SendTheCursorShapeOnlyWhenItChanges) {
  TempDir dir;
  testing::PseudoTerminal terminal(dir.path(), "xterm-256color");
  const std::string underline = "\x1b[4 q";
  const std::string block = "\x1b[2 q";
  const std::string first = terminal.read_through("Enter source file:");
  ASSERT_NE(first.find("Enter source file:"), std::string::npos);
  terminal.type("a");
  // Each keystroke's bytes read to their end before the next key.
  const std::string second = terminal.read_through("a");
  terminal.type("b");
  const std::string third = terminal.read_through("b");
  EXPECT_NE((first + second).find(underline), std::string::npos);
  EXPECT_EQ(third.find(" q"), std::string::npos) << "shape sent again";
  EXPECT_LT(third.size(), 29u);
  terminal.type("\x1b[2~");  // Ins
  const std::string insert = terminal.read_through(block);
  EXPECT_NE(insert.find(block), std::string::npos);
  terminal.type("c");
  EXPECT_EQ(terminal.read_until("c").find(" q"), std::string::npos);
  terminal.type("\x03");  // Ctrl-C: the break, then a key ends the run
  EXPECT_EQ(terminal.finish("").exit_status, 130);
}

class Request : public ::testing::TestWithParam<const char*> {};

// --help and --version on a terminal print their text and nothing else: no
// clear, no terminfo sequence, the modes untouched; status 0.
TEST_P(Request, IsAnsweredWithTheTerminalUntouched) {
  TempDir dir;
  testing::PseudoTerminal terminal(dir.path(), testing::TerminalOptions{.arguments = {GetParam()}});
  const testing::TerminalRun run = terminal.finish("");
  EXPECT_EQ(run.exit_status, 0);
  EXPECT_TRUE(run.modes_given_back);
  // What a redirected run prints, each line end made CR LF by the terminal.
  std::string expected;
  for (const char c : testing::run_quillix(testing::RunOptions{.arguments = {GetParam()}}).output) {
    expected += c == '\n' ? "\r\n" : std::string(1, c);
  }
  EXPECT_EQ(run.screen, expected);
  EXPECT_EQ(run.screen.find('\x1b'), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(HelpAndVersion, Request, ::testing::Values("--help", "--version"),
                         [](const auto& info) { return std::string(info.param + 2); });

}  // namespace
}  // namespace quillix
