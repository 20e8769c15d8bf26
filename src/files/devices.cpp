#include "files/devices.h"

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include <array>
#include <cerrno>

#include "fail/run_failure.h"
#include "files/console_devices.h"
#include "files/serial_options.h"

namespace quillix {
namespace {

struct DeviceEntry {
  std::string_view name;
  Device device;
};

constexpr std::array device_table{
    DeviceEntry{"KYBD", Device::keyboard}, DeviceEntry{"SCRN", Device::screen},
    DeviceEntry{"CONS", Device::console},  DeviceEntry{"COM1", Device::com1},
    DeviceEntry{"COM2", Device::com2},     DeviceEntry{"LPT1", Device::lpt1},
    DeviceEntry{"LPT2", Device::lpt2},     DeviceEntry{"LPT3", Device::lpt3},
    DeviceEntry{"PIPE", Device::pipe},
};

char to_upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

// Base of the devices that only one direction suits; what they cannot do
// raises the failure their table gives.
class BuiltInDevice : public OpenFile {
 public:
  std::size_t read_some(std::uint8_t*, std::size_t) override { raise_failure(failure::bad_file_mode); }
  std::size_t read_size() const override { return 1; }
  bool ctrl_z_ends_input() const override { return false; }
  void write(const std::uint8_t*, std::size_t) override { raise_failure(failure::bad_file_mode); }
  void write_record(long, std::uint16_t) override { raise_failure(failure::bad_file_mode); }
  void close() override {}
};

// KYBD: as help source its first end-of-file test is an illegal call.
class KeyboardDevice final : public BuiltInDevice {
 public:
  void check_end_test() override { raise_failure(failure::illegal_function_call); }
};

// SCRN: the help file's bytes appear on the screen; records cannot be.
class ScreenDevice final : public BuiltInDevice {
 public:
  void write(const std::uint8_t* data, std::size_t size) override {
    if (ConsoleDevices* console = registered_console_devices()) {
      console->write_screen(std::string_view(reinterpret_cast<const char*>(data), size));
    }
  }
};

// CONS: the help file's bytes go to the console's standard output.
class ConsoleDevice final : public BuiltInDevice {
 public:
  void write(const std::uint8_t* data, std::size_t size) override {
    if (ConsoleDevices* console = registered_console_devices()) {
      console->write_console(std::string_view(reinterpret_cast<const char*>(data), size));
    }
  }
};

// A host node (printer or serial port) opened for the run.
class NodeDevice : public BuiltInDevice {
 public:
  NodeDevice(int fd, bool printer) : fd_(fd), printer_(printer) {}
  ~NodeDevice() override { release(); }

  void write(const std::uint8_t* data, std::size_t size) override {
    while (size > 0) {
      ssize_t n = ::write(fd_, data, size);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) raise_failure(write_failure(n < 0 ? errno : ENOSPC));
      data += n;
      size -= static_cast<std::size_t>(n);
    }
  }

  void close() override { release(); }

 protected:
  int fd_;

 private:
  int write_failure(int err) const {
    if (printer_ && err == ENOSPC) return failure::out_of_paper;
    if (err == ETIMEDOUT || err == EAGAIN || err == EBUSY) return failure::device_timeout;
    return failure::device_io_error;
  }
  void release() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
  }
  bool printer_;
};

// LPT1: to LPT3: printed; a record write is a bad record length.
class PrinterDevice final : public NodeDevice {
 public:
  explicit PrinterDevice(int fd) : NodeDevice(fd, true) {}
  void write_record(long, std::uint16_t) override { raise_failure(failure::bad_record_length); }
};

// COM1: and COM2: read a byte at a time (nothing is read after a carriage
// return; the end is reached when no byte comes within a second) and
// written as given; a record number is a count of the value's bytes to send.
class SerialDevice final : public NodeDevice {
 public:
  SerialDevice(int fd, const termios& saved) : NodeDevice(fd, false), saved_(saved) {}
  ~SerialDevice() override {
    if (fd_ >= 0) ::tcsetattr(fd_, TCSADRAIN, &saved_);
  }

