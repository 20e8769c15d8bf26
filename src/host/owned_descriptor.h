#pragma once
#include "host/host_file.h"

namespace quillix::host {

// A descriptor the program opened, closed when it goes; -1 for none. A
// close whose error matters is made by close(), or by whoever takes it
// with release() (a close through FileCalls).
class OwnedDescriptor {
 public:
  OwnedDescriptor() = default;
  explicit OwnedDescriptor(int fd) : fd_(fd) {}
  ~OwnedDescriptor() { close(); }
  OwnedDescriptor(OwnedDescriptor&& other) noexcept : fd_(other.release()) {}
  OwnedDescriptor& operator=(OwnedDescriptor&& other) noexcept {
    if (this != &other) {
      close();
      fd_ = other.release();
    }
    return *this;
  }
  OwnedDescriptor(const OwnedDescriptor&) = delete;
  OwnedDescriptor& operator=(const OwnedDescriptor&) = delete;

  int get() const { return fd_; }
  bool open() const { return fd_ >= 0; }
  // Closes it now: the host's error number of the close, or 0 (also when
  // none was held). The descriptor is gone either way.
  int close() {
    const int fd = release();
    return fd >= 0 ? close_descriptor(fd) : 0;
  }
  // No longer this object's to close: the descriptor, for whoever closes it.
  int release() {
    const int fd = fd_;
    fd_ = -1;
    return fd;
  }

 private:
  int fd_ = -1;
};

}  // namespace quillix::host
