/*
 * Builds the failure report by joining the table's phrases around the failure's text and its
 * location in hexadecimal.
 */
#include "failure/failure_report.h"

#include "failure/failure_table.h"

namespace quillix {
namespace {

void append_hex4(std::string& out, std::uint16_t value) {
  static constexpr char digits[] = "0123456789ABCDEF";
  // Highest digit first with leading zeros kept: 0x0053 gives 0, 0, 5, 3.
  for (int shift = 12; shift >= 0; shift -= 4) out += digits[(value >> shift) & 0xF];
}

}  // namespace

std::string format_failure_report(int n, FailureLocation location) {
  std::string out = "\r\n";
  out += failure_text(n);
  out += lookup_text(phrase::in);
  out += lookup_text(phrase::module);
  out += module_name_field;
  out += lookup_text(phrase::at_address);
  append_hex4(out, location.code_area);
  out += ':';
  append_hex4(out, location.position);
  out += "\r\n";
  return out;
}

}  // namespace quillix
