#pragma once
#include <memory>
#include <optional>
#include <span>
#include <string>

#include "files/open_file.h"
#include "host/file_calls.h"
#include "host/file_identity.h"
#include "host/host_file.h"

namespace quillix {

// Files of the host reached by path, disk files and character devices: the
// build's three opens with their identity rules, and the open files made of
// them.

// The size of the blocks in which written bytes reach a disk file.
inline constexpr std::size_t write_block_size = 512;

// A host file (a disk file or a character device reached by path) opened
// for one purpose. The open for writing refuses with "File already open" a
// descriptor that is one of the open files; the open for record update
// refuses with "Path/File access error" an existing file that is not the
// expected one.
// Its calls that wait follow the interruptions given (none without); its
// writes, cut and close are made through calls.
std::unique_ptr<OpenFile> open_host_file(const std::string& path, OpenPurpose purpose,
                                         std::optional<int> record_length,
                                         std::span<const host::FileIdentity> open_identities,
                                         std::optional<host::FileIdentity> expected,
                                         host::Interruptions* interruptions = nullptr,
                                         host::FileCalls& calls = host::host_file_calls());

// The three opens of the build on a host path, each deciding what the
// descriptor it got may be before anything is locked or changed, and
// raising the failure a refusal means. A directory is an access error; a
// lock held elsewhere a permission failure. An open that waits (a FIFO)
// follows the interruptions given.

// An existing file for reading only, with a shared lock on a regular file.
host::HostFile open_for_reading(const std::string& path, host::Interruptions* interruptions = nullptr);
// A file for writing only, made when missing, not cut, with an exclusive
// lock on a regular file. A descriptor that turns out to be one of the
// refused files (an open file reached through a link or a swapped name) is
// closed again with "File already open".
host::HostFile open_for_writing(const std::string& path, std::span<const host::FileIdentity> refused,
                                host::Interruptions* interruptions = nullptr);
// A file for reading and writing, falling back to writing only and then
// reading only when access is refused. An existing file must be the
// expected one when one is given, else "Path/File access error"; a missing
// file is made empty, only as a new file.
host::HostFile open_for_update(const std::string& path, std::optional<host::FileIdentity> expected,
                               host::Interruptions* interruptions = nullptr);

}  // namespace quillix
