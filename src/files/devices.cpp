#include "files/devices.h"

#include <algorithm>
#include <array>
#include <optional>
#include <string>
#include <vector>

#include "charset/ascii.h"
#include "failure/run_failure.h"
#include "files/host_refusals.h"
#include "host/host_file.h"
#include "host/owned_descriptor.h"
#include "host/raw_mode.h"

namespace quillix {
namespace {

// What each purpose of an open gives for a device: nothing where it is
// accepted, else the failure it is refused with.
struct Refusals {
  std::optional<Failure> as_source;     // open for reading
  std::optional<Failure> as_help_file;  // open for writing
  std::optional<Failure> as_table;      // open for record update
};

enum class Kind { keyboard, screen, console, serial, printer, pipe };

// One row for every built-in device: what stands behind it on this host,
// and its refusals.
struct DeviceRow {
  Device device;
  Kind kind;
  const char* node;  // the host's device node, for a port or a printer
  Refusals refusals;
};

constexpr auto bad_mode = Failure::bad_file_mode;
constexpr auto unavailable = Failure::device_unavailable;

constexpr std::array device_table{
    DeviceRow{Device::keyboard, Kind::keyboard, nullptr, {std::nullopt, bad_mode, bad_mode}},
    DeviceRow{Device::screen, Kind::screen, nullptr, {bad_mode, std::nullopt, std::nullopt}},
    DeviceRow{Device::console, Kind::console, nullptr, {bad_mode, std::nullopt, bad_mode}},
    DeviceRow{Device::com1, Kind::serial, "/dev/ttyS0", {}},
    DeviceRow{Device::com2, Kind::serial, "/dev/ttyS1", {}},
    DeviceRow{Device::lpt1, Kind::printer, "/dev/lp0", {bad_mode, std::nullopt, std::nullopt}},
    DeviceRow{Device::lpt2, Kind::printer, "/dev/lp1", {bad_mode, std::nullopt, std::nullopt}},
    DeviceRow{Device::lpt3, Kind::printer, "/dev/lp2", {bad_mode, std::nullopt, std::nullopt}},
    DeviceRow{Device::pipe, Kind::pipe, nullptr, {unavailable, unavailable, unavailable}},
};

// The names of the devices, in the order they are searched. A name is
// recognised, in any letter case, when a colon follows it, and may be of any
// length. An alias is one more row naming a device that another row names:
// it is that device, whichever name opens it, so a port open under one name
// is open under all of them.
struct NameRow {
  std::string_view name;
  Device device;
};

constexpr std::array device_names{
    NameRow{"KYBD", Device::keyboard},  // the keyboard
    NameRow{"SCRN", Device::screen},    // the screen
    NameRow{"CONS", Device::console},   // the console
    NameRow{"COM1", Device::com1},      // serial port 1
    NameRow{"COM2", Device::com2},      // serial port 2
    NameRow{"LPT1", Device::lpt1},      // printer 1
    NameRow{"LPT2", Device::lpt2},      // printer 2
    NameRow{"LPT3", Device::lpt3},      // printer 3
    NameRow{"PIPE", Device::pipe},      // the pipe device, never usable
};

// Each device has one row and at least one name; every name names a device
// of the table, is not empty, holds no colon, and is no other name in
// another letter case.
constexpr bool names_and_devices_agree() {
  for (const DeviceRow& row : device_table) {
    if (std::ranges::count(device_table, row.device, &DeviceRow::device) != 1) return false;
    if (std::ranges::count(device_names, row.device, &NameRow::device) == 0) return false;
  }
  for (const NameRow& named : device_names) {
    if (named.name.empty() || named.name.find(':') != std::string_view::npos) return false;
    if (std::ranges::count(device_table, named.device, &DeviceRow::device) != 1) return false;
    const auto same = [&](const NameRow& other) {
      return charset::equal_ignoring_case(other.name, named.name);
    };
    if (std::ranges::count_if(device_names, same) != 1) return false;
  }
  return true;
}
static_assert(names_and_devices_agree(), "a row of the device table or of its names is amiss");

constexpr const DeviceRow& row_of(Device device) {
  return *std::ranges::find(device_table, device, &DeviceRow::device);  // there is one (checked above)
}

// Base of the devices that only one direction suits; what they cannot do
// raises the failure their table gives.
class BuiltInDevice : public OpenFile {
 public:
  std::size_t read_some(std::uint8_t*, std::size_t) override { raise_failure(Failure::bad_file_mode); }
  std::size_t read_size() const override { return 1; }
  bool ctrl_z_ends_input() const override { return false; }
  void write(const std::uint8_t*, std::size_t) override { raise_failure(Failure::bad_file_mode); }
  void write_record(long, std::uint16_t) override { raise_failure(Failure::bad_file_mode); }
  void close() override {}
};

// KYBD: as help source its first end-of-file test is an illegal call.
class KeyboardDevice final : public BuiltInDevice {
 public:
  void check_end_test() override { raise_failure(Failure::illegal_function_call); }
};

// SCRN: (the help file's bytes appear on the screen) and CONS: (they go to
// the console's standard output); records cannot be written to either.
class ScreenWriteDevice final : public BuiltInDevice {
 public:
  using Write = void (DeviceOutput::*)(std::string_view);
  ScreenWriteDevice(DeviceOutput* console, Write write) : console_(console), write_(write) {}
  void write(const std::uint8_t* data, std::size_t size) override {
    if (console_ != nullptr) (console_->*write_)(std::string_view(reinterpret_cast<const char*>(data), size));
  }

