#pragma once
#include <array>
#include <memory>
#include <optional>
#include <span>
#include <string>

#include "files/open_file.h"
#include "platform/host_file.h"

namespace quillix {

// The size of the blocks in which written bytes reach a disk file.
inline constexpr std::size_t write_block_size = 512;

// A host file (a disk file or a character device reached by path) opened
// for one purpose. The open for writing refuses with "File already open" a
// descriptor that is one of the open files; the open for record update
// refuses with "Path/File access error" an existing file that is not the
// expected one.
std::unique_ptr<OpenFile> open_host_file(const std::string& path, OpenPurpose purpose,
                                         std::optional<int> record_length,
                                         std::span<const host::FileIdentity> open_identities,
                                         std::optional<host::FileIdentity> expected);

}  // namespace quillix
