#pragma once
#include <string>
#include <string_view>

#include "format/help_file_verify.h"
#include "format/source_check.h"

namespace quillix::cli {

// A file name as the findings and verdicts show it: as it is, unless a
// control character in it (a line feed) would split the line; then quoted
// for the shell.
std::string shown_name(std::string_view name);

// The name of a help source given as "-": standard input, named so in
// every message of both programs.
inline const std::string standard_input_name = "<stdin>";
std::string source_name(const std::string& given);

// "FILE:LINE:COLUMN: warning: text", as compilers write findings and
// editors jump to them.
std::string format_finding(const std::string& file, const Finding& finding);
// The one-line summary: messages, their sizes, the file sizes and how much
// of what a 16-bit offset reaches the help file uses.
std::string format_summary(const std::string& file, const SourceSummary& summary);

// The verdict as one line: "FILE: as quillix builds it from SOURCE with N
// entries", or the difference.
std::string describe(const Verdict& verdict, const std::string& file, const std::string& source, int count);

}  // namespace quillix::cli
