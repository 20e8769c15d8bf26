#pragma once
#include <string_view>

namespace quillix::host {

// Standard output as a byte stream, written unbuffered.
class OutputStream {
 public:
  virtual ~OutputStream() = default;
  virtual void write(std::string_view bytes) = 0;
};

}  // namespace quillix::host
