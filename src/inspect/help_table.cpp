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
  text = status == QXH_OK ? std::string_view(bytes, length) : std::string_view();
  return status;
}

}  // namespace quillix::inspect
