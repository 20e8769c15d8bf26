/*
 * Opens a path or takes a given descriptor, and has describe classify it once, at construction.
 * The error, size and device flag found then are what the accessors report; read_some only passes
 * reads on to read_waiting.
 */
#include "host/input_file.h"

#include <unistd.h>

#include <cerrno>
#include <utility>

namespace quillix::host {

InputFile::InputFile(const std::string& path) {
  const Opened opened = open_path(path, Access::read);
  // owned_ closes the descriptor and fd_ reads from it; a directory keeps both open, with only
  // error_ telling of the refusal.
  owned_ = OwnedDescriptor(opened.fd);
  fd_ = opened.fd;
  error_ = opened.error;
  if (error_ == 0) take_description();
}

InputFile::InputFile(int fd) : fd_(fd) { take_description(); }

InputFile InputFile::standard_input() { return InputFile(STDIN_FILENO); }

InputFile::InputFile(InputFile&& other) noexcept
    : owned_(std::move(other.owned_)),
      fd_(std::exchange(other.fd_, -1)),
      error_(other.error_),
      size_(other.size_),
      char_device_(other.char_device_) {}

void InputFile::take_description() {
  const Description described = describe(fd_);
  if (described.error != 0) {
    error_ = described.error;
  } else if (described.directory) {
    error_ = EISDIR;
  } else if (described.regular) {
    size_ = described.size;
  } else {
    char_device_ = described.char_device;
  }
}

Transferred InputFile::read_some(void* buffer, std::size_t size) const {
  return read_waiting(fd_, buffer, size);
}

}  // namespace quillix::host
