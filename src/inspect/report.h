#pragma once
#include <string>

#include "cli/streams.h"

namespace quillix::inspect {

// The exit statuses: every entry readable (the check found no error, the
// help file is as built); some entry not (an error, a difference); a usage
// error, a file that cannot be read, or a write error on standard output.
inline constexpr int all_readable = 0;
inline constexpr int some_unreadable = 1;
inline constexpr int usage_error = 2;

// The run's streams: its answer on standard output, every write checked,
// and its messages on standard error.
using Output = cli::Streams;

// Writes the text printf makes of format and its arguments; false once the
// output has failed.
__attribute__((format(printf, 2, 3))) bool print(Output& out, const char* format, ...);

// Says on the error stream, under the program's name, what is wrong with
// the command line, and where help is; usage_error.
int fail_usage(Output& out, const std::string& message);
// Says that path cannot be read, and why; usage_error.
int cannot_read(Output& out, const std::string& path, const std::string& why);
// Says message on the error stream, under the program's name.
void say(Output& out, const std::string& message);

extern const char* const try_help;

}  // namespace quillix::inspect
