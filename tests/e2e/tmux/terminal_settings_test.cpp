// The built program on a real terminal emulator (tmux) in the settings users
// have: terminfo entries, locales and window sizes as one table through the
// same dialogue; and the moments a console meets beside the dialogue itself:
// output redirected, a window that changes size, a stop and a continue, the
// keypad, keys typed ahead, a locale that is not UTF-8.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <thread>

#include "support/run_program.h"
#include "support/screen_rows.h"
#include "support/temp_dir.h"
#include "support/terminfo_entry.h"
#include "support/tmux_terminal.h"

namespace quillix {
namespace {

using testing::file_exists;
using testing::read_file;
using testing::TempDir;
using testing::TmuxTerminal;
using testing::write_file;

const std::string source_text = "/\r\nabc\r\n";
const std::string help_file_of_one = std::string("\x07\0\x03\0", 4) + source_text;

// The program in a terminal under a setting, the terminal's modes and the
// exit status written beside it, then whatever the test puts after it.
class InTmux : public ::testing::Test {
 protected:
  void start(const std::string& environment, int columns = 80, int rows = 25, const std::string& after = "") {
    if (!TmuxTerminal::available()) GTEST_SKIP() << "tmux is not installed";
    write_file(dir_.file("help.txt"), source_text);
    const std::string command = "stty -g > modes.before; env " + environment +
                                " sh -c 'echo $$ > pid; exec " QUILLIX_PROGRAM
                                "'; echo $? > status.tmp; stty -g > modes.after; mv status.tmp status; " +
                                after + "exec sleep 600";
    terminal_ = std::make_unique<TmuxTerminal>(dir_.path(), command, columns, rows);
  }
  // The environment of a run on the terminal term in the UTF-8 C locale,
  // with source, unless empty, compiled as the entry it finds; empty when
  // tic refuses the source.
  std::string environment_for(const char* term, const char* source) {
    std::string environment = std::string("TERM=") + term + " LC_ALL=C.UTF-8";
    if (*source == 0) return environment;
    const std::string terminfo = testing::compile_terminfo(dir_, source);
    if (terminfo.empty()) return "";
    return environment + " TERMINFO=" + terminfo;
  }
  int exit_status() {
    if (!terminal_->wait_for_file(dir_.file("status"))) return -1;
    return std::stoi(read_file(dir_.file("status")));
  }
  bool modes_given_back() {
    return read_file(dir_.file("modes.before")) == read_file(dir_.file("modes.after"));
  }
  void answer(const std::string& text) {
    terminal_->type(text);
    terminal_->keys({"Enter"});
  }
  // The run built the help file of one message and gave the terminal's
  // modes back, and the shell after it has had its turn.
  void expect_built_and_given_back() {
    EXPECT_EQ(exit_status(), 0);
    EXPECT_EQ(read_file(dir_.file("out.hlp")), help_file_of_one);
    EXPECT_TRUE(modes_given_back());
    ASSERT_TRUE(terminal_->wait_for_text("shell after the run"));
  }
  void TearDown() override {
    if (terminal_) {
      EXPECT_EQ(read_file(dir_.file("help.txt")), source_text) << "the help source changed";
    }
  }

