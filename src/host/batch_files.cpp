#include "host/batch_files.h"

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

// As many links as the kernel follows in one name.
constexpr int most_links = 40;

// The name a signal removes, in the folder held open: written before the
// file is made, read by the handler, which calls only unlinkat.
char held_name[NAME_MAX + 1];
std::atomic<int> held_folder{-1};
std::atomic<bool> holding{false};

extern "C" void remove_and_end(int signal_number) {
  if (holding.load()) ::unlinkat(held_folder.load(), held_name, 0);
  ::signal(signal_number, SIG_DFL);
  ::raise(signal_number);
}

bool all_digits(std::string_view text) {
  return !text.empty() && text.find_first_not_of("0123456789") == std::string_view::npos;
}

// Whether the kernel follows symbolic links in sticky folders that others
// may write to only for their owners (fs.protected_symlinks, on unless set
// off). Read once, when such a link is met.
bool symlinks_protected() {
  static const bool on = [] {
    const int fd = ::open("/proc/sys/fs/protected_symlinks", O_RDONLY | O_CLOEXEC);
    if (fd < 0) return true;
    char value = '1';
    const bool read = ::read(fd, &value, 1) == 1;
    ::close(fd);
    return !read || value != '0';
  }();
  return on;
}

// Whether the kernel would follow the link described by link in folder for
// this user.
bool kernel_follows(const struct stat& link, const std::string& folder) {
  struct stat there {};
  if (::stat(folder.empty() ? "." : folder.c_str(), &there) != 0) return true;
  const bool open_sticky = (there.st_mode & S_ISVTX) != 0 && (there.st_mode & S_IWOTH) != 0;
  if (!open_sticky || link.st_uid == ::geteuid() || link.st_uid == there.st_uid) return true;
  return !symlinks_protected();
}

// The process and descriptor a link names when it lies in a folder of
// open descriptors (/proc/PID/fd, /proc/PID/task/TID/fd, /dev/fd and
// /proc/self/fd lead there): a magic link, which names an open file, not a
// path. pid 0 when it is no such link.
struct DescriptorName {
  pid_t pid = 0;
  int fd = -1;
};
DescriptorName descriptor_named(const std::string& folder, const std::string& last) {
  if (!all_digits(last) || last.size() > 9) return {};
  char real[PATH_MAX];
  if (::realpath(folder.empty() ? "." : folder.c_str(), real) == nullptr) return {};
  std::string_view path(real);
  constexpr std::string_view proc = "/proc/";
  if (path.substr(0, proc.size()) != proc || path.size() < 3 || path.substr(path.size() - 3) != "/fd")
    return {};
  path = path.substr(proc.size(), path.size() - proc.size() - 3);
  const std::string_view pid = path.substr(0, path.find('/'));
  const std::string_view rest = path.substr(pid.size());
  constexpr std::string_view task = "/task/";
  if (!all_digits(pid) || pid.size() > 9) return {};
  if (!rest.empty() && (rest.substr(0, task.size()) != task || !all_digits(rest.substr(task.size()))))
    return {};
  return {static_cast<pid_t>(std::atoi(std::string(pid).c_str())), std::atoi(last.c_str())};
}

// Whether another process's descriptor writes at the end of its file, as
// its fdinfo's flags say.
bool other_appends(pid_t pid, int fd) {
  const std::string info = "/proc/" + std::to_string(pid) + "/fdinfo/" + std::to_string(fd);
  const int in = ::open(info.c_str(), O_RDONLY | O_CLOEXEC);
  if (in < 0) return false;
  char text[512];
  const ssize_t n = ::read(in, text, sizeof text - 1);
  ::close(in);
  if (n <= 0) return false;
  text[n] = '\0';
  const char* flags = std::strstr(text, "flags:");
  if (flags == nullptr) return false;
  return (std::strtol(flags + 6, nullptr, 8) & O_APPEND) != 0;
}

}  // namespace

std::string folder_of(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return "";
  return path.substr(0, slash + 1);
}

std::string last_part_of(const std::string& path) { return path.substr(folder_of(path).size()); }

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
  PathFile file = describe(fd);
  ::close(fd);
  return file;
}

