#include "host/fd_output.h"

#include "host/host_file.h"

namespace quillix::host {

bool write_fully(int fd, const void* data, std::size_t size) { return write_all(fd, data, size).error == 0; }

// What cannot be written is lost: the output of a console is not a failure.
void FdOutput::write(std::string_view bytes) { write_fully(fd_, bytes.data(), bytes.size()); }

}  // namespace quillix::host
