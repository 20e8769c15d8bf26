/*
 * Makes the checked standard output once, when first asked for it.
 */
#include "cli/streams.h"

namespace quillix::cli {

host::CheckedStandardOutput& StandardStreams::output() {
  if (!output_) output_.emplace();
  return *output_;
}

}  // namespace quillix::cli
