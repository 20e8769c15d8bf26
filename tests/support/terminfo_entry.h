#pragma once
#include <string>
#include <vector>

namespace quillix::testing {

class TempDir;

// Compiles a terminfo entry of a test's own (its source as tic reads it,
// "use=" of an installed entry allowed) into a folder of dir, and gives
// that folder, to be the program's TERMINFO; empty when tic failed.
std::string compile_terminfo(const TempDir& dir, const std::string& source);

// A terminfo string as the terminal receives it, from its source form:
// "\E" is ESC, everything else as it is.
std::string escaped(const std::string& source);

// Every string the entry of term declares (in the folder terminfo, or the
// system's when empty), without padding, the parametrized ones with every
// parameter a screen of screen_rows x screen_columns can need; empty when there is no
// such entry.
std::vector<std::string> declared_sequences(const std::string& term, const std::string& terminfo,
                                            int screen_rows, int screen_columns);

// Where the bytes a terminal received hold something that is neither text
// (printable ASCII) nor one of the sequences: the bytes from there, shown
// escaped; empty when every byte is one or the other.
std::string first_undeclared(const std::string& received, const std::vector<std::string>& sequences);

}  // namespace quillix::testing
