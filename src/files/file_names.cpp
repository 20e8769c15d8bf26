/*
 * Sorts a name given to an open into a built-in device or a disk file, testing for a device first
 * so that "lpt1:" needs no working directory and no path expansion.
 */
#include "files/file_names.h"

#include "failure/run_failure.h"
#include "files/host_letter_case.h"
#include "files/name_expansion.h"

namespace quillix {
ExaminedName examine_name(std::string_view name, const host::Directories& directories) {
  if (name.empty()) raise_failure(Failure::bad_file_name_or_number);
  ExaminedName examined;
  if (std::optional<DeviceName> device = device_named(name)) {
    examined.device = std::move(device);
    return examined;
  }
  // Only drive C: has a current directory: the working directory.
  const std::optional<std::string> working_directory = directories.working_directory();
  if (!working_directory) raise_failure(Failure::device_unavailable);
  const ExpandedPath path = expand_name(name, *working_directory);
  examined.expanded = path.expanded_name();
  examined.on_current_drive = path.drive == current_drive;
  // For a name on another drive host_path stays empty, so on_current_drive must be checked before
  // it is used.
  if (examined.on_current_drive) examined.host_path = resolve_letter_case(path.host_path(), directories);
  return examined;
}

}  // namespace quillix
