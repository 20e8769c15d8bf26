#pragma once
#include <memory>
#include <string>

#include "host/output_stream.h"
#include "terminal/console_host.h"
#include "terminal/key_source.h"
#include "terminal/terminal_sink.h"

namespace quillix::terminal {

class TerminalOutput;
class TerminalCapabilities;

// The run's console on the host: the console flags, the screen (the
// terminal of standard output, else the keyboard's terminal through standard
// input when that is open for writing, else /dev/tty, else none; never a
// terminal opened by its name), the keyboard in raw mode or the redirected
// standard input, and standard output. A terminal without cursor addressing
// is a line screen; the console flags say whether standard input and
// output are the terminal, whatever it can draw. Raw mode is entered here
// and left here, on every way the run can end: the normal restore; every
// signal whose default ends the process, crashes included (restore, then
// die of the signal); and around a stop (left at SIGTSTP, entered again at
// SIGCONT, or at once when the stop did not happen; the screen is then
// drawn again whole). A signal ignored when the program started stays
// ignored. A change of the window's size, or a continue, ends the wait for
// a key even when it comes just before the wait begins.
class TerminalSession final : public ConsoleHost {
 public:
  static std::unique_ptr<TerminalSession> start();
  ~TerminalSession() override;

  const ConsoleFlags& flags() const { return flags_; }
  // Where the screen is drawn, and its size at the start.
  TerminalSink& screen_sink() { return *sink_; }
  WindowSize screen_size() const { return size_; }
  KeySource& keys() { return *keys_; }
  host::OutputStream& out() { return *out_; }

  std::optional<WindowSize> take_change() override;
  void restore() override;
  LineTerminal* line_screen() override { return line_screen_.get(); }

 private:
  TerminalSession() = default;
  // The screen on screen_fd (none when -1) and its size.
  void open_screen(int screen_fd, const TerminalCapabilities& caps, bool utf8);
  // The keyboard: the terminal of standard input in raw mode, else the
  // redirected standard input; the screen's own terminal kept quiet.
  void open_keyboard(const TerminalCapabilities& caps, bool utf8);
  // Prepares the bytes the signal handlers send for the window as it is.
  void prepare_signal_bytes();

  ConsoleFlags flags_;
  std::unique_ptr<TerminalSink> sink_;
  std::unique_ptr<LineTerminal> line_screen_;  // the screen, when it cannot hold the model
  TerminalOutput* output_ = nullptr;           // the sink, when there is a screen
  int screen_fd_ = -1;
  WindowSize size_{0, 0};
  std::unique_ptr<KeySource> keys_;
  std::unique_ptr<host::OutputStream> out_;
  // The bytes the signal handlers send, kept for them here.
  std::string give_back_bytes_;
  std::string resume_bytes_;
  bool restored_ = false;
  bool handlers_installed_ = false;  // only when there is a terminal to give back
};

}  // namespace quillix::terminal
