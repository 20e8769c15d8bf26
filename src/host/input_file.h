#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "host/host_file.h"
#include "host/owned_descriptor.h"

namespace quillix::host {

// A file read from start to end, opened read-only and told apart on the
// open descriptor: a regular file has a size, a directory is refused
// (EISDIR), and anything else (a pipe, a terminal, a device) is read as it
// comes and has none. Opened by name, or on a descriptor the program was
// given (standard input), which it reads but does not close. Which name
// stands for standard input, if any, is the caller's rule: here a name is
// only a name.
class InputFile {
 public:
  explicit InputFile(const std::string& path);
  static InputFile standard_input();
  // The moved-from file gives its descriptor up.
  InputFile(InputFile&& other) noexcept;
  InputFile(const InputFile&) = delete;
  InputFile& operator=(const InputFile&) = delete;
  InputFile& operator=(InputFile&&) = delete;

  // 0 when the file can be read, else the host's error number.
  int error() const { return error_; }
  // The size of a regular file; nothing for any other kind.
  std::optional<std::uint64_t> size() const { return size_; }
  bool char_device() const { return char_device_; }
  // The open descriptor, for a reader that reads at positions; -1 when the
  // open failed. It stays this file's.
  int descriptor() const { return fd_; }

  // Up to size bytes from the current position: 0 bytes only at the end.
  // A descriptor left non-blocking by whoever opened it is waited on.
  Transferred read_some(void* buffer, std::size_t size) const;

 private:
  explicit InputFile(int fd);
  // What the descriptor is: its size, or why it cannot be read.
  void take_description();

  // Nothing is written through an opened file: an error of its close loses
  // nothing.
  OwnedDescriptor owned_;
  int fd_ = -1;  // owned_'s, or standard input's
  int error_ = 0;
  std::optional<std::uint64_t> size_;
  bool char_device_ = false;
};

}  // namespace quillix::host