 private:
  DeviceOutput* console_;
  Write write_;
};

// A host node (printer or serial port) opened for the run.
class NodeDevice : public BuiltInDevice {
 public:
  NodeDevice(int fd, bool printer, host::Interruptions* interruptions)
      : fd_(fd), interruptions_(interruptions), printer_(printer) {}

  void write(const std::uint8_t* data, std::size_t size) override {
    const host::Transferred written = host::write_all(fd_.get(), data, size, interruptions_);
    if (written.error != 0) {
      raise_failure(failure_for_device_errno(
          printer_ ? DeviceOperation::printer_write : DeviceOperation::port_write, written.error));
    }
  }

  void close() override { fd_.close(); }

 protected:
  host::OwnedDescriptor fd_;
  host::Interruptions* interruptions_;

 private:
  bool printer_;
};

// LPT1: to LPT3: printed; a record write is a bad record length.
class PrinterDevice final : public NodeDevice {
 public:
  PrinterDevice(int fd, host::Interruptions* interruptions) : NodeDevice(fd, true, interruptions) {}
  void write_record(long, std::uint16_t) override { raise_failure(Failure::bad_record_length); }
};

// COM1: and COM2: in raw mode with the line the options give, read a byte
// at a time (nothing is read after a carriage return; the end is reached
// when no byte comes within a second) and written as given; a record
// number is a count of the value's bytes to send.
class SerialDevice final : public NodeDevice {
 public:
  SerialDevice(int fd, host::RawTerminal raw, host::Interruptions* interruptions)
      : NodeDevice(fd, false, interruptions), raw_(std::move(raw)) {}

  std::size_t read_some(std::uint8_t* buffer, std::size_t size) override {
    if (size == 0) return 0;
    const host::Transferred read = host::read_some(fd_.get(), buffer, 1, interruptions_);
    if (read.error != 0) raise_failure(failure_for_device_errno(DeviceOperation::port_read, read.error));
    return read.bytes;
  }
  bool swallows_line_feed() const override { return false; }

  void write_record(long record, std::uint16_t value) override {
    if (record < 1) raise_failure(Failure::bad_record_number);
    if (record > 2) raise_failure(Failure::illegal_function_call);
    const auto bytes = record_bytes(value);
    write(bytes.data(), static_cast<std::size_t>(record));
  }

  void close() override {
    raw_.leave();
    NodeDevice::close();
  }

