#pragma once
#include <sys/types.h>
#include <termios.h>

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace quillix::testing {

// How a program is started without a controlling terminal: its standard
// streams, folder, limits, environment and user. Standard output is a pipe
// the test reads, unless it is a file of the run's own (output_to_file), a
// file named (output_file, for appending when append_output) or closed.
struct RunOptions {
  std::string input{};        // standard input's bytes (a file)
  std::string directory{};    // working directory
  long file_size_limit = -1;  // RLIMIT_FSIZE in bytes, -1 for none
  long memory_limit = -1;     // RLIMIT_AS in bytes, -1 for none
  // Standard streams the program is started without.
  bool close_input = false;
  bool close_output = false;
  bool close_errors = false;
  // Standard output to this file instead of being captured.
  std::string output_file{};
  std::vector<std::string> arguments{};  // after the program's name
  // Variables set in the program's environment.
  std::vector<std::pair<std::string, std::string>> environment{};
  // The program run: quillix unless named (a path, or a name looked up in PATH).
  std::string program{};
  bool append_output = false;   // output_file opened for appending (>> FILE)
  bool output_to_file = false;  // a regular file of the run's own, read back as the output
  bool as_other_user = false;   // as root, run as nobody (65534); otherwise as the user
  // Opened as descriptor 3 for writing, then removed: a deleted file the
  // program has open, whose bytes come back in RunResult::deleted.
  bool deleted_file_on_3 = false;
  // Runs in the child just before the program takes its place (same
  // process, so getpid() is the program's).
  std::function<void()> before_exec{};
};

struct RunResult {
  int exit_status = -1;  // -1 when ended by a signal
  int signal = 0;        // the signal that ended it, if one did
  std::string output;    // everything written to standard output
  std::string errors;    // everything written to standard error
  std::string deleted;   // what descriptor 3's deleted file holds at the end
  long peak_kib = 0;     // its peak resident memory
  // Where standard input stood when the run ended: the next program sharing
  // it reads on from there.
  long long input_offset = -1;
};

// Runs the built program without a controlling terminal, with standard input
// from a file holding options.input and standard output captured. Anything
// on standard error is a test failure (the program writes nothing there; a
// sanitizer does) unless errors_allowed.
RunResult run_quillix(const RunOptions& options, bool errors_allowed = false);

// Runs options.program (quillix-build, quillix-inspect, an editor) as
// run_quillix runs quillix, its standard error kept apart and allowed;
// during(pid) runs while it does. No core file is left by a signal.
RunResult run_command(const RunOptions& options, const std::function<void(pid_t)>& during = {});

// A shell command line run by sh in the folder, as a user types it, its
// standard error kept apart.
RunResult run_shell(const std::string& directory, const std::string& command_line);

// Starts the built program in the background like run_quillix; the run
// goes on while during() runs, and is waited for after it.
RunResult run_quillix_while(const RunOptions& options, const std::function<void()>& during);

// The built program without a terminal, its standard input a pipe the test
// writes to as the run goes (O_NONBLOCK set on it when asked, as a program
// before it may leave it) and its standard output read as it comes.
class PipedRun {
 public:
  PipedRun(const std::string& directory, bool nonblocking_input);
  ~PipedRun();
  PipedRun(const PipedRun&) = delete;
  PipedRun& operator=(const PipedRun&) = delete;

  // The output since the start, read until text has come or the run ended.
  std::string read_until(const std::string& text);
  // Waits until the program sleeps in a call to the host (it waits for
  // input); false when it ended instead.
  bool wait_until_asleep();
  void write_input(const std::string& bytes);
  // Closes the input and waits for the end of the run.
  RunResult finish();

 private:
  std::string errors_path_;
  int input_ = -1;
  int output_ = -1;
  int pid_ = -1;
  std::string output_so_far_;
};

struct TerminalRun {
  int exit_status = -1;  // -1 when ended by a signal
  int signal = 0;
  std::string screen;  // every byte the program sent to the terminal
  bool modes_given_back = false;
};

// How the built program is started on a pseudo-terminal.
struct TerminalOptions {
  std::string term = "xterm-256color";
  int rows = 25;
  int columns = 80;
  long memory_limit = -1;
  // Variables set in the program's environment besides TERM (TERMINFO, LC_ALL …).
  std::vector<std::pair<std::string, std::string>> environment{};
  std::vector<std::string> arguments{};  // after the program's name
  // Standard output to this file (made new) instead of the terminal.
  std::string output_file{};
  // Standard input the terminal opened for reading only.
  bool read_only_input = false;
  // The terminal is the controlling terminal of the program's session
  // (false: a session without one, as setsid makes).
  bool controlling_terminal = true;
  // The program runs as a user who cannot open the terminal by its name,
  // as after su: as root, the program is run as nobody (65534); otherwise
  // the terminal's node is made unreadable to its owner.
  bool terminal_of_another_user = false;
  // A signal ignored when the program starts (0: none).
  int ignored_signal = 0;
  // The program as a job of a shell with job control: in a process group of
  // its own, in the foreground, its parent in the terminal's session (so
  // that a stop stops it). Otherwise it leads the terminal's session itself.
  bool as_job = false;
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
  // The bytes read until text has come and then on until nothing more
  // comes: everything one keystroke makes the program send.
  std::string read_through(const std::string& text);
  // Waits for the end of the run, pressing a key at the key prompt; the
  // rest of what was sent goes to the screen.
  TerminalRun finish(std::string screen);
  // The program's process, to send signals to.
  int program_pid() const { return program_pid_; }
  // The terminal's modes as they are now.
  termios modes() const;

 private:
  bool read_some(std::string& into, int timeout_ms);
  int master_ = -1;
  int slave_ = -1;
  // Whether the program has ended (its status is then kept).
  bool ended();
  int pid_ = -1;  // the program, or the job's parent that gives its status
  int program_pid_ = -1;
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
