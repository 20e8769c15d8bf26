#pragma once
#include <optional>
#include <string>

#include "format/source_encoding.h"
#include "host/file_calls.h"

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
  // The standard streams the program was started without: a source or a
  // help file there cannot be read or written.
  bool input_closed = false;
  bool output_closed = false;
};

inline constexpr int built = 0;
inline constexpr int not_built = 1;

// The help file name a source gives when no -o is: its last extension
// replaced by .hlp (added when it has none).
std::string default_output(const std::string& source);

// Checks the source and builds the help file as quillix builds it: a
// regular file written beside its final name and renamed into place when
// complete and on the disk, with the old file's permissions, owner and
// group; standard output, a pipe, a device or a descriptor's file written
// in one piece once the help file is complete. Every message goes to
// standard error: a finding at its place in the source as
// "FILE:LINE:COLUMN: error|warning|note: text", as compilers write them, any
// other under the program's name, "quillix-build: text" (the name, what
// could not be done and the host's reason). Returns built or not_built (out
// of memory too). The help file is made and written through calls.
int run_build(const BuildRequest& request, host::FileCalls& calls = host::host_file_calls());

}  // namespace quillix
