#pragma once
#include <string>
#include <vector>

#include "support/terminfo_source.h"

namespace quillix::testing {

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
