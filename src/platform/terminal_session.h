#pragma once
#include <memory>

#include "console/console.h"
#include "console/key_source.h"
#include "console/output_stream.h"
#include "console/screen_model.h"

namespace quillix::host {

// The run's console on the host: the console flags, the screen (the
// terminal of standard output, else /dev/tty, else none), the keyboard in
// raw mode or the redirected standard input, and standard output. Raw mode
// is entered here and left here, on every way the run can end: the normal
// restore, SIGTERM, SIGHUP and SIGQUIT (restore, then die of the signal),
// and around a stop by SIGTSTP.
class TerminalSession final : public ConsoleHost {
 public:
  static std::unique_ptr<TerminalSession> start();
  ~TerminalSession() override;

  const ConsoleFlags& flags() const { return flags_; }
  ScreenModel& screen() { return *screen_; }
  KeySource& keys() { return *keys_; }
  OutputStream& out() { return *out_; }

  void restore() override;

 private:
  TerminalSession() = default;

  ConsoleFlags flags_;
  std::unique_ptr<TerminalSink> sink_;
  std::unique_ptr<ScreenModel> screen_;
  std::unique_ptr<KeySource> keys_;
  std::unique_ptr<OutputStream> out_;
  bool restored_ = false;
};

}  // namespace quillix::host
