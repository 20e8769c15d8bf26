#pragma once
#include <string>

#include "failure/failure_location.h"

namespace quillix {

inline constexpr const char* module_name_field = "QUILLIX ";

// The one-line failure report for failure n, line ends included:
// CR LF, text, " in ", "module ", "QUILLIX ", " at address ", AAAA:PPPP, CR LF.
std::string format_failure_report(int n, FailureLocation location);

}  // namespace quillix
