#pragma once
#include <termios.h>

#include <string_view>

namespace quillix {

// The settings of a serial port's option text "speed,parity,data,stop",
// with 300 baud, even parity, 7 data bits and 1 stop bit where left out.
// Further options (RS, CS, DS, CD, LF, PE, ASC, BIN) are accepted.
struct SerialSettings {
  speed_t speed = B300;
  char parity = 'E';  // N, E, O, S or M
  int data_bits = 7;
  int stop_bits = 1;
};

// Raises "Bad file name" for options it cannot take.
SerialSettings parse_serial_options(std::string_view options);

// Applies the settings to a raw terminal mode.
void apply_serial_settings(const SerialSettings& settings, termios& mode);

}  // namespace quillix
