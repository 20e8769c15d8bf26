/*
 * Judges the entries of a help file's table against the size of the whole file, and turns message
 * bytes into printable text. inspect_table insists on a whole table and then hands over to
 * inspect_entries, which also takes a short one and marks the entries it lacks. Neither reads a
 * file: the caller brings the bytes and the size.
 */
#include "helpfile/help_file_reader.h"

#include <algorithm>
#include <cstdio>

namespace quillix {
namespace {

constexpr std::uint16_t blank_word = placeholder_byte | placeholder_byte << 8;
constexpr std::uint16_t largest_signed_offset = 32767;

}  // namespace

std::vector<InspectedEntry> inspect_entries(std::string_view table, std::uint64_t file_size, int count) {
  // The smaller bound holds, so entry_at is not asked for bytes beyond those given, even when
  // file_size is larger.
  const std::uint64_t present = std::min<std::uint64_t>(file_size, table.size());
  std::vector<InspectedEntry> entries;
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(table.data());
  for (int k = 1; k <= count; ++k) {
    InspectedEntry inspected;
    inspected.number = k;
    // Entry k ends where a table of k entries ends, so a file cut inside an entry loses that entry
    // too.
    if (table_size(k) > present) {
      inspected.missing = true;
      entries.push_back(inspected);
      continue;
    }
    inspected.entry = entry_at(bytes, k);
    inspected.placeholder = inspected.entry.offset == blank_word && inspected.entry.length == blank_word;
    // Offset 65535 with length 1 is compared as 65536, without wrapping to 0; text ending exactly
    // at file_size is still inside.
    inspected.past_end = std::uint64_t{inspected.entry.offset} + inspected.entry.length > file_size;
    inspected.unsigned_only = inspected.entry.offset > largest_signed_offset;
    entries.push_back(inspected);
  }
  return entries;
}

std::optional<std::vector<InspectedEntry>> inspect_table(std::string_view table, std::uint64_t file_size,
                                                         int count) {
  if (file_size < table_size(count) || table.size() < table_size(count)) return std::nullopt;
  return inspect_entries(table, file_size, count);
}

std::string printable_start(std::string_view text, std::size_t limit) {
  std::string out;
  for (std::size_t i = 0; i < text.size() && i < limit; ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c == '\r') {
      out += "\\r";
    } else if (c == '\n') {
      out += "\\n";
    } else if (c == '\t') {
      out += "\\t";
    } else if (c == '\\' || c == '"') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c < 32 || c >= 127) {
      char hex[5];
      std::snprintf(hex, sizeof hex, "\\x%02X", c);
      out += hex;
    } else {
      out += static_cast<char>(c);
    }
  }
  // The limit counts bytes of text, not of output: 32 control bytes come out as up to 128
  // characters before the dots.
  if (text.size() > limit) out += "...";
  return out;
}

}  // namespace quillix
