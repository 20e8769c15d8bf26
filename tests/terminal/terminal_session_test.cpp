#include "terminal/terminal_session.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>

namespace quillix::terminal {
namespace {

struct SessionRun {
  std::string report;  // what body returned
  int status = 0;      // as waitpid gives it
  bool modes_given_back = false;
};

// Runs body in a child process that leads a session of its own on a new
// pseudo-terminal of 25 x 80, its standard input and output, with TERM set.
SessionRun in_a_session_on_a_terminal(const std::function<std::string(int master)>& body) {
  SessionRun run;
  const int master = ::posix_openpt(O_RDWR | O_NOCTTY);
  if (master < 0 || ::grantpt(master) != 0 || ::unlockpt(master) != 0) return {"no pseudo-terminal"};
  const std::string slave_name = ::ptsname(master);
  const int slave = ::open(slave_name.c_str(), O_RDWR | O_NOCTTY);
  termios before{};
  int report[2];
  if (slave < 0 || ::tcgetattr(slave, &before) != 0 || ::pipe(report) != 0) return {"no terminal"};
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::close(report[0]);
    ::setsid();
    winsize size{25, 80, 0, 0};
    if (::ioctl(slave, TIOCSCTTY, 0) != 0 || ::ioctl(slave, TIOCSWINSZ, &size) != 0) ::_exit(126);
    ::dup2(slave, STDIN_FILENO);
    ::dup2(slave, STDOUT_FILENO);
    ::close(slave);
    ::setenv("TERM", "xterm-256color", 1);
    const std::string text = body(master);
    const bool sent = ::write(report[1], text.data(), text.size()) == static_cast<ssize_t>(text.size());
    ::_exit(sent ? 0 : 126);
  }
  ::close(report[1]);
  char buffer[256];
  for (ssize_t n; (n = ::read(report[0], buffer, sizeof buffer)) > 0;) run.report.append(buffer, n);
  ::close(report[0]);
  ::waitpid(pid, &run.status, 0);
  termios after{};
  run.modes_given_back = ::tcgetattr(slave, &after) == 0 && std::memcmp(&before, &after, sizeof before) == 0;
  ::close(slave);
  ::close(master);
  return run;
}

// What a key or a change is, in a few letters.
std::string told(TerminalSession& session, const std::optional<KeyEvent>& key) {
  if (!key) return "end ";
  if (key->name == KeyName::character) return std::string(1, static_cast<char>(key->ch)) + " ";
  if (key->name != KeyName::terminal_changed) return std::string(text_of(key->name)) + " ";
  const std::optional<WindowSize> change = session.take_change();
  if (!change) return "changed-to-nothing ";
  return "changed-to-" + std::to_string(change->rows) + "x" + std::to_string(change->columns) + " ";
}

// The window changes after the console's last look at the flags and
// before its wait for a key begins: the wait still ends at once, with the
// change, before the keys typed after it.
TEST(TerminalSession, AChangeJustBeforeTheWaitForAKeyIsNotMissed) {
  const SessionRun run = in_a_session_on_a_terminal([](int master) {
    const std::unique_ptr<TerminalSession> session = TerminalSession::start();
    std::string text = session->take_change() ? "changed " : "unchanged ";
    winsize bigger{30, 100, 0, 0};
    ::ioctl(STDOUT_FILENO, TIOCSWINSZ, &bigger);
    ::raise(SIGWINCH);  // handled before raise returns
    if (::write(master, "xy", 2) != 2) return std::string("typing failed");
    for (int i = 0; i < 2; ++i) text += told(*session, session->keys().next_key());
    return text;
  });
  EXPECT_EQ(run.report, "unchanged changed-to-30x100 x ");
  EXPECT_TRUE(WIFEXITED(run.status) && WEXITSTATUS(run.status) == 0);
  EXPECT_TRUE(run.modes_given_back);
}

// A fault signal the program was started with ignored stays ignored when
// another process sends it, but a fault of the program itself cannot be
// ignored: the run still ends with the terminal given back, then dies of
// the signal.
TEST(TerminalSession, AFaultWithItsSignalIgnoredAtStartStillGivesTheTerminalBack) {
  const SessionRun run = in_a_session_on_a_terminal([](int) {
    ::signal(SIGILL, SIG_IGN);
    const std::unique_ptr<TerminalSession> session = TerminalSession::start();
    ::kill(::getpid(), SIGILL);  // sent: ignored
    __builtin_trap();            // a fault: SIGILL from the kernel
    return std::string("went on after the fault");
  });
  EXPECT_EQ(run.report, "");
  EXPECT_TRUE(WIFSIGNALED(run.status) && WTERMSIG(run.status) == SIGILL) << run.status;
  EXPECT_TRUE(run.modes_given_back);
}

}  // namespace
}  // namespace quillix::terminal
