/*
 * Lets a test started as root run a program as an unprivileged user. runnable_by_other_user copies
 * the program to a folder that user can enter, tries in a forked child whether the copy can be
 * executed, and remembers the answer. become_other_user makes the change of identity, both in that
 * trial and in a child about to run the program. Without root, both leave things as they are.
 */
#include "support/other_user.h"

#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <map>
#include <system_error>

namespace quillix::testing {
namespace {

constexpr uid_t nobody = 65534;

// The scratch folder of this process's copies, removed when it ends.
class CopyFolder {
 public:
  CopyFolder() {
    std::string pattern = "/tmp/qxrunXXXXXX";
    // mkdtemp makes the folder with mode 0700, which would keep the other user out. When either
    // call fails, path_ stays empty, which the caller takes as no folder.
    if (::mkdtemp(pattern.data()) != nullptr && ::chmod(pattern.c_str(), 0755) == 0) path_ = pattern;
  }
  ~CopyFolder() {
    std::error_code ignored;
    if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
  }
  CopyFolder(const CopyFolder&) = delete;
  CopyFolder& operator=(const CopyFolder&) = delete;
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

// Whether the other user may execute path: the answer of access(2) in a
// child that has become that user, or the errno that refused it.
int execute_refusal(const std::string& path) {
  const pid_t pid = ::fork();
  if (pid < 0) return errno;
  // The child leaves by _exit, so the static CopyFolder's destructor does not run in it and remove
  // the folder the parent still uses.
  if (pid == 0) {
    become_other_user();
    ::_exit(::access(path.c_str(), X_OK) == 0 ? 0 : errno);
  }
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : EINVAL;
}

std::string copy_for_nobody(const std::string& program, std::string& why_not) {
  static CopyFolder folder;
  if (folder.path().empty()) {
    why_not = "no scratch folder under /tmp for a copy of " + program;
    return {};
  }
  const std::filesystem::path copy =
      std::filesystem::path(folder.path()) / std::filesystem::path(program).filename();
  std::error_code error;
  std::filesystem::copy_file(program, copy, std::filesystem::copy_options::overwrite_existing, error);
  if (!error) std::filesystem::permissions(copy, std::filesystem::perms(0755), error);
  if (error) {
    why_not = "cannot copy " + program + " to " + folder.path() + ": " + error.message();
    return {};
  }
  if (const int refusal = execute_refusal(copy.string()); refusal != 0) {
    why_not = "nobody (65534) cannot run " + copy.string() + ": " + std::strerror(refusal);
    return {};
  }
  return copy.string();
}

}  // namespace

std::string runnable_by_other_user(const std::string& program, std::string& why_not) {
  if (::geteuid() != 0) return program;
  // Each program is copied once; a refusal is kept with its reason.
  struct Copy {
    std::string path;
    std::string why_not;
  };
  static std::map<std::string, Copy> copies;
  auto found = copies.find(program);
  if (found == copies.end()) {
    Copy copy;
    copy.path = copy_for_nobody(program, copy.why_not);
    found = copies.emplace(program, copy).first;
  }
  // Empty after a success, so an older reason is cleared.
  why_not = found->second.why_not;
  return found->second.path;
}

void become_other_user() {
  if (::geteuid() != 0) return;
  // Groups go first: once setuid has given up root, setgroups and setgid would be refused.
  if (::setgroups(0, nullptr) != 0 || ::setgid(nobody) != 0 || ::setuid(nobody) != 0) ::_exit(125);
}

}  // namespace quillix::testing
