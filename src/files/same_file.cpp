#include "files/same_file.h"

#include <sys/stat.h>

namespace quillix {

bool designates_open_file(const ExaminedName& name, std::span<const std::unique_ptr<OpenFile>> open_files) {
  struct stat st {};
  const bool exists = ::stat(name.host_path.c_str(), &st) == 0;
  for (const auto& file : open_files) {
    if (!file || file->expanded_name().empty()) continue;
    if (file->expanded_name() == name.expanded) return true;
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    if (exists && file->identity(device, inode) && device == st.st_dev && inode == st.st_ino) {
      return true;
    }
  }
  return false;
}

}  // namespace quillix
