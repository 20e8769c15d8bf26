#pragma once
#include <string_view>

namespace quillix {

// What the built-in devices SCRN: and CONS: write to. The run's console
// registers itself; with none registered their output is dropped.
class ConsoleDevices {
 public:
  virtual ~ConsoleDevices() = default;
  // SCRN: the screen, whatever standard output is.
  virtual void write_screen(std::string_view bytes) = 0;
  // CONS: the console's standard output.
  virtual void write_console(std::string_view bytes) = 0;
};

void register_console_devices(ConsoleDevices* devices);
ConsoleDevices* registered_console_devices();

}  // namespace quillix
