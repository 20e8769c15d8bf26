#pragma once
#include <string_view>

namespace quillix::host {

// Opens /dev/null on each of standard input, output and error that the
// program was started without (read for input, write for the others), so
// that no file the run opens takes their number and receives the dialogue
// or a report. Called first, before anything else is opened.
void open_closed_standard_streams();

// Writes bytes straight to standard output, without allocating: for the
// reports made before the console exists. False when they could not all be
// written.
bool write_standard_output(std::string_view bytes);

// Writes bytes to standard output and closes it, as a program that answers
// and ends does: the host's error number of the first write or close that
// failed, 0 when all went out.
int write_and_close_standard_output(std::string_view bytes);

// Writes bytes straight to standard error; what cannot be written is lost.
void write_standard_error(std::string_view bytes);

}  // namespace quillix::host
