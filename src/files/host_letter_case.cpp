#include "files/host_letter_case.h"

#include <dirent.h>
#include <strings.h>
#include <sys/stat.h>

#include <memory>

namespace quillix {
namespace {

bool exists(const std::string& path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0;
}

// The entry of directory that equals name ignoring ASCII case, or empty.
std::string matching_entry(const std::string& directory, const std::string& name) {
  std::unique_ptr<DIR, int (*)(DIR*)> dir(::opendir(directory.c_str()), ::closedir);
  if (!dir) return {};
  std::string best;
  while (const dirent* entry = ::readdir(dir.get())) {
    const std::string candidate = entry->d_name;
    if (candidate.size() != name.size() || ::strcasecmp(candidate.c_str(), name.c_str()) != 0) continue;
    if (best.empty() || candidate < best) best = candidate;
  }
  return best;
}

}  // namespace

std::string resolve_letter_case(const std::string& host_path) {
  std::string resolved;
  bool found_so_far = true;
  std::size_t start = 1;  // host paths are absolute
  while (start <= host_path.size()) {
    std::size_t end = host_path.find('/', start);
    if (end == std::string::npos) end = host_path.size();
    std::string component = host_path.substr(start, end - start);
    const std::string directory = resolved.empty() ? "/" : resolved;
    if (found_so_far && !component.empty() && !exists(resolved + "/" + component)) {
      const std::string match = matching_entry(directory, component);
      if (match.empty()) {
        found_so_far = false;
      } else {
        component = match;
      }
    }
    resolved += "/" + component;
    start = end + 1;
  }
  return resolved.empty() ? "/" : resolved;
}

}  // namespace quillix
