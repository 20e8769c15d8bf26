/*
 * Works out where each message's text starts and how long it is from the lengths of the copied
 * lines, given to add_line once each and in source order. The figures run twice side by side,
 * wrapped to 16 bits for the entries and unwrapped for the reach test. Markers past the last slot
 * are counted but get no entry.
 */
#include "format/message_table.h"

namespace quillix {
namespace {

constexpr std::int16_t wrap16(long long value) {
  return static_cast<std::int16_t>(static_cast<std::uint16_t>(value));
}

}  // namespace

MessageTable::MessageTable(std::int16_t first_position)
    : write_position_(first_position), true_position_(static_cast<std::uint16_t>(first_position)) {}

void MessageTable::add_line(std::string_view line) {
  const auto length = static_cast<long long>(line.size());
  const std::int16_t line_length = wrap16(length);
  if (!line.empty() && static_cast<std::uint8_t>(line.front()) == marker_byte) {
    ++marker_count_;
    if (marker_count_ < slots) {
      offsets_[marker_count_] = wrap16(write_position_ + marker_skip);
      true_offsets_[marker_count_] = true_position_ + marker_skip;
    }
    write_position_ = wrap16(write_position_ + line_length + 2);
    // Counts from the text's start through this line's CR LF: length + 2 - 3. Starting at 8, "/1"
    // then "Hello" give offset 11, running lengths 1 and 8, and a stored length of 6.
    message_length_ = wrap16(line_length - 1);
    true_position_ += length + 2;
    true_message_length_ = length - 1;
    return;
  }
  write_position_ = wrap16(write_position_ + line_length + 2);
  message_length_ = wrap16(message_length_ + line_length + 2);
  true_position_ += length + 2;
  true_message_length_ += length + 2;
  if (marker_count_ < slots) {
    lengths_[marker_count_] = wrap16(message_length_ - 2);
    true_lengths_[marker_count_] = true_message_length_ - 2;
  }
}

TableEntry MessageTable::entry(int k) const {
  if (k < 1 || k >= slots) return {};
  return {static_cast<std::uint16_t>(offsets_[k]), static_cast<std::uint16_t>(lengths_[k])};
}

bool MessageTable::beyond_reach(int k) const {
  if (k < 1 || k >= slots || k > marker_count_) return false;
  // The sum is one past the last byte, so 65,000 + 536 still fits.
  return true_offsets_[k] + true_lengths_[k] > addressable_bytes;
}

}  // namespace quillix
