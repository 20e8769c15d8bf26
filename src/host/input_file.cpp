#include "host/input_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace quillix::host {

InputFile::InputFile(const std::string& path) {
  const Opened opened = open_path(path, Access::read);
  fd_ = opened.fd;
  owned_ = opened.fd >= 0;
  error_ = opened.error;
  if (error_ == 0) describe_descriptor();
}

InputFile::InputFile(int fd, bool owned) : fd_(fd), owned_(owned) { describe_descriptor(); }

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
