#pragma once
#include "console/output_stream.h"

namespace quillix::host {

// Writes straight to a file descriptor; what cannot be written is lost.
class FdOutput final : public OutputStream {
 public:
  explicit FdOutput(int fd) : fd_(fd) {}
  void write(std::string_view bytes) override;

 private:
  int fd_;
};

}  // namespace quillix::host
