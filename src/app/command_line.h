#pragma once
#include <string_view>

namespace quillix {

// What the command line asks for. The dialogue takes no arguments; the two
// questions every Linux program answers are answered, and every other
// argument is ignored.
enum class Request {
  run,      // the dialogue
  help,     // --help: the usage text
  version,  // --version: the program's name and version
};

// The first of --help and --version (or an unambiguous abbreviation, as
// getopt_long takes it: --h, --ver) before a "--"; run when there is none.
Request requested(int argc, const char* const* argv);

// What --help prints.
std::string_view usage_text();

}  // namespace quillix
