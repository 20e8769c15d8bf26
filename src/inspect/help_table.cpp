/*
 * Asks libquillix-help about a help file's table, one entry at a time, numbered from 1. open()
 * must succeed first: it leaves the handle that row() and message() query. all_readable() and
 * unreadable() are built on row(), so both go by the same state of an entry.
 */
#include "inspect/help_table.h"

#include <algorithm>

#include "format/help_format.h"

namespace quillix::inspect {

qxh_status HelpTable::open(int fd, unsigned count) {
  count_ = count;
  file_.reset();
  // A table of 0 entries fits any file: it gives the size, and with it how
  // many entries the file holds whole.
  qxh_file* opened = nullptr;
  qxh_status status = qxh_open_fd(fd, 0, &opened);
  if (status != QXH_OK) return status;
  const std::uint64_t whole_entries = qxh_size(opened) / table_entry_size;
  qxh_close(opened);
  // The smaller is taken in 64 bits, so the cast loses nothing. With count 10 and 7 whole entries,
  // 7 are opened, count() stays 10, and entries 8 to 10 come out missing.
  const auto present = static_cast<unsigned>(std::min<std::uint64_t>(count, whole_entries));
  status = qxh_open_fd(fd, present, &opened);
  file_.reset(opened);
  return status;
}

TableRow HelpTable::row(unsigned k) const {
  TableRow row;
  row.number = k;
  row.missing = qxh_entry_at(file_.get(), k, &row.entry, sizeof row.entry) != QXH_OK;
  return row;
}

bool HelpTable::all_readable() const {
  for (unsigned k = 1; k <= count_; ++k) {
    if (!row(k).readable()) return false;
  }
  return true;
}

qxh_status HelpTable::message(unsigned k, std::string_view& text) const {
  const char* bytes = nullptr;
  std::size_t length = 0;
  const qxh_status status = qxh_message(file_.get(), k, &bytes, &length);
  // A refusal empties text, so no earlier view lingers in the caller's variable.
  text = status == QXH_OK ? std::string_view(bytes, length) : std::string_view();
  return status;
}

std::string HelpTable::unreadable(unsigned k) const {
  const TableRow entry = row(k);
  // Tested before the state, which means nothing for an entry that was not read.
  if (entry.missing) return "the file ends before the entry does";
  switch (entry.entry.state) {
    case QXH_ENTRY_PRESENT:
    case QXH_ENTRY_EMPTY: return "";
    case QXH_ENTRY_PLACEHOLDER: return "placeholder blanks: the run stopped before writing the entry";
    case QXH_ENTRY_HALF_WRITTEN:
      return "half written: the run stopped between the entry's offset and its length";
    case QXH_ENTRY_PAST_END:
      return "text reaches past the end of the file (" + std::to_string(size()) + " bytes)";
    case QXH_ENTRY_INSIDE_TABLE: return "offset inside the table: the file was built with a smaller count";
  }
  return std::string("an entry state this program does not know: ") + entry.state_name();
}

}  // namespace quillix::inspect
