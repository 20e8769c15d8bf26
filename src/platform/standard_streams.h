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

}  // namespace quillix::host
