/*
 * Prints what a HelpTable holds, as a text table, as JSON or as one message. The two listings walk
 * entries 1 to count, fetch a row for each and end with a status drawn from the whole table, while
 * show_message answers for its own entry alone. Complaints about a single message go through say
 * and not into out. Write errors are not looked at here; main finds them when it finishes the
 * output.
 */
#include "inspect/listing.h"

#include <string>
#include <string_view>

#include "format/screen_text.h"

namespace quillix::inspect {
namespace {

constexpr std::size_t shown_text_bytes = 32;

// The order matters: a missing row has no entry values to judge, so it is tested first. The offset
// warning comes last, since such an entry still counts as readable and must not hide a worse
// state.
const char* state_of(const TableRow& row) {
  if (row.missing) return "missing";
  if (row.entry.state == QXH_ENTRY_PLACEHOLDER) return "placeholder";
  if (row.entry.state == QXH_ENTRY_PAST_END) return "past-end";
  if (row.entry.unsigned_only != 0) return "above-32767";
  return "ok";
}

int status_of(const HelpTable& table) { return table.all_readable() ? all_readable : some_unreadable; }

}  // namespace

int show_table(Output& out, const HelpTable& table) {
  print(out, "entry  offset  length  text\n");
  for (unsigned k = 1; k <= table.count(); ++k) {
    const TableRow row = table.row(k);
    print(out, "%5u  %6u  %6u  ", k, row.entry.offset, row.entry.length);
    std::string_view text;
    // Both continue statements go on to the next entry of the for loop, skipping the quoted text
    // below. Any other failure falls to default, where message has left text empty, so the row
    // shows a pair of quotes with nothing between them.
    switch (table.message(k, text)) {
      case QXH_ERR_PLACEHOLDER:
        print(out, "placeholder blanks: the run stopped between its passes\n");
        continue;
      case QXH_ERR_PAST_END:
        print(out, "text reaches past the end of the file (%llu bytes)\n",
              static_cast<unsigned long long>(table.size()));
        continue;
      default: break;
    }
    print(out, "\"%s\"", printable_start(text, shown_text_bytes).c_str());
    if (row.entry.unsigned_only != 0) print(out, "  offset above 32767: only an unsigned reader reaches it");
    print(out, "\n");
  }
  return status_of(table);
}

int show_json(Output& out, const HelpTable& table) {
  print(out, "{\"count\": %u, \"size\": %llu, \"entries\": [", table.count(),
        static_cast<unsigned long long>(table.size()));
  for (unsigned k = 1; k <= table.count(); ++k) {
    const TableRow row = table.row(k);
    // The separator goes before each entry but the first, so the array ends without a trailing
    // comma; a count of 0 gives an empty array.
    print(out, "%s{\"entry\": %u, ", k == 1 ? "" : ", ", k);
    if (row.missing) {
      print(out, "\"offset\": null, \"length\": null, ");
    } else {
      print(out, "\"offset\": %u, \"length\": %u, ", row.entry.offset, row.entry.length);
    }
    // The state needs no JSON escaping, as state_of returns only fixed words made of letters,
    // digits and hyphens.
    print(out, "\"state\": \"%s\"}", state_of(row));
  }
  print(out, "]}\n");
  return status_of(table);
}

int show_message(Output& out, const HelpTable& table, unsigned k, bool glyphs) {
  std::string_view text;
  const qxh_status status = table.message(k, text);
  switch (status) {
    case QXH_OK: break;
    case QXH_ERR_PLACEHOLDER:
      say("entry " + std::to_string(k) + " still holds the placeholder blanks");
      return some_unreadable;
    case QXH_ERR_PAST_END:
      say("entry " + std::to_string(k) + " reaches past the end of the file");
      return some_unreadable;
    default:  // none other comes: K is from 1 to N, and the table is whole
      say("entry " + std::to_string(k) + ": " + qxh_status_name(status));
      return some_unreadable;
  }
  if (glyphs) {
    out.write(as_screen_shows(text));
  } else {
    // No line end is added, so redirected output holds the message's bytes and nothing more.
    out.write(text);
  }
  return all_readable;
}

}  // namespace quillix::inspect
