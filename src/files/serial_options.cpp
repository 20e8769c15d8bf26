/*
 * Reads the option text of a serial port into line settings. The text is cut at commas, and the
 * place of a field decides its meaning: speed, parity, data bits, stop bits, then any number of
 * handshake options. An empty field keeps the default, and a field that breaks its rule raises
 * bad_file_name for the whole text.
 */
#include "files/serial_options.h"

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "charset/ascii.h"
#include "failure/run_failure.h"

namespace quillix {
namespace {

// The speeds a port takes.
constexpr std::array speeds{75L,   110L,  150L,  300L,   600L,   1200L,  1800L,
                            2400L, 4800L, 9600L, 19200L, 38400L, 57600L, 115200L};

[[noreturn]] void bad_options() { raise_failure(Failure::bad_file_name); }

// Spaces are dropped and letters upper-cased, so "9600, n,,1" gives "9600", "N", "" and "1"; empty
// text gives one empty field.
std::vector<std::string> fields_of(std::string_view options) {
  std::vector<std::string> fields;
  std::string field;
  for (char c : options) {
    if (c == ',') {
      fields.push_back(field);
      field.clear();
    } else if (c != ' ') {
      field += ascii_upper(c);
    }
  }
  fields.push_back(field);
  return fields;
}

bool all_digits(const std::string& text) {
  return !text.empty() && text.find_first_not_of("0123456789") == std::string::npos;
}

bool is_handshake_option(const std::string& field) {
  if (field == "RS" || field == "LF" || field == "PE" || field == "ASC" || field == "BIN") return true;
  for (const char* prefix : {"CS", "DS", "CD"}) {
    // The digits are optional: CS and CS500 pass, CS5X does not.
    if (field.rfind(prefix, 0) == 0 && (field.size() == 2 || all_digits(field.substr(2)))) return true;
  }
  return false;
}

}  // namespace

host::SerialLine parse_serial_options(std::string_view options) {
  host::SerialLine settings;
  const std::vector<std::string> fields = fields_of(options);
  for (std::size_t i = 0; i < fields.size(); ++i) {
    const std::string& field = fields[i];
    if (field.empty()) continue;
    // Fields from the fifth on are checked for form only; nothing of them enters the settings.
    if (i >= 4) {
      if (!is_handshake_option(field)) bad_options();
      continue;
    }
    switch (i) {
      case 0: {
        // A limit of six digits keeps std::stol in range and still admits the highest speed,
        // 115200.
        if (!all_digits(field) || field.size() > 6) bad_options();
        const long baud = std::stol(field);
        if (std::find(speeds.begin(), speeds.end(), baud) == speeds.end()) bad_options();
        settings.baud = baud;
        break;
      }
      case 1:
        if (field.size() != 1 || std::string_view("NEOSM").find(field[0]) == std::string_view::npos) {
          bad_options();
        }
        settings.parity = field[0];
        break;
      case 2:
        if (field.size() != 1 || field[0] < '5' || field[0] > '8') bad_options();
        settings.data_bits = field[0] - '0';
        break;
      case 3:
        if (field != "1" && field != "2") bad_options();
        settings.stop_bits = field[0] - '0';
        break;
    }
  }
  return settings;
}

}  // namespace quillix
