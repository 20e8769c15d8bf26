#include "console/console.h"

#include <optional>

#include "console/answer_view.h"
#include "console/key_bindings.h"
#include "failure/run_failure.h"

namespace quillix {
namespace {

// Characters typed ahead of the echo are entered together, up to this many.
constexpr std::size_t batch_limit = 16;

// The echo of an answer on a line terminal, which cannot move its cursor:
// characters that extend the line are shown as they come; any other change
// shows the whole line again on a new line.
class LineEcho {
 public:
  explicit LineEcho(terminal::LineTerminal* terminal) : terminal_(terminal) {}

  void show(const std::string& line) {
    if (terminal_ == nullptr) return;
    if (line.starts_with(shown_)) {
      terminal_->write(std::string_view(line).substr(shown_.size()));
    } else {
      terminal_->write("\r\n" + line);
    }
    shown_ = line;
  }

 private:
  terminal::LineTerminal* terminal_;
  std::string shown_;
};

}  // namespace

Console::Console(terminal::ConsoleFlags flags, ScreenModel& screen, terminal::KeySource& keys,
                 host::OutputStream& out, terminal::ConsoleHost* host)
    : flags_(flags), screen_(screen), keys_(keys), out_(out), host_(host) {}

void Console::clear_screen() {
  screen_.clear();
  screen_.finish(terminal::CursorShape::hidden);
}

void Console::print_text(std::string_view text) {
  if (output_on_screen()) {
    screen_.write_text(text);
    screen_.finish(terminal::CursorShape::hidden);
  } else {
    out_.write(text);
  }
}

void Console::print_line(std::string_view text) {
  if (output_on_screen()) {
    const int room = screen_.columns() - screen_.cursor_column() + 1;
    if (screen_.cursor_column() != 1 && static_cast<int>(text.size()) > room) screen_.line_end();
    screen_.write_text(text);
    screen_.line_end();
    screen_.finish(terminal::CursorShape::hidden);
  } else {
    std::string bytes(text);
    bytes += "\r\n";
    out_.write(bytes);
  }
}

void Console::line_end() {
  if (output_on_screen()) {
    screen_.line_end();
    screen_.finish(terminal::CursorShape::hidden);
  } else {
    out_.write("\r\n");
  }
}

void Console::beep() { out_.write("\a"); }

void Console::write_direct(std::string_view bytes) {
  if (output_on_screen()) {
    screen_.write_stream(bytes);
    screen_.finish(terminal::CursorShape::hidden);
  } else if (terminal::LineTerminal* line = line_screen(); line != nullptr && line->is_standard_output()) {
    // Standard output is a terminal still: the bytes show as the console
    // shows them, never as control sequences.
    line->write(bytes);
  } else {
    out_.write(bytes);
  }
}

void Console::write_screen(std::string_view bytes) {
  if (terminal::LineTerminal* line = line_screen()) {
    line->write(bytes);
    return;
  }
  screen_.write_stream(bytes);
  screen_.finish(terminal::CursorShape::hidden);
}

void Console::discard_typed_ahead() { keys_.discard_typed_ahead(); }

bool Console::follow_terminal(AnswerView* view) {
  if (host_ == nullptr) return false;
  const std::optional<terminal::WindowSize> change = host_->take_change();
  if (!change) return false;
  if (view != nullptr) {
    view->resize_screen(change->rows, change->columns, editor_.line(), editor_.cursor());
  } else {
    screen_.resize(change->rows, change->columns);
  }
  return true;
}

void Console::interrupted() {
  if (follow_terminal()) screen_.finish(terminal::CursorShape::hidden);
}

void Console::wait_for_key() {
  for (;;) {
    follow_terminal();
    screen_.finish(terminal::CursorShape::underline);
    const std::optional<terminal::KeyEvent> key = keys_.next_key();
    if (!key || key->name != terminal::KeyName::terminal_changed) break;
  }
  screen_.finish(terminal::CursorShape::hidden);
}

void Console::give_back() {
  if (given_back_) return;
  given_back_ = true;
  // A continue or a resize since the last wait: the screen, and the cursor
  // the shell goes on from, are where the model has them.
  follow_terminal();
  screen_.blank_bottom_row();
  screen_.finish(terminal::CursorShape::hidden);
  if (host_ != nullptr) host_->restore();
}

// Where the answer being typed is shown: the answer view on a screen, the
// line echo on a line terminal, nowhere when neither input nor output is
// the console.
class AnswerEcho {
 public:
  AnswerEcho(ScreenModel& screen, terminal::LineTerminal* line_screen, bool echo)
      : view_(screen), line_echo_(line_screen), line_screen_(line_screen), echo_(echo) {}

