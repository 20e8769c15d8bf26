#pragma once
#include <optional>
#include <string>
#include <string_view>

#include "files/devices.h"
#include "platform/directories.h"

namespace quillix {

// The result of examining a name given to an open: a built-in device with
// its option text, or a disk file's expanded name and the host path that is
// opened for it.
struct ExaminedName {
  std::optional<DeviceName> device;
  std::string expanded;
  std::string host_path;
  // False for a name on a drive other than C:, which holds no file.
  bool on_current_drive = true;
};

// Examines a name: an empty name is refused with "Bad file name or number";
// a device name selects the device; any other name is expanded against the
// working directory (raising its refusals) and found on the host without
// regard to letter case.
ExaminedName examine_name(std::string_view name, const host::Directories& directories);

}  // namespace quillix
