#pragma once
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "bytes/byte_source.h"
#include "format/help_format.h"

namespace quillix {

// Whether a help file is byte for byte what the build makes of a source
// with a count, and if not, the first thing that tells.
struct Verdict {
  enum class Kind {
    as_built,
    build_stops,      // the build stops with failure, making no help file
    entry_differs,    // a word of the table: at position, file_value against built_value
    body_differs,     // a byte of the body: at position, file_value against built_value
    sizes_differ,     // file_size against built_size
    built_is_larger,  // the build writes more than the file's file_size bytes
    file_is_larger,   // the file goes on past the build's built_size bytes
  };
  Kind kind = Kind::as_built;
  int failure = 0;
  std::uint64_t position = 0;
  unsigned file_value = 0;
  unsigned built_value = 0;
  std::uint64_t file_size = 0;
  std::uint64_t built_size = 0;
};

// Compares the help file, read once from its start, with what the build's
// own code makes of the source and count, as the build makes it: memory
// stays the same whatever the files. The source is read as far as the
// build reads it; the help file no further than the build's output
// reaches. file_size is the help file's size where it has one (a regular
// file): once the build's output is larger, the sizes tell, and neither
// file is read on.
Verdict verify_help_file(ByteSource& help_file, std::optional<std::uint64_t> file_size, ByteSource& source,
                         int count);

// The verdict as one line: "FILE: as quillix builds it from SOURCE with N
// entries", or the difference.
std::string describe(const Verdict& verdict, const std::string& file, const std::string& source, int count);

// Hands the body behind the table of count entries, the help source as the
// build copied it, to write in pieces, reading the help file once from its
// start; stops when write returns false. Returns whether all of it went.
bool copy_body(ByteSource& help_file, int count, const std::function<bool(std::string_view)>& write);

}  // namespace quillix
