#pragma once
#include <string_view>

namespace quillix {

// What the ending of a run needs from the console, which is given to it
// when the run starts.
class StopConsole {
 public:
  virtual ~StopConsole() = default;
  // Writes bytes straight to standard output, unbuffered (the screen, when
  // standard output is the console, is kept in step).
  virtual void write_direct(std::string_view bytes) = 0;
  // True when standard input and standard output are both the console.
  virtual bool both_console() const = 0;
  virtual void discard_typed_ahead() = 0;
  // Waits for one key press, not echoed; any key ends the wait.
  virtual void wait_for_key() = 0;
  // Gives the keyboard, the interrupt-key checking and the screen back.
  virtual void give_back() = 0;
};

}  // namespace quillix
