/*
 * Drives a private tmux server by running one tmux command through the shell per operation and,
 * for queries, parsing what it prints. The socket path is the only state; it ties the calls to the
 * server that the constructor starts and the destructor kills. Standard error and exit status are
 * dropped, so a failed command shows up only as empty output.
 */
#include "support/tmux_terminal.h"

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <sstream>
#include <thread>

#include "support/screen_rows.h"
#include "support/temp_dir.h"

namespace quillix::testing {
namespace {

std::string quoted(const std::string& text) {
  std::string out = "'";
  for (char c : text) {
    if (c == '\'') {
      // Nothing can be escaped inside single quotes, so the quote is closed, an escaped one added
      // and a new one opened: it's becomes 'it'\''s'.
      out += "'\\''";
    } else {
      out += c;
    }
  }
  return out + "'";
}

std::string run_command(const std::string& command) {
  std::string output;
  FILE* pipe = ::popen(command.c_str(), "r");
  if (pipe == nullptr) return output;
  char buffer[4096];
  std::size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) output.append(buffer, n);
  ::pclose(pipe);
  return output;
}

}  // namespace

bool TmuxTerminal::available() { return std::system("command -v tmux >/dev/null 2>&1") == 0; }

TmuxTerminal::TmuxTerminal(const std::string& directory, const std::string& command, int columns, int rows)
    : socket_(directory + "/tmux.sock") {
  tmux("-f /dev/null new-session -d -x " + std::to_string(columns) + " -y " + std::to_string(rows) + " -c " +
       quoted(directory) + " " + quoted(command));
  // The escape delay of tmux itself would hold back a lone ESC.
  tmux("set-option -g escape-time 0");
}

TmuxTerminal::~TmuxTerminal() { tmux("kill-server"); }

std::string TmuxTerminal::tmux(const std::string& arguments) const {
  return run_command("env -u TMUX tmux -S " + quoted(socket_) + " " + arguments + " 2>/dev/null");
}

void TmuxTerminal::keys(const std::vector<std::string>& names) {
  std::string arguments;
  for (const std::string& name : names) arguments += " " + quoted(name);
  tmux("send-keys" + arguments);
}

// With -l, "Enter" is typed as five letters instead of pressing the key.
void TmuxTerminal::type(const std::string& text) { tmux("send-keys -l " + quoted(text)); }

void TmuxTerminal::send_bytes(const std::string& bytes) {
  std::string arguments;
  for (unsigned char c : bytes) {
    // Room for a space, two digits and the terminator; the unsigned c keeps byte 0xe9 at " e9",
    // where a negative char would widen to ffffffe9.
    char hex[4];
    std::snprintf(hex, sizeof hex, " %02x", c);
    arguments += hex;
  }
  tmux("send-keys -H" + arguments);
}

void TmuxTerminal::resize(int columns, int rows) {
  tmux("resize-window -x " + std::to_string(columns) + " -y " + std::to_string(rows));
}

std::vector<std::string> TmuxTerminal::screen() const {
  std::vector<std::string> rows;
  std::istringstream in(tmux("capture-pane -p"));
  std::string line;
  while (std::getline(in, line)) {
    // On a blank row npos + 1 wraps to 0, which erases the whole line.
    line.erase(line.find_last_not_of(' ') + 1);
    rows.push_back(line);
  }
  return rows;
}

std::string TmuxTerminal::row(int row) const { return row_of(screen(), row); }

// tmux counts from 0. std::stoi throws on empty output, so the server must be running.
int TmuxTerminal::cursor_row() const { return std::stoi(tmux("display-message -p '#{cursor_y}'")) + 1; }
int TmuxTerminal::cursor_column() const { return std::stoi(tmux("display-message -p '#{cursor_x}'")) + 1; }

bool TmuxTerminal::wait_for_text(const std::string& text) const {
  return wait_until([&] { return shows(screen(), text); });
}

// The parameter is called number because row would hide the method called here.
bool TmuxTerminal::wait_for_row(int number, const std::string& text) const {
  return wait_until([&] { return row(number) == text; });
}

bool TmuxTerminal::wait_for_file(const std::string& path) const {
  return wait_until([&] { return !read_file(path).empty(); });
}

}  // namespace quillix::testing
