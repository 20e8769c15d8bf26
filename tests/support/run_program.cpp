/*
 * Starts a program in a child process and reports how it ended and what it wrote. run_command runs
 * it to its end over files and pipes, PipedRun keeps up a dialogue with it over two pipes, and
 * PseudoTerminal gives it a terminal whose other end the test holds. In each, the child sets up
 * its descriptors and directory after the fork and then becomes the program, while the parent
 * reads from the other side. A checked setup step that fails in the child shows as exit status 125
 * or 126, a failed exec as 127.
 */
#include "support/run_program.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

#include "support/other_user.h"
#include "support/temp_dir.h"

namespace quillix::testing {
namespace {

void set_limit(int resource, long limit) {
  // A negative limit leaves the inherited one in force, while 0 is a real limit, as used for core
  // files. The soft and the hard limit are set alike, so an ordinary program cannot raise it
  // again.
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

// Reads both pipes to their ends as they come, so that neither fills while
// the other is waited on; out may be -1, for an output that is no pipe.
void read_both(int out, std::string& output, int err, std::string& errors) {
  // poll skips entries with a negative descriptor, so -1 stands both for an output that is no pipe
  // and for a pipe already read to its end.
  pollfd fds[2] = {{out, POLLIN, 0}, {err, POLLIN, 0}};
  std::string* into[2] = {&output, &errors};
  while (fds[0].fd >= 0 || fds[1].fd >= 0) {
    if (::poll(fds, 2, -1) < 0) {
      if (errno == EINTR) continue;
      break;
    }
    for (int i = 0; i < 2; ++i) {
      // Any event leads to a read, a hang-up too: data may still lie in the pipe, and a read of 0
      // tells that it is used up.
      if (fds[i].fd < 0 || fds[i].revents == 0) continue;
      char buffer[65536];
      const ssize_t n = ::read(fds[i].fd, buffer, sizeof buffer);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) {
        ::close(fds[i].fd);
        fds[i].fd = -1;
        continue;
      }
      into[i]->append(buffer, static_cast<std::size_t>(n));
    }
  }
}

void record_status(int status, int& exit_status, int& signal) {
  if (WIFEXITED(status)) exit_status = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) signal = WTERMSIG(status);
}

[[noreturn]] void exec_program(const std::vector<std::string>& arguments,
                               const std::string& path = QUILLIX_PROGRAM) {
  // Without a slash rfind gives npos, and npos + 1 is 0, so the whole path is the name; "/bin/sh"
  // gives "sh".
  const std::string name = path.substr(path.rfind('/') + 1);
  std::vector<char*> argv{const_cast<char*>(name.c_str())};
  for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  ::execvp(path.c_str(), argv.data());
  ::_exit(127);
}

// The parent of a job: waits for it, then ends as it ended.
[[noreturn]] void end_as(pid_t job) {
  int status = 0;
  while (::waitpid(job, &status, 0) < 0) {
    if (errno != EINTR) ::_exit(126);
  }
  // The job's signal is raised again with its default action restored, so that whoever waits for
  // this process sees a death by signal and not an exit status.
  if (WIFSIGNALED(status)) {
    ::signal(WTERMSIG(status), SIG_DFL);
    ::kill(::getpid(), WTERMSIG(status));
  }
  ::_exit(WIFEXITED(status) ? WEXITSTATUS(status) : 126);
}

// Becomes a user who cannot open the terminal by its name; exits with 125
// when that cannot be had.
void leave_the_terminal_to_its_owner(const std::string& slave_name) {
  // Descriptors already open stay usable after the change of user; the open by name below has to
  // fail for the test to mean anything.
  become_other_user();
  const int by_name = ::open(slave_name.c_str(), O_RDWR | O_NOCTTY);
  if (by_name >= 0) ::_exit(125);
}

}  // namespace

