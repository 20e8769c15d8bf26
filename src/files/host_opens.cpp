#include "files/host_opens.h"

#include <cerrno>

#include "failure/run_failure.h"
#include "files/errno_map.h"
#include "platform/host_file.h"

namespace quillix {
namespace {

// Whether a directory on the way to path is missing (so that a refusal with
// ENOENT is "Path not found" rather than "File not found").
bool parent_directory_missing(const std::string& path) {
  const auto slash = path.find_last_of('/');
  if (slash == std::string::npos) return false;
  return !host::is_directory(slash == 0 ? "/" : path.substr(0, slash));
}

[[noreturn]] void raise_open_failure(FileOperation op, int err, const std::string& path) {
  raise_failure(failure_for_errno(op, err, err == ENOENT && parent_directory_missing(path)));
}

[[noreturn]] void close_and_raise(int fd, Failure failure) {
  host::close_descriptor(fd);
  raise_failure(failure);
}

// Which opened file may be accepted, decided on the descriptor: by the
// time the open returns, the name may lead somewhere else than it did.
struct IdentityRule {
  std::span<const host::FileIdentity> refused;  // "File already open" for these
  std::optional<host::FileIdentity> expected;   // "Path/File access error" for any other
};

// Describes the opened descriptor, applies the identity rule, and only then
// locks a regular file.
HostFile finish_open(int fd, bool exclusive, FileOperation op, const IdentityRule& rule = {}) {
  const std::optional<host::Description> description = host::describe(fd);
  if (!description) close_and_raise(fd, failure_for_errno(op, errno, false));
  if (description->directory) close_and_raise(fd, Failure::path_file_access_error);
  for (const host::FileIdentity& open : rule.refused) {
    if (open == description->identity) close_and_raise(fd, Failure::file_already_open);
  }
  if (rule.expected && *rule.expected != description->identity) {
    close_and_raise(fd, Failure::path_file_access_error);
  }
  if (description->regular) {
    if (const int err = host::lock(fd, exclusive); err != 0) {
      close_and_raise(fd,
                      err == EWOULDBLOCK ? Failure::permission_denied : failure_for_errno(op, err, false));
    }
  }
  return HostFile{fd, description->char_device, description->terminal, description->identity};
}

}  // namespace

HostFile open_for_reading(const std::string& path) {
  const host::Opened opened = host::open_path(path, host::Access::read);
  if (opened.fd < 0) raise_open_failure(FileOperation::open_read, opened.error, path);
  return finish_open(opened.fd, false, FileOperation::open_read);
}

HostFile open_for_writing(const std::string& path, std::span<const host::FileIdentity> refused) {
  const host::Opened opened = host::open_path(path, host::Access::write, true);
  if (opened.fd < 0) raise_open_failure(FileOperation::open_write, opened.error, path);
  return finish_open(opened.fd, true, FileOperation::open_write, IdentityRule{refused, std::nullopt});
}

HostFile open_for_update(const std::string& path, std::optional<host::FileIdentity> expected) {
  host::Opened opened = host::open_path(path, host::Access::read_write);
  const int err = opened.error;
  if (opened.fd < 0 && (err == EACCES || err == EPERM || err == EROFS || err == EISDIR)) {
    opened = host::open_path(path, host::Access::write);
    if (opened.fd < 0) opened = host::open_path(path, host::Access::read);
  } else if (opened.fd < 0 && err == ENOENT && !parent_directory_missing(path)) {
    // Only a new file: a dangling link put in the name's place makes no
    // file where it points, and whatever appeared meanwhile is not taken.
    opened = host::open_path(path, host::Access::read_write, true, true);
    if (opened.fd < 0 && opened.error == EEXIST) raise_failure(Failure::path_file_access_error);
    if (opened.fd >= 0) return finish_open(opened.fd, true, FileOperation::open_update);
  }
  if (opened.fd < 0) raise_open_failure(FileOperation::open_update, opened.error, path);
  return finish_open(opened.fd, true, FileOperation::open_update, IdentityRule{{}, expected});
}

}  // namespace quillix
