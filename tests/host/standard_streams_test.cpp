// Standard output written through one checked buffer, in a child whose
// standard output is a pipe, a full device or closed.
#include "host/standard_streams.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <string>

namespace quillix::host {
namespace {

enum class Target { pipe, full, closed };

struct Outcome {
  int finish_error = -1;  // what finish gave
  bool wrote = false;     // what the last write gave
  std::string output;     // what reached the pipe
};

// Runs the writes in a child with standard output on the target: each of
// pieces is written, then the output finished.
Outcome run_child(Target target, const std::vector<std::string>& pieces) {
  int results[2];
  int output[2];
  EXPECT_EQ(::pipe(results), 0);
  EXPECT_EQ(::pipe(output), 0);
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::close(results[0]);
    ::close(output[0]);
    if (target == Target::pipe) ::dup2(output[1], STDOUT_FILENO);
    if (target == Target::full) ::dup2(::open("/dev/full", O_WRONLY), STDOUT_FILENO);
    if (target == Target::closed) ::close(STDOUT_FILENO);
    ::close(output[1]);
    int report[2] = {0, 0};
    {
      CheckedStandardOutput out;
      bool wrote = true;
      for (const std::string& piece : pieces) wrote = out.write(piece);
      report[0] = out.finish();
      report[1] = wrote ? 1 : 0;
    }
    const bool sent = ::write(results[1], report, sizeof report) == static_cast<ssize_t>(sizeof report);
    ::_exit(sent ? 0 : 1);
  }
  ::close(results[1]);
  ::close(output[1]);
  Outcome outcome;
  char buffer[4096];
  for (ssize_t n; (n = ::read(output[0], buffer, sizeof buffer)) > 0;) outcome.output.append(buffer, n);
  int report[2] = {-1, 0};
  EXPECT_EQ(::read(results[0], report, sizeof report), static_cast<ssize_t>(sizeof report));
  ::close(results[0]);
  ::close(output[0]);
  int status = 0;
  ::waitpid(pid, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  outcome.finish_error = report[0];
  outcome.wrote = report[1] != 0;
  return outcome;
}

struct OutputCase {
  const char* name;
  Target target;
  std::vector<std::string> pieces;
  int finish_error;
  bool wrote;
};

TEST(CheckedStandardOutput, WritesAllOrKeepsTheFirstError) {
  const std::string large(200000, 'x');  // more than the buffer holds
  const OutputCase cases[] = {
      {"small pieces, in order, at the finish", Target::pipe, {"one ", "two ", "three"}, 0, true},
      {"a piece larger than the buffer, between small ones", Target::pipe, {"a", large, "b"}, 0, true},
      {"nothing at all", Target::pipe, {}, 0, true},
      {"a full device: the error at the finish", Target::full, {"abc"}, ENOSPC, true},
      {"a full device: a large write fails at once", Target::full, {large, "more"}, ENOSPC, false},
      {"closed, and nothing written: no error", Target::closed, {}, 0, true},
      {"closed, and something written", Target::closed, {"abc"}, EBADF, true},
  };
  for (const OutputCase& c : cases) {
    SCOPED_TRACE(c.name);
    const Outcome outcome = run_child(c.target, c.pieces);
    EXPECT_EQ(outcome.finish_error, c.finish_error);
    EXPECT_EQ(outcome.wrote, c.wrote);
    std::string expected;
    if (c.target == Target::pipe) {
      for (const std::string& piece : c.pieces) expected += piece;
    }
    EXPECT_EQ(outcome.output, expected);
  }
}

}  // namespace
}  // namespace quillix::host
