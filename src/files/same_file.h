#pragma once
#include <memory>
#include <span>
#include <vector>

#include "files/file_names.h"
#include "files/open_file.h"

namespace quillix {

// True when the expanded name equals an open file's byte for byte. Links and
// other names of an open file are told on the descriptor of the new open,
// against open_identities, so that a name swapped meanwhile cannot pass.
bool designates_open_file(const ExaminedName& name, std::span<const std::unique_ptr<OpenFile>> open_files);

// The device and inode of every open file reached by path.
std::vector<host::FileIdentity> open_identities(std::span<const std::unique_ptr<OpenFile>> open_files);

}  // namespace quillix
