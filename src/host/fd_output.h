#pragma once
#include <cstddef>

#include "host/output_stream.h"

namespace quillix::host {

// Writes every byte, retrying after interruptions; false when the
// descriptor takes no more. Safe to call from a signal handler.
bool write_fully(int fd, const void* data, std::size_t size);

// Writes straight to a file descriptor; what cannot be written is lost.
class FdOutput final : public OutputStream {
 public:
  explicit FdOutput(int fd) : fd_(fd) {}
  void write(std::string_view bytes) override;

 private:
  int fd_;
};

}  // namespace quillix::host