  bool on() const { return echo_; }
  terminal::LineTerminal* line_screen() const { return line_screen_; }
  AnswerView& view() { return view_; }

  // Shows the answer as it is, with the cursor at index.
  void show(const std::string& line, std::size_t index) {
    if (!echo_) return;
    if (line_screen_ != nullptr) {
      line_echo_.show(line);
    } else {
      view_.show(line, index);
    }
  }

 private:
  AnswerView view_;
  LineEcho line_echo_;
  terminal::LineTerminal* line_screen_;
  bool echo_;
};

std::string Console::read_answer_line() {
  editor_.reset();
  AnswerEcho echo(screen_, line_screen(), echo_on_screen());
  std::optional<Key> pending;
  for (;;) {
    if (!pending) pending = wait_for_answer_key(echo);
    if (!pending) continue;
    const Key key = *pending;
    pending.reset();

    if (key.code == KeyCode::character) {
      pending = enter_typed_ahead(key);
      echo.show(editor_.line(), editor_.cursor());
      continue;
    }

    switch (editor_.apply(key)) {
      case EditOutcome::done: echo.show(editor_.line(), editor_.cursor()); break;
      case EditOutcome::beep: beep(); break;
      case EditOutcome::toggle_labels: screen_.set_key_labels(!screen_.key_labels_shown()); break;
      case EditOutcome::interrupt:
        if (echo.on()) {
          echo.show(editor_.line(), editor_.line().size());
          screen_.finish(terminal::CursorShape::hidden);
        }
        throw RunBreak{};
      case EditOutcome::accept: return accept_answer(echo);
    }
  }
}

std::optional<Key> Console::next_answer_key() {
  const KeyInput input = keys_.interactive() ? KeyInput::keyboard : KeyInput::redirected;
  for (;;) {
    std::optional<terminal::KeyEvent> event = keys_.next_key();
    // The line read so far is dropped when the input ends before Enter.
    if (!event) raise_failure(Failure::input_past_end);
    if (event->name == terminal::KeyName::terminal_changed) return std::nullopt;
    // A key that is none is passed over: it neither ends a batch nor
    // changes the line.
    const Key key = key_for(*event, input);
    if (key.code != KeyCode::ignored) return key;
  }
}

std::optional<Key> Console::wait_for_answer_key(AnswerEcho& echo) {
  if (echo.on()) {
    follow_terminal(&echo.view());
    screen_.finish(typing_shape());
  }
  return next_answer_key();
}

std::optional<Key> Console::enter_typed_ahead(Key first) {
  std::optional<Key> pending;
  std::string batch(1, static_cast<char>(first.ch));
  while (batch.size() < batch_limit && (!keys_.interactive() || keys_.key_waiting())) {
    const std::optional<Key> next = next_answer_key();
    if (!next) break;
    if (next->code != KeyCode::character) {
      pending = next;
      break;
    }
    batch += static_cast<char>(next->ch);
  }
  if (editor_.enter(batch) == EditOutcome::beep) beep();
  return pending;
}

std::string Console::accept_answer(AnswerEcho& echo) {
  terminal::LineTerminal* const line_screen = echo.line_screen();
  // On a line screen that is standard output, the echo is the answer
  // written there.
  const bool echoed_to_output = echo.on() && line_screen != nullptr && line_screen->is_standard_output();
  if (echo.on()) {
    echo.show(editor_.line(), editor_.line().size());
    if (line_screen != nullptr) {
      if (!echoed_to_output) line_screen->write("\r\n");
    } else if (!output_on_screen()) {
      screen_.line_end();
    }
    screen_.finish(terminal::CursorShape::hidden);
  }
  if (!output_on_screen() && !echoed_to_output) out_.write(editor_.line());
  return editor_.line();
}

}  // namespace quillix
