#pragma once
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "bytes/byte_source.h"
#include "format/help_format.h"
#include "format/source_encoding.h"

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
    not_encoded,      // the source has file_value encoding errors: the build makes nothing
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

// A byte of a help file that no help source in the encoding gives back:
// where it stands in the help file and in the source written (its line from
// 1, its column from 1 in bytes as written), and why.
struct RecoveryGap {
  std::uint64_t position;
  long line;
  long column;
  std::string text;
};

// What a recovery wrote: the source, whole (complete), or with the gaps it
// lists (the first listed_line_findings, and how many more) and the way
// the help file's table is not the one the source gives.
struct Recovery {
  std::vector<RecoveryGap> gaps;
  std::uint64_t unlisted = 0;
  std::string table_difference;  // empty when the table is the source's
  bool written = true;           // false when write refused a piece
  bool complete() const { return gaps.empty() && unlisted == 0 && table_difference.empty(); }
};

// Writes, in pieces to write, the help source the body behind the table of
// count entries was built from, in the encoding: each line the build copied
// with its line end, CR LF in code page 437, LF in UTF-8 (where the source
// ended in a line feed, its last line has none), and each byte as itself,
// or in UTF-8 as its glyph. The help file is read once from its start, in
// fixed memory. When the recovery is complete the source it wrote builds
// the help file byte for byte with that count and encoding; otherwise the
// gaps say what stands in the way, and each byte no source gives (a NUL, a
// byte 26, and in UTF-8 a line feed or carriage return inside a line) is
// written as it stands, in UTF-8 as its glyph, which the build refuses at
// its place. Stops when write returns false.
Recovery recover_source(ByteSource& help_file, int count, Encoding encoding,
                        const std::function<bool(std::string_view)>& write);

}  // namespace quillix
