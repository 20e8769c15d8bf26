#pragma once
#include <string>

#include "platform/directories.h"

namespace quillix {

// Finds the host path a name designates when letter case is not told
// apart: each component is taken as typed when an entry of exactly that
// name exists, else the directory's entry that matches it ignoring ASCII
// case (the smallest in byte order when several do). Components that match
// nothing stay as typed, so a new file is created with the case typed.
std::string resolve_letter_case(const std::string& host_path, const host::Directories& directories);

}  // namespace quillix