RunResult run_command(const RunOptions& options, const std::function<void(pid_t)>& during) {
  TempDir scratch;
  const std::string input_path = scratch.file("stdin");
  write_file(input_path, options.input);
  const std::string output_path = options.output_to_file ? scratch.file("stdout") : options.output_file;
  int out_pipe[2] = {-1, -1};
  if (output_path.empty() && ::pipe(out_pipe) != 0) throw std::runtime_error("pipe failed");
  // Standard error is a pipe, which a file size limit does not cut.
  int err_pipe[2] = {-1, -1};
  if (::pipe(err_pipe) != 0) throw std::runtime_error("pipe failed");
  const std::string deleted_path = scratch.file("deleted");
  const int deleted = options.deleted_file_on_3
                          ? ::open(deleted_path.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0600)
                          : -1;
  // The name goes before the fork; the file lives on through its open descriptor, from which its
  // contents are read after the run.
  if (options.deleted_file_on_3) ::unlink(deleted_path.c_str());

  // Opened here and shared with the program, so that where it leaves its
  // standard input can be read after the run.
  const int in = ::open(input_path.c_str(), O_RDONLY | O_CLOEXEC);
  if (in < 0) throw std::runtime_error("cannot open the input");
  const pid_t pid = ::fork();
  if (pid < 0) throw std::runtime_error("fork failed");
  if (pid == 0) {
    ::setsid();  // no controlling terminal: the program finds no screen
    ::dup2(in, STDIN_FILENO);
    for (const auto& [name, value] : options.environment) ::setenv(name.c_str(), value.c_str(), 1);
    // The scratch file is truncated, the caller's is not: without append_output the program writes
    // over its old contents from the start.
    const int out =
        output_path.empty() ? out_pipe[1]
        : options.output_to_file
            ? ::open(output_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600)
            : ::open(output_path.c_str(), O_WRONLY | O_CREAT | (options.append_output ? O_APPEND : 0), 0600);
    if (out < 0) ::_exit(126);
    ::dup2(out, STDOUT_FILENO);
    ::dup2(err_pipe[1], STDERR_FILENO);
    // When the file already has number 3, dup2(3, 3) changes nothing and would leave close-on-exec
    // set.
    if (deleted == 3) ::fcntl(3, F_SETFD, 0);  // kept across the exec
    // Comes after the standard streams are in place, as 3 may be the number of a descriptor they
    // are copied from.
    if (deleted >= 0) ::dup2(deleted, 3);
    // A spare write end left open in the program would keep the parent from seeing the end of that
    // pipe. Descriptor 3 is spared when it carries the deleted file.
    for (int fd : {in, out, out_pipe[0], out_pipe[1], err_pipe[0], err_pipe[1], deleted}) {
      if (fd > 3 || (fd == 3 && deleted < 0)) ::close(fd);
    }
    if (!options.directory.empty() && ::chdir(options.directory.c_str()) != 0) ::_exit(126);
    set_limit(RLIMIT_FSIZE, options.file_size_limit);
    set_limit(RLIMIT_AS, options.memory_limit);
    set_limit(RLIMIT_CORE, 0);
    if (options.close_input) ::close(STDIN_FILENO);
    if (options.close_output) ::close(STDOUT_FILENO);
    if (options.close_errors) ::close(STDERR_FILENO);
    // Follows the opening of the files and the chdir, which the other user might not be allowed to
    // do.
    if (options.as_other_user) become_other_user();
    if (options.before_exec) options.before_exec();
    exec_program(options.arguments, options.program.empty() ? QUILLIX_PROGRAM : options.program);
  }
  RunResult result;
  // While the parent holds a write end itself, reading that pipe to its end would never finish.
  if (output_path.empty()) ::close(out_pipe[1]);
  ::close(err_pipe[1]);
  // The pipes are not read until during returns, so a program that fills one is held up until
  // then.
  if (during) during(pid);
  read_both(out_pipe[0], result.output, err_pipe[0], result.errors);
  int status = 0;
  rusage usage{};
  ::wait4(pid, &status, 0, &usage);
  record_status(status, result.exit_status, result.signal);
  result.peak_kib = usage.ru_maxrss;
  if (options.output_to_file) result.output = read_file(output_path);
  result.input_offset = ::lseek(in, 0, SEEK_CUR);
  ::close(in);
  if (deleted >= 0) {
    ::lseek(deleted, 0, SEEK_SET);
    read_all(deleted, result.deleted);
    ::close(deleted);
  }
  return result;
}

