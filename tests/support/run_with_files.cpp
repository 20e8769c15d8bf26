#include "support/run_with_files.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <stdexcept>

#include "support/other_user.h"
#include "support/temp_dir.h"

namespace quillix::testing {
namespace {

void set_limit(int resource, long limit) {
  if (limit < 0) return;
  const rlimit value{static_cast<rlim_t>(limit), static_cast<rlim_t>(limit)};
  ::setrlimit(resource, &value);
}

void read_all(int fd, std::string& into) {
  char buffer[65536];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    into.append(buffer, static_cast<std::size_t>(n));
  }
}

}  // namespace

Outcome run_program(const How& how, const std::function<void(pid_t)>& during) {
  TempDir scratch;
  write_file(scratch.file("in"), how.input);
  int out_pipe[2] = {-1, -1};
  if (how.output_to_pipe && ::pipe(out_pipe) != 0) throw std::runtime_error("pipe failed");
  const int deleted =
      how.deleted_file_on_3 ? ::open(scratch.file("deleted").c_str(), O_RDWR | O_CREAT | O_TRUNC, 0600) : -1;
  if (how.deleted_file_on_3) ::unlink(scratch.file("deleted").c_str());
  const pid_t pid = ::fork();
  if (pid < 0) throw std::runtime_error("fork failed");
  if (pid == 0) {
    ::setsid();
    const int in = ::open(scratch.file("in").c_str(), O_RDONLY);
    const int out = how.output_to_pipe ? out_pipe[1]
                    : !how.output_appended_to.empty()
                        ? ::open(how.output_appended_to.c_str(), O_WRONLY | O_APPEND)
                        : ::open(scratch.file("out").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const int err = ::open(scratch.file("err").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (in < 0 || out < 0 || err < 0) ::_exit(126);
    ::dup2(in, 0);
    ::dup2(out, 1);
    ::dup2(err, 2);
    if (deleted >= 0 && deleted != 3) {
      ::dup2(deleted, 3);
      ::close(deleted);
    }
    for (const int fd : {in, out, err, out_pipe[0]}) {
      if (fd > 3) ::close(fd);
    }
    if (how.input_closed) ::close(0);
    if (how.output_closed) ::close(1);
    if (!how.directory.empty() && ::chdir(how.directory.c_str()) != 0) ::_exit(126);
    for (const auto& [name, value] : how.environment) ::setenv(name.c_str(), value.c_str(), 1);
    set_limit(RLIMIT_FSIZE, how.file_size_limit);
    set_limit(RLIMIT_AS, how.memory_limit);
    set_limit(RLIMIT_CORE, 0);
    if (how.as_other_user) become_other_user();
    if (how.before_exec) how.before_exec();
    std::vector<char*> argv{const_cast<char*>(how.program.c_str())};
    for (const std::string& a : how.arguments) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    ::execv(how.program.c_str(), argv.data());
    ::_exit(127);
  }
  Outcome run;
  if (how.output_to_pipe) ::close(out_pipe[1]);
  if (during) during(pid);
  if (how.output_to_pipe) {
    read_all(out_pipe[0], run.out);
    ::close(out_pipe[0]);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  if (WIFEXITED(status)) run.status = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) run.signal = WTERMSIG(status);
  if (!how.output_to_pipe) run.out = read_file(scratch.file("out"));
  run.err = read_file(scratch.file("err"));
  if (deleted >= 0) {
    ::lseek(deleted, 0, SEEK_SET);
    read_all(deleted, run.deleted);
    ::close(deleted);
  }
  return run;
}

}  // namespace quillix::testing
