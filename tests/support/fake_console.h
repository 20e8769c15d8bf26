#pragma once
#include <memory>
#include <string>

#include "console/console.h"
#include "console/screen_model.h"
#include "host/output_stream.h"
#include "terminal/key_source.h"

namespace quillix::testing {

// Keys from a string: each byte the key it stands for, or keys given one by
// one, as the keyboard's decoder or a redirected input gives them (LF
// included). Interactive keys count as waiting while any are left, as when
// text is pasted.
class ScriptedKeys final : public terminal::KeySource {
 public:
  explicit ScriptedKeys(bool interactive) : interactive_(interactive) {}
  void type(const std::string& bytes) {
    for (char c : bytes) keys_.push_back(terminal::KeyEvent::character(static_cast<std::uint8_t>(c)));
  }
  void press(terminal::KeyEvent key) { keys_.push_back(key); }
  // Later keys are typed after a pause: they no longer count as waiting.
  void pause() { pauses_.push_back(keys_.size()); }

  std::optional<terminal::KeyEvent> next_key() override {
    if (next_ >= keys_.size()) return std::nullopt;
    return keys_[next_++];
  }
  bool key_waiting() override {
    for (std::size_t p : pauses_) {
      if (p == next_) return false;
    }
    return next_ < keys_.size();
  }
  void discard_typed_ahead() override {}
  bool interactive() const override { return interactive_; }

 private:
  bool interactive_;
  std::vector<terminal::KeyEvent> keys_;
  std::vector<std::size_t> pauses_;
  std::size_t next_ = 0;
};

class StringOutput final : public host::OutputStream {
 public:
  void write(std::string_view bytes) override { text.append(bytes); }
  std::string text;
};

// A console over in-memory keys, screen and standard output. As in a run,
// the keys are the keyboard's when standard input is the console and a
// redirected input's otherwise.
struct FakeConsole {
  explicit FakeConsole(terminal::ConsoleFlags flags, int rows = 25, int columns = 80)
      : keys(flags.input_is_console), screen(rows, columns, sink), console(flags, screen, keys, out) {}

  terminal::NullSink sink;
  ScriptedKeys keys;
  StringOutput out;
  ScreenModel screen;
  Console console;
};

inline constexpr terminal::ConsoleFlags redirected{false, false};
inline constexpr terminal::ConsoleFlags on_console{true, true};

}  // namespace quillix::testing