 private:
  host::RawTerminal raw_;
};

// Opens a device node; a node that is missing or has no device behind it
// makes the device unavailable.
int open_node(const DeviceRow& row, host::Access access, bool without_waiting,
              host::Interruptions* interruptions) {
  const host::Opened opened = without_waiting
                                  ? host::open_without_waiting(row.node, access, interruptions)
                                  : host::open_path(row.node, access, false, false, interruptions);
  if (opened.fd < 0) raise_failure(failure_for_device_errno(DeviceOperation::open, opened.error));
  return opened.fd;
}

std::unique_ptr<OpenFile> open_serial(const DeviceRow& row, const DeviceName& name, OpenPurpose purpose,
                                      host::Interruptions* interruptions) {
  const host::SerialLine line = parse_serial_options(name.options);
  const int fd = open_node(row, purpose == OpenPurpose::read ? host::Access::read : host::Access::write, true,
                           interruptions);
  std::optional<host::RawTerminal> raw = host::RawTerminal::enter(fd, line);
  if (!raw) {
    host::close_descriptor(fd);
    raise_failure(Failure::device_unavailable);
  }
  return std::make_unique<SerialDevice>(fd, std::move(*raw), interruptions);
}

std::optional<Failure> refusal(const Refusals& refusals, OpenPurpose purpose) {
  switch (purpose) {
    case OpenPurpose::read: return refusals.as_source;
    case OpenPurpose::write: return refusals.as_help_file;
    case OpenPurpose::record_update: return refusals.as_table;
  }
  return std::nullopt;
}

}  // namespace

bool is_serial_port(Device d) { return row_of(d).kind == Kind::serial; }

std::optional<DeviceName> device_named(std::string_view name) {
  for (const NameRow& named : device_names) {
    const std::size_t length = named.name.size();
    if (name.size() > length && name[length] == ':' &&
        charset::equal_ignoring_case(name.substr(0, length), named.name)) {
      return DeviceName{named.device, std::string(name.substr(length + 1))};
    }
  }
  return std::nullopt;
}

std::unique_ptr<OpenFile> open_device(const DeviceName& name, OpenPurpose purpose, DeviceOutput* console,
                                      host::Interruptions* interruptions) {
  const DeviceRow& row = row_of(name.device);
  if (const std::optional<Failure> refused = refusal(row.refusals, purpose)) raise_failure(*refused);
  std::unique_ptr<OpenFile> file;
  switch (row.kind) {
    case Kind::keyboard: file = std::make_unique<KeyboardDevice>(); break;
    case Kind::screen:
      file = std::make_unique<ScreenWriteDevice>(console, &DeviceOutput::write_screen);
      break;
    case Kind::console:
      file = std::make_unique<ScreenWriteDevice>(console, &DeviceOutput::write_console);
      break;
    case Kind::serial: file = open_serial(row, name, purpose, interruptions); break;
    case Kind::printer:
      file = std::make_unique<PrinterDevice>(open_node(row, host::Access::write, false, interruptions),
                                             interruptions);
      break;
    case Kind::pipe: raise_failure(Failure::device_unavailable);
  }
  file->set_device(name.device);
  return file;
}

// --- The options of a serial port ---

namespace {

// The speeds a port takes.
constexpr std::array speeds{75L,   110L,  150L,  300L,   600L,   1200L,  1800L,
                            2400L, 4800L, 9600L, 19200L, 38400L, 57600L, 115200L};

[[noreturn]] void bad_options() { raise_failure(Failure::bad_file_name); }

std::vector<std::string> fields_of(std::string_view options) {
  std::vector<std::string> fields;
  std::string field;
  for (char c : options) {
    if (c == ',') {
      fields.push_back(field);
      field.clear();
    } else if (c != ' ') {
      field += charset::ascii_upper(c);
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
    if (field.starts_with(prefix) && (field.size() == 2 || all_digits(field.substr(2)))) return true;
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
    if (i >= 4) {
      if (!is_handshake_option(field)) bad_options();
      continue;
    }
    switch (i) {
      case 0: {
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
