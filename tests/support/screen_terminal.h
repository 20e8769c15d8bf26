#pragma once
#include <string>
#include <vector>

namespace quillix::testing {

// GNU screen as a second real terminal emulator: a session of its own (its
// own socket folder, no configuration) started detached with -D -m, typed
// to with -X stuff and read with -X hardcopy.
class ScreenTerminal {
 public:
  ScreenTerminal(const std::string& directory, const std::string& command);
  ~ScreenTerminal();
  ScreenTerminal(const ScreenTerminal&) = delete;
  ScreenTerminal& operator=(const ScreenTerminal&) = delete;

  // Bytes typed as they are: "\r" is Enter, "\x1b[D" Left.
  void type(const std::string& bytes);
  std::vector<std::string> screen() const;  // every row, trailing blanks removed
  std::string row(int row) const;           // 1-based
  // Waits (up to a generous limit) until a row shows exactly the text.
  bool wait_for_row(int row, const std::string& text) const;
  bool wait_for_text(const std::string& text) const;

  static bool available();

 private:
  // Runs screen with the arguments, in this session; true when it succeeded.
  bool screen_command(const std::vector<std::string>& arguments) const;
  std::string directory_;
  std::string sockets_;
  std::string name_;
  int pid_ = -1;
};

}  // namespace quillix::testing
