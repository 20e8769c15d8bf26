#pragma once
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "files/console_devices.h"
#include "files/device.h"
#include "files/open_file.h"

namespace quillix {

struct DeviceName {
  Device device;
  std::string options;  // what follows the colon
};

// A name of at least five characters whose fifth is a colon and whose first
// four equal a device's name, ignoring letter case.
std::optional<DeviceName> device_named(std::string_view name);

// Opens a built-in device for purpose, raising the failure its row of the
// device table gives when it cannot be used so. SCRN: and CONS: write to
// the console given (nowhere without one).
std::unique_ptr<OpenFile> open_device(const DeviceName& name, OpenPurpose purpose, ConsoleDevices* console);

bool is_serial_port(Device device);

}  // namespace quillix
