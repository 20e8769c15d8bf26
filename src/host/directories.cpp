/*
 * Answers questions about directories with plain system calls and turns a refusal into an empty or
 * false answer, keeping only the working directory between calls.
 */
#include "host/directories.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <memory>

namespace quillix::host {

std::optional<std::string> HostDirectories::working_directory() const {
  if (working_directory_) return working_directory_;
  std::string buffer(4096, '\0');
  // ERANGE means the path and its closing zero did not fit, so the buffer doubles: 4096, 8192,
  // 16384 bytes. Another error stores nothing, and the next call asks again.
  while (::getcwd(buffer.data(), buffer.size()) == nullptr) {
    if (errno != ERANGE) return std::nullopt;
    buffer.resize(buffer.size() * 2);
  }
  working_directory_ = std::string(buffer.c_str());
  return working_directory_;
}

bool HostDirectories::exists(const std::string& path) const {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0;
}

std::vector<std::string> HostDirectories::entries(const std::string& directory) const {
  std::vector<std::string> names;
  std::unique_ptr<DIR, int (*)(DIR*)> dir(::opendir(directory.c_str()), ::closedir);
  if (!dir) return names;
  while (const dirent* entry = ::readdir(dir.get())) names.emplace_back(entry->d_name);
  return names;
}

}  // namespace quillix::host
