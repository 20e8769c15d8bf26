#pragma once
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "files/open_file.h"

namespace quillix::host {
struct SerialLine;    // host/raw_mode.h
class Interruptions;  // host/host_file.h
}  // namespace quillix::host

namespace quillix {

// The built-in devices: their names, what each open of them does, and the
// options of a serial port.

// The built-in devices. Each has one row of the device table and one or
// more rows of its names (devices.cpp), and is the same device under every
// one of its names.
enum class Device { keyboard = 1, screen, console, com1, com2, lpt1, lpt2, lpt3, pipe };

// What the built-in devices SCRN: and CONS: write to: the run's console,
// given to the open files when they are made.
class DeviceOutput {
 public:
  virtual ~DeviceOutput() = default;
  // SCRN: the screen, whatever standard output is.
  virtual void write_screen(std::string_view bytes) = 0;
  // CONS: the console's standard output.
  virtual void write_console(std::string_view bytes) = 0;
};

struct DeviceName {
  Device device;
  std::string options;  // what follows the colon
};

// A name that begins with a name of a device, ignoring letter case, and a
// colon right after it ("lpt1:", "COM1:9600,N,8,1"); nothing for any other.
std::optional<DeviceName> device_named(std::string_view name);

// Opens a built-in device for purpose, raising the failure its row of the
// device table gives when it cannot be used so. SCRN: and CONS: write to
// the console given (nowhere without one); a port or a printer that keeps
// its calls waiting follows the interruptions given.
std::unique_ptr<OpenFile> open_device(const DeviceName& name, OpenPurpose purpose, DeviceOutput* console,
                                      host::Interruptions* interruptions);

// Whether the device is a serial port, which serves one open at a time.
bool is_serial_port(Device device);

// The serial line of a port's option text "speed,parity,data,stop", with
// 300 baud, even parity, 7 data bits and 1 stop bit where left out. Further
// options (RS, CS, DS, CD, LF, PE, ASC, BIN) are accepted. Raises "Bad file
// name" for options it cannot take.
host::SerialLine parse_serial_options(std::string_view options);

}  // namespace quillix
