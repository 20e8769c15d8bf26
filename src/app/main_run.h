#pragma once
#include "console/console.h"

namespace quillix {

// The whole run: screen cleared, banner, the three questions, the help file
// build and the normal end. Does not return.
[[noreturn]] void main_run(Console& console);

}  // namespace quillix
