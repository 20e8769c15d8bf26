#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "terminal/key_event.h"

namespace quillix::terminal {

// Turns the bytes a terminal sends into named keys with their modifiers,
// giving them no meaning: what a key does is the line editor's business. It
// knows the sequences the terminfo entry declares and the common xterm,
// VT220, VT52, rxvt, screen/tmux and Linux-console forms; CSI sequences are
// parsed by their grammar, so that an unknown but complete one is consumed
// whole as one unknown key. The keypad's application forms (ESC O and ESC ?
// with its keys' final bytes) are its keys, whatever the entry calls them.
class KeyDecoder {
 public:
  KeyDecoder(std::vector<std::pair<std::string, KeyEvent>> declared, std::uint8_t erase_char, bool utf8);

  void feed(std::uint8_t byte) { pending_.push_back(static_cast<char>(byte)); }
  bool has_pending() const { return !pending_.empty(); }
  std::size_t pending_size() const { return pending_.size(); }
  void clear() {
    pending_.clear();
    in_cut_sequence_ = false;
  }

  // The next whole key, if the bytes held make one. With more_may_come, an
  // incomplete sequence (a lone ESC among them) waits for more bytes;
  // without it, what is held is taken as it stands.
  std::optional<KeyEvent> next(bool more_may_come);

 private:
  struct Match {
    KeyEvent key;
    std::size_t length;  // how many of the bytes held it took
    bool cut = false;    // a sequence longer than any key: its rest is dropped as it comes
  };
  void drop_rest_of_cut_sequence();
  std::optional<Match> decode(const std::string& bytes, bool more_may_come) const;
  std::optional<Match> decode_escape(std::string_view bytes, bool more_may_come) const;
  // The steps of decode_escape, by the byte after ESC.
  static std::optional<Match> decode_linux_function(std::string_view bytes, bool more_may_come);
  static std::optional<Match> decode_csi(std::string_view bytes, bool more_may_come);
  static std::optional<Match> decode_ss3(std::string_view bytes, bool more_may_come);
  static std::optional<Match> decode_vt52_keypad(std::string_view bytes, bool more_may_come);
  std::optional<Match> decode_escape_prefix(std::string_view bytes, bool more_may_come) const;
  std::optional<Match> decode_utf8(const std::string& bytes, bool more_may_come) const;

  std::vector<std::pair<std::string, KeyEvent>> declared_;
  std::uint8_t erase_char_;
  bool utf8_;
  std::string pending_;
  bool in_cut_sequence_ = false;
};

}  // namespace quillix::terminal
