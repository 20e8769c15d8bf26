#pragma once
#include <optional>
#include <string>

#include "inspect/help_table.h"
#include "inspect/report.h"
#include "platform/input_file.h"

namespace quillix::inspect {

// The help author's tools, each giving the exit status. They read whole
// files once from the start, as the build writes and reads them, so
// memory stays the same whatever the files' size.

// A read that failed after the file was opened: the file's name and the
// error number.
struct ReadError {
  std::string path;
  int error;
};

// Findings about the help source at path (and the count, where given);
// strict counts warnings as errors.
int check(Output& out, const std::string& path, std::optional<int> count, bool strict);
// Whether the help file at path is byte for byte what quillix builds from
// the source with count entries.
int verify(Output& out, const std::string& path, int count, const std::string& source_path);
// Writes the body behind the table of file, the help source as the build
// copied it (in UTF-8, each byte as its glyph, where asked), and says what
// it cannot hold.
int recover(Output& out, host::InputFile& file, const std::string& path, const HelpTable& table, bool utf8);

}  // namespace quillix::inspect
