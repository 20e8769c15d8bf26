#pragma once
#include <optional>

namespace quillix {

// Whether standard input is the console keyboard and standard output the
// console screen; fixed once at the start of the run.
struct ConsoleFlags {
  bool input_is_console = false;
  bool output_is_console = false;
};

// The screen's size where no terminal tells one.
inline constexpr int default_rows = 25;
inline constexpr int default_columns = 80;

// What changed on the terminal since the console last asked.
struct TerminalChange {
  int rows;
  int columns;
};

// The host's side of the console: what happens to the terminal during the
// run, and giving the keyboard and the screen back at the end.
class ConsoleHost {
 public:
  virtual ~ConsoleHost() = default;
  // The window's size when it changed or the run continued after a stop
  // (the screen must then be drawn again whole); nothing otherwise.
  virtual std::optional<TerminalChange> take_change() = 0;
  virtual void restore() = 0;
};

}  // namespace quillix
