#pragma once
#include <string_view>

#include "platform/raw_mode.h"

namespace quillix {

// The serial line of a port's option text "speed,parity,data,stop", with
// 300 baud, even parity, 7 data bits and 1 stop bit where left out. Further
// options (RS, CS, DS, CD, LF, PE, ASC, BIN) are accepted. Raises "Bad file
// name" for options it cannot take.
host::SerialLine parse_serial_options(std::string_view options);

}  // namespace quillix
