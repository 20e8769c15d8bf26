#include "files/open_files.h"

#include "failure/run_failure.h"
#include "files/devices.h"
#include "files/disk_files.h"
#include "files/names.h"

namespace quillix {

bool OpenFiles::device_is_open(Device device) const {
  for (const auto& file : files_) {
    if (file && file->device() == device) return true;
  }
  return false;
}

void OpenFiles::open(int number, std::string_view name, OpenPurpose purpose, std::optional<int> record_length,
                     std::optional<host::FileIdentity> expected) {
  ExaminedName examined = examine_name(name, directories_);
  if (number < 1 || number > highest_file_number) raise_failure(Failure::bad_file_name_or_number);
  if (files_[number]) raise_failure(Failure::file_already_open);
  if (record_length && *record_length < 1) raise_failure(Failure::illegal_function_call);
  if (examined.device) {
    // A serial port serves one open at a time, whichever of its names
    // each open gives: the device is compared, not the name.
    if (is_serial_port(examined.device->device) && device_is_open(examined.device->device)) {
      raise_failure(Failure::file_already_open);
    }
    files_[number] = open_device(*examined.device, purpose, console_, interruptions_);
    return;
  }
  if (!examined.on_current_drive) raise_failure(Failure::device_unavailable);
  if (purpose == OpenPurpose::write && designates_open_file(examined, files_)) {
    raise_failure(Failure::file_already_open);
  }
  std::unique_ptr<OpenFile> file = open_host_file(examined.host_path, purpose, record_length,
                                                  open_identities(files_), expected, interruptions_, calls_);
  file->set_expanded_name(std::move(examined.expanded));
  files_[number] = std::move(file);
}

OpenFile& OpenFiles::file(int number) {
  if (number < 1 || number > highest_file_number || !files_[number]) {
    raise_failure(Failure::bad_file_name_or_number);
  }
  return *files_[number];
}

void OpenFiles::close(int number) {
  if (number < 1 || number > highest_file_number || !files_[number]) return;
  // The slot is emptied before the file is closed, so a close that raises a failure still frees
  // the number.
  std::unique_ptr<OpenFile> file = std::move(files_[number]);
  file->close();
}

void OpenFiles::close_all() {
  for (int number = 1; number <= highest_file_number; ++number) close(number);
}

}  // namespace quillix
