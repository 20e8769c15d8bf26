#include "host/file_calls.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>

#include "host/batch_files.h"

namespace quillix::host {
namespace {

class HostFileCalls final : public FileCalls {
 public:
  Opened create_beside(int folder_fd, const std::string& last, std::string& temporary) override {
    const long most = ::fpathconf(folder_fd, _PC_NAME_MAX);
    const std::size_t name_max = most > 0 && most <= NAME_MAX ? static_cast<std::size_t>(most) : NAME_MAX;
    // Built by appending: g++ 12 at -O3 warns falsely (-Wrestrict) on "..." + a temporary.
    std::string process = ".";
    process += std::to_string(::getpid());
    process += '.';
    // O_EXCL makes the name this program's: another file of that name is
    // never opened, the next number is tried instead.
    for (int attempt = 0; attempt < 100; ++attempt) {
      const std::string tail = process + std::to_string(attempt) + ".tmp";
      // The target's own name, cut where a longer one would not be taken.
      std::string stem = "." + last;
      if (stem.size() + tail.size() > name_max) stem.resize(name_max - tail.size());
      temporary = stem + tail;
      // Held before the file exists, so that no moment leaves it unheld.
      remove_on_signal(folder_fd, temporary);
      int fd = -1;
      do {
        fd = ::openat(folder_fd, temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, 0666);
      } while (fd < 0 && errno == EINTR);
      if (fd >= 0) return {fd, 0};
      const int error = errno;
      remove_on_signal(-1, "");
      if (error != EEXIST) return {-1, error};
    }
    return {-1, EEXIST};
  }

  Transferred write_all(int fd, const void* data, std::size_t size, Interruptions* interruptions) override {
    return host::write_all(fd, data, size, interruptions);
  }

  Transferred write_all_at(int fd, off_t position, const void* data, std::size_t size,
                           Interruptions* interruptions) override {
    return host::write_all_at(fd, position, data, size, interruptions);
  }

  int sync_to_disk(int fd) override {
    for (;;) {
      if (::fsync(fd) == 0) return 0;
      if (errno != EINTR) return errno;
    }
  }

  int close_descriptor(int fd) override { return host::close_descriptor(fd); }

  int rename_over(int folder_fd, const std::string& from, const std::string& to) override {
    return ::renameat(folder_fd, from.c_str(), folder_fd, to.c_str()) == 0 ? 0 : errno;
  }

  int remove_name(int folder_fd, const std::string& name) override {
    return ::unlinkat(folder_fd, name.c_str(), 0) == 0 ? 0 : errno;
  }

  int set_owner(int fd, uid_t owner, gid_t group) override {
    if (::fchown(fd, owner, group) == 0) return 0;
    if (errno != EPERM) return errno;
    return ::fchown(fd, static_cast<uid_t>(-1), group) == 0 ? 0 : errno;
  }

  int set_mode(int fd, unsigned mode) override {
    return ::fchmod(fd, static_cast<mode_t>(mode)) == 0 ? 0 : errno;
  }

  int cut(int fd) override { return host::cut(fd); }
};

}  // namespace

FileCalls& host_file_calls() {
  static HostFileCalls calls;
  return calls;
}

}  // namespace quillix::host
