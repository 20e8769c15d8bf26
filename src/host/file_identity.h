#pragma once
#include <cstdint>

namespace quillix::host {

// What tells two names of one file apart: the device and inode of an open
// descriptor, as fstat gives them.
struct FileIdentity {
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
  friend bool operator==(const FileIdentity&, const FileIdentity&) = default;
};

}  // namespace quillix::host
