#pragma once
#include "console/console.h"
#include "files/devices.h"

namespace quillix {

// The run's console as the built-in devices SCRN: and CONS: write to it.
class ConsoleAsDeviceOutput final : public DeviceOutput {
 public:
  explicit ConsoleAsDeviceOutput(Console& console) : console_(console) {}
  void write_screen(std::string_view bytes) override { console_.write_screen(bytes); }
  void write_console(std::string_view bytes) override { console_.write_direct(bytes); }

 private:
  Console& console_;
};

}  // namespace quillix
