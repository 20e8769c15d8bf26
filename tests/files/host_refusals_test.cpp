// What each refusal of the host means: the failure for an error number met
// during each operation, on a host file reached by path and on the node of a
// built-in device.
#include "files/host_refusals.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "support/failure_of.h"

namespace quillix {
namespace {

constexpr Failure not_found = Failure::file_not_found;
constexpr Failure no_path = Failure::path_not_found;
constexpr Failure access_error = Failure::path_file_access_error;
constexpr Failure denied = Failure::permission_denied;
constexpr Failure io_error = Failure::device_io_error;
constexpr Failure unavailable = Failure::device_unavailable;
constexpr Failure timeout = Failure::device_timeout;
constexpr Failure disk_full = Failure::disk_full;
constexpr Failure fault = Failure::device_fault;

std::string operation_name(FileOperation op) {
  switch (op) {
    case FileOperation::open_read: return "OpenForReading";
    case FileOperation::open_write: return "OpenForWriting";
    case FileOperation::open_update: return "OpenForUpdate";
    case FileOperation::read: return "Read";
    case FileOperation::write: return "Write";
    case FileOperation::write_record: return "RecordWrite";
    case FileOperation::close: return "Close";
  }
  return "Unknown";
}

struct FileRefusal {
  FileOperation op;
  int err;
  Failure failure;
  bool missing_directory = false;

  std::string name() const {
    return operation_name(op) + "_" + strerrorname_np(err) + (missing_directory ? "_MissingDirectory" : "");
  }
  friend void PrintTo(const FileRefusal& c, std::ostream* os) { *os << c.name(); }
};

class FileRefusals : public ::testing::TestWithParam<FileRefusal> {};

TEST_P(FileRefusals, GiveTheirFailure) {
  const FileRefusal& c = GetParam();
  EXPECT_EQ(failure_for_errno(c.op, c.err, c.missing_directory), c.failure);
}

using enum FileOperation;

INSTANTIATE_TEST_SUITE_P(
    Table, FileRefusals,
    ::testing::Values(
        // A missing directory on the path, for every open.
        FileRefusal{open_read, ENOENT, no_path, true}, FileRefusal{open_write, ENOENT, no_path, true},
        FileRefusal{open_update, ENOENT, no_path, true}, FileRefusal{open_read, ENOTDIR, no_path},
        FileRefusal{open_write, ENAMETOOLONG, no_path}, FileRefusal{open_update, ELOOP, no_path},
        // The drive itself, the same for every operation.
        FileRefusal{open_read, ENOMEDIUM, Failure::disk_not_ready},
        FileRefusal{write, EMEDIUMTYPE, Failure::disk_media_error}, FileRefusal{read, EIO, io_error},
        // A disk that fails to store what it is given: a write fault, also
        // when the close reports a write the host had deferred.
        FileRefusal{write, EIO, fault}, FileRefusal{write_record, EIO, fault}, FileRefusal{close, EIO, fault},
        FileRefusal{open_write, EIO, io_error}, FileRefusal{open_update, EIO, io_error},
        FileRefusal{open_write, ENXIO, unavailable}, FileRefusal{close, ENODEV, unavailable},
        FileRefusal{open_read, EWOULDBLOCK, denied}, FileRefusal{write, EWOULDBLOCK, denied},
        // The open for reading.
        FileRefusal{open_read, ENOENT, not_found}, FileRefusal{open_read, EMFILE, not_found},
        FileRefusal{open_read, EACCES, access_error}, FileRefusal{open_read, EPERM, access_error},
        FileRefusal{open_read, EISDIR, access_error}, FileRefusal{open_read, ENOMEM, Failure::out_of_memory},
        // The open for writing: a read-only file system is write-protected.
        FileRefusal{open_write, EROFS, denied}, FileRefusal{open_write, EACCES, access_error},
        FileRefusal{open_write, EPERM, access_error}, FileRefusal{open_write, EISDIR, access_error},
        FileRefusal{open_write, ETXTBSY, access_error},
        FileRefusal{open_write, EMFILE, Failure::too_many_files},
        FileRefusal{open_write, ENOSPC, Failure::too_many_files},
        // The open for record update.
        FileRefusal{open_update, EACCES, access_error}, FileRefusal{open_update, EEXIST, access_error},
        // Reads, writes and closes.
        FileRefusal{read, EACCES, access_error}, FileRefusal{write, ENOSPC, disk_full},
        FileRefusal{write, EDQUOT, disk_full}, FileRefusal{write, EFBIG, disk_full},
        FileRefusal{write, EROFS, denied}, FileRefusal{write, EBADF, access_error},
        FileRefusal{write_record, EINVAL, Failure::bad_record_number},
        FileRefusal{write_record, ENOSPC, disk_full}, FileRefusal{write_record, EBADF, access_error},
        FileRefusal{close, ENOSPC, disk_full}, FileRefusal{close, EDQUOT, disk_full},
        FileRefusal{close, EINTR, io_error}),
    [](const auto& info) { return info.param.name(); });

std::string operation_name(DeviceOperation op) {
  switch (op) {
    case DeviceOperation::open: return "Open";
    case DeviceOperation::port_read: return "PortRead";
    case DeviceOperation::port_write: return "PortWrite";
    case DeviceOperation::printer_write: return "PrinterWrite";
  }
  return "Unknown";
}

struct DeviceRefusal {
  DeviceOperation op;
  int err;
  Failure failure;