  TempDir dir_;
  std::unique_ptr<TmuxTerminal> terminal_;
};

struct Setting {
  const char* term;
  const char* locale;
  int columns;
  int rows;
  friend void PrintTo(const Setting& s, std::ostream* os) {
    *os << s.term << ' ' << s.locale << ' ' << s.columns << 'x' << s.rows;
  }
};

class EveryTerminal : public InTmux, public ::testing::WithParamInterface<Setting> {};

TEST_P(EveryTerminal, TheDialogueEditsRunsAndGivesTheTerminalBack) {
  const Setting& s = GetParam();
  start(std::string("TERM=") + s.term + " LC_ALL=" + s.locale, s.columns, s.rows,
        "printf 'shell after the run'; ");
  ASSERT_TRUE(terminal_->wait_for_row(5, "Enter source file:"));
  EXPECT_EQ(terminal_->row(1), "Quillix File Generation Utility");
  EXPECT_EQ(terminal_->cursor_column(), 19);
  // Typed, then mended: Home, Right, insert "e".
  terminal_->type("hlp.txt");
  terminal_->keys({"Home", "Right", "IC"});
  terminal_->type("e");
  ASSERT_TRUE(terminal_->wait_for_row(5, "Enter source file:help.txt"));
  terminal_->keys({"Enter"});
  ASSERT_TRUE(terminal_->wait_for_row(6, "Enter target file:"));
  answer("out.hlp");
  ASSERT_TRUE(terminal_->wait_for_row(7, "Enter number of help messages:"));
  terminal_->keys({"C-t"});
  ASSERT_TRUE(terminal_->wait_for_text("1       2"));
  answer("1");
  ASSERT_NO_FATAL_FAILURE(expect_built_and_given_back());
  EXPECT_EQ(terminal_->row(7), "Enter number of help messages:1");
  for (const std::string& row : terminal_->screen()) {
    EXPECT_EQ(row.find("$<"), std::string::npos) << "padding shown: " << row;
    EXPECT_EQ(row.find("1       2"), std::string::npos) << "the label line stayed";
  }
}

INSTANTIATE_TEST_SUITE_P(
    Settings, EveryTerminal,
    ::testing::Values(Setting{"xterm-256color", "C.UTF-8", 80, 25},
                      Setting{"tmux-256color", "C.UTF-8", 80, 25},
                      Setting{"screen-256color", "C.UTF-8", 80, 25}, Setting{"vt100", "C.UTF-8", 80, 25},
                      Setting{"vt220", "C.UTF-8", 80, 25}, Setting{"linux", "C.UTF-8", 80, 25},
                      Setting{"rxvt-unicode", "C.UTF-8", 80, 25}, Setting{"xterm-256color", "C", 80, 25},
                      Setting{"vt100", "C", 80, 25}, Setting{"xterm-256color", "C.UTF-8", 40, 10},
                      Setting{"xterm-256color", "C.UTF-8", 132, 50}, Setting{"linux", "C", 40, 10}),
    [](const auto& info) {
      std::string name = std::string(info.param.term) + "_" + info.param.locale + "_" +
                         std::to_string(info.param.columns) + "x" + std::to_string(info.param.rows);
      for (char& c : name) c = std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
      return name;
    });

// The smallest windows, as started or after a resize from 25 rows: with
// one or two rows the scrolling area is row 1 alone, and a line end there
// clears it instead of leaving the earlier text to be written over; a
// window of one row has no bottom row for the key labels.
struct SmallWindow {
  int rows;
  int rows_at_start;
  std::vector<std::string> at_the_prompt;         // "help.txt" typed
  std::vector<std::string> at_the_second_prompt;  // the key labels switched on
  std::vector<std::string> after_the_run;
};

void PrintTo(const SmallWindow& w, std::ostream* out) {
  *out << w.rows << " rows, " << w.rows_at_start << " at the start";
}

const std::string labels = "1       2       3       4       5       6       7       8       9       10";

class SmallWindows : public InTmux, public ::testing::WithParamInterface<SmallWindow> {};

TEST_P(SmallWindows, ScrollTheirOneRowAreaByClearingIt) {
  const SmallWindow& w = GetParam();
  start("TERM=tmux-256color LC_ALL=C.UTF-8", 80, w.rows_at_start, "printf 'shell after the run'; ");
  ASSERT_TRUE(terminal_->wait_for_text("Enter source file:"));
  terminal_->type("help");
  ASSERT_TRUE(terminal_->wait_for_text("Enter source file:help"));
  if (w.rows != w.rows_at_start) {
    terminal_->resize(80, w.rows);
    ASSERT_TRUE(testing::wait_until([&] { return terminal_->screen().size() == w.at_the_prompt.size(); }));
  }
  terminal_->type(".txt");
  ASSERT_TRUE(terminal_->wait_for_text("Enter source file:help.txt"));
  EXPECT_EQ(terminal_->screen(), w.at_the_prompt);
  terminal_->keys({"Enter"});
  ASSERT_TRUE(terminal_->wait_for_text("Enter target file:"));
  terminal_->keys({"C-t"});
  if (w.rows > 1) {
    ASSERT_TRUE(terminal_->wait_for_row(w.rows, labels));
  }
  EXPECT_EQ(terminal_->screen(), w.at_the_second_prompt);
  answer("out.hlp");
  answer("1");
  ASSERT_NO_FATAL_FAILURE(expect_built_and_given_back());
  EXPECT_EQ(terminal_->screen(), w.after_the_run);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, SmallWindows,
    ::testing::Values(
        SmallWindow{1, 1, {"Enter source file:help.txt"}, {"Enter target file:"}, {"shell after the run"}},
        SmallWindow{2,
                    2,
                    {"Enter source file:help.txt", ""},
                    {"Enter target file:", labels},
                    {"shell after the run", ""}},
        SmallWindow{3,
                    3,
                    {"", "Enter source file:help.txt", ""},
                    {"Enter source file:help.txt", "Enter target file:", labels},
                    {"Enter number of help messages:1", "shell after the run", ""}},
        SmallWindow{2,
                    25,
                    {"Enter source file:help.txt", ""},
                    {"Enter target file:", labels},
                    {"shell after the run", ""}},
        SmallWindow{1, 25, {"Enter source file:help.txt"}, {"Enter target file:"}, {"shell after the run"}}),
    [](const auto& info) {
      return std::to_string(info.param.rows) + "_rows" +
             (info.param.rows == info.param.rows_at_start ? std::string() : "_after_a_resize");
    });

// An entry that places its cursor and nothing more: automatic margins
// without the delayed wrap, no clearing of a row.
const char* const bare_entry =
    "qx-bare|cursor addressing alone,\n\tam, cols#80, lines#24,\n\tbel=^G, cr=\\r,\n"
    "\tcup=\\E[%i%p1%d;%p2%dH,\n";

// Characters from..from+count-1 of an answer typed as the digits 0 to 9
// over and over.
std::string digits(int from, int count) {
  std::string text;
  for (int i = from; i < from + count; ++i) text += static_cast<char>('0' + i % 10);
  return text;
}

// One edit of a long answer, and the window after it: its rows from the
// top (every row below them blank) and the cursor.
struct Edit {
  std::vector<std::string> keys{};  // keys by tmux's names
  std::string typed{};              // then text typed as it stands
  int columns = 0;                  // then, when not 0, the window resized to columns x rows
  int rows = 0;
  std::vector<std::string> screen{};
  int cursor_row = 0;
  int cursor_column = 0;
};

struct LongAnswer {
  const char* name;
  const char* term;
  const char* source;  // a terminfo entry of the test's own; empty for an installed one
  int columns;
  int rows;
  std::vector<Edit> edits;
};

void PrintTo(const LongAnswer& a, std::ostream* out) { *out << a.name; }

class LongAnswersInSmallWindows : public InTmux, public ::testing::WithParamInterface<LongAnswer> {};

// After every edit the window shows the row of the cursor and as much of
// the answer's end as that leaves room for; rows whose start has scrolled
// off come back, the prompt with them, when the cursor goes there; a resize
// draws the answer again where it now stands.
TEST_P(LongAnswersInSmallWindows, ShowTheCursorAndTheEndAfterEveryEdit) {
  const LongAnswer& a = GetParam();
  const std::string environment = environment_for(a.term, a.source);
  ASSERT_FALSE(environment.empty()) << read_file(dir_.file("tic.log"));
  start(environment, a.columns, a.rows);
  ASSERT_TRUE(terminal_->wait_for_text("Enter source file:"));
  int rows = a.rows;
  for (const Edit& edit : a.edits) {
    if (!edit.keys.empty()) terminal_->keys(edit.keys);
    if (!edit.typed.empty()) terminal_->type(edit.typed);
    if (edit.columns != 0) {
      terminal_->resize(edit.columns, edit.rows);
      rows = edit.rows;
    }
    std::vector<std::string> expected = edit.screen;
    expected.resize(static_cast<std::size_t>(rows));
    const std::string step =
        edit.columns != 0 ? "the resize to " + std::to_string(edit.columns) + "x" + std::to_string(edit.rows)
                          : (edit.keys.empty() ? "" : edit.keys.front() + " ") + edit.typed;
    testing::wait_until([&] {
      return terminal_->screen() == expected && terminal_->cursor_row() == edit.cursor_row &&
             terminal_->cursor_column() == edit.cursor_column;
    });
    ASSERT_EQ(terminal_->screen(), expected) << "after " << step;
    EXPECT_EQ(terminal_->cursor_row(), edit.cursor_row) << "after " << step;
    EXPECT_EQ(terminal_->cursor_column(), edit.cursor_column) << "after " << step;
  }
}

const std::vector<std::string> sixty_backspaces(60, "BSpace");

INSTANTIATE_TEST_SUITE_P(
    Windows, LongAnswersInSmallWindows,
    ::testing::Values(
        LongAnswer{
            "two_rows",
            "tmux-256color",
            "",
            80,
            2,
            {{.typed = digits(0, 100), .screen = {digits(62, 38)}, .cursor_row = 1, .cursor_column = 39},
             {.keys = sixty_backspaces,
              .screen = {"Enter source file:" + digits(0, 40)},
              .cursor_row = 1,
              .cursor_column = 59},
             {.typed = "XYZ",
              .screen = {"Enter source file:" + digits(0, 40) + "XYZ"},
              .cursor_row = 1,
              .cursor_column = 62},
             {.keys = {"Enter"}, .screen = {"Enter target file:"}, .cursor_row = 1, .cursor_column = 19}}},
        LongAnswer{
            "one_row",
            "tmux-256color",
            "",
            80,
            1,
            {{.typed = digits(0, 100), .screen = {digits(62, 38)}, .cursor_row = 1, .cursor_column = 39},
             {.keys = sixty_backspaces,
              .screen = {"Enter source file:" + digits(0, 40)},
              .cursor_row = 1,
              .cursor_column = 59},
             {.typed = "XYZ",
              .screen = {"Enter source file:" + digits(0, 40) + "XYZ"},
              .cursor_row = 1,
              .cursor_column = 62}}},
        LongAnswer{
            "three_rows_erased",
            "tmux-256color",
            "",
            20,
            3,
            {{.typed = digits(0, 60),
              .screen = {digits(22, 20), digits(42, 18)},
              .cursor_row = 2,
              .cursor_column = 19},
             {.keys = {"Escape"}, .screen = {"Enter source file:"}, .cursor_row = 1, .cursor_column = 19},
             {.typed = "abc", .screen = {"Enter source file:ab", "c"}, .cursor_row = 2, .cursor_column = 2}}},
        LongAnswer{"three_rows_widened",
                   "tmux-256color",
                   "",
                   20,
                   3,
                   {{.typed = digits(0, 90),
                     .screen = {digits(62, 20), digits(82, 8)},
                     .cursor_row = 2,
                     .cursor_column = 9},
                    {.columns = 80,
                     .rows = 25,
                     .screen = {"Enter source file:" + digits(0, 62), digits(62, 28)},
                     .cursor_row = 2,
                     .cursor_column = 29},
                    {.keys = {"Home"},
                     .typed = "X",
                     .screen = {"Enter source file:X" + digits(1, 61), digits(62, 28)},
                     .cursor_row = 1,
                     .cursor_column = 20}}},
        LongAnswer{"five_rows_widened_and_narrowed",
                   "tmux-256color",
                   "",
                   40,
                   5,
                   {{.typed = digits(0, 200),
                     .screen = {digits(62, 40), digits(102, 40), digits(142, 40), digits(182, 18)},
                     .cursor_row = 4,
                     .cursor_column = 19},
                    {.columns = 132,
                     .rows = 5,
                     .screen = {"Enter source file:" + digits(0, 114), digits(114, 86)},
                     .cursor_row = 2,
                     .cursor_column = 87},
                    {.keys = {"Home"},
                     .screen = {"Enter source file:" + digits(0, 114), digits(114, 86)},
                     .cursor_row = 1,
                     .cursor_column = 19},
                    {.columns = 40,
                     .rows = 5,
                     .screen = {"Enter source file:" + digits(0, 22), digits(22, 40), digits(62, 40),
                                digits(102, 40)},
                     .cursor_row = 1,
                     .cursor_column = 19}}},
        // Without a way to blank a row's end, the blanks that clear the
        // window's one row reach its last cell too.
        LongAnswer{
            "one_row_without_clearing",
            "qx-bare",
            bare_entry,
            80,
            1,
            {{.typed = digits(0, 62),
              .screen = {"Enter source file:" + digits(0, 62)},
              .cursor_row = 1,
              .cursor_column = 80},
             {.keys = {"Enter"}, .screen = {"Enter target file:"}, .cursor_row = 1, .cursor_column = 19}}}),
    [](const auto& info) { return std::string(info.param.name); });

// An entry without a scrolling region keeps the bottom row out of the
// scrolling by the other means it has: rows deleted and inserted, else the
// whole screen scrolled and the bottom row drawn again, else the area drawn
// again. The screen is the one the full entry gives.
struct ScrollingMeans {
  const char* term;
  const char* source;  // taken from tmux's entry; empty for tmux's own
};

void PrintTo(const ScrollingMeans& means, std::ostream* out) { *out << means.term; }

class WithoutAScrollingRegion : public InTmux, public ::testing::WithParamInterface<ScrollingMeans> {};

TEST_P(WithoutAScrollingRegion, TheAreaScrollsAndTheBottomRowStays) {
  const std::string environment = environment_for(GetParam().term, GetParam().source);
  ASSERT_FALSE(environment.empty()) << read_file(dir_.file("tic.log"));
  start(environment, 80, 10, "printf 'shell after the run'; ");
  ASSERT_TRUE(terminal_->wait_for_text("Enter source file:"));
  terminal_->keys({"C-t"});
  ASSERT_TRUE(terminal_->wait_for_row(10, labels));
  for (int i = 1; i <= 5; ++i) answer("a,b" + std::to_string(i));
  terminal_->type("help");
  ASSERT_TRUE(terminal_->wait_for_row(9, "Enter source file:help"));
  EXPECT_EQ(terminal_->screen(),
            (std::vector<std::string>{"", "Redo from start", "Enter source file:a,b4", "", "Redo from start",
                                      "Enter source file:a,b5", "", "Redo from start",
                                      "Enter source file:help", labels}));
  answer(".txt");
  answer("out.hlp");
  answer("1");
  ASSERT_NO_FATAL_FAILURE(expect_built_and_given_back());
  const std::vector<std::string> after = terminal_->screen();
  EXPECT_EQ(testing::row_of(after, 8), "Enter number of help messages:1");
  EXPECT_EQ(testing::row_of(after, 9), "shell after the run");
  EXPECT_EQ(testing::row_of(after, 10), "");
}

INSTANTIATE_TEST_SUITE_P(
    Entries, WithoutAScrollingRegion,
    ::testing::Values(
        ScrollingMeans{"tmux-256color", ""},
        ScrollingMeans{"qx-nocsr",
                       "qx-nocsr|tmux without a scrolling region,\n\tcsr@,\n\tuse=tmux-256color,\n"},
        ScrollingMeans{"qx-noscroll",
                       "qx-noscroll|tmux without a scrolling region or rows to delete and insert,\n"
                       "\tcsr@, dl@, dl1@, il@, il1@, indn@, rin@,\n\tuse=tmux-256color,\n"},
        ScrollingMeans{"qx-bare", bare_entry}),
    [](const auto& info) {
      std::string name = info.param.term;
      for (char& c : name) c = (c == '-') ? '_' : c;
      return name;
    });

// A run that ends with the break or a failure, on a terminal whose
// keyboard and screen are standard input and output, shows the key prompt
// and waits for one key, whatever the terminal can draw: then the shell
// goes on on the next row.
struct KeyPromptEnding {
  const char* term;
  const char* source;                // a terminfo entry of the test's own; empty for an installed one
  std::vector<std::string> answers;  // each followed by Enter
  std::string typed;                 // then typed, and the break key
  std::vector<std::string> rows;     // the screen from row 5 on
  int status;
};

void PrintTo(const KeyPromptEnding& e, std::ostream* out) { *out << e.term; }

class KeyPromptOnEveryTerminal : public InTmux, public ::testing::WithParamInterface<KeyPromptEnding> {};

TEST_P(KeyPromptOnEveryTerminal, WaitsForOneKeyAndTheShellGoesOnOnTheNextRow) {
  const KeyPromptEnding& e = GetParam();
  const std::string environment = environment_for(e.term, e.source);
  ASSERT_FALSE(environment.empty()) << read_file(dir_.file("tic.log"));
  start(environment, 80, 25, "printf 'shell after the run'; ");
  ASSERT_TRUE(terminal_->wait_for_row(5, "Enter source file:"));
  for (const std::string& text : e.answers) answer(text);
  if (!e.typed.empty()) {
    terminal_->type(e.typed);
    terminal_->keys({"C-c"});
  }
  ASSERT_TRUE(terminal_->wait_for_text("Hit any key to return to system"));
  const std::vector<std::string> screen = terminal_->screen();
  EXPECT_EQ(
      std::vector<std::string>(screen.begin() + 4, screen.begin() + 4 + static_cast<long>(e.rows.size())),
      e.rows);
  ::usleep(300'000);
  EXPECT_FALSE(testing::file_exists(dir_.file("status"))) << "the run ended without a key";
  // Keys pressed during the prompt's pause are thrown away: pressed until the run ends.
  for (int i = 0; i < 100 && !testing::file_exists(dir_.file("status")); ++i) {
    terminal_->keys({"Space"});
    ::usleep(100'000);
  }
  EXPECT_EQ(exit_status(), e.status);
  EXPECT_TRUE(modes_given_back());
  EXPECT_TRUE(terminal_->wait_for_row(5 + static_cast<int>(e.rows.size()), "shell after the run"));
}

const std::vector<std::string> rows_after_the_break{"Enter source file:partial*Break*",
                                                    "Hit any key to return to system"};

INSTANTIATE_TEST_SUITE_P(
    Entries, KeyPromptOnEveryTerminal,
    ::testing::Values(KeyPromptEnding{"xterm-256color", "", {}, "partial", rows_after_the_break, 130},
                      KeyPromptEnding{"dumb", "", {}, "partial", rows_after_the_break, 130},
                      KeyPromptEnding{
                          "qx-nocup",
                          "qx-nocup|tmux without cursor addressing,\n\tcup@,\n\tuse=tmux-256color,\n",
                          {"absent.txt", "out.hlp", "1"},
                          "",
                          {"Enter source file:absent.txt", "Enter target file:out.hlp",
                           "Enter number of help messages:1", "",
                           "File not found in module QUILLIX  at address 1E4C:007B", "",
                           "Hit any key to return to system"},
                          53}),
    [](const auto& info) {
      std::string name = info.param.term;
      for (char& c : name) c = (c == '-') ? '_' : c;
      return name;
    });

TEST_F(InTmux, WithOutputRedirectedTheKeysAreStillEditedAndTheTranscriptIsExact) {
  if (!TmuxTerminal::available()) GTEST_SKIP() << "tmux is not installed";
  write_file(dir_.file("help.txt"), source_text);
  // Standard output to a file, the keyboard the terminal.
  terminal_ = std::make_unique<TmuxTerminal>(dir_.path(),
                                             "stty -g > modes.before; " QUILLIX_PROGRAM
                                             " > transcript; echo $? > status.tmp; "
                                             "stty -g > modes.after; mv status.tmp status; exec sleep 600");
  terminal_->type("hlp.txx");
  terminal_->keys({"BSpace", "Home", "Right", "IC"});
  terminal_->type("e");
  ASSERT_TRUE(terminal_->wait_for_row(1, "help.tx"));
  terminal_->keys({"End"});
  answer("t");
  answer("out.hlp");
  answer("1");
  EXPECT_EQ(exit_status(), 0);
  EXPECT_TRUE(modes_given_back());
  // The echo is shown once, on the screen; the transcript is that of a
  // fully redirected run.
  EXPECT_EQ(terminal_->row(1), "help.txt");
  EXPECT_EQ(terminal_->row(2), "out.hlp");
  EXPECT_EQ(read_file(dir_.file("transcript")),
            "Quillix File Generation Utility\r\nby the Quillix developers\r\nApril 1988\r\n \r\n"
            "Enter source file:help.txt\r\nEnter target file:out.hlp\r\nEnter number of help messages:1\r\n");
  EXPECT_EQ(read_file(dir_.file("out.hlp")), help_file_of_one);
}

TEST_F(InTmux, AWindowThatChangesSizeScrollsAtItsNewBottomAndIsGivenBackWhole) {
  start("TERM=xterm-256color", 80, 25, "seq 1 60; ");
  ASSERT_TRUE(terminal_->wait_for_row(5, "Enter source file:"));
  terminal_->type("abc");
  ASSERT_TRUE(terminal_->wait_for_row(5, "Enter source file:abc"));
  terminal_->resize(100, 40);
  terminal_->type("d");
  ASSERT_TRUE(terminal_->wait_for_row(5, "Enter source file:abcd"));
  // Esc and Ctrl-T apart: together they would be one Alt key.
  terminal_->keys({"Escape"});
  ASSERT_TRUE(terminal_->wait_for_row(5, "Enter source file:"));
  terminal_->keys({"C-t"});
  ASSERT_TRUE(terminal_->wait_for_row(
      40, "1       2       3       4       5       6       7       8       9       10      11      12"));
  for (int i = 0; i < 14; ++i) answer("a,b" + std::to_string(i));
  // Three rows a refusal: the prompt has scrolled to the new last row of the
  // scrolling area, and the label line stands on the new bottom row.
  ASSERT_TRUE(terminal_->wait_for_row(36, "Enter source file:a,b13"));
  EXPECT_TRUE(terminal_->wait_for_row(39, "Enter source file:"));
  EXPECT_EQ(terminal_->row(38), "Redo from start");
  EXPECT_EQ(terminal_->row(40).substr(0, 9), "1       2");
  EXPECT_EQ(terminal_->cursor_row(), 39);
  // Smaller: the answer is drawn again at its place, nothing typed is lost.
  terminal_->type("help");
  ASSERT_TRUE(terminal_->wait_for_row(39, "Enter source file:help"));
  terminal_->resize(60, 15);
  terminal_->type(".txt");
  ASSERT_TRUE(terminal_->wait_for_row(14, "Enter source file:help.txt"));
  EXPECT_EQ(terminal_->row(15).substr(0, 9), "1       2");
  terminal_->keys({"Enter"});
  answer("out.hlp");
  answer("1");
  EXPECT_EQ(exit_status(), 0);
  EXPECT_EQ(read_file(dir_.file("out.hlp")), help_file_of_one);
  // The whole window scrolls for the shell: the last number on its last row
  // but one, the bottom row in use.
  ASSERT_TRUE(terminal_->wait_for_row(14, "60"));
  EXPECT_EQ(terminal_->row(13), "59");
}

TEST_F(InTmux, AfterAStopAndAContinueTheScreenIsDrawnAgainWhole) {
  if (!TmuxTerminal::available()) GTEST_SKIP() << "tmux is not installed";
  write_file(dir_.file("help.txt"), source_text);
  // An interactive shell with job control runs the program.
  terminal_ = std::make_unique<TmuxTerminal>(dir_.path(), "PS1='$ ' exec bash --norc --noprofile -i");
  ASSERT_TRUE(terminal_->wait_for_text("$"));
  terminal_->type("echo $$ > shell.pid; " QUILLIX_PROGRAM);
  terminal_->keys({"Enter"});
  ASSERT_TRUE(terminal_->wait_for_row(5, "Enter source file:"));
  terminal_->type("help.tx");
  terminal_->keys({"C-t"});
  ASSERT_TRUE(terminal_->wait_for_text("1       2"));
  ASSERT_EQ(std::system(("pkill -TSTP -P " + read_file(dir_.file("shell.pid"))).c_str()), 0);
  ASSERT_TRUE(terminal_->wait_for_text("Stopped"));
  // Given back while stopped: no label line for the shell.
  for (const std::string& row : terminal_->screen()) {
    EXPECT_EQ(row.find("1       2"), std::string::npos);
  }
  terminal_->type("fg");
  terminal_->keys({"Enter"});
  // Drawn again from the screen model: the shell's lines are gone, the
  // label line is back, and the next key lands after the typed text.
  ASSERT_TRUE(terminal_->wait_for_row(
      25, "1       2       3       4       5       6       7       8       9       10"));
  EXPECT_EQ(terminal_->row(5), "Enter source file:help.tx");
  for (const std::string& row : terminal_->screen()) {
    EXPECT_EQ(row.find("Stopped"), std::string::npos);
  }
  EXPECT_EQ(terminal_->cursor_row(), 5);
  EXPECT_EQ(terminal_->cursor_column(), 26);
  terminal_->type("t");
  ASSERT_TRUE(terminal_->wait_for_row(5, "Enter source file:help.txt"));
  terminal_->keys({"Enter"});
  answer("out.hlp");
  answer("1");
  // The stopped job was continued alone, so the shell's prompt follows it.
  EXPECT_TRUE(terminal_->wait_for_row(8, "$"));
  EXPECT_EQ(read_file(dir_.file("out.hlp")), help_file_of_one);
}

// Stopped while the build waits on its source (a FIFO nobody writes yet)
// and continued with fg: the screen is drawn again at once, not at a key
// that never comes, and after the build the shell goes on below the
// dialogue, where the terminal's cursor is.
TEST_F(InTmux, AStopWhileTheBuildWaitsIsDrawnAgainOnTheContinue) {
  if (!TmuxTerminal::available()) GTEST_SKIP() << "tmux is not installed";
  write_file(dir_.file("help.txt"), source_text);
  ASSERT_EQ(::mkfifo(dir_.file("fifo.txt").c_str(), 0600), 0);
  terminal_ = std::make_unique<TmuxTerminal>(dir_.path(), "PS1='$ ' exec bash --norc --noprofile -i");
  ASSERT_TRUE(terminal_->wait_for_text("$"));
  terminal_->type("echo $$ > shell.pid; " QUILLIX_PROGRAM);
  terminal_->keys({"Enter"});
  ASSERT_TRUE(terminal_->wait_for_row(5, "Enter source file:"));
  answer("fifo.txt");
  answer("out.hlp");
  answer("1");
  ASSERT_TRUE(terminal_->wait_for_row(7, "Enter number of help messages:1"));
  // The answer taken, the cursor on the next row: the build waits.
  ASSERT_TRUE(testing::wait_until([&] { return terminal_->cursor_row() == 8; }));
  ASSERT_EQ(std::system(("pkill -TSTP -P " + read_file(dir_.file("shell.pid"))).c_str()), 0);
  ASSERT_TRUE(terminal_->wait_for_text("Stopped"));
  terminal_->type("fg");
  terminal_->keys({"Enter"});
  EXPECT_TRUE(testing::wait_until([&] { return !testing::shows(terminal_->screen(), "Stopped"); }))
      << "not drawn again on the continue";
  EXPECT_EQ(terminal_->row(7), "Enter number of help messages:1");
  EXPECT_EQ(terminal_->row(8), "");
  // The source comes; the build completes and the run ends.
  write_file(dir_.file("fifo.txt"), source_text);
  EXPECT_TRUE(terminal_->wait_for_row(8, "$"));
  EXPECT_EQ(read_file(dir_.file("out.hlp")), help_file_of_one);
}

TEST_F(InTmux, KeypadEnterAcceptsAndTheKeypadDigitsAreTyped) {
  start("TERM=xterm-256color");
  ASSERT_TRUE(terminal_->wait_for_row(5, "Enter source file:"));
  terminal_->type("help.txt");
  terminal_->keys({"KPEnter"});
  ASSERT_TRUE(terminal_->wait_for_row(6, "Enter target file:"));
  terminal_->type("out.hlp");
  terminal_->keys({"KPEnter"});
  ASSERT_TRUE(terminal_->wait_for_row(7, "Enter number of help messages:"));
  terminal_->keys({"KP1", "KPEnter"});
  EXPECT_EQ(exit_status(), 0);
  EXPECT_EQ(read_file(dir_.file("out.hlp")), help_file_of_one);
  EXPECT_TRUE(modes_given_back());
}

TEST_F(InTmux, KeysTypedAheadPastTheLastAnswerReachTheNextProgram) {
  start("TERM=xterm-256color", 80, 25, "stty -icanon min 0 time 20; head -c 16 > rest; ");
  ASSERT_TRUE(terminal_->wait_for_row(5, "Enter source file:"));
  // All at once, as when pasted.
  terminal_->type("help.txt\rout.hlp\r1\rrest of the line");
  EXPECT_EQ(exit_status(), 0);
  EXPECT_EQ(read_file(dir_.file("out.hlp")), help_file_of_one);
  for (int i = 0; i < 200 && read_file(dir_.file("rest")).size() < 16; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  EXPECT_EQ(read_file(dir_.file("rest")), "rest of the line");
}

TEST_F(InTmux, WithoutUtf8EveryCharacterTakesOneCellAsALookAlike) {
  start("TERM=xterm-256color LC_ALL=C");
  ASSERT_TRUE(terminal_->wait_for_row(5, "Enter source file:"));
  // Ctrl-A, Ctrl-O (SI), Ctrl-Q (XON), Ctrl-S (XOFF), Ctrl-X (CAN), Ctrl-Z
  // (SUB), a line, a corner and an accented letter: each is a character of
  // the answer, and none may reach the terminal as it is.
  terminal_->send_bytes("\x01\x0f\x11\x13\x18\x1a\xc4\xda\x82X");
  ASSERT_TRUE(terminal_->wait_for_text("X"));
  // tmux shows a line-drawing cell by its letter: q a line, l a corner.
  EXPECT_EQ(terminal_->row(5), "Enter source file:o*<!^>qleX");
  EXPECT_EQ(terminal_->cursor_column(), 29);  // one cell each
}

}  // namespace
}  // namespace quillix
