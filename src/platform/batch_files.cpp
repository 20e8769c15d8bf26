/*
 * Wraps the POSIX calls that build a file under a temporary name or without one, and that
 * describe, sync and rename it. create_beside hands its name to remove_on_signal, which keeps it
 * in a static buffer for the signal handler to read. The name stays held after a successful
 * return, so the caller has to release it with an empty path once the file is renamed or removed.
 * One name is held at a time: holding another replaces it.
 */
#include "platform/batch_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <utility>

namespace quillix::host {

namespace {

// Keeps the slash, so that a name can be appended as it is: "a/b" gives "a/", "/b" gives "/", and
// "b" gives an empty string.
std::string folder_of(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return "";
  return path.substr(0, slash + 1);
}

// The name a signal removes: written before the file is made, read by the
// handler, which calls only unlink.
char held_name[PATH_MAX + 1];
// True only while held_name is complete: it is cleared before the buffer is rewritten and set
// after, so the handler cannot unlink a half-copied path.
std::atomic<bool> holding{false};

// The signal is blocked while its handler runs, so the one raised here arrives on return and meets
// the default action: the parent sees a death by that signal, not an exit status.
extern "C" void remove_and_end(int signal_number) {
  if (holding.load()) ::unlink(held_name);
  ::signal(signal_number, SIG_DFL);
  ::raise(signal_number);
}

}  // namespace

PathFile describe_path(const std::string& path) {
  int fd = -1;
  do {
    fd = ::open(path.c_str(), O_PATH | O_CLOEXEC);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) {
    PathFile missing;
    missing.error = errno;
    return missing;
  }
  PathFile file = describe_descriptor(fd);
  ::close(fd);
  return file;
}

PathFile describe_descriptor(int fd) {
  PathFile file;
  struct stat st {};
  if (::fstat(fd, &st) != 0) {
    file.error = errno;
    return file;
  }
  file.directory = S_ISDIR(st.st_mode);
  file.regular = S_ISREG(st.st_mode);
  file.char_device = S_ISCHR(st.st_mode);
  // Keeps the set-user-ID, set-group-ID and sticky bits along with the nine rwx bits, and drops
  // the file type.
  file.mode = st.st_mode & 07777;
  file.size = file.regular ? static_cast<std::uint64_t>(st.st_size) : 0;
  file.identity = FileIdentity{static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)};
  return file;
}

std::string resolve_links(const std::string& path) {
  std::string resolved = path;
  // As many links as the kernel follows in one name.
  for (int hops = 0; hops < 40; ++hops) {
    char target[PATH_MAX];
    const ssize_t n = ::readlink(resolved.c_str(), target, sizeof target);
    // readlink fails on a name that is no link or does not exist, and either ends the walk at the
    // name reached. A target that fills the buffer may have been cut short, so it is not followed.
    if (n < 0 || static_cast<std::size_t>(n) == sizeof target) return resolved;
    const std::string_view next(target, static_cast<std::size_t>(n));
    if (next.front() == '/') {
      resolved = next;
    } else {
      // A relative target counts from the folder of the link: "d/link" leading to "../x" becomes
      // "d/../x".
      std::string folder = folder_of(resolved);
      folder += next;
      resolved = std::move(folder);
    }
  }
  return resolved;
}

Opened create_beside(const std::string& path, std::string& temporary) {
  const std::string folder = folder_of(path);
  const std::string last = path.substr(folder.size());
  // O_EXCL makes the name this program's: another file of that name is
  // never opened, the next number is tried instead.
  const std::string stem = folder + "." + last + "." + std::to_string(::getpid()) + ".";
  for (int attempt = 0; attempt < 100; ++attempt) {
    // For "out/a" and process 42 the first try is "out/.a.42.0.tmp". Staying in the target's
    // folder lets the later rename replace the target without crossing file systems.
    temporary = stem + std::to_string(attempt) + ".tmp";
    // Held before the file exists, so that no moment leaves it unheld.
    remove_on_signal(temporary);
    const Opened opened = open_path(temporary, Access::write, true, true);
    // Only a name already taken leads to another try; success and any other error end the loop.
    if (opened.error != EEXIST) {
      if (opened.error != 0) remove_on_signal("");
      return opened;
    }
    remove_on_signal("");
  }
  return {-1, EEXIST};
}

Opened create_unnamed() {
  const char* folder = std::getenv("TMPDIR");
  const std::string where = folder != nullptr && *folder != '\0' ? folder : "/tmp";
  for (;;) {
    const int fd = ::open(where.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (fd >= 0) return {fd, 0};
    if (errno == EINTR) continue;
    // A file system without unnamed files: a named one, unnamed at once.
    if (errno != EOPNOTSUPP && errno != EISDIR) return {-1, errno};
    // mkostemp writes the name it chose over the six X, so the string must be writable and is then
    // the name to unlink.
    std::string name = where + "/quillix-build.XXXXXX";
    const int named = ::mkostemp(name.data(), O_CLOEXEC);
    if (named < 0) return {-1, errno};
    ::unlink(name.c_str());
    return {named, 0};
  }
}

int set_mode(int fd, unsigned mode) { return ::fchmod(fd, static_cast<mode_t>(mode)) == 0 ? 0 : errno; }

int sync_to_disk(int fd) {
  for (;;) {
    if (::fsync(fd) == 0) return 0;
    if (errno != EINTR) return errno;
  }
}

// An existing target is replaced atomically; names on different file systems give EXDEV.
int rename_over(const std::string& from, const std::string& to) {
  return ::rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
}

int remove_name(const std::string& path) { return ::unlink(path.c_str()) == 0 ? 0 : errno; }

int rewind(int fd) { return ::lseek(fd, 0, SEEK_SET) == 0 ? 0 : errno; }

void remove_on_signal(const std::string& path) {
  static bool installed = false;
  if (!installed) {
    installed = true;
    struct sigaction action {};
    action.sa_handler = remove_and_end;
    sigemptyset(&action.sa_mask);
    for (const int signal_number : {SIGINT, SIGTERM, SIGHUP, SIGPIPE}) {
      // A signal ignored by whoever started the program stays ignored.
      struct sigaction before {};
      // The old action is known only once the new one is set, so an ignored signal has its old
      // action put back.
      if (::sigaction(signal_number, &action, &before) == 0 && before.sa_handler == SIG_IGN)
        ::sigaction(signal_number, &before, nullptr);
    }
    ::signal(SIGXFSZ, SIG_IGN);
  }
  holding.store(false);
  // A path too long for the buffer is not held, and a signal then leaves its file in place.
  if (path.empty() || path.size() > PATH_MAX) return;
  std::memcpy(held_name, path.c_str(), path.size() + 1);
  holding.store(true);
}

}  // namespace quillix::host
