#include "platform/fd_output.h"

#include <unistd.h>

#include <cerrno>

namespace quillix::host {

bool write_fully(int fd, const void* data, std::size_t size) {
  const char* bytes = static_cast<const char*>(data);
  while (size > 0) {
    const ssize_t n = ::write(fd, bytes, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    bytes += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

// What cannot be written is lost: the output of a console is not a failure.
void FdOutput::write(std::string_view bytes) { write_fully(fd_, bytes.data(), bytes.size()); }

}  // namespace quillix::host