TargetPath follow_target(const std::string& name) {
  TargetPath target;
  target.path = name;
  for (int links = 0;; ++links) {
    struct stat st {};
    if (::lstat(target.path.c_str(), &st) != 0) {
      target.file.error = errno;
      if (errno != ENOENT) target.error = errno;
      return target;
    }
    // No link: what stands there is what lstat told.
    if (!S_ISLNK(st.st_mode)) {
      target.file = described(st);
      return target;
    }
    const std::string folder = folder_of(target.path);
    const DescriptorName named = descriptor_named(folder, last_part_of(target.path));
    if (named.pid == ::getpid()) {
      target.descriptor = named.fd;
      target.file = describe(named.fd);
      if (target.file.error != 0) target.error = target.file.error;
      return target;
    }
    if (named.pid != 0) {
      target.other_descriptor = true;
      target.appends = other_appends(named.pid, named.fd);
      target.file = describe_path(target.path);
      if (target.file.error != 0) target.error = target.file.error;
      return target;
    }
    if (links == most_links) {
      target.error = ELOOP;
      return target;
    }
    if (!kernel_follows(st, folder)) {
      target.error = EACCES;
      return target;
    }
    char next[PATH_MAX];
    const ssize_t n = ::readlink(target.path.c_str(), next, sizeof next);
    if (n < 0 || static_cast<std::size_t>(n) == sizeof next) {
      target.error = n < 0 ? errno : ENAMETOOLONG;
      return target;
    }
    const std::string_view to(next, static_cast<std::size_t>(n));
    target.path = to.front() == '/' ? std::string(to) : folder + std::string(to);
  }
}

Opened open_folder(const std::string& folder) {
  for (;;) {
    const int fd = ::open(folder.empty() ? "." : folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) return {fd, 0};
    if (errno != EINTR) return {-1, errno};
  }
}

TemporaryFolder temporary_folder() {
  const char* folder = std::getenv("TMPDIR");
  if (folder != nullptr && *folder != '\0') return {folder, true};
  return {"/tmp", false};
}

Opened create_unnamed(const std::string& folder) {
  for (;;) {
    const int fd = ::open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (fd >= 0) return {fd, 0};
    if (errno == EINTR) continue;
    // A file system without unnamed files: a named one, unnamed at once.
    if (errno != EOPNOTSUPP && errno != EISDIR) return {-1, errno};
    std::string name = folder + "/quillix-build.XXXXXX";
    const int named = ::mkostemp(name.data(), O_CLOEXEC);
    if (named < 0) return {-1, errno};
    ::unlink(name.c_str());
    return {named, 0};
  }
}

Opened open_to_write_out(const std::string& path, bool append) {
  for (;;) {
    // A regular file reached through another process's descriptor holds
    // the help file alone afterwards, unless that descriptor appends.
    struct stat st {};
    const bool regular = ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
    const int flags = O_WRONLY | O_CLOEXEC | O_NOCTTY | (append ? O_APPEND : regular ? O_TRUNC : 0);
    const int fd = ::open(path.c_str(), flags);
    if (fd >= 0) return {fd, 0};
    if (errno != EINTR) return {-1, errno};
  }
}

int rewind(int fd) { return ::lseek(fd, 0, SEEK_SET) == 0 ? 0 : errno; }

void remove_on_signal(int folder_fd, const std::string& name) {
  static bool installed = false;
  if (!installed) {
    installed = true;
    struct sigaction action {};
    action.sa_handler = remove_and_end;
    sigemptyset(&action.sa_mask);
    // Every signal whose default action ends the process, but SIGKILL,
    // which no handler sees, and SIGXFSZ, ignored below.
    static constexpr int ending[] = {SIGHUP,    SIGINT,  SIGQUIT,   SIGILL,  SIGTRAP, SIGABRT, SIGBUS,
                                     SIGFPE,    SIGUSR1, SIGSEGV,   SIGUSR2, SIGPIPE, SIGALRM, SIGTERM,
                                     SIGSTKFLT, SIGXCPU, SIGVTALRM, SIGPROF, SIGIO,   SIGPWR,  SIGSYS};
    const auto take = [&](int signal_number) {
      // A signal ignored by whoever started the program stays ignored.
      struct sigaction before {};
      if (::sigaction(signal_number, &action, &before) == 0 && before.sa_handler == SIG_IGN)
        ::sigaction(signal_number, &before, nullptr);
    };
    for (const int signal_number : ending) take(signal_number);
    for (int signal_number = SIGRTMIN; signal_number <= SIGRTMAX; ++signal_number) take(signal_number);
    ::signal(SIGXFSZ, SIG_IGN);
  }
  holding.store(false);
  if (name.empty() || name.size() > NAME_MAX) return;
  std::memcpy(held_name, name.c_str(), name.size() + 1);
  held_folder.store(folder_fd);
  holding.store(true);
}

}  // namespace quillix::host
