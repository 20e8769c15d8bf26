#pragma once
#include <memory>
#include <span>

#include "files/file_names.h"
#include "files/open_file.h"

namespace quillix {

// True when the examined name designates a file that is already open: its
// expanded name equals an open file's byte for byte, or the host path leads
// to the same file (device and inode) as an open file.
bool designates_open_file(const ExaminedName& name, std::span<const std::unique_ptr<OpenFile>> open_files);

}  // namespace quillix
