#pragma once
#include "inspect/help_table.h"
#include "inspect/report.h"

namespace quillix::inspect {

// What an application's help routine finds in a help file, each giving the
// exit status.

// The table: each entry's offset, length and first bytes, or what keeps a
// reader from its text.
int show_table(Output& out, const HelpTable& table);
// The table as a JSON object: the count, the size and each entry's state,
// the missing ones too.
int show_json(Output& out, const HelpTable& table);
// Message k's bytes, exactly, or as the application's screen shows them.
int show_message(Output& out, const HelpTable& table, unsigned k, bool glyphs);

}  // namespace quillix::inspect
