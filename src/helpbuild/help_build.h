#pragma once
#include "files/open_files.h"
#include "helpbuild/answer_record.h"

namespace quillix {

inline constexpr int help_source_number = 1;
inline constexpr int help_file_number = 2;

// Builds the help file from the help source named in the answers: the copy
// pass writes a placeholder table and every source line with CR LF while it
// locates the messages; the table pass overwrites the placeholder with the
// (offset, length) entries, under file numbers 1 and 2 of files. Any
// failure stops the run where it happens, the files left for the orderly
// stop to close.
void build_help_file(OpenFiles& files, const AnswerRecord& answers);

}  // namespace quillix
