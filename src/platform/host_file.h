#pragma once
#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "platform/file_identity.h"

namespace quillix::host {

// A host file descriptor opened by one of the open calls below. Every call
// raises the run failure that its refusal maps to; none returns an error.
struct HostFile {
  int fd = -1;
  bool char_device = false;
  FileIdentity identity;  // taken from the descriptor itself
};

// Opens an existing file for reading only, with a shared lock on a regular file.
HostFile open_for_reading(const std::string& path);
// Opens or creates a file for writing only, without cutting it, with an
// exclusive lock on a regular file. A descriptor that turns out to be one of
// the refused files (an open file reached through a link or a swapped name)
// is closed again with "File already open" before anything is changed.
HostFile open_for_writing(const std::string& path, std::span<const FileIdentity> refused);
// Opens a file for reading and writing, falling back to writing only and then
// reading only when access is refused. An existing file must be the expected
// one when one is given, else "Path/File access error" and nothing is
// written; a missing file is created empty, only as a new file.
HostFile open_for_update(const std::string& path, std::optional<FileIdentity> expected);

// Reads up to size bytes; 0 at the end.
std::size_t read_some(const HostFile& file, void* buffer, std::size_t size);
// Writes all bytes; a short write raises "Disk full" with the taken bytes kept.
// On a failure the file is closed first and fd set to -1.
void write_all(HostFile& file, const void* data, std::size_t size);
// Writes all bytes at a position, leaving the file position alone; a
// position that cannot be set is a bad record number.
void write_at(HostFile& file, off_t position, const void* data, std::size_t size);
void cut_here(HostFile& file);
// Closes the descriptor; a failure is raised after the file is released.
void close_file(HostFile& file);

// True when the character device behind fd is a terminal (then it is put in
// raw mode for the time the file is open).
bool is_terminal(int fd);

}  // namespace quillix::host
