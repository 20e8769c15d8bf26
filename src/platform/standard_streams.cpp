#include "platform/standard_streams.h"

#include <fcntl.h>
#include <unistd.h>

#include "platform/fd_output.h"

namespace quillix::host {

void open_closed_standard_streams() {
  for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
    if (::fcntl(fd, F_GETFD) != -1) continue;
    // The lowest free number is fd itself, since every lower one is open.
    const int opened = ::open("/dev/null", fd == STDIN_FILENO ? O_RDONLY : O_WRONLY);
    if (opened >= 0 && opened != fd) {
      ::dup2(opened, fd);
      ::close(opened);
    }
  }
}

bool write_standard_output(std::string_view bytes) {
  return write_fully(STDOUT_FILENO, bytes.data(), bytes.size());
}

}  // namespace quillix::host
