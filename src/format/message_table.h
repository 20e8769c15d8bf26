#pragma once
#include <array>
#include <cstdint>
#include <string_view>

#include "format/help_format.h"

namespace quillix {

// The working state of the copy pass: the write position, the length of
// the message being read, and the 65-slot offset and length tables (slot 0
// takes the text above the first marker line). The figures are kept true,
// never wrapped; the table's 16-bit entries are their low 16 bits, as a
// 16-bit position and length that wrap without any overflow test would
// have them. The true figures keep an entry that cannot address its text
// from being written.
class MessageTable {
 public:
  explicit MessageTable(std::int16_t first_position);

  // Accounts for one copied line of the given length. A text line, the
  // common case, is counted here; a marker line starts a message.
  void add_line(std::string_view line) {
    const auto length = static_cast<long long>(line.size());
    if (!line.empty() && static_cast<std::uint8_t>(line.front()) == marker_byte) {
      start_message(length);
      return;
    }
    position_ += length + 2;
    message_length_ += length + 2;
    if (marker_count_ < slots) lengths_[marker_count_] = message_length_ - 2;
  }

  TableEntry entry(int k) const;
  // True when message k has a byte beyond what a 16-bit offset reaches.
  bool beyond_reach(int k) const;

  // How many marker lines there were: the count of a build not given one.
  long marker_count() const { return marker_count_; }

 private:
  static constexpr int slots = max_messages + 1;

  void start_message(long long length);

  long long position_;
  long long message_length_ = 0;
  std::array<long long, slots> offsets_{};
  std::array<long long, slots> lengths_{};
  long marker_count_ = 0;
};

}  // namespace quillix
