#pragma once
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace quillix::testing {

struct RunOptions {
  std::string input;          // standard input's bytes (a file)
  std::string directory;      // working directory
  long file_size_limit = -1;  // RLIMIT_FSIZE in bytes, -1 for none
  long memory_limit = -1;     // RLIMIT_AS in bytes, -1 for none
  // Standard streams the program is started without.
  bool close_input = false;
  bool close_output = false;
  bool close_errors = false;
};

struct RunResult {
  int exit_status = -1;  // -1 when ended by a signal
  int signal = 0;        // the signal that ended it, if one did
  std::string output;    // everything written to standard output
  std::string errors;    // everything written to standard error
};

// Runs the built program without a controlling terminal, with standard input
// from a file holding options.input and standard output captured. Anything
// on standard error is a test failure (the program writes nothing there; a
// sanitizer does) unless errors_allowed.
RunResult run_quillix(const RunOptions& options, bool errors_allowed = false);

// Starts the built program in the background like run_quillix; the run
// goes on while during() runs, and is waited for after it.
RunResult run_quillix_while(const RunOptions& options, const std::function<void()>& during);

struct TerminalRun {
  int exit_status = -1;  // -1 when ended by a signal
  int signal = 0;
  std::string screen;  // every byte the program sent to the terminal
  bool modes_given_back = false;
};

// How the program is started on a pseudo-terminal.
struct TerminalOptions {
  std::string term = "xterm-256color";
  int rows = 25;
  int columns = 80;
  long memory_limit = -1;
  // Variables set in the program's environment besides TERM (TERMINFO, LC_ALL …).
  std::vector<std::pair<std::string, std::string>> environment;
};

// The built program on a new pseudo-terminal (25 x 80 unless told) as its
// controlling terminal, standard input and output, typed to and read from
// as it runs.
class PseudoTerminal {
 public:
  PseudoTerminal(const std::string& directory, const std::string& term, long memory_limit = -1);
  PseudoTerminal(const std::string& directory, const TerminalOptions& options);
  ~PseudoTerminal();
  PseudoTerminal(const PseudoTerminal&) = delete;
  PseudoTerminal& operator=(const PseudoTerminal&) = delete;

  void type(const std::string& bytes);
  // The window takes a new size (the program is told by SIGWINCH).
  void resize(int rows, int columns);
  // Sends the program a signal.
  void signal(int sig);
  // The bytes the program sent since the last call, read until text has
  // come (or, with empty text, until nothing more comes for a moment).
  std::string read_until(const std::string& text);
  // Waits for the end of the run, pressing a key at the key prompt; the
  // rest of what was sent goes to the screen.
  TerminalRun finish(std::string screen);

 private:
  bool read_some(std::string& into, int timeout_ms);
  int master_ = -1;
  int slave_ = -1;
  // Whether the program has ended (its status is then kept).
  bool ended();
  int pid_ = -1;
  std::optional<int> status_;
  std::string modes_before_;
};

// Runs the built program on a new pseudo-terminal of rows x columns as its
// controlling terminal, standard input and output, with TERM as given.
// The keys are typed once the first prompt shows; once the key prompt
// shows, a key is pressed until the run ends.
TerminalRun run_on_pseudo_terminal(const std::string& directory, const std::string& keys,
                                   long memory_limit = -1, const std::string& term = "xterm-256color");

}  // namespace quillix::testing
