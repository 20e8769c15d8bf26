/*
 * Reads entries out of the true figures, giving zeros for a k outside the slots.
 */
#include "format/message_table.h"

namespace quillix {

MessageTable::MessageTable(std::int16_t first_position)
    : figures_(static_cast<std::uint16_t>(first_position)) {}

TableEntry MessageTable::entry(int k) const {
  if (k < 1 || k >= slots) return {};
  return {static_cast<std::uint16_t>(offsets_[k]), static_cast<std::uint16_t>(lengths_[k])};
}

bool MessageTable::beyond_reach(int k) const {
  if (k < 1 || k >= slots || k > marker_count_) return false;
  // With offset 65,530, length 6 still fits and 7 does not.
  return offsets_[k] + lengths_[k] > addressable_bytes;
}

}  // namespace quillix
