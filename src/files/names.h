#pragma once
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "files/devices.h"
#include "files/open_file.h"
#include "host/directories.h"

namespace quillix {

// The name rules of every open: a name is a built-in device or is expanded
// into a fully qualified upper-case name, whose host path is then found
// without regard to letter case; an open for writing compares expanded
// names with those of the files already open.

// --- Examining a name ---

// The result of examining a name given to an open: a built-in device with
// its option text, or a disk file's expanded name and the host path that is
// opened for it.
struct ExaminedName {
  std::optional<DeviceName> device;
  std::string expanded;
  std::string host_path;
  // False for a name on a drive other than C:, which holds no file.
  bool on_current_drive = true;
};

// Examines a name: an empty name is refused with "Bad file name or number";
// a device name selects the device; any other name is expanded against the
// working directory (raising its refusals) and found on the host without
// regard to letter case.
ExaminedName examine_name(std::string_view name, const host::Directories& directories);

// --- Expanding a name ---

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

// --- The host's letter case ---

// Finds the host path a name designates when letter case is not told
// apart: each component is taken as typed when an entry of exactly that
// name exists, else the directory's entry that matches it ignoring ASCII
// case (the smallest in byte order when several do). Components that match
// nothing stay as typed, so a new file is created with the case typed.
std::string resolve_letter_case(const std::string& host_path, const host::Directories& directories);

// --- The same file ---

// True when the expanded name equals an open file's byte for byte. Links and
// other names of an open file are told on the descriptor of the new open,
// against open_identities, so that a name swapped meanwhile cannot pass.
bool designates_open_file(const ExaminedName& name, std::span<const std::unique_ptr<OpenFile>> open_files);

// The device and inode of every open file reached by path.
std::vector<host::FileIdentity> open_identities(std::span<const std::unique_ptr<OpenFile>> open_files);

}  // namespace quillix
