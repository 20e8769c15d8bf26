#include "support/run_program.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

#include "support/temp_dir.h"

namespace quillix::testing {
namespace {

void set_limit(int resource, long limit) {
  if (limit < 0) return;
  rlimit value{static_cast<rlim_t>(limit), static_cast<rlim_t>(limit)};
  ::setrlimit(resource, &value);
}

void read_all(int fd, std::string& into) {
  char buffer[4096];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    into.append(buffer, static_cast<std::size_t>(n));
  }
}

void record_status(int status, int& exit_status, int& signal) {
  if (WIFEXITED(status)) exit_status = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) signal = WTERMSIG(status);
}

}  // namespace

RunResult run_quillix_while(const RunOptions& options, const std::function<void()>& during) {
  TempDir scratch;
  const std::string input_path = scratch.file("stdin");
  write_file(input_path, options.input);
  const std::string errors_path = scratch.file("stderr");
  int out_pipe[2];
  if (::pipe(out_pipe) != 0) throw std::runtime_error("pipe failed");

  const pid_t pid = ::fork();
  if (pid < 0) throw std::runtime_error("fork failed");
  if (pid == 0) {
    ::setsid();  // no controlling terminal: the program finds no screen
    const int in = ::open(input_path.c_str(), O_RDONLY);
    ::dup2(in, STDIN_FILENO);
    ::dup2(out_pipe[1], STDOUT_FILENO);
    const int errors = ::open(errors_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ::dup2(errors, STDERR_FILENO);
    for (int fd : {in, errors, out_pipe[0], out_pipe[1]}) {
      if (fd > STDERR_FILENO) ::close(fd);
    }
    if (!options.directory.empty() && ::chdir(options.directory.c_str()) != 0) ::_exit(126);
    set_limit(RLIMIT_FSIZE, options.file_size_limit);
    set_limit(RLIMIT_AS, options.memory_limit);
    if (options.close_input) ::close(STDIN_FILENO);
    if (options.close_output) ::close(STDOUT_FILENO);
    if (options.close_errors) ::close(STDERR_FILENO);
    ::execl(QUILLIX_PROGRAM, "quillix", static_cast<char*>(nullptr));
    ::_exit(127);
  }
  ::close(out_pipe[1]);
  during();
  RunResult result;
  read_all(out_pipe[0], result.output);
  ::close(out_pipe[0]);
  int status = 0;
  ::waitpid(pid, &status, 0);
  record_status(status, result.exit_status, result.signal);
  result.errors = read_file(errors_path);
  return result;
}

RunResult run_quillix(const RunOptions& options, bool errors_allowed) {
  RunResult result = run_quillix_while(options, [] {});
  // The program writes nothing to standard error; anything there is a
  // fault (a sanitizer's report, above all).
  if (!errors_allowed && !result.errors.empty())
    ADD_FAILURE() << "standard error of the run:\n" << result.errors;
  return result;
}

PseudoTerminal::PseudoTerminal(const std::string& directory, const std::string& term, long memory_limit)
    : PseudoTerminal(directory, TerminalOptions{term, 25, 80, memory_limit, {}}) {}

PseudoTerminal::PseudoTerminal(const std::string& directory, const TerminalOptions& options) {
  master_ = ::posix_openpt(O_RDWR | O_NOCTTY);
  if (master_ < 0 || ::grantpt(master_) != 0 || ::unlockpt(master_) != 0) throw std::runtime_error("no pty");
  const std::string slave_name = ::ptsname(master_);
  slave_ = ::open(slave_name.c_str(), O_RDWR | O_NOCTTY);
  winsize size{static_cast<unsigned short>(options.rows), static_cast<unsigned short>(options.columns), 0, 0};
  ::ioctl(slave_, TIOCSWINSZ, &size);
  termios before{};
  ::tcgetattr(slave_, &before);
  modes_before_.assign(reinterpret_cast<const char*>(&before), sizeof before);

  pid_ = ::fork();
  if (pid_ < 0) throw std::runtime_error("fork failed");
  if (pid_ == 0) {
    ::setsid();
    ::ioctl(slave_, TIOCSCTTY, 0);
    for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) ::dup2(slave_, fd);
    ::close(slave_);
    ::close(master_);
    if (::chdir(directory.c_str()) != 0) ::_exit(126);
    ::setenv("TERM", options.term.c_str(), 1);
    for (const auto& [name, value] : options.environment) ::setenv(name.c_str(), value.c_str(), 1);
    set_limit(RLIMIT_AS, options.memory_limit);
    ::execl(QUILLIX_PROGRAM, "quillix", static_cast<char*>(nullptr));
    ::_exit(127);
  }
}

PseudoTerminal::~PseudoTerminal() {
  if (pid_ > 0 && !ended()) {
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
  }
  ::close(slave_);
  ::close(master_);
}

bool PseudoTerminal::read_some(std::string& into, int timeout_ms) {
  pollfd ready{master_, POLLIN, 0};
  if (::poll(&ready, 1, timeout_ms) <= 0) return false;
  char buffer[4096];
  const ssize_t n = ::read(master_, buffer, sizeof buffer);
  if (n <= 0) return false;
  into.append(buffer, static_cast<std::size_t>(n));
  return true;
}

bool PseudoTerminal::ended() {
  if (pid_ > 0 && !status_) {
    int status = 0;
    if (::waitpid(pid_, &status, WNOHANG) == pid_) status_ = status;
  }
  return status_.has_value();
}

void PseudoTerminal::type(const std::string& bytes) {
  if (::write(master_, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size())) {
    throw std::runtime_error("typing failed");
  }
}

void PseudoTerminal::resize(int rows, int columns) {
  winsize size{static_cast<unsigned short>(rows), static_cast<unsigned short>(columns), 0, 0};
  ::ioctl(slave_, TIOCSWINSZ, &size);
}

void PseudoTerminal::signal(int sig) {
  if (pid_ > 0 && !ended()) ::kill(pid_, sig);
}

std::string PseudoTerminal::read_until(const std::string& text) {
  std::string got;
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (std::chrono::steady_clock::now() < give_up) {
    if (!text.empty() && got.find(text) != std::string::npos) break;
    if (!read_some(got, text.empty() ? 200 : 100) && (text.empty() || ended())) break;
  }
  return got;
}

TerminalRun PseudoTerminal::finish(std::string screen) {
  TerminalRun run;
  int status = 0;
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  for (;;) {
    read_some(screen, 100);
    if (ended()) {
      status = *status_;
      while (read_some(screen, 0)) {
      }
      break;
    }
    if (std::chrono::steady_clock::now() > give_up) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, &status, 0);
      break;
    }
    if (screen.find("Hit any key") != std::string::npos && ::write(master_, "x", 1) != 1) break;
  }
  pid_ = -1;
  record_status(status, run.exit_status, run.signal);
  termios after{};
  ::tcgetattr(slave_, &after);
  run.modes_given_back = modes_before_ == std::string(reinterpret_cast<const char*>(&after), sizeof after);
  run.screen = std::move(screen);
  return run;
}

TerminalRun run_on_pseudo_terminal(const std::string& directory, const std::string& keys, long memory_limit,
                                   const std::string& term) {
  PseudoTerminal terminal(directory, term, memory_limit);
  // Keys are typed once the first prompt shows: the terminal is in raw mode
  // by then, so the line discipline changes none of them. A run that ends
  // before it shows (out of memory) is waited for as it is.
  std::string screen = terminal.read_until("Enter source file:");
  if (screen.find("Enter source file:") != std::string::npos) terminal.type(keys);
  return terminal.finish(std::move(screen));
}

}  // namespace quillix::testing
