#include "files/file_names.h"

#include <unistd.h>

#include "fail/run_failure.h"
#include "files/host_letter_case.h"
#include "files/name_expansion.h"

namespace quillix {
namespace {

std::string working_directory() {
  std::string buffer(4096, '\0');
  while (::getcwd(buffer.data(), buffer.size()) == nullptr) {
    if (errno != ERANGE) raise_failure(Failure::device_unavailable);
    buffer.resize(buffer.size() * 2);
  }
  return buffer.c_str();
}

}  // namespace

ExaminedName examine_name(std::string_view name) {
  if (name.empty()) raise_failure(Failure::bad_file_name_or_number);
  ExaminedName examined;
  if (std::optional<DeviceName> device = device_named(name)) {
    examined.device = std::move(device);
    return examined;
  }
  const ExpandedPath path = expand_name(name, working_directory());
  examined.expanded = path.expanded_name();
  examined.on_current_drive = path.drive == current_drive;
  if (examined.on_current_drive) examined.host_path = resolve_letter_case(path.host_path());
  return examined;
}

}  // namespace quillix
