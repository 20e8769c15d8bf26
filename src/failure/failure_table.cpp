#include "failure/failure_table.h"

#include <array>

namespace quillix {
namespace {

struct TableRecord {
  std::uint16_t code;
  std::string_view text;
};

constexpr std::uint16_t failure_code(int n) { return static_cast<std::uint16_t>(0x1000 + n); }

constexpr std::array table{
    TableRecord{failure_code(5), "Illegal function call"},
    TableRecord{failure_code(6), "Overflow"},
    TableRecord{failure_code(7), "Out of memory"},
    TableRecord{failure_code(13), "Type mismatch"},
    TableRecord{failure_code(14), "Out of string space"},
    TableRecord{failure_code(24), "Device timeout"},
    TableRecord{failure_code(25), "Device fault"},
    TableRecord{failure_code(27), "Out of paper"},
    TableRecord{failure_code(52), "Bad file name or number"},
    TableRecord{failure_code(53), "File not found"},
    TableRecord{failure_code(54), "Bad file mode"},
    TableRecord{failure_code(55), "File already open"},
    TableRecord{failure_code(57), "Device I/O error"},
    TableRecord{failure_code(59), "Bad record length"},
    TableRecord{failure_code(61), "Disk full"},
    TableRecord{failure_code(62), "Input past end of file"},
    TableRecord{failure_code(63), "Bad record number"},
    TableRecord{failure_code(64), "Bad file name"},
    TableRecord{failure_code(67), "Too many files"},
    TableRecord{failure_code(68), "Device unavailable"},
    TableRecord{failure_code(70), "Permission denied"},
    TableRecord{failure_code(71), "Disk not ready"},
    TableRecord{failure_code(72), "Disk-media error"},
    TableRecord{failure_code(75), "Path/File access error"},
    TableRecord{failure_code(76), "Path not found"},
    TableRecord{failure_code(255), "Unprintable error"},
    TableRecord{phrase::redo_from_start, "Redo from start"},
    TableRecord{phrase::hit_any_key, "Hit any key to return to system"},
    TableRecord{phrase::in, " in "},
    TableRecord{phrase::module, "module "},
    TableRecord{phrase::at_address, " at address "},
    TableRecord{phrase::break_text, "*Break*"},
};

}  // namespace

std::string_view lookup_text(std::uint16_t code) {
  for (const TableRecord& record : table) {
    if (record.code == code) return record.text;
  }
  return lookup_text(failure_code(255));
}

std::string_view failure_text(int n) { return lookup_text(failure_code(n & 0xFF)); }

}  // namespace quillix
