#pragma once
#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <string>

namespace quillix::host {

// A host file descriptor opened by one of the open calls below. Every call
// raises the run failure that its refusal maps to; none returns an error.
struct HostFile {
  int fd = -1;
  bool char_device = false;
  bool read_only = false;    // the record-update open fell back to reading only
  std::uint64_t device = 0;  // device and inode, to tell two names of one file apart
  std::uint64_t inode = 0;
};

// Opens an existing file for reading only, with a shared lock on a regular file.
HostFile open_for_reading(const std::string& path);
// Opens or creates a file for writing only, without cutting it, with an
// exclusive lock on a regular file.
HostFile open_for_writing(const std::string& path);
// Opens a file for reading and writing, falling back to writing only and then
// reading only when access is refused; a missing file is created empty.
HostFile open_for_update(const std::string& path);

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
