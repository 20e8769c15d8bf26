#pragma once
#include <cstdint>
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

  bool readable() const { return !placeholder && !past_end; }
};

// Reads the first count entries of a help file's table. A file shorter than
// its table gives none and sets short_table.
std::vector<InspectedEntry> inspect_table(std::string_view help_file, int count, bool& short_table);

// The text of a readable entry: exactly its length bytes at its offset.
std::string_view message_text(std::string_view help_file, const InspectedEntry& entry);

// The first bytes of a text, printable: CR, LF and tab as \r \n \t, other
// control and 8-bit bytes as \xHH, at most limit bytes of the text.
std::string printable_start(std::string_view text, std::size_t limit);

}  // namespace quillix