  std::size_t read_some(std::uint8_t* buffer, std::size_t size) override {
    if (size == 0) return 0;
    for (;;) {
      ssize_t n = ::read(fd_, buffer, 1);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) raise_failure(failure::device_io_error);
      return static_cast<std::size_t>(n);
    }
  }
  bool swallows_line_feed() const override { return false; }

  void write_record(long record, std::uint16_t value) override {
    if (record < 1) raise_failure(failure::bad_record_number);
    if (record > 2) raise_failure(failure::illegal_function_call);
    const auto bytes = record_bytes(value);
    write(bytes.data(), static_cast<std::size_t>(record));
  }

  void close() override {
    if (fd_ >= 0) ::tcsetattr(fd_, TCSADRAIN, &saved_);
    NodeDevice::close();
  }

 private:
  termios saved_;
};

// The host node behind a serial port or printer.
const char* device_node(Device device) {
  switch (device) {
    case Device::com1: return "/dev/ttyS0";
    case Device::com2: return "/dev/ttyS1";
    case Device::lpt1: return "/dev/lp0";
    case Device::lpt2: return "/dev/lp1";
    case Device::lpt3: return "/dev/lp2";
    default: return "";
  }
}

// Opens a device node; a node that is missing or has no device behind it
// makes the device unavailable.
int open_node(Device device, int flags) {
  const int fd = ::open(device_node(device), flags | O_CLOEXEC | O_NOCTTY);
  if (fd >= 0) return fd;
  if (errno == EACCES || errno == EPERM) raise_failure(failure::permission_denied);
  if (errno == EBUSY) raise_failure(failure::device_timeout);
  raise_failure(failure::device_unavailable);
}

std::unique_ptr<OpenFile> open_serial(const DeviceName& name, OpenPurpose purpose) {
  const SerialSettings settings = parse_serial_options(name.options);
  // Opened without waiting for a carrier; reads then wait as the mode says.
  const int fd = open_node(name.device, (purpose == OpenPurpose::read ? O_RDONLY : O_WRONLY) | O_NONBLOCK);
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  termios saved{};
  if (::tcgetattr(fd, &saved) != 0) {
    ::close(fd);
    raise_failure(failure::device_unavailable);
  }
  termios mode = saved;
  ::cfmakeraw(&mode);
  apply_serial_settings(settings, mode);
  mode.c_cc[VMIN] = 0;
  mode.c_cc[VTIME] = 10;  // tenths of a second: the end of the input
  if (::tcsetattr(fd, TCSANOW, &mode) != 0) {
    ::close(fd);
    raise_failure(failure::device_unavailable);
  }
  return std::make_unique<SerialDevice>(fd, saved);
}

bool is_printer(Device d) { return d == Device::lpt1 || d == Device::lpt2 || d == Device::lpt3; }
}  // namespace

bool is_serial_port(Device d) { return d == Device::com1 || d == Device::com2; }

std::optional<DeviceName> device_named(std::string_view name) {
  if (name.size() < 5 || name[4] != ':') return std::nullopt;
  for (const DeviceEntry& entry : device_table) {
    bool equal = true;
    for (std::size_t i = 0; i < 4; ++i) equal = equal && to_upper(name[i]) == entry.name[i];
    if (equal) return DeviceName{entry.device, std::string(name.substr(5))};
  }
  return std::nullopt;
}

std::unique_ptr<OpenFile> open_device(const DeviceName& name, OpenPurpose purpose) {
  const Device d = name.device;
  std::unique_ptr<OpenFile> file;
  if (d == Device::pipe) raise_failure(failure::device_unavailable);
  if (purpose == OpenPurpose::read) {
    if (d == Device::keyboard) {
      file = std::make_unique<KeyboardDevice>();
    } else if (is_serial_port(d)) {
      file = open_serial(name, purpose);
    } else {
      raise_failure(failure::bad_file_mode);  // SCRN, CONS and the printers cannot be read
    }
  } else {
    if (d == Device::keyboard) raise_failure(failure::bad_file_mode);
    if (d == Device::console && purpose == OpenPurpose::record_update) raise_failure(failure::bad_file_mode);
    if (d == Device::screen) {
      file = std::make_unique<ScreenDevice>();
    } else if (d == Device::console) {
      file = std::make_unique<ConsoleDevice>();
    } else if (is_printer(d)) {
      file = std::make_unique<PrinterDevice>(open_node(d, O_WRONLY));
    } else {
      file = open_serial(name, purpose);
    }
  }
  file->set_device_tag(static_cast<int>(d));
  return file;
}

}  // namespace quillix
