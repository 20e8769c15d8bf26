#include "format/message_table.h"

namespace quillix {

MessageTable::MessageTable(std::int16_t first_position)
    : position_(static_cast<std::uint16_t>(first_position)) {}

// A marker line: the message's text starts 3 bytes into it.
void MessageTable::start_message(long long length) {
  ++marker_count_;
  if (marker_count_ < slots) offsets_[marker_count_] = position_ + marker_skip;
  position_ += length + 2;
  message_length_ = length - 1;
}

TableEntry MessageTable::entry(int k) const {
  if (k < 1 || k >= slots) return {};
  return {static_cast<std::uint16_t>(offsets_[k]), static_cast<std::uint16_t>(lengths_[k])};
}

bool MessageTable::beyond_reach(int k) const {
  if (k < 1 || k >= slots || k > marker_count_) return false;
  return offsets_[k] + lengths_[k] > addressable_bytes;
}

}  // namespace quillix
