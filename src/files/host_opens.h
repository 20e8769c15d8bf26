#pragma once
#include <optional>
#include <span>
#include <string>

#include "platform/file_identity.h"

namespace quillix {

// A file of the host opened for the run, and what it is.
struct HostFile {
  int fd = -1;
  bool char_device = false;
  bool terminal = false;
  host::FileIdentity identity;  // taken from the descriptor itself
};

// The three opens of the build on a host path, each deciding what the
// descriptor it got may be before anything is locked or changed, and
// raising the failure a refusal means. A directory is an access error; a
// lock held elsewhere a permission failure.

// An existing file for reading only, with a shared lock on a regular file.
HostFile open_for_reading(const std::string& path);
// A file for writing only, made when missing, not cut, with an exclusive
// lock on a regular file. A descriptor that turns out to be one of the
// refused files (an open file reached through a link or a swapped name) is
// closed again with "File already open".
HostFile open_for_writing(const std::string& path, std::span<const host::FileIdentity> refused);
// A file for reading and writing, falling back to writing only and then
// reading only when access is refused. An existing file must be the
// expected one when one is given, else "Path/File access error"; a missing
// file is made empty, only as a new file.
HostFile open_for_update(const std::string& path, std::optional<host::FileIdentity> expected);

}  // namespace quillix
