#pragma once
#include <unistd.h>

#include <string>

namespace quillix::testing {

// Makes a directory the working directory for as long as the object lives.
class InDirectory {
 public:
  explicit InDirectory(const std::string& directory) {
    char buffer[4096];
    if (::getcwd(buffer, sizeof buffer) != nullptr) previous_ = buffer;
    if (::chdir(directory.c_str()) != 0) previous_.clear();
  }
  ~InDirectory() {
    // Nothing is left to do when the way back is gone.
    if (!previous_.empty() && ::chdir(previous_.c_str()) != 0) previous_.clear();
  }
  InDirectory(const InDirectory&) = delete;
  InDirectory& operator=(const InDirectory&) = delete;

 private:
  std::string previous_;
};

}  // namespace quillix::testing
