/*
 * Checks a name against the open-file table and gathers the identities of the files in it.
 */
#include "files/same_file.h"

namespace quillix {

bool designates_open_file(const ExaminedName& name, std::span<const std::unique_ptr<OpenFile>> open_files) {
  for (const auto& file : open_files) {
    // Free slots are skipped, and so are devices, whose expanded name is empty.
    if (file && !file->expanded_name().empty() && file->expanded_name() == name.expanded) return true;
  }
  return false;
}

std::vector<host::FileIdentity> open_identities(std::span<const std::unique_ptr<OpenFile>> open_files) {
  std::vector<host::FileIdentity> identities;
  for (const auto& file : open_files) {
    if (file && file->identity()) identities.push_back(*file->identity());
  }
  return identities;
}

}  // namespace quillix
