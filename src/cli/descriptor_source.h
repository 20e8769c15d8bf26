#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>

#include "bytes/byte_source.h"

namespace quillix::cli {

// A help source or a help file read once through an open descriptor, from
// where it stands, in 64 KiB blocks; a descriptor left non-blocking by
// whoever opened it is waited on. Read as a help source, a character
// device takes byte 26 as an ordinary byte, as the build takes it. A read
// the host refuses goes to refused, which throws what the program reports
// it as.
class DescriptorSource final : public ByteSource {
 public:
  using Refused = std::function<void(int error)>;
  DescriptorSource(int fd, bool char_device, Refused refused)
      : fd_(fd), char_device_(char_device), refused_(std::move(refused)) {}

  std::size_t read_some(std::uint8_t* buffer, std::size_t size) override;
  std::size_t read_size() const override { return block_read_size; }
  bool ctrl_z_ends_input() const override { return !char_device_; }

 private:
  int fd_;
  bool char_device_;
  Refused refused_;
};

}  // namespace quillix::cli
