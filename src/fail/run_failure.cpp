/*
 * Throws run failures by number, keeping only the low eight bits.
 */
#include "fail/run_failure.h"

namespace quillix {

void raise_failure(int n) { throw RunFailure{static_cast<std::uint8_t>(n)}; }

}  // namespace quillix
