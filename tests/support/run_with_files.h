#pragma once
#include <sys/types.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace quillix::testing {

// How a built program is started without a controlling terminal: its
// arguments and folder, what its standard streams are, its limits and its
// user.
struct How {
  std::vector<std::string> arguments{};
  std::string directory{};
  std::string input{};         // standard input's bytes, from a file
  long file_size_limit = -1;   // RLIMIT_FSIZE in bytes, -1 for none
  long memory_limit = -1;      // RLIMIT_AS in bytes, -1 for none
  bool as_other_user = false;  // as root, run as nobody (65534); otherwise as the user
  std::string program = QUILLIX_BUILD;
  // Variables set in the program's environment.
  std::vector<std::pair<std::string, std::string>> environment{};
  // Standard output is a file of the run's own, unless it is a pipe the
  // test reads, a file opened for appending (>> FILE), or closed (>&-).
  bool output_to_pipe = false;
  std::string output_appended_to{};
  bool output_closed = false;
  bool input_closed = false;  // <&-
  // Opened as descriptor 3 for writing, then removed: a deleted file the
  // program has open, whose bytes come back in Outcome::deleted.
  bool deleted_file_on_3 = false;
  // Runs in the child just before the program takes its place (same
  // process, so getpid() is the program's).
  std::function<void()> before_exec{};
};

struct Outcome {
  int status = -1;  // -1 when ended by a signal
  int signal = 0;
  std::string out;      // standard output (empty when it went elsewhere)
  std::string err;      // standard error
  std::string deleted;  // what descriptor 3's deleted file holds at the end
};

// Runs the program as told, its standard output and standard error kept
// apart; during(pid) runs while it does. No core file is left by a signal.
Outcome run_program(const How& how, const std::function<void(pid_t)>& during = {});

}  // namespace quillix::testing
