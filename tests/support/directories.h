#pragma once
#include <algorithm>
#include <set>
#include <string>

#include "host/directories.h"

namespace quillix::testing {

// The host's directories, with a working directory of the test's choosing
// instead of the process's own: tests need not chdir.
class HostDirectoriesIn final : public host::Directories {
 public:
  explicit HostDirectoriesIn(std::string working) : working_(std::move(working)) {}
  std::optional<std::string> working_directory() const override { return working_; }
  bool exists(const std::string& path) const override { return host_.exists(path); }
  std::vector<std::string> entries(const std::string& directory) const override {
    return host_.entries(directory);
  }

 private:
  host::HostDirectories host_;
  std::string working_;
};

// Directories held in memory: the paths that exist, every one absolute, and
// the working directory (none: it cannot be read).
class MemoryDirectories final : public host::Directories {
 public:
  MemoryDirectories(std::optional<std::string> working, std::set<std::string> paths)
      : working_(std::move(working)), paths_(std::move(paths)) {}
  std::optional<std::string> working_directory() const override { return working_; }
  bool exists(const std::string& path) const override { return paths_.count(path) != 0; }
  std::vector<std::string> entries(const std::string& directory) const override {
    const std::string prefix = directory == "/" ? "/" : directory + "/";
    std::vector<std::string> names;
    for (const std::string& path : paths_) {
      if (path.size() <= prefix.size() || path.compare(0, prefix.size(), prefix) != 0) continue;
      const std::string rest = path.substr(prefix.size());
      if (rest.find('/') == std::string::npos) names.push_back(rest);
    }
    return names;
  }

 private:
  std::optional<std::string> working_;
  std::set<std::string> paths_;
};

}  // namespace quillix::testing
