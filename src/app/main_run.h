#pragma once
#include "console/console.h"
#include "ending/run_ending.h"
#include "files/open_files.h"

namespace quillix {

// The whole run: screen cleared, banner, the three questions, the help file
// build into files and the normal end through ending. Does not return.
[[noreturn]] void main_run(Console& console, OpenFiles& files, RunEnding& ending);

}  // namespace quillix
