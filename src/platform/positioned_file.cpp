/*
 * Wraps a read-only descriptor whose size is taken once, at opening, and reads it with pread,
 * which leaves the descriptor's own offset alone. One object owns the descriptor at a time: a move
 * leaves -1 in the source, so its destructor closes nothing.
 */
#include "platform/positioned_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace quillix::host {

std::optional<PositionedFile> PositionedFile::open(const std::string& path, std::string& error) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
  struct stat st {};
  if (fd < 0 || ::fstat(fd, &st) != 0) {
    // The text is made before close, which may change errno.
    error = std::strerror(errno);
    if (fd >= 0) ::close(fd);
    return std::nullopt;
  }
  if (S_ISDIR(st.st_mode)) {
    error = std::strerror(EISDIR);
    ::close(fd);
    return std::nullopt;
  }
  return PositionedFile(fd, S_ISREG(st.st_mode) ? static_cast<std::uint64_t>(st.st_size) : 0);
}

PositionedFile::PositionedFile(PositionedFile&& other) noexcept : fd_(other.fd_), size_(other.size_) {
  other.fd_ = -1;
}

PositionedFile::~PositionedFile() {
  if (fd_ >= 0) ::close(fd_);
}

std::string PositionedFile::read_at(std::uint64_t position, std::size_t count) const {
  std::string bytes(count, '\0');
  std::size_t got = 0;
  while (got < count) {
    // A read may fall short: after 100 of 300 bytes, the next asks for 200 at position + 100.
    const ssize_t n = ::pread(fd_, bytes.data() + got, count - got, static_cast<off_t>(position + got));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    got += static_cast<std::size_t>(n);
  }
  bytes.resize(got);
  return bytes;
}

}  // namespace quillix::host
