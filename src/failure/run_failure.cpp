/*
 * Throws a failure as its number; the enum's byte type makes the cast lossless.
 */
#include "failure/run_failure.h"

namespace quillix {

void raise_failure(Failure failure) { throw RunFailure{static_cast<std::uint8_t>(failure)}; }

}  // namespace quillix
