#include "platform/host_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "fail/run_failure.h"
#include "platform/errno_map.h"

namespace quillix::host {
namespace {

// Whether a directory on the way to path is missing (so that a refusal with
// ENOENT is "Path not found" rather than "File not found").
bool parent_directory_missing(const std::string& path) {
  const auto slash = path.find_last_of('/');
  if (slash == std::string::npos) return false;
  const std::string parent = slash == 0 ? "/" : path.substr(0, slash);
  struct stat st {};
  if (::stat(parent.c_str(), &st) != 0) return true;
  return !S_ISDIR(st.st_mode);
}

[[noreturn]] void raise_open_failure(FileOperation op, int err, const std::string& path) {
  raise_failure(failure_for_errno(op, err, err == ENOENT && parent_directory_missing(path)));
}

int open_retrying(const std::string& path, int flags) {
  for (;;) {
    int fd = ::open(path.c_str(), flags | O_CLOEXEC | O_NOCTTY, 0666);
    if (fd >= 0 || errno != EINTR) return fd;
  }
}

[[noreturn]] void close_and_raise(int fd, Failure number) {
  ::close(fd);
  raise_failure(number);
}

// Which opened file may be accepted, decided on the descriptor: by the
// time the open returns, the name may lead somewhere else than it did.
struct IdentityRule {
  std::span<const FileIdentity> refused;  // "File already open" for these
  std::optional<FileIdentity> expected;   // "Path/File access error" for any other
};

// Describes the opened descriptor, applies the identity rule, and only then
// locks a regular file. A directory is refused as an access error; a lock
// held elsewhere as a permission failure.
HostFile finish_open(int fd, int lock, FileOperation op, const IdentityRule& rule = {}) {
  struct stat st {};
  if (::fstat(fd, &st) != 0) {
    int err = errno;
    close_and_raise(fd, failure_for_errno(op, err, false));
  }
  if (S_ISDIR(st.st_mode)) close_and_raise(fd, Failure::path_file_access_error);
  HostFile file;
  file.fd = fd;
  file.char_device = S_ISCHR(st.st_mode);
  file.identity = FileIdentity{static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)};
  for (const FileIdentity& open : rule.refused) {
    if (open == file.identity) close_and_raise(fd, Failure::file_already_open);
  }
  if (rule.expected && *rule.expected != file.identity) close_and_raise(fd, Failure::path_file_access_error);
  if (S_ISREG(st.st_mode) && ::flock(fd, lock | LOCK_NB) != 0) {
    int err = errno;
    ::close(fd);
    raise_failure(err == EWOULDBLOCK ? Failure::permission_denied : failure_for_errno(op, err, false));
  }
  return file;
}

}  // namespace

HostFile open_for_reading(const std::string& path) {
  int fd = open_retrying(path, O_RDONLY);
  if (fd < 0) raise_open_failure(FileOperation::open_read, errno, path);
  return finish_open(fd, LOCK_SH, FileOperation::open_read);
}

HostFile open_for_writing(const std::string& path, std::span<const FileIdentity> refused) {
  int fd = open_retrying(path, O_WRONLY | O_CREAT);
  if (fd < 0) raise_open_failure(FileOperation::open_write, errno, path);
  return finish_open(fd, LOCK_EX, FileOperation::open_write, IdentityRule{refused, std::nullopt});
}

HostFile open_for_update(const std::string& path, std::optional<FileIdentity> expected) {
  int fd = open_retrying(path, O_RDWR);
  if (fd < 0 && (errno == EACCES || errno == EPERM || errno == EROFS || errno == EISDIR)) {
    fd = open_retrying(path, O_WRONLY);
    if (fd < 0) fd = open_retrying(path, O_RDONLY);
  } else if (fd < 0 && errno == ENOENT && !parent_directory_missing(path)) {
    // Only a new file: a dangling link put in the name's place makes no
    // file where it points, and whatever appeared meanwhile is not taken.
    fd = open_retrying(path, O_RDWR | O_CREAT | O_EXCL);
    if (fd < 0 && errno == EEXIST) raise_failure(Failure::path_file_access_error);
    if (fd >= 0) return finish_open(fd, LOCK_EX, FileOperation::open_update);
  }
  if (fd < 0) raise_open_failure(FileOperation::open_update, errno, path);
  return finish_open(fd, LOCK_EX, FileOperation::open_update, IdentityRule{{}, expected});
}

std::size_t read_some(const HostFile& file, void* buffer, std::size_t size) {
  for (;;) {
    ssize_t n = ::read(file.fd, buffer, size);
    if (n >= 0) return static_cast<std::size_t>(n);
    if (errno == EINTR) continue;
    if (errno == EAGAIN) return 0;
    raise_failure(failure_for_errno(FileOperation::read, errno, false));
  }
}

void write_all(HostFile& file, const void* data, std::size_t size) {
  const char* bytes = static_cast<const char*>(data);
  while (size > 0) {
    ssize_t n = ::write(file.fd, bytes, size);
    if (n < 0 && errno == EINTR) continue;
    if (n > 0 && static_cast<std::size_t>(n) == size) return;
    // A short write means the disk took no more: what it took stays.
    const Failure number =
        n >= 0 ? Failure::disk_full : failure_for_errno(FileOperation::write, errno, false);
    if (number == Failure::disk_full) {
      ::close(file.fd);
      file.fd = -1;
    }
    raise_failure(number);
  }
}

void write_at(HostFile& file, off_t position, const void* data, std::size_t size) {
  if (position < 0) raise_failure(Failure::bad_record_number);
  const char* bytes = static_cast<const char*>(data);
  while (size > 0) {
    ssize_t n = ::pwrite(file.fd, bytes, size, position);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno == EINVAL) raise_failure(Failure::bad_record_number);
    if (n <= 0) raise_failure(failure_for_errno(FileOperation::write, errno, false));
    bytes += n;
    position += n;
    size -= static_cast<std::size_t>(n);
  }
}

void cut_here(HostFile& file) {
  if (::ftruncate(file.fd, 0) != 0) {
    raise_failure(failure_for_errno(FileOperation::write, errno, false));
  }
}

void close_file(HostFile& file) {
  if (file.fd < 0) return;
  int fd = file.fd;
  file.fd = -1;
  if (::close(fd) != 0 && errno != EINTR) {
    raise_failure(failure_for_errno(FileOperation::close, errno, false));
  }
}

bool is_terminal(int fd) { return ::isatty(fd) != 0; }

}  // namespace quillix::host
