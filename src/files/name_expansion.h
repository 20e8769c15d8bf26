#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace quillix {

inline constexpr std::size_t longest_expanded_name = 128;
inline constexpr char current_drive = 'C';

// One part of an expanded path: its upper-case form, the form with the
// letters as typed (the host's own for the working directory), and the
// separator before it, as typed.
struct PathPart {
  std::string upper;
  std::string typed;
  char separator = '\\';
};

struct ExpandedPath {
  char drive = current_drive;
  std::vector<PathPart> parts;

  // "C:\DIR\FILE.TXT": drive, colon, every part behind its separator.
  std::string expanded_name() const;
  // "/dir/file.txt": the host path with the letters as typed.
  std::string host_path() const;
};

// Expands a (non-empty, non-device) name against the working directory
// (a host path such as "/tmp/w"). Raises "Device unavailable" for a
// relative name on a drive other than C: (it has no current directory),
// "Bad file name" for a name the rules refuse. An absolute name on another
// drive expands; opening it is what fails.
ExpandedPath expand_name(std::string_view name, const std::string& working_directory);

}  // namespace quillix
