#pragma once
#include <quillix/help.h>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace quillix::inspect {

// One entry of the table as the inspector reports it: what libquillix-help
// reads in it, or missing when the file ends before the entry does.
struct TableRow {
  unsigned number = 0;
  qxh_entry entry{};
  bool missing = false;

  bool readable() const {
    return !missing && (entry.state == QXH_ENTRY_PRESENT || entry.state == QXH_ENTRY_EMPTY);
  }
  // The state's name: the library's, or "missing".
  const char* state_name() const { return missing ? "missing" : qxh_entry_state_name(entry.state); }
};

// The table of a help file of count entries, read through libquillix-help.
// A file shorter than its table still shows the entries it holds whole;
// the others are missing.
class HelpTable {
 public:
  // Reads the table of the file open on fd (which stays open, its position
  // left alone). Gives the library's status: QXH_ERR_SYSTEM with errno set
  // when the file cannot be read.
  qxh_status open(int fd, unsigned count);

  unsigned count() const { return count_; }
  std::uint64_t size() const { return qxh_size(file_.get()); }
  // Whether the file holds the whole table.
  bool whole() const { return qxh_count(file_.get()) == count_; }
  TableRow row(unsigned k) const;
  bool all_readable() const;
  // Message k's bytes, or the status that stops the read.
  qxh_status message(unsigned k, std::string_view& text) const;
  // What keeps a reader from entry k's text, in words; empty when nothing
  // does.
  std::string unreadable(unsigned k) const;

 private:
  struct Closer {
    void operator()(qxh_file* file) const { qxh_close(file); }
  };
  std::unique_ptr<qxh_file, Closer> file_;
  unsigned count_ = 0;
};

}  // namespace quillix::inspect
