/*
 * Fills missing standard descriptors, and writes to standard output and error directly or through
 * a buffer. CheckedStandardOutput gathers small writes; flush, and finish through it, send them
 * on, and the first error kept in error_ stops every later write.
 */
#include "host/standard_streams.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "host/fd_output.h"
#include "host/host_file.h"

namespace quillix::host {

ClosedStreams open_closed_standard_streams() {
  ClosedStreams closed;
  for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
    if (::fcntl(fd, F_GETFD) != -1) continue;
    (fd == STDIN_FILENO ? closed.input : fd == STDOUT_FILENO ? closed.output : closed.errors) = true;
    // The lowest free number is fd itself, since every lower one is open.
    const int opened = ::open("/dev/null", fd == STDIN_FILENO ? O_RDONLY : O_WRONLY);
    if (opened >= 0 && opened != fd) {
      ::dup2(opened, fd);
      ::close(opened);
    }
  }
  return closed;
}

bool write_standard_output(std::string_view bytes) {
  return write_fully(STDOUT_FILENO, bytes.data(), bytes.size());
}

int write_and_close_standard_output(std::string_view bytes) {
  const int error = write_all(STDOUT_FILENO, bytes.data(), bytes.size()).error;
  // Closed even after a failed write, whose error, being the earlier, is the one returned.
  const int close_error = close_descriptor(STDOUT_FILENO);
  return error != 0 ? error : close_error;
}

void write_standard_error(std::string_view bytes) { write_fully(STDERR_FILENO, bytes.data(), bytes.size()); }

bool CheckedStandardOutput::write(std::string_view bytes) {
  if (error_ != 0) return false;
  // Flushing first keeps the bytes in order and the buffer within capacity: 65000 held and 1000
  // more would pass 65536.
  if (buffer_.size() + bytes.size() > capacity) flush();
  if (bytes.size() >= capacity) {
    // Nothing is buffered here: it was just flushed, or bytes is exactly capacity and the buffer
    // was empty.
    write_all(bytes);
  } else {
    buffer_.append(bytes);
  }
  return error_ == 0;
}

void CheckedStandardOutput::flush() {
  if (error_ == 0) write_all(buffer_);
  // Emptied after a failure too, so unwritten bytes are dropped, not retried.
  buffer_.clear();
}

int CheckedStandardOutput::finish() {
  flush();
  if (!closed_) {
    closed_ = true;
    const int error = close_descriptor(STDOUT_FILENO);
    if (error_ == 0 && error != EBADF) error_ = error;
  }
  return error_;
}

void CheckedStandardOutput::write_all(std::string_view bytes) {
  if (error_ == 0) error_ = host::write_all(STDOUT_FILENO, bytes.data(), bytes.size()).error;
}

}  // namespace quillix::host