RunResult run_quillix_while(const RunOptions& options, const std::function<void()>& during) {
  return run_command(options, [&](pid_t) { during(); });
}

RunResult run_quillix(const RunOptions& options, bool errors_allowed) {
  RunResult result = run_command(options);
  // The program writes nothing to standard error; anything there is a
  // fault (a sanitizer's report, above all).
  if (!errors_allowed && !result.errors.empty())
    ADD_FAILURE() << "standard error of the run:\n" << result.errors;
  return result;
}

RunResult run_shell(const std::string& directory, const std::string& command_line) {
  return run_command({.directory = directory, .arguments = {"-c", command_line}, .program = "/bin/sh"});
}

PipedRun::PipedRun(const std::string& directory, bool nonblocking_input) {
  // Standard error goes to a file, which needs no reading during the dialogue and does not fill up
  // and block the program as a pipe could.
  errors_path_ = directory + "/stderr.of.run";
  int in_pipe[2];
  int out_pipe[2];
  if (::pipe(in_pipe) != 0 || ::pipe(out_pipe) != 0) throw std::runtime_error("pipe failed");
  // O_NONBLOCK belongs to the open pipe end, which the child's standard input shares through fork
  // and dup2. The write end kept here still blocks.
  if (nonblocking_input && ::fcntl(in_pipe[0], F_SETFL, ::fcntl(in_pipe[0], F_GETFL) | O_NONBLOCK) != 0) {
    throw std::runtime_error("fcntl failed");
  }
  pid_ = ::fork();
  if (pid_ < 0) throw std::runtime_error("fork failed");
  if (pid_ == 0) {
    ::setsid();  // no controlling terminal
    const int errors = ::open(errors_path_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (errors < 0 || ::chdir(directory.c_str()) != 0) ::_exit(126);
    ::dup2(in_pipe[0], STDIN_FILENO);
    ::dup2(out_pipe[1], STDOUT_FILENO);
    ::dup2(errors, STDERR_FILENO);
    // A program holding the write end of its own input would never see that input end.
    for (int fd : {in_pipe[0], in_pipe[1], out_pipe[0], out_pipe[1], errors}) {
      if (fd > STDERR_FILENO) ::close(fd);
    }
    exec_program({});
  }
  ::close(in_pipe[0]);
  ::close(out_pipe[1]);
  input_ = in_pipe[1];
  output_ = out_pipe[0];
}

PipedRun::~PipedRun() {
  // finish sets pid_ to -1, so a run it has waited for is not killed or waited for again.
  if (pid_ > 0) {
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
  }
  if (input_ >= 0) ::close(input_);
  ::close(output_);
}

std::string PipedRun::read_until(const std::string& text) {
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  // The search covers the output since the start of the run, so text that came earlier returns at
  // once. After 10 seconds, or at the end of the output, the caller gets what there is and must
  // check for the text itself.
  while (output_so_far_.find(text) == std::string::npos && std::chrono::steady_clock::now() < give_up) {
    pollfd ready{output_, POLLIN, 0};
    if (::poll(&ready, 1, 100) <= 0) continue;
    char buffer[4096];
    const ssize_t n = ::read(output_, buffer, sizeof buffer);
    if (n <= 0) break;
    output_so_far_.append(buffer, static_cast<std::size_t>(n));
  }
  return output_so_far_;
}

bool PipedRun::wait_until_asleep() {
  const std::string stat_path = "/proc/" + std::to_string(pid_) + "/stat";
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (std::chrono::steady_clock::now() < give_up) {
    // The state follows the command's name in parentheses.
    const std::string stat = read_file(stat_path);
    // The line reads like "123 (name) S ...". The name may itself hold a parenthesis, so the last
    // one is taken, and the state stands two places behind it.
    const std::size_t name_end = stat.rfind(')');
    if (name_end == std::string::npos || name_end + 2 >= stat.size()) return false;
    const char state = stat[name_end + 2];
    // S tells that the program sleeps, not in which call.
    if (state == 'S') return true;
    if (state == 'Z' || state == 'X') return false;
    ::usleep(1000);
  }
  return false;
}

void PipedRun::write_input(const std::string& bytes) {
  if (::write(input_, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size())) {
    throw std::runtime_error("writing the input failed");
  }
}

RunResult PipedRun::finish() {
  ::close(input_);
  // The input is closed before the output is read: a program that reads its input to the end would
  // otherwise wait for more, and this function for the program. The -1 keeps the destructor from
  // closing it twice.
  input_ = -1;
  // Read before waiting, so that a program blocked on a full pipe can go on and end.
  read_all(output_, output_so_far_);
  RunResult result;
  int status = 0;
  ::waitpid(pid_, &status, 0);
  pid_ = -1;
  record_status(status, result.exit_status, result.signal);
  result.output = output_so_far_;
  result.errors = read_file(errors_path_);
  return result;
}

PseudoTerminal::PseudoTerminal(const std::string& directory, const std::string& term, long memory_limit)
    : PseudoTerminal(directory, TerminalOptions{.term = term, .memory_limit = memory_limit}) {}

PseudoTerminal::PseudoTerminal(const std::string& directory, const TerminalOptions& options) {
  master_ = ::posix_openpt(O_RDWR | O_NOCTTY);
  if (master_ < 0 || ::grantpt(master_) != 0 || ::unlockpt(master_) != 0) throw std::runtime_error("no pty");
  const std::string slave_name = ::ptsname(master_);
  // Kept open for the object's life, so that the modes can still be read here after the program
  // has ended.
  slave_ = ::open(slave_name.c_str(), O_RDWR | O_NOCTTY);
  winsize size{static_cast<unsigned short>(options.rows), static_cast<unsigned short>(options.columns), 0, 0};
  ::ioctl(slave_, TIOCSWINSZ, &size);
  termios before{};
  ::tcgetattr(slave_, &before);
  modes_before_.assign(reinterpret_cast<const char*>(&before), sizeof before);
  const int read_only = options.read_only_input ? ::open(slave_name.c_str(), O_RDONLY | O_NOCTTY) : -1;
  if (options.read_only_input && read_only < 0) throw std::runtime_error("no read-only terminal");
  // An ordinary user owns the terminal: its node is closed to everyone.
  if (options.terminal_of_another_user && ::geteuid() != 0 && ::fchmod(slave_, 0) != 0) {
    throw std::runtime_error("chmod of the terminal failed");
  }
  // The other user runs a copy it can reach; a test checks first that
  // there is one (runnable_by_other_user) and skips without it.
  std::string why_not;
  const std::string path =
      options.terminal_of_another_user ? runnable_by_other_user(QUILLIX_PROGRAM, why_not) : QUILLIX_PROGRAM;
  if (path.empty()) throw std::runtime_error(why_not);
  // Brings the process id of a job, which is a grandchild, back to this process.
  int job_pid[2];
  if (::pipe(job_pid) != 0) throw std::runtime_error("pipe failed");

  pid_ = ::fork();
  if (pid_ < 0) throw std::runtime_error("fork failed");
  if (pid_ == 0) {
    ::close(job_pid[0]);
    ::setsid();
    // Possible because setsid has just made the child a session leader without a terminal.
    if (options.controlling_terminal) ::ioctl(slave_, TIOCSCTTY, 0);
    const int input = options.read_only_input ? read_only : slave_;
    const int output = options.output_file.empty()
                           ? slave_
                           : ::open(options.output_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
    if (input < 0 || output < 0) ::_exit(126);
    ::dup2(input, STDIN_FILENO);
    ::dup2(output, STDOUT_FILENO);
    ::dup2(slave_, STDERR_FILENO);
    for (int fd : {input, output, slave_, master_}) {
      if (fd > STDERR_FILENO) ::close(fd);
    }
    if (::chdir(directory.c_str()) != 0) ::_exit(126);
    ::setenv("TERM", options.term.c_str(), 1);
    for (const auto& [name, value] : options.environment) ::setenv(name.c_str(), value.c_str(), 1);
    set_limit(RLIMIT_AS, options.memory_limit);
    if (options.terminal_of_another_user) leave_the_terminal_to_its_owner(slave_name);
    pid_t program = 0;
    if (options.as_job) {
      program = ::fork();
      if (program < 0) ::_exit(126);
      // Both sides of the fork call setpgid, so the group exists whichever of them runs first.
      if (program > 0) {
        ::setpgid(program, program);
        if (::write(job_pid[1], &program, sizeof program) != sizeof program) ::_exit(126);
        ::close(job_pid[1]);
        end_as(program);
      }
      // In the foreground, as a shell puts its job there.
      ::setpgid(0, 0);
      sigset_t stop_on_output;
      sigset_t before_mask;
      sigemptyset(&stop_on_output);
      sigaddset(&stop_on_output, SIGTTOU);
      // The new group is in the background until tcsetpgrp succeeds, and the call would raise
      // SIGTTOU and stop it. The old mask is put back because exec keeps the mask.
      sigprocmask(SIG_BLOCK, &stop_on_output, &before_mask);
      if (::tcsetpgrp(STDERR_FILENO, ::getpgrp()) != 0) ::_exit(126);
      sigprocmask(SIG_SETMASK, &before_mask, nullptr);
    }
    ::close(job_pid[1]);
    if (options.ignored_signal != 0) ::signal(options.ignored_signal, SIG_IGN);
    exec_program(options.arguments, path.c_str());
  }
  ::close(job_pid[1]);
  if (read_only >= 0) ::close(read_only);
  program_pid_ = pid_;
  if (options.as_job) {
    pid_t program = 0;
    // A child that ended before sending its id gives a short read, and the -1 is passed over by
    // the kill calls.
    if (::read(job_pid[0], &program, sizeof program) != sizeof program) program = -1;
    program_pid_ = program;
  }
  ::close(job_pid[0]);
}

termios PseudoTerminal::modes() const {
  termios now{};
  ::tcgetattr(slave_, &now);
  return now;
}

PseudoTerminal::~PseudoTerminal() {
  if (pid_ > 0 && !ended()) {
    // A job still running is killed with its parent.
    if (program_pid_ > 0 && program_pid_ != pid_) ::kill(-program_pid_, SIGKILL);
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
  // waitpid hands the status out once, so it is kept in status_ and later calls do not wait again.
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
  // An ended program gets no signal, as its process id may belong to another by then.
  if (pid_ > 0 && !ended()) ::kill(pid_, sig);
}

std::string PseudoTerminal::read_until(const std::string& text) {
  std::string got;
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (std::chrono::steady_clock::now() < give_up) {
    if (!text.empty() && got.find(text) != std::string::npos) break;
    // With a text, silence ends the loop only once the program has ended; with an empty text, 200
    // ms of silence is enough.
    if (!read_some(got, text.empty() ? 200 : 100) && (text.empty() || ended())) break;
  }
  return got;
}

std::string PseudoTerminal::read_through(const std::string& text) {
  std::string got = read_until(text);
  return got + read_until("");
}

TerminalRun PseudoTerminal::finish(std::string screen) {
  TerminalRun run;
  int status = 0;
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  for (;;) {
    read_some(screen, 100);
    if (ended()) {
      status = *status_;
      // The program's last output may still be unread when its end is noticed; a timeout of 0
      // takes it without waiting.
      while (read_some(screen, 0)) {
      }
      break;
    }
    if (std::chrono::steady_clock::now() > give_up) {
      if (program_pid_ > 0 && program_pid_ != pid_) ::kill(-program_pid_, SIGKILL);
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, &status, 0);
      break;
    }
    // The text stays in screen once it has come, so another key is sent on each pass until the
    // program ends.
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
