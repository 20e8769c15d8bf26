#pragma once
#include <optional>
#include <string>
#include <string_view>

#include "console/line_editor.h"
#include "console/screen_model.h"
#include "console/stop_console.h"
#include "host/host_file.h"
#include "host/output_stream.h"
#include "terminal/console_host.h"
#include "terminal/key_source.h"

namespace quillix {

class AnswerEcho;
class AnswerView;

// The console of the dialogue: the screen operations, printing (to the
// screen, or to standard output as bytes with CR LF line ends when it is
// redirected or a line terminal) and the line entry. On a screen that is a
// line terminal the answer's echo shows what needs no cursor movement. The
// orderly stop sees it as its StopConsole; a file's call that waits sees it
// as its Interruptions, and the screen follows a changed terminal there.
class Console final : public StopConsole, public host::Interruptions {
 public:
  Console(terminal::ConsoleFlags flags, ScreenModel& screen, terminal::KeySource& keys,
          host::OutputStream& out, terminal::ConsoleHost* host = nullptr);

  void clear_screen();
  // Shows text at the cursor, without a fit test and without a line end.
  void print_text(std::string_view text);
  // Shows text (on a new row first when it does not fit the rest of a row
  // that is not empty) and ends the line.
  void print_line(std::string_view text);
  void line_end();
  void beep();
  // Reads one answer line with the editor's keys. The break key throws
  // RunBreak, after the cursor moved to the end of the typed text; a
  // redirected input that ends first raises failure 62.
  std::string read_answer_line();

  // StopConsole
  void write_direct(std::string_view bytes) override;
  bool both_console() const override { return flags_.input_is_console && flags_.output_is_console; }
  void discard_typed_ahead() override;
  void wait_for_key() override;
  void give_back() override;

  // What the SCRN: device writes: the screen, whatever standard output is.
  void write_screen(std::string_view bytes);

  // host::Interruptions: a call of the build that waits was interrupted by
  // a signal, a continue after a stop or a new window size among them: the
  // screen is drawn again for a terminal that changed.
  void interrupted() override;

 private:
  bool echo_on_screen() const { return flags_.input_is_console || flags_.output_is_console; }
  // The screen when it is a line terminal, which the screen model is not drawn on.
  terminal::LineTerminal* line_screen() const { return host_ != nullptr ? host_->line_screen() : nullptr; }
  // Whether standard output is the screen the model is drawn on. Standard
  // output on a line terminal is the console still, but it is written as
  // bytes, as a redirected one is.
  bool output_on_screen() const { return flags_.output_is_console && line_screen() == nullptr; }
  // Draws the screen again for a terminal that changed, with the answer
  // being typed when there is one; false when it had not changed.
  bool follow_terminal(AnswerView* view = nullptr);
  // The steps of read_answer_line. The next key and its meaning; nothing
  // for a change of the terminal.
  std::optional<Key> next_answer_key();
  // Follows a changed terminal and shows the typing cursor, then reads the
  // next key.
  std::optional<Key> wait_for_answer_key(AnswerEcho& echo);
  // Enters the character with those typed ahead of the echo as one batch;
  // gives the key that ended the batch when it is not a character.
  std::optional<Key> enter_typed_ahead(Key first);
  // Ends the answer's echo and gives the answer, writing it to a redirected
  // standard output.
  std::string accept_answer(AnswerEcho& echo);
  terminal::CursorShape typing_shape() const {
    return editor_.insert_mode() ? terminal::CursorShape::block : terminal::CursorShape::underline;
  }

  terminal::ConsoleFlags flags_;
  ScreenModel& screen_;
  terminal::KeySource& keys_;
  host::OutputStream& out_;
  terminal::ConsoleHost* host_;
  LineEditor editor_;
  bool given_back_ = false;
};

}  // namespace quillix
