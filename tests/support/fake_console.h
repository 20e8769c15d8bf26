#pragma once
#include <memory>
#include <string>

#include "console/console.h"
#include "console/screen_model.h"
#include "platform/key_source.h"
#include "platform/output_stream.h"

namespace quillix::testing {

// Keys from a string: each byte the key it stands for, or keys given one by
// one. Interactive keys count as waiting while any are left, as when text
// is pasted.
class ScriptedKeys final : public host::KeySource {
 public:
  explicit ScriptedKeys(bool interactive = false) : interactive_(interactive) {}
  void type(const std::string& bytes) {
    for (char c : bytes) keys_.push_back(host::KeyEvent::character(static_cast<std::uint8_t>(c)));
  }
  void press(host::KeyEvent key) { keys_.push_back(key); }
  // Later keys are typed after a pause: they no longer count as waiting.
  void pause() { pauses_.push_back(keys_.size()); }

  std::optional<host::KeyEvent> next_key() override {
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
  std::vector<host::KeyEvent> keys_;
  std::vector<std::size_t> pauses_;
  std::size_t next_ = 0;
};

class StringOutput final : public OutputStream {
 public:
  void write(std::string_view bytes) override { text.append(bytes); }
  std::string text;
};

// A console over in-memory keys, screen and standard output.
struct FakeConsole {
  explicit FakeConsole(ConsoleFlags flags, int rows = 25, int columns = 80, bool interactive = false)
      : keys(interactive), screen(rows, columns, sink), console(flags, screen, keys, out) {}

  NullSink sink;
  ScriptedKeys keys;
  StringOutput out;
  ScreenModel screen;
  Console console;
};

inline constexpr ConsoleFlags redirected{false, false};
inline constexpr ConsoleFlags on_console{true, true};

}  // namespace quillix::testing
