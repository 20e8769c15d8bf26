#pragma once
#include <optional>
#include <string_view>

namespace quillix::terminal {

// Whether standard input is the console keyboard and standard output the
// console screen; fixed once at the start of the run.
struct ConsoleFlags {
  bool input_is_console = false;
  bool output_is_console = false;
};

// The screen's size where no terminal tells one.
inline constexpr int default_rows = 25;
inline constexpr int default_columns = 80;

// The largest screen drawn. A window that reports more rows or columns (a
// terminal may report up to 65535 of each) is drawn in its top left
// 1000 x 1000 cells, the rest left blank, so that the screen stays within a
// megabyte whatever size is reported.
inline constexpr int largest_rows = 1000;
inline constexpr int largest_columns = 1000;

// The rows and the columns drawn of a window that reports a size.
inline int drawn_rows(int rows) { return rows < 1 ? 1 : rows > largest_rows ? largest_rows : rows; }
inline int drawn_columns(int columns) {
  return columns < 1 ? 1 : columns > largest_columns ? largest_columns : columns;
}

// A window's size in rows and columns: the screen's at the start, and the
// new one when the terminal changed.
struct WindowSize {
  int rows;
  int columns;
};

// A screen that is a terminal without cursor addressing (TERM=dumb, a
// printing terminal): it shows characters one after another and starts new
// lines, nothing more, so it cannot hold the screen model.
class LineTerminal {
 public:
  virtual ~LineTerminal() = default;
  // Shows bytes as the console would: each character by its glyph, CR back
  // to the start of the line, LF down one line, BEL ignored.
  virtual void write(std::string_view bytes) = 0;
  // Whether it is standard output too: what it shows of an answer is then
  // the answer written there.
  virtual bool is_standard_output() const = 0;
};

// The host's side of the console: what happens to the terminal during the
// run, and giving the keyboard and the screen back at the end.
class ConsoleHost {
 public:
  virtual ~ConsoleHost() = default;
  // The window's size when it changed or the run continued after a stop
  // (the screen must then be drawn again whole); nothing otherwise.
  virtual std::optional<WindowSize> take_change() = 0;
  virtual void restore() = 0;
  // The screen, when it is a line terminal; nothing when it holds the
  // screen model, or there is none.
  virtual LineTerminal* line_screen() { return nullptr; }
};

}  // namespace quillix::terminal
