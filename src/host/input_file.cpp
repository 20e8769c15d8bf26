#include "host/input_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

namespace quillix::host {

InputFile::InputFile(const std::string& path) {
  const Opened opened = open_path(path, Access::read);
  owned_ = OwnedDescriptor(opened.fd);
  fd_ = opened.fd;
  error_ = opened.error;
  if (error_ == 0) describe_descriptor();
}

InputFile::InputFile(int fd) : fd_(fd) { describe_descriptor(); }

InputFile InputFile::standard_input() { return InputFile(STDIN_FILENO); }

InputFile::InputFile(InputFile&& other) noexcept
    : owned_(std::move(other.owned_)),
      fd_(std::exchange(other.fd_, -1)),
      error_(other.error_),
      size_(other.size_),
      char_device_(other.char_device_) {}

void InputFile::describe_descriptor() {
  struct stat st {};
  if (::fstat(fd_, &st) != 0) {
    error_ = errno;
  } else if (S_ISDIR(st.st_mode)) {
    error_ = EISDIR;
  } else if (S_ISREG(st.st_mode)) {
    size_ = static_cast<std::uint64_t>(st.st_size);
  } else {
    char_device_ = S_ISCHR(st.st_mode);
  }
}

Transferred InputFile::read_some(void* buffer, std::size_t size) const {
  return read_waiting(fd_, buffer, size);
}

}  // namespace quillix::host
