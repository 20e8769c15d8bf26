/*
 * Checks against the real file system how a target name is resolved, to a final path or to an open
 * descriptor, and how its replacement is made beside it, then renamed over it or removed. Each
 * test has a scratch folder of its own, so what is left there can be checked whole. Creating a
 * file beside a name also arms its removal by a signal: the signals are raised in forked children,
 * and tests that create in this process end with remove_on_signal.
 */
#include "host/batch_files.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstring>
#include <filesystem>

#include "host/file_calls.h"
#include "support/temp_dir.h"

namespace quillix::host {
namespace {

using testing::TempDir;

TEST(BatchFiles, ATargetsLinksAreFollowedAsTheKernelFollowsThem) {
  TempDir dir;
  std::filesystem::create_directory(dir.file("real"));
  testing::write_file(dir.file("real/help.hlp"), "x");
  std::filesystem::create_symlink("real/help.hlp", dir.file("one"));  // relative to its folder
  std::filesystem::create_symlink(dir.file("one"), dir.file("two"));  // absolute, to a link
  std::filesystem::create_symlink("new.hlp", dir.file("real/dangling"));
  std::filesystem::create_symlink("self", dir.file("self"));
  std::filesystem::create_symlink("b", dir.file("a"));
  std::filesystem::create_symlink("a", dir.file("b"));
  struct Case {
    std::string name;
    std::string path;  // the final name
    int error;
    // The error of looking at the final name, apart from that of following it: a target that does
    // not exist yet has error 0 and ENOENT here.
    int file_error;
  };
  // The first row takes two steps: two leads to one, whose relative real/help.hlp counts from the
  // scratch folder. The dangling link's new.hlp counts from real/, so its final name is
  // real/new.hlp.
  const std::vector<Case> cases{
      {dir.file("two"), dir.file("real/help.hlp"), 0, 0},
      {dir.file("real/dangling"), dir.file("real/new.hlp"), 0, ENOENT},
      {dir.file("real/help.hlp"), dir.file("real/help.hlp"), 0, 0},
      {dir.file("missing"), dir.file("missing"), 0, ENOENT},
      {dir.file("self"), "", ELOOP, 0},
      {dir.file("a"), "", ELOOP, 0},
      {dir.file("real/help.hlp/x"), "", ENOTDIR, ENOTDIR},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const TargetPath followed = follow_target(c.name);
    EXPECT_EQ(followed.error, c.error);
    if (c.error == 0) {
      EXPECT_EQ(followed.path, c.path);
    }
    EXPECT_EQ(followed.file.error, c.file_error);
    EXPECT_EQ(followed.descriptor, -1);
  }
}

TEST(BatchFiles, ANameOfAnOpenDescriptorIsThatDescriptor) {
  TempDir dir;
  const int fd = ::open(dir.file("out").c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
  ASSERT_GE(fd, 0);
  // Followed as an ordinary link, /proc/self/fd/N would lead on to the path of out and lose the
  // descriptor, so following has to stop there, even behind another link.
  std::filesystem::create_symlink("/dev/fd/" + std::to_string(fd), dir.file("link"));
  for (const std::string& name :
       {"/dev/fd/" + std::to_string(fd), "/proc/self/fd/" + std::to_string(fd),
        "/proc/" + std::to_string(::getpid()) + "/fd/" + std::to_string(fd), dir.file("link")}) {
    SCOPED_TRACE(name);
    const TargetPath followed = follow_target(name);
    EXPECT_EQ(followed.error, 0);
    EXPECT_EQ(followed.descriptor, fd);
    EXPECT_TRUE(followed.file.regular);
  }
  const TargetPath standard_output = follow_target("/dev/stdout");
  EXPECT_EQ(standard_output.descriptor, 1);
  ::close(fd);
}

TEST(BatchFiles, TheFileBesideANameIsNewInItsFolderAndTakesTheUmask) {
  TempDir dir;
  const Opened folder = open_folder(dir.path() + "/");
  ASSERT_EQ(folder.error, 0);
  // With a mask of 027 a file asked for with 0666 comes out as 0640. The mask belongs to the whole
  // process, so it is put back before an assertion can leave the test.
  const mode_t before = ::umask(027);
  std::string first;
  std::string second;
  const Opened a = host_file_calls().create_beside(folder.fd, "help.hlp", first);
  const Opened b = host_file_calls().create_beside(folder.fd, "help.hlp", second);
  ::umask(before);
  ASSERT_EQ(a.error, 0);
  ASSERT_EQ(b.error, 0);
  EXPECT_NE(first, second) << "each a file of its own";
  const PathFile made = describe(a.fd);
  EXPECT_TRUE(made.regular);
  EXPECT_EQ(made.mode, 0640U);
  // The identity ties a name to the open descriptor: finding the same one under help.hlp after the
  // rename shows that the file itself moved, not a copy.
  EXPECT_EQ(describe_path(dir.file(first)).identity, made.identity);
  EXPECT_EQ(describe_path(dir.file("help.hlp")).error, ENOENT);
  EXPECT_EQ(host_file_calls().rename_over(folder.fd, first, "help.hlp"), 0);
  EXPECT_EQ(describe_path(dir.file("help.hlp")).identity, made.identity);
  EXPECT_EQ(host_file_calls().remove_name(folder.fd, second), 0);
  ::close(a.fd);
  ::close(b.fd);
  ::close(folder.fd);
  remove_on_signal(-1, "");
}

// A name of 255 bytes, the most a file system takes: the file beside it is
// made under a name shortened to fit.
TEST(BatchFiles, TheFileBesideTheLongestNameIsMadeToo) {
  TempDir dir;
  const Opened folder = open_folder(dir.path());
  ASSERT_EQ(folder.error, 0);
  const std::string longest(255, 'h');
  std::string temporary;
  const Opened made = host_file_calls().create_beside(folder.fd, longest, temporary);
  ASSERT_EQ(made.error, 0) << std::strerror(made.error);
  // Anything added to all 255 bytes would fail with ENAMETOOLONG.
  EXPECT_LE(temporary.size(), 255U);
  EXPECT_EQ(host_file_calls().rename_over(folder.fd, temporary, longest), 0);
  EXPECT_TRUE(std::filesystem::exists(dir.file(longest)));
  ::close(made.fd);
  ::close(folder.fd);
  remove_on_signal(-1, "");
}

TEST(BatchFiles, ASignalRemovesTheHeldNameAndEndsTheProgramAsItWould) {
  for (const int signal_number : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGUSR1, SIGALRM, SIGXCPU, SIGRTMIN}) {
    SCOPED_TRACE(signal_number);
    TempDir dir;
    const pid_t child = ::fork();
    if (child == 0) {
      // Not the core a quit or a CPU limit would leave.
      const rlimit no_core{0, 0};
      ::setrlimit(RLIMIT_CORE, &no_core);
      const Opened folder = open_folder(dir.path());
      std::string temporary;
      const Opened made = host_file_calls().create_beside(folder.fd, "help.hlp", temporary);
      // Status 3 means no file was made, 4 that the signal was survived; the parent's WIFSIGNALED
      // check fails for both and prints 768 or 1024.
      if (made.error != 0) ::_exit(3);
      ::raise(signal_number);
      ::_exit(4);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // A handler that cleaned up and then exited would leave the folder empty too, but hide the
    // signal from the parent.
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal_number) << status;
    EXPECT_TRUE(std::filesystem::is_empty(dir.path())) << "the file made is gone";
  }
}

TEST(BatchFiles, AnUnnamedFileLeavesNothingBehind) {
  TempDir dir;
  const Opened unnamed = create_unnamed(dir.path());
  ASSERT_EQ(unnamed.error, 0);
  EXPECT_EQ(::write(unnamed.fd, "abc", 3), 3);
  // The write left the offset at 3, where a read would give 0 bytes.
  EXPECT_EQ(rewind(unnamed.fd), 0);
  char back[3];
  EXPECT_EQ(::read(unnamed.fd, back, 3), 3);
  EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
  ::close(unnamed.fd);
  EXPECT_EQ(create_unnamed(dir.file("missing")).error, ENOENT);
}

}  // namespace
}  // namespace quillix::host
