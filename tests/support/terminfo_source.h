#pragma once
#include <string>

namespace quillix::testing {

class TempDir;

// Compiles a terminfo entry of a test's own (its source as tic reads it,
// "use=" of an installed entry allowed) into a folder of dir, and gives
// that folder, to be the program's TERMINFO; empty when tic failed.
std::string compile_terminfo(const TempDir& dir, const std::string& source);

// A terminfo string as the terminal receives it, from its source form:
// "\E" is ESC, everything else as it is.
std::string escaped(const std::string& source);

}  // namespace quillix::testing