  std::string name() const { return operation_name(op) + "_" + strerrorname_np(err); }
  friend void PrintTo(const DeviceRefusal& c, std::ostream* os) { *os << c.name(); }
};

class DeviceRefusals : public ::testing::TestWithParam<DeviceRefusal> {};

TEST_P(DeviceRefusals, GiveTheirFailure) {
  const DeviceRefusal& c = GetParam();
  EXPECT_EQ(failure_for_device_errno(c.op, c.err), c.failure);
}

using enum DeviceOperation;

INSTANTIATE_TEST_SUITE_P(
    Table, DeviceRefusals,
    ::testing::Values(
        // A node that is missing or has no device behind it.
        DeviceRefusal{open, ENOENT, unavailable}, DeviceRefusal{open, ENXIO, unavailable},
        DeviceRefusal{open, ENODEV, unavailable}, DeviceRefusal{open, EACCES, denied},
        DeviceRefusal{open, EPERM, denied}, DeviceRefusal{open, EBUSY, timeout},
        DeviceRefusal{port_read, EIO, io_error}, DeviceRefusal{port_read, EAGAIN, io_error},
        DeviceRefusal{port_write, ETIMEDOUT, timeout}, DeviceRefusal{port_write, EAGAIN, timeout},
        DeviceRefusal{port_write, EBUSY, timeout}, DeviceRefusal{port_write, ENOSPC, io_error},
        DeviceRefusal{port_write, EIO, io_error},
        // Only a printer runs out of paper.
        DeviceRefusal{printer_write, ENOSPC, Failure::out_of_paper},
        DeviceRefusal{printer_write, EBUSY, timeout}, DeviceRefusal{printer_write, EIO, io_error}),
    [](const auto& info) { return info.param.name(); });

// The open for record update tries again with less access only when access
// was refused, and makes a new file only when the name leads to no entry.
TEST(OpenRefusals, WhatTheOpenForRecordUpdateTriesNext) {
  for (int err : {EACCES, EPERM, EROFS, EISDIR}) EXPECT_TRUE(refused_for_access(err)) << strerrorname_np(err);
  for (int err : {ENOENT, EEXIST, EMFILE, ENOTDIR})
    EXPECT_FALSE(refused_for_access(err)) << strerrorname_np(err);
  EXPECT_TRUE(no_such_entry(ENOENT));
  for (int err : {ENOTDIR, EACCES, EEXIST}) EXPECT_FALSE(no_such_entry(err)) << strerrorname_np(err);
}

}  // namespace
}  // namespace quillix
