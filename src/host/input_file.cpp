#include "host/input_file.h"

#include <unistd.h>

#include <cerrno>

namespace quillix::host {

InputFile::InputFile(const std::string& path) {
  const Opened opened = open_path(path, Access::read);
  fd_ = opened.fd;
  owned_ = opened.fd >= 0;
  error_ = opened.error;
  if (error_ == 0) take_description();
}

InputFile::InputFile(int fd, bool owned) : fd_(fd), owned_(owned) { take_description(); }

InputFile InputFile::standard_input() { return InputFile(STDIN_FILENO, false); }

InputFile::InputFile(InputFile&& other) noexcept
    : fd_(other.fd_),
      owned_(other.owned_),
      error_(other.error_),
      size_(other.size_),
      char_device_(other.char_device_) {
  other.fd_ = -1;
  other.owned_ = false;
}

InputFile::~InputFile() {
  // Nothing was written through the descriptor: an error of its close
  // loses nothing.
  if (owned_) close_descriptor(fd_);
}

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
