#include "files/open_files.h"

#include <array>
#include <memory>

#include "fail/run_failure.h"
#include "files/disk_file.h"
#include "files/file_names.h"
#include "files/same_file.h"

namespace quillix {
namespace {

// The open-file table, indexed by file number.
std::array<std::unique_ptr<OpenFile>, highest_file_number + 1> open_files;

bool device_is_open(Device device) {
  for (const auto& file : open_files) {
    if (file && file->device_tag() == static_cast<int>(device)) return true;
  }
  return false;
}

}  // namespace

void open_file(int number, std::string_view name, OpenPurpose purpose, int record_length,
               std::optional<host::FileIdentity> expected) {
  ExaminedName examined = examine_name(name);
  if (number < 1 || number > highest_file_number) raise_failure(failure::bad_file_name_or_number);
  if (open_files[number]) raise_failure(failure::file_already_open);
  if (record_length != default_record_length && record_length < 1) {
    raise_failure(failure::illegal_function_call);
  }
  if (examined.device) {
    // A serial port serves one open at a time.
    if (is_serial_port(examined.device->device) && device_is_open(examined.device->device)) {
      raise_failure(failure::file_already_open);
    }
    open_files[number] = open_device(*examined.device, purpose);
    return;
  }
  if (!examined.on_current_drive) raise_failure(failure::device_unavailable);
  if (purpose == OpenPurpose::write && designates_open_file(examined, open_files)) {
    raise_failure(failure::file_already_open);
  }
  std::unique_ptr<OpenFile> file =
      open_host_file(examined.host_path, purpose, record_length, open_identities(open_files), expected);
  file->set_expanded_name(std::move(examined.expanded));
  open_files[number] = std::move(file);
}

OpenFile& open_file_number(int number) {
  if (number < 1 || number > highest_file_number || !open_files[number]) {
    raise_failure(failure::bad_file_name_or_number);
  }
  return *open_files[number];
}

void close_file(int number) {
  if (number < 1 || number > highest_file_number || !open_files[number]) return;
  std::unique_ptr<OpenFile> file = std::move(open_files[number]);
  file->close();
}

void close_all_files() {
  for (int number = 1; number <= highest_file_number; ++number) close_file(number);
}

}  // namespace quillix
