/*
 * Rebuilds an absolute path from the root down, one component at a time, so each directory is
 * searched under the spelling already settled for its parents.
 */
#include "files/host_letter_case.h"

#include "charset/ascii.h"

namespace quillix {
namespace {

bool equal_ignoring_case(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (ascii_upper(a[i]) != ascii_upper(b[i])) return false;
  }
  return true;
}

// The entry of directory that equals name ignoring ASCII case, or empty.
std::string matching_entry(const host::Directories& directories, const std::string& directory,
                           const std::string& name) {
  std::string best;
  for (const std::string& candidate : directories.entries(directory)) {
    if (!equal_ignoring_case(candidate, name)) continue;
    // Keeping the smallest makes the result independent of listing order: of "Readme" and
    // "README", the latter wins because 'E' sorts before 'e'.
    if (best.empty() || candidate < best) best = candidate;
  }
  return best;
}

}  // namespace

std::string resolve_letter_case(const std::string& host_path, const host::Directories& directories) {
  std::string resolved;
  bool found_so_far = true;
  std::size_t start = 1;  // host paths are absolute
  // The bound includes size(), so "/a/" yields a last empty component and keeps its trailing
  // slash.
  while (start <= host_path.size()) {
    std::size_t end = host_path.find('/', start);
    if (end == std::string::npos) end = host_path.size();
    std::string component = host_path.substr(start, end - start);
    const std::string directory = resolved.empty() ? "/" : resolved;
    std::string as_typed = resolved;
    as_typed += '/';
    as_typed += component;
    // Once a component has no match, nothing below it can exist, so the rest is copied without
    // lookups.
    if (found_so_far && !component.empty() && !directories.exists(as_typed)) {
      const std::string match = matching_entry(directories, directory, component);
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
