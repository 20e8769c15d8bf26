#pragma once
#include <array>
#include <cstdint>
#include <string_view>

#include "format/help_format.h"

namespace quillix {

// The working state of the copy pass: the 16-bit write position and message
// length, which wrap without any overflow test, and the 65-slot offset and
// length tables (slot 0 takes the text above the first marker line). Beside
// them it keeps the true, unwrapped figures, so that an entry that cannot
// address its text is never written.
class MessageTable {
 public:
  explicit MessageTable(std::int16_t first_position);

  // Accounts for one copied line of the given length.
  void add_line(std::string_view line);

  TableEntry entry(int k) const;
  // True when message k has a byte beyond what a 16-bit offset reaches.
  bool beyond_reach(int k) const;

  // How many marker lines there were: the count of a build not given one.
  long marker_count() const { return marker_count_; }

 private:
  static constexpr int slots = max_messages + 1;

  std::int16_t write_position_;
  std::int16_t message_length_ = 0;
  std::array<std::int16_t, slots> offsets_{};
  std::array<std::int16_t, slots> lengths_{};

  long long true_position_;
  long long true_message_length_ = 0;
  std::array<long long, slots> true_offsets_{};
  std::array<long long, slots> true_lengths_{};
  long marker_count_ = 0;
};

}  // namespace quillix
