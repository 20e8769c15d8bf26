#pragma once
#include <string>
#include <string_view>

namespace quillix {

// The result of examining a name given to an open: a disk file's expanded
// name and the host path that is opened for it.
struct ExaminedName {
  std::string expanded;
  std::string host_path;
};

// Examines a name: an empty name is refused with "Bad file name or number".
ExaminedName examine_name(std::string_view name);

}  // namespace quillix
