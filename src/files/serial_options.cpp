#include "files/serial_options.h"

#include <array>
#include <string>
#include <vector>

#include "fail/run_failure.h"

namespace quillix {
namespace {

struct Speed {
  long baud;
  speed_t code;
};

constexpr std::array speeds{
    Speed{75, B75},       Speed{110, B110},       Speed{150, B150},     Speed{300, B300},
    Speed{600, B600},     Speed{1200, B1200},     Speed{1800, B1800},   Speed{2400, B2400},
    Speed{4800, B4800},   Speed{9600, B9600},     Speed{19200, B19200}, Speed{38400, B38400},
    Speed{57600, B57600}, Speed{115200, B115200},
};

[[noreturn]] void bad_options() { raise_failure(Failure::bad_file_name); }

std::vector<std::string> fields_of(std::string_view options) {
  std::vector<std::string> fields;
  std::string field;
  for (char c : options) {
    if (c == ',') {
      fields.push_back(field);
      field.clear();
    } else if (c != ' ') {
      field += static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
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
    if (field.rfind(prefix, 0) == 0 && (field.size() == 2 || all_digits(field.substr(2)))) return true;
  }
  return false;
}

}  // namespace

SerialSettings parse_serial_options(std::string_view options) {
  SerialSettings settings;
  const std::vector<std::string> fields = fields_of(options);
  for (std::size_t i = 0; i < fields.size(); ++i) {
    const std::string& field = fields[i];
    if (field.empty()) continue;
    if (i >= 4) {
      if (!is_handshake_option(field)) bad_options();
      continue;
    }
    switch (i) {
      case 0: {
        if (!all_digits(field) || field.size() > 6) bad_options();
        const long baud = std::stol(field);
        bool known = false;
        for (const Speed& s : speeds) {
          if (s.baud == baud) {
            settings.speed = s.code;
            known = true;
          }
        }
        if (!known) bad_options();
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

void apply_serial_settings(const SerialSettings& settings, termios& mode) {
  cfsetispeed(&mode, settings.speed);
  cfsetospeed(&mode, settings.speed);
  mode.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB | PARODD | CSTOPB | CMSPAR);
  static constexpr tcflag_t sizes[] = {CS5, CS6, CS7, CS8};
  mode.c_cflag |= sizes[settings.data_bits - 5] | CREAD | CLOCAL;
  switch (settings.parity) {
    case 'E': mode.c_cflag |= PARENB; break;
    case 'O': mode.c_cflag |= PARENB | PARODD; break;
    case 'M': mode.c_cflag |= PARENB | PARODD | CMSPAR; break;
    case 'S': mode.c_cflag |= PARENB | CMSPAR; break;
    default: break;
  }
  if (settings.stop_bits == 2) mode.c_cflag |= CSTOPB;
}

}  // namespace quillix
