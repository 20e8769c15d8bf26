#pragma once
#include <optional>
#include <string>

#include "format/source_encoding.h"

namespace quillix {

// What quillix-build is asked to do, from its command line.
struct BuildRequest {
  std::string source;  // a host path, or "-" for standard input
  std::optional<std::string>
      output;                // a host path, "-" for standard output; none: the source's name with .hlp
  std::optional<int> count;  // 0 to 64; none: the number of messages the source has
  Encoding encoding = Encoding::cp437;  // utf8: the help file gets the code page 437 bytes of its glyphs
  bool strict = false;                  // warnings stop the build
  bool check = true;                    // the source check before the build
  bool quiet = false;                   // no warnings and no notes
  bool verbose = false;                 // the check's summary line after the build
};

inline constexpr int built = 0;
inline constexpr int not_built = 1;

// The help file name a source gives when no -o is: its last extension
// replaced by .hlp (added when it has none).
std::string default_output(const std::string& source);

// Checks the source and builds the help file as quillix builds it, written
// beside its final name and renamed into place when complete and on the
// disk. Every message goes to standard error: a finding at its place in the
// source as "FILE:LINE:COLUMN: error|warning|note: text", as compilers write
// them, any other under the program's name, "quillix-build: text" (the name,
// what could not be done and the host's reason). Returns built or not_built.
int run_build(const BuildRequest& request);

}  // namespace quillix
