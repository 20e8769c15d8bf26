#pragma once
#include <string>
#include <vector>

namespace quillix::testing {

// A real terminal emulator for end-to-end tests: a tmux server of its own
// (its own socket, no configuration) running one command in a window of a
// fixed size, with keys sent and the screen read back.
class TmuxTerminal {
 public:
  TmuxTerminal(const std::string& directory, const std::string& command, int columns = 80, int rows = 25);
  ~TmuxTerminal();
  TmuxTerminal(const TmuxTerminal&) = delete;
  TmuxTerminal& operator=(const TmuxTerminal&) = delete;

  // Keys in tmux's names ("Enter", "Left", "C-c") or, with literal, text.
  void keys(const std::vector<std::string>& names);
  void type(const std::string& text);
  // Bytes sent as they are, whatever their encoding.
  void send_bytes(const std::string& bytes);
  void resize(int columns, int rows);

  std::vector<std::string> screen() const;  // every row, trailing blanks removed
  std::string row(int row) const;           // 1-based
  int cursor_row() const;                   // 1-based
  int cursor_column() const;                // 1-based

  // Waits (up to a generous limit) until the screen shows text on some row.
  bool wait_for_text(const std::string& text) const;
  // Waits until a row shows exactly the text.
  bool wait_for_row(int row, const std::string& text) const;
  // Waits until the file exists and is not empty.
  bool wait_for_file(const std::string& path) const;

  static bool available();

 private:
  std::string tmux(const std::string& arguments) const;
  std::string socket_;
};

}  // namespace quillix::testing
