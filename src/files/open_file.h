#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "bytes/byte_source.h"
#include "host/file_identity.h"

namespace quillix {

// The built-in devices (devices.h).
enum class Device;

// What a file is opened for.
enum class OpenPurpose { read, write, record_update };

// A record's 16-bit value as it is written: low byte first.
inline std::array<std::uint8_t, 2> record_bytes(std::uint16_t value) {
  return {static_cast<std::uint8_t>(value & 0xFF), static_cast<std::uint8_t>(value >> 8)};
}

// One open file of the open-file table: a disk file, a host character device
// or a built-in device. Operations a kind of file cannot do raise the failure
// its device table gives. It is read as a ByteSource, so the help format's
// readers take it as it stands.
class OpenFile : public ByteSource {
 public:
  virtual void write(const std::uint8_t* data, std::size_t size) = 0;
  // Writes the 16-bit value as record r (counted from 1) of 2 bytes.
  virtual void write_record(long record, std::uint16_t value) = 0;
  // Writes the values as the records from first on, in order. A file with
  // records side by side takes them in one write; any other, one record at
  // a time.
  virtual void write_records(long first, const std::vector<std::uint16_t>& values) {
    for (std::size_t i = 0; i < values.size(); ++i) write_record(first + static_cast<long>(i), values[i]);
  }

  // Writes what is buffered and closes. A failure is raised only after the
  // file has been given up, so a later close does nothing.
  virtual void close() = 0;

  // The expanded name a disk file was opened under; empty for a device.
  const std::string& expanded_name() const { return expanded_name_; }
  void set_expanded_name(std::string name) { expanded_name_ = std::move(name); }

  // The built-in device this file is, if it is one, so that a port cannot
  // be opened twice under any of its names.
  const std::optional<Device>& device() const { return device_; }
  void set_device(Device device) { device_ = device; }

  // Device and inode of a file reached by path, for telling two names of
  // one file apart; none for a built-in device.
  const std::optional<host::FileIdentity>& identity() const { return identity_; }
  void set_identity(host::FileIdentity identity) { identity_ = identity; }

 private:
  std::string expanded_name_;
  std::optional<Device> device_;
  std::optional<host::FileIdentity> identity_;
};

}  // namespace quillix
