#include "files/host_refusals.h"

#include <cerrno>
#include <optional>

#include "failure/run_failure.h"

namespace quillix {
namespace {

// Failures of the drive or device itself, the same for every operation.
std::optional<Failure> drive_failure(int err) {
  switch (err) {
    case ENOMEDIUM: return Failure::disk_not_ready;
    case EMEDIUMTYPE: return Failure::disk_media_error;
    case EIO: return Failure::device_io_error;
    case ENXIO:
    case ENODEV: return Failure::device_unavailable;
    case EWOULDBLOCK: return Failure::permission_denied;  // a lock held elsewhere
    default: return std::nullopt;
  }
}

// Whether an operation hands the disk bytes to store: a write fault is met
// there, also at the close, which reports a write the host had deferred.
bool stores_bytes(FileOperation op) {
  return op == FileOperation::write || op == FileOperation::write_record || op == FileOperation::close;
}

Failure open_read_failure(int err) {
  switch (err) {
    case EACCES:
    case EPERM:
    case EISDIR: return Failure::path_file_access_error;
    case ENOMEM: return Failure::out_of_memory;
    // ENOENT lands here as a missing file; with missing_directory set, failure_for_errno has
    // already answered path_not_found.
    default: return Failure::file_not_found;
  }
}

Failure open_write_failure(int err) {
  switch (err) {
    case EACCES:
    case EPERM:
    case EISDIR:
    case ETXTBSY: return Failure::path_file_access_error;
    case EROFS: return Failure::permission_denied;
    default: return Failure::too_many_files;
  }
}

Failure write_failure(int err) {
  switch (err) {
    case ENOSPC:
    case EDQUOT:
    case EFBIG: return Failure::disk_full;
    case EROFS: return Failure::permission_denied;
    default: return Failure::path_file_access_error;
  }
}

Failure write_record_failure(int err) {
  // Tested ahead of the shared write table, whose default would turn EINVAL into
  // path_file_access_error.
  if (err == EINVAL) return Failure::bad_record_number;  // a position that cannot be set
  return write_failure(err);
}

Failure close_failure(int err) {
  switch (err) {
    case ENOSPC:
    case EDQUOT: return Failure::disk_full;
    default: return Failure::device_io_error;
  }
}

}  // namespace

Failure failure_for_errno(FileOperation op, int err, bool missing_directory) {
  const bool opening =
      op == FileOperation::open_read || op == FileOperation::open_write || op == FileOperation::open_update;
  if (opening && (missing_directory || err == ENOTDIR || err == ENAMETOOLONG || err == ELOOP)) {
    return Failure::path_not_found;
  }
  // The disk failed to store what it was given: a write fault.
  if (err == EIO && stores_bytes(op)) return Failure::device_fault;
  if (const std::optional<Failure> drive = drive_failure(err)) return *drive;
  switch (op) {
    case FileOperation::open_read: return open_read_failure(err);
    case FileOperation::open_write: return open_write_failure(err);
    case FileOperation::open_update:
    case FileOperation::read: return Failure::path_file_access_error;
    case FileOperation::write: return write_failure(err);
    case FileOperation::write_record: return write_record_failure(err);
    case FileOperation::close: return close_failure(err);
  }
  return Failure::device_io_error;
}

Failure failure_for_device_errno(DeviceOperation op, int err) {
  switch (op) {
    case DeviceOperation::open:
      // A node that is missing or has no device behind it makes the device unavailable.
      if (err == EACCES || err == EPERM) return Failure::permission_denied;
      if (err == EBUSY) return Failure::device_timeout;
      return Failure::device_unavailable;
    case DeviceOperation::port_read: return Failure::device_io_error;
    case DeviceOperation::printer_write:
      if (err == ENOSPC) return Failure::out_of_paper;
      // Apart from the paper test a printer fails like a port, so ETIMEDOUT gives device_timeout
      // for both.
      [[fallthrough]];
    case DeviceOperation::port_write:
      if (err == ETIMEDOUT || err == EAGAIN || err == EBUSY) return Failure::device_timeout;
      return Failure::device_io_error;
  }
  return Failure::device_io_error;
}

// EROFS and EISDIR count as lack of access too, so an update open refused with either is tried
// again with less.
bool refused_for_access(int err) { return err == EACCES || err == EPERM || err == EROFS || err == EISDIR; }

bool no_such_entry(int err) { return err == ENOENT; }

}  // namespace quillix
