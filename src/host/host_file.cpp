/*
 * Wraps the descriptor calls so that a host error comes back as a value and callers need not read
 * errno. Opening gives a close-on-exec descriptor that the caller owns and passes to the calls
 * that describe, lock, read, write, cut and close it. Opens, locks, reads and writes that a signal
 * interrupts are made again, and those given an Interruptions tell it before each retry.
 */
#include "host/host_file.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace quillix::host {

namespace {

int access_flags(Access access) {
  return access == Access::read ? O_RDONLY : access == Access::write ? O_WRONLY : O_RDWR;
}

// After a call came back with EINTR, before it is made again.
void after_interruption(Interruptions* interruptions) {
  if (interruptions != nullptr) interruptions->interrupted();
}

}  // namespace

Opened open_path(const std::string& path, Access access, bool create, bool exclusive,
                 Interruptions* interruptions) {
  int flags = access_flags(access);
  if (create) flags |= O_CREAT;
  // O_EXCL is defined for ordinary files only together with O_CREAT, so exclusive belongs with
  // create.
  if (exclusive) flags |= O_EXCL;
  for (;;) {
    const int fd = ::open(path.c_str(), flags | O_CLOEXEC | O_NOCTTY, 0666);
    if (fd >= 0) return {fd, 0};
    if (errno != EINTR) return {-1, errno};
    after_interruption(interruptions);
  }
}

// O_NONBLOCK keeps the open of a pipe for reading from waiting for a writer. It is meant for the
// open alone and is taken off afterwards, so that later reads wait for data.
Opened open_without_waiting(const std::string& path, Access access, Interruptions* interruptions) {
  for (;;) {
    const int fd = ::open(path.c_str(), access_flags(access) | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd >= 0) {
      ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
      return {fd, 0};
    }
    if (errno != EINTR) return {-1, errno};
    after_interruption(interruptions);
  }
}

Description described(const struct stat& status) {
  Description d;
  d.directory = S_ISDIR(status.st_mode);
  d.regular = S_ISREG(status.st_mode);
  d.char_device = S_ISCHR(status.st_mode);
  // Keeps the permission, set-ID and sticky bits and drops the file type: 0100644 becomes 0644.
  d.mode = status.st_mode & 07777;
  d.size = d.regular ? static_cast<std::uint64_t>(status.st_size) : 0;
  d.owner = status.st_uid;
  d.group = status.st_gid;
  d.identity =
      FileIdentity{static_cast<std::uint64_t>(status.st_dev), static_cast<std::uint64_t>(status.st_ino)};
  return d;
}

Description describe(int fd) {
  struct stat st {};
  if (::fstat(fd, &st) != 0) {
    Description failed;
    failed.error = errno;
    return failed;
  }
  Description d = described(st);
  // Asking for a terminal takes a descriptor, so described alone leaves this field at its default.
  d.terminal = d.char_device && ::isatty(fd) != 0;
  return d;
}

bool is_directory(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

int lock(int fd, bool exclusive) {
  for (;;) {
    // With LOCK_NB a conflicting lock gives EWOULDBLOCK at once instead of a wait.
    if (::flock(fd, (exclusive ? LOCK_EX : LOCK_SH) | LOCK_NB) == 0) return 0;
    if (errno != EINTR) return errno;
  }
}

Transferred read_some(int fd, void* buffer, std::size_t size, Interruptions* interruptions) {
  for (;;) {
    const ssize_t n = ::read(fd, buffer, size);
    if (n >= 0) return {static_cast<std::size_t>(n), 0};
    if (errno == EINTR) {
      after_interruption(interruptions);
      continue;
    }
    // Nothing to read yet looks the same as the end of the file here, 0 bytes and no error;
    // read_waiting tells them apart by waiting.
    if (errno == EAGAIN) return {0, 0};
    return {0, errno};
  }
}

Transferred read_waiting(int fd, void* buffer, std::size_t size) {
  for (;;) {
    const ssize_t n = ::read(fd, buffer, size);
    if (n >= 0) return {static_cast<std::size_t>(n), 0};
    if (errno == EAGAIN || errno == EWOULDBLOCK) {
      // Sleeps without a time limit until there is input or the other end hangs up; the next read
      // then gives the bytes, the end or the error.
      pollfd wait{fd, POLLIN, 0};
      if (::poll(&wait, 1, -1) < 0 && errno != EINTR) return {0, errno};
    } else if (errno != EINTR) {
      return {0, errno};
    }
  }
}

namespace {

// Writes every byte, at a position or at the file position;
// async-signal-safe without interruptions to follow.
Transferred write_each(int fd, const char* bytes, std::size_t size, std::optional<off_t> position,
                       Interruptions* interruptions) {
  Transferred done;
  while (done.bytes < size) {
    const std::size_t left = size - done.bytes;
    // A short write goes on where it stopped: with 300 of 1000 bytes written from position 50, the
    // next call writes 700 bytes at 350.
    const ssize_t n = position
                          ? ::pwrite(fd, bytes + done.bytes, left, *position + static_cast<off_t>(done.bytes))
                          : ::write(fd, bytes + done.bytes, left);
    if (n < 0 && errno == EINTR) {
      after_interruption(interruptions);
      continue;
    }
    if (n <= 0) {
      // A write of 0 bytes sets no errno and would repeat forever, so it is reported as a full
      // disk.
      done.error = n == 0 ? ENOSPC : errno;
      return done;
    }
    done.bytes += static_cast<std::size_t>(n);
  }
  return done;
}

}  // namespace

// Async-signal-safe without interruptions to follow: the terminal is given
// back through it from a handler.
Transferred write_all(int fd, const void* data, std::size_t size, Interruptions* interruptions) {
  return write_each(fd, static_cast<const char*>(data), size, std::nullopt, interruptions);
}

Transferred write_all_at(int fd, off_t position, const void* data, std::size_t size,
                         Interruptions* interruptions) {
  return write_each(fd, static_cast<const char*>(data), size, position, interruptions);
}

// The file position stays where it was, so a write after the cut needs a rewind first or it leaves
// a gap of zeros.
int cut(int fd) { return ::ftruncate(fd, 0) == 0 ? 0 : errno; }

int close_descriptor(int fd) {
  // The descriptor is released even when close reports an error (EINTR
  // included): it is not closed again.
  return ::close(fd) == 0 || errno == EINTR ? 0 : errno;
}

}  // namespace quillix::host
