#pragma once
#include <optional>
#include <string>

#include "format/source_encoding.h"
#include "host/input_file.h"
#include "inspect/help_table.h"
#include "inspect/report.h"

namespace quillix::inspect {

// The help author's tools, each giving the exit status. They read whole
// files once from the start, as the build writes and reads them, so
// memory stays the same whatever the files' size. A help source named "-"
// is standard input.

// A read that failed after the file was opened: the file's name and the
// error number.
struct ReadError {
  std::string path;
  int error;
};

// Findings about the help source at path (and the count, where given), read
// in the encoding: the check quillix-build makes, word for word; strict
// counts warnings as errors.
int check(Output& out, const std::string& path, std::optional<int> count, bool strict, Encoding encoding);
// Whether the help file at path is byte for byte what quillix builds from
// the source, read in the encoding, with count entries.
int verify(Output& out, const std::string& path, int count, const std::string& source_path,
           Encoding encoding);
// Writes the help source the body behind the table of file was built from,
// in the encoding, and says what of it no source gives back.
int recover(Output& out, host::InputFile& file, const std::string& path, const HelpTable& table,
            Encoding encoding);

}  // namespace quillix::inspect
