#pragma once
#include <utility>

#include "failure/run_failure.h"

namespace quillix::testing {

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

}  // namespace quillix::testing
