#pragma once
#include <string_view>

namespace quillix {

// What the built-in devices SCRN: and CONS: write to: the run's console,
// given to the open files when they are made.
class ConsoleDevices {
 public:
  virtual ~ConsoleDevices() = default;
  // SCRN: the screen, whatever standard output is.
  virtual void write_screen(std::string_view bytes) = 0;
  // CONS: the console's standard output.
  virtual void write_console(std::string_view bytes) = 0;
};

}  // namespace quillix
