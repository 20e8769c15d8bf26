#pragma once
#include <string>

namespace quillix::testing {

struct RunOptions {
  std::string input;          // standard input's bytes (a file)
  std::string directory;      // working directory
  long file_size_limit = -1;  // RLIMIT_FSIZE in bytes, -1 for none
};

struct RunResult {
  int exit_status = -1;  // -1 when ended by a signal
  std::string output;    // everything written to standard output
};

// Runs the built program without a controlling terminal, with standard input
// from a file holding options.input and standard output captured.
RunResult run_quillix(const RunOptions& options);

}  // namespace quillix::testing
