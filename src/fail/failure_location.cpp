/*
 * Keeps one process-wide position, overwritten at each call site and paired with the code area on
 * request.
 */
#include "fail/failure_location.h"

namespace quillix {
namespace {
std::uint16_t current_position = 0;
}

void enter_call_site(std::uint16_t position) { current_position = position; }

FailureLocation current_failure_location() { return {main_run_code_area, current_position}; }

}  // namespace quillix
