#pragma once
#include <optional>
#include <string>
#include <vector>

namespace quillix::host {

// The host's directories as the examination of a name sees them: the
// working directory, what exists, and what a directory holds. Behind an
// interface, so that names are tested against directories held in memory.
class Directories {
 public:
  virtual ~Directories() = default;
  // The working directory as an absolute host path; nothing when it cannot be read.
  virtual std::optional<std::string> working_directory() const = 0;
  // Whether anything, a link included, stands at the path.
  virtual bool exists(const std::string& path) const = 0;
  // The names a directory holds; none when it cannot be read.
  virtual std::vector<std::string> entries(const std::string& directory) const = 0;
};

// The real file system's. The program never changes its working
// directory, so it is asked of the host once and kept.
class HostDirectories final : public Directories {
 public:
  std::optional<std::string> working_directory() const override;
  bool exists(const std::string& path) const override;
  std::vector<std::string> entries(const std::string& directory) const override;

 private:
  mutable std::optional<std::string> working_directory_;
};

}  // namespace quillix::host
