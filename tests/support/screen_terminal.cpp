#include "support/screen_terminal.h"

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <sstream>
#include <thread>

#include "support/screen_rows.h"
#include "support/temp_dir.h"

namespace quillix::testing {
namespace {

constexpr auto poll_interval = std::chrono::milliseconds(20);

// Runs a program with its arguments as they are (no shell between, so any
// byte can be typed) and gives its exit status.
int run(const std::vector<std::string>& argv, const std::string& sockets) {
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::setenv("SCREENDIR", sockets.c_str(), 1);
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    ::execvp(args[0], args.data());
    ::_exit(127);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace

bool ScreenTerminal::available() { return std::system("command -v screen >/dev/null 2>&1") == 0; }

ScreenTerminal::ScreenTerminal(const std::string& directory, const std::string& command)
    : directory_(directory),
      sockets_(directory + "/screens"),
      name_("quillix-" + std::to_string(::getpid())) {
  ::mkdir(sockets_.c_str(), 0700);  // screen refuses a socket folder others may enter
  pid_ = ::fork();
  if (pid_ == 0) {
    ::setsid();
    ::setenv("SCREENDIR", sockets_.c_str(), 1);
    if (::chdir(directory.c_str()) != 0) ::_exit(126);
    ::execlp("screen", "screen", "-D", "-m", "-S", name_.c_str(), "-c", "/dev/null", "sh", "-c",
             command.c_str(), static_cast<char*>(nullptr));
    ::_exit(127);
  }
  // Ready once the session answers a command.
  wait_until([&] { return screen_command({"-X", "select", "0"}); });
}

ScreenTerminal::~ScreenTerminal() {
  screen_command({"-X", "quit"});
  if (pid_ <= 0) return;
  // A session that did not quit is ended all the same.
  for (int i = 0; i < 50; ++i) {
    if (::waitpid(pid_, nullptr, WNOHANG) == pid_) return;
    std::this_thread::sleep_for(poll_interval);
  }
  ::kill(pid_, SIGKILL);
  ::waitpid(pid_, nullptr, 0);
}

bool ScreenTerminal::screen_command(const std::vector<std::string>& arguments) const {
  // A command to a session that does not answer is given up.
  std::vector<std::string> argv = {"timeout", "5", "screen", "-S", name_};
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  return run(argv, sockets_) == 0;
}

void ScreenTerminal::type(const std::string& bytes) { screen_command({"-X", "stuff", bytes}); }

std::vector<std::string> ScreenTerminal::screen() const {
  const std::string copy = directory_ + "/hardcopy";
  ::unlink(copy.c_str());
  screen_command({"-X", "hardcopy", copy});
  // The session writes the copy after the command has returned: it is
  // taken once it is there and has stopped growing.
  std::string text;
  for (int i = 0; i < 100; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    const std::string now = read_file(copy);
    if (!now.empty() && now == text) break;
    text = now;
  }
  std::vector<std::string> rows;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    line.erase(line.find_last_not_of(' ') + 1);
    rows.push_back(line);
  }
  return rows;
}

std::string ScreenTerminal::row(int row) const { return row_of(screen(), row); }

bool ScreenTerminal::wait_for_row(int number, const std::string& text) const {
  return wait_until([&] { return row(number) == text; });
}

bool ScreenTerminal::wait_for_text(const std::string& text) const {
  return wait_until([&] { return shows(screen(), text); });
}

}  // namespace quillix::testing
