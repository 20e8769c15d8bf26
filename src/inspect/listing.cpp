/*
 * Writes a help file's table or one of its messages to out. Both listings walk entries 1 to
 * count(), go on past an unreadable one, and let status_of() judge the whole table at the end. A
 * single message is judged alone, whatever state the other entries are in.
 */
#include "inspect/listing.h"

#include <string>
#include <string_view>

#include "format/screen_text.h"

namespace quillix::inspect {
namespace {

constexpr std::size_t shown_text_bytes = 32;

int status_of(const HelpTable& table) { return table.all_readable() ? all_readable : some_unreadable; }

}  // namespace

int show_table(Output& out, const HelpTable& table) {
  print(out, "entry  offset  length  text\n");
  for (unsigned k = 1; k <= table.count(); ++k) {
    const TableRow row = table.row(k);
    print(out, "%5u  %6u  %6u  ", k, row.entry.offset, row.entry.length);
    std::string_view text;
    if (table.message(k, text) != QXH_OK) {
      print(out, "%s\n", table.unreadable(k).c_str());
      continue;
    }
    print(out, "\"%s\"", printable_start(text, shown_text_bytes).c_str());
    // A signed 16-bit reader would take offset 40000 as -25536. The note leaves the exit status as
    // it is.
    if (row.entry.unsigned_only != 0) print(out, "  offset above 32767: only an unsigned reader reaches it");
    print(out, "\n");
  }
  return status_of(table);
}

// Each entry's state is the library's name for it, or "missing"; whether
// only an unsigned reader reaches its offset is a member of its own.
int show_json(Output& out, const HelpTable& table) {
  print(out, "{\"count\": %u, \"size\": %llu, \"entries\": [", table.count(),
        static_cast<unsigned long long>(table.size()));
  for (unsigned k = 1; k <= table.count(); ++k) {
    const TableRow row = table.row(k);
    // The comma goes before each entry but the first, so a count of 0 gives an empty array.
    print(out, "%s{\"entry\": %u, ", k == 1 ? "" : ", ", k);
    if (row.missing) {
      // null keeps an entry that was not read apart from one whose offset and length are really 0.
      print(out, "\"offset\": null, \"length\": null, \"unsigned_only\": null, ");
    } else {
      print(out, "\"offset\": %u, \"length\": %u, \"unsigned_only\": %s, ", row.entry.offset,
            row.entry.length, row.entry.unsigned_only != 0 ? "true" : "false");
    }
    print(out, "\"state\": \"%s\"}", row.state_name());
  }
  print(out, "]}\n");
  return status_of(table);
}

int show_message(Output& out, const HelpTable& table, unsigned k, bool glyphs) {
  std::string_view text;
  if (table.message(k, text) != QXH_OK) {
    say(out, "entry " + std::to_string(k) + ": " + table.unreadable(k));
    return some_unreadable;
  }
  if (glyphs) {
    out.write(as_screen_shows(text));
  } else {
    // No newline is added, as the output must hold the message's bytes exactly.
    out.write(text);
  }
  return all_readable;
}

}  // namespace quillix::inspect
