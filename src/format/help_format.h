#pragma once
#include <cstddef>
#include <cstdint>

namespace quillix {

// The help file: a table of N entries of two 16-bit words (offset, length),
// low byte first, followed by every source line with CR LF.
inline constexpr int max_messages = 64;
inline constexpr std::size_t table_entry_size = 4;
inline constexpr int record_length_of_table = 2;
inline constexpr std::uint8_t placeholder_byte = ' ';
// A message's text starts this many bytes after its marker line's copy.
inline constexpr int marker_skip = 3;
inline constexpr std::uint8_t marker_byte = '/';
inline constexpr std::size_t longest_source_line = 32766;
// Positions a 16-bit offset can address: 0 to 65,535.
inline constexpr long long addressable_bytes = 65536;
// The largest offset a reader that takes the words as signed sees as it is.
inline constexpr long long largest_signed_offset = 32767;

// The size of the table of count entries at the front of a help file.
constexpr std::size_t table_size(int count) { return static_cast<std::size_t>(count) * table_entry_size; }

struct TableEntry {
  std::uint16_t offset = 0;
  std::uint16_t length = 0;
};

// Record numbers (counted from 1) of entry k's two words.
constexpr long offset_record(int k) { return 2L * k - 1; }
constexpr long length_record(int k) { return 2L * k; }

// Entry k (from 1) as it stands in a table.
inline TableEntry entry_at(const std::uint8_t* table, int k) {
  const std::uint8_t* p = table + table_size(k - 1);
  return {static_cast<std::uint16_t>(p[0] | p[1] << 8), static_cast<std::uint16_t>(p[2] | p[3] << 8)};
}

}  // namespace quillix
