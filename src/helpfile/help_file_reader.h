#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "helpfile/help_format.h"

namespace quillix {

// One table entry as an application's help routine meets it.
struct InspectedEntry {
  int number = 0;
  TableEntry entry;
  bool placeholder = false;    // still the blanks of a run that stopped between its passes
  bool past_end = false;       // the text would reach past the end of the file
  bool unsigned_only = false;  // an offset above 32,767: a signed reader sees it negative
  bool missing = false;        // the file ends before the entry does: it has no offset or length

  bool readable() const { return !missing && !placeholder && !past_end; }
};

// The size of the table of count entries at the front of a help file.
constexpr std::size_t table_size(int count) { return static_cast<std::size_t>(count) * table_entry_size; }

// Reads the first count entries from the table's bytes (table_size(count)
// of them, fewer where the file is shorter), judged against the size of the
// whole file. An entry the file ends before is missing.
std::vector<InspectedEntry> inspect_entries(std::string_view table, std::uint64_t file_size, int count);

// The same, when the whole table is there; a file shorter than its table
// has no entries.
std::optional<std::vector<InspectedEntry>> inspect_table(std::string_view table, std::uint64_t file_size,
                                                         int count);

// The first bytes of a text, printable: CR, LF and tab as \r \n \t, other
// control and 8-bit bytes as \xHH, at most limit bytes of the text.
std::string printable_start(std::string_view text, std::size_t limit);

}  // namespace quillix
