#pragma once
#include <ostream>
#include <utility>

#include "failure/failure_table.h"
#include "failure/run_failure.h"

namespace quillix {

// A failure in a test's messages: its number and its text.
inline void PrintTo(Failure failure, std::ostream* os) {
  *os << static_cast<int>(failure) << " \"" << failure_text(failure) << '"';
}

namespace testing {

// The number of the run failure that calling f raises, or 0 when f returns
// (failure numbers run from 1 to 255).
template <typename F>
int failure_of(F&& f) {
  try {
    std::forward<F>(f)();
  } catch (const RunFailure& failure) {
    return failure.number;
  }
  return 0;
}

}  // namespace testing
}  // namespace quillix
