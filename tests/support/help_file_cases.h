#pragma once
#include <quillix/help.h>

#include <optional>
#include <string>
#include <vector>

namespace quillix::testing {

// The 4 bytes of one table entry.
std::string entry(unsigned offset, unsigned length);

// What quillix makes of a help source with the count.
std::string built(const std::string& source, int count);

// What an entry of a case must read as: its state (none where the file
// ends before the entry does, which only quillix-inspect shows, since the
// library refuses a table longer than the file), its words, and whether
// only an unsigned reader reaches its offset.
struct ExpectedEntry {
  std::optional<qxh_entry_state> state;
  unsigned offset = 0;
  unsigned length = 0;
  bool unsigned_only = false;
};

// The name of a state, as the library and quillix-inspect --json both give
// it: written out here, so that both are held to the same words.
const char* state_word(const std::optional<qxh_entry_state>& state);

// A help file as the build makes it, as a run that stopped leaves it, or as
// damage leaves it, with the count it is read with and what it reads as:
// the library's open, every entry (for a file shorter than its table, as
// quillix-inspect shows it), and, for a file made from a source, the line
// quillix-inspect --verify writes for help.hlp against help.txt.
struct HelpFileCase {
  const char* name;
  std::string bytes;
  unsigned count;
  qxh_status open;
  std::vector<ExpectedEntry> entries;
  std::optional<std::string> source{};
  std::string verified{};
};

// The one table of help files that the library's tests, quillix-inspect
// --json and --verify read.
const std::vector<HelpFileCase>& help_file_cases();

}  // namespace quillix::testing
