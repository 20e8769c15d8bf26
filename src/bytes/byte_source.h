#pragma once
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace quillix {

// The read size of a source that can give any number of bytes at once: a
// disk file, or bytes in memory.
inline constexpr std::size_t block_read_size = std::size_t{64} * 1024;

// Where a help source's or a help file's bytes come from, read once from
// the start: an open file of the run (files/open_file.h), or bytes in
// memory for the checks that compare with what the build makes.
class ByteSource {
 public:
  virtual ~ByteSource() = default;
  // Reads up to size bytes into buffer; 0 when no byte is left.
  virtual std::size_t read_some(std::uint8_t* buffer, std::size_t size) = 0;
  // The largest read worth asking for at once (1 for a byte-at-a-time device).
  virtual std::size_t read_size() const = 0;
  // Whether byte 26 marks the end when read.
  virtual bool ctrl_z_ends_input() const { return true; }
  // Called before every end-of-file test; a source that cannot answer one raises here.
  virtual void check_end_test() {}
  // Whether a line feed right after a line-ending carriage return is
  // swallowed (a serial port reads nothing more after the carriage return).
  virtual bool swallows_line_feed() const { return true; }
};

// Bytes held in memory as a help source, handed over at most read_size at
// a read (a disk file's block unless told: 1 reads as a device does).
class BytesSource final : public ByteSource {
 public:
  explicit BytesSource(std::string_view bytes, std::size_t read_size = block_read_size)
      : bytes_(bytes), read_size_(read_size) {}
  std::size_t read_some(std::uint8_t* buffer, std::size_t size) override {
    const std::size_t take = std::min({size, read_size_, bytes_.size() - position_});
    for (std::size_t i = 0; i < take; ++i) buffer[i] = static_cast<std::uint8_t>(bytes_[position_ + i]);
    position_ += take;
    return take;
  }
  std::size_t read_size() const override { return read_size_; }
  // How many bytes the reads have taken so far.
  std::size_t taken() const { return position_; }

 private:
  std::string_view bytes_;
  std::size_t read_size_;
  std::size_t position_ = 0;
};

}  // namespace quillix
