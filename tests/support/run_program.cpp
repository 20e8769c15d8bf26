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

TerminalRun run_on_pseudo_terminal(const std::string& directory, const std::string& keys, long memory_limit,
                                   const std::string& term) {
  const int master = ::posix_openpt(O_RDWR | O_NOCTTY);
  if (master < 0 || ::grantpt(master) != 0 || ::unlockpt(master) != 0) throw std::runtime_error("no pty");
  const std::string slave_name = ::ptsname(master);
  const int slave = ::open(slave_name.c_str(), O_RDWR | O_NOCTTY);
  winsize size{25, 80, 0, 0};
  ::ioctl(slave, TIOCSWINSZ, &size);
  termios before{};
  ::tcgetattr(slave, &before);

  const pid_t pid = ::fork();
  if (pid < 0) throw std::runtime_error("fork failed");
  if (pid == 0) {
    ::setsid();
    ::ioctl(slave, TIOCSCTTY, 0);
    for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) ::dup2(slave, fd);
    ::close(slave);
    ::close(master);
    if (::chdir(directory.c_str()) != 0) ::_exit(126);
    ::setenv("TERM", term.c_str(), 1);
    set_limit(RLIMIT_AS, memory_limit);
    ::execl(QUILLIX_PROGRAM, "quillix", static_cast<char*>(nullptr));
    ::_exit(127);
  }
  TerminalRun run;
  int status = 0;
  // Keys are typed once the first prompt shows: the terminal is in raw mode
  // by then, so the line discipline changes none of them.
  bool typed = false;
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  for (;;) {
    pollfd ready{master, POLLIN, 0};
    if (::poll(&ready, 1, 100) > 0) {
      char buffer[4096];
      const ssize_t n = ::read(master, buffer, sizeof buffer);
      if (n > 0) run.screen.append(buffer, static_cast<std::size_t>(n));
    }
    if (!typed && run.screen.find("Enter source file:") != std::string::npos) {
      typed = ::write(master, keys.data(), keys.size()) == static_cast<ssize_t>(keys.size());
    }
    if (::waitpid(pid, &status, WNOHANG) == pid) {
      pollfd rest{master, POLLIN, 0};
      char buffer[4096];
      ssize_t n = 0;
      while (::poll(&rest, 1, 0) > 0 && (n = ::read(master, buffer, sizeof buffer)) > 0) {
        run.screen.append(buffer, static_cast<std::size_t>(n));
      }
      break;
    }
    if (std::chrono::steady_clock::now() > give_up) {
      ::kill(pid, SIGKILL);
      ::waitpid(pid, &status, 0);
      break;
    }
    if (run.screen.find("Hit any key") != std::string::npos) {
      if (::write(master, "x", 1) != 1) break;
    }
  }
  record_status(status, run.exit_status, run.signal);
  termios after{};
  ::tcgetattr(slave, &after);
  run.modes_given_back = std::memcmp(&before, &after, sizeof before) == 0;
  ::close(slave);
  ::close(master);
  return run;
}

}  // namespace quillix::testing
