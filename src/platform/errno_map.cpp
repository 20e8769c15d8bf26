/*
 * Turns a host error number, and the operation that met it, into the program's failure number.
 * failure_for_errno asks in a fixed order: trouble with the path for the three ways of opening,
 * then drive_failure, then the operation's own table. The defaults of those tables answer for
 * error numbers they do not list.
 */
#include "platform/errno_map.h"

#include <cerrno>

#include "fail/run_failure.h"

namespace quillix::host {
namespace {

// Failures of the drive or device itself, the same for every operation.
int drive_failure(int err) {
  switch (err) {
    case ENOMEDIUM: return failure::disk_not_ready;
    case EMEDIUMTYPE: return failure::disk_media_error;
    case EIO: return failure::device_io_error;
    case ENXIO:
    case ENODEV: return failure::device_unavailable;
    case EWOULDBLOCK: return failure::permission_denied;  // a lock held elsewhere
    // 0 is no failure number here: it sends failure_for_errno on to the operation's table.
    default: return 0;
  }
}

int open_read_failure(int err) {
  switch (err) {
    case EACCES:
    case EPERM:
    case EISDIR: return failure::path_file_access_error;
    case ENOMEM: return failure::out_of_memory;
    // ENOENT ends here when the caller has not reported a missing directory.
    default: return failure::file_not_found;
  }
}

int open_write_failure(int err) {
  switch (err) {
    case EACCES:
    case EPERM:
    case EISDIR:
    case ETXTBSY: return failure::path_file_access_error;
    case EROFS: return failure::permission_denied;
    default: return failure::too_many_files;
  }
}

int write_failure(int err) {
  switch (err) {
    case ENOSPC:
    case EDQUOT:
    // A write past the file size limit counts as a full disk too.
    case EFBIG: return failure::disk_full;
    case EROFS: return failure::permission_denied;
    default: return failure::path_file_access_error;
  }
}

int close_failure(int err) {
  switch (err) {
    case ENOSPC:
    case EDQUOT: return failure::disk_full;
    default: return failure::device_io_error;
  }
}

}  // namespace

int failure_for_errno(FileOperation op, int err, bool missing_directory) {
  const bool opening =
      op == FileOperation::open_read || op == FileOperation::open_write || op == FileOperation::open_update;
  // Comes before the tables because ENOENT alone does not tell a missing file from a missing
  // folder: on open_read it gives path_not_found with missing_directory set and file_not_found
  // without.
  if (opening && (missing_directory || err == ENOTDIR || err == ENAMETOOLONG || err == ELOOP)) {
    return failure::path_not_found;
  }
  // Comes before the operation's table, whose default would hide it: EIO on open_read would
  // otherwise become file_not_found.
  if (int n = drive_failure(err); n != 0) return n;
  switch (op) {
    case FileOperation::open_read: return open_read_failure(err);
    case FileOperation::open_write: return open_write_failure(err);
    case FileOperation::open_update: return failure::path_file_access_error;
    case FileOperation::read: return failure::path_file_access_error;
    case FileOperation::write: return write_failure(err);
    case FileOperation::close: return close_failure(err);
  }
  // Reached only when op holds none of the values listed above.
  return failure::device_io_error;
}

}  // namespace quillix::host
