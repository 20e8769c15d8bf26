#pragma once
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "files/open_file.h"

namespace quillix {

// The built-in devices, in the order their names are searched.
enum class Device { keyboard = 1, screen, console, com1, com2, lpt1, lpt2, lpt3, pipe };

struct DeviceName {
  Device device;
  std::string options;  // what follows the colon
};

// A name of at least five characters whose fifth is a colon and whose first
// four equal a device's name, ignoring letter case.
std::optional<DeviceName> device_named(std::string_view name);

// Opens a built-in device for purpose, raising the failure its device table
// gives when it cannot be used so.
std::unique_ptr<OpenFile> open_device(const DeviceName& name, OpenPurpose purpose);

bool is_serial_port(Device device);

}  // namespace quillix
