/*
 * Exercises link following, files made beside a target name and files with no name, on real files
 * in a scratch folder. create_beside also arms the removal of its file on a signal, so the signal
 * test needs no further call and runs in a forked child. The checks look at the folder itself as
 * well as at what the calls return.
 */
#include "platform/batch_files.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>

#include "support/temp_dir.h"

namespace quillix::host {
namespace {

using testing::TempDir;

TEST(BatchFiles, ALinkIsFollowedToTheFileItLeadsTo) {
  TempDir dir;
  std::filesystem::create_directory(dir.file("real"));
  testing::write_file(dir.file("real/help.hlp"), "x");
  std::filesystem::create_symlink("real/help.hlp", dir.file("one"));  // relative to its folder
  std::filesystem::create_symlink(dir.file("one"), dir.file("two"));  // absolute, to a link
  std::filesystem::create_symlink("new.hlp", dir.file("real/dangling"));
  // The relative target of "one" is taken from the folder that holds the link, not from the
  // working directory.
  EXPECT_EQ(resolve_links(dir.file("two")), dir.file("real/help.hlp"));
  EXPECT_EQ(resolve_links(dir.file("real/dangling")), dir.file("real/new.hlp"));
  EXPECT_EQ(resolve_links(dir.file("real/help.hlp")), dir.file("real/help.hlp"));
  EXPECT_EQ(resolve_links(dir.file("missing")), dir.file("missing"));
}

TEST(BatchFiles, TheFileBesideANameIsNewInItsFolderAndTakesTheUmask) {
  TempDir dir;
  // 0666 less 027 is the 0640 expected below. The old umask goes back before an ASSERT can end the
  // test.
  const mode_t before = ::umask(027);
  std::string first;
  std::string second;
  const Opened a = create_beside(dir.file("help.hlp"), first);
  const Opened b = create_beside(dir.file("help.hlp"), second);
  ::umask(before);
  ASSERT_EQ(a.error, 0);
  ASSERT_EQ(b.error, 0);
  EXPECT_NE(first, second) << "each a file of its own";
  EXPECT_EQ(std::filesystem::path(first).parent_path(), dir.path());
  const PathFile made = describe_descriptor(a.fd);
  EXPECT_TRUE(made.regular);
  EXPECT_EQ(made.mode, 0640U);
  EXPECT_EQ(describe_path(first).identity, made.identity);
  EXPECT_EQ(describe_path(dir.file("help.hlp")).error, ENOENT);
  ::close(a.fd);
  ::close(b.fd);
  remove_on_signal("");
}

TEST(BatchFiles, ASignalRemovesTheHeldNameAndEndsTheProgramAsItWould) {
  for (const int signal_number : {SIGINT, SIGTERM, SIGHUP}) {
    TempDir dir;
    const pid_t child = ::fork();
    if (child == 0) {
      std::string temporary;
      const Opened made = create_beside(dir.file("help.hlp"), temporary);
      // _exit runs no destructors, so the child's copy of dir does nothing to the folder the
      // parent checks. Codes 3 and 4 tell a failed creation from a survived signal.
      if (made.error != 0) ::_exit(3);
      ::raise(signal_number);
      ::_exit(4);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal_number) << status;
    EXPECT_TRUE(std::filesystem::is_empty(dir.path())) << "the file made is gone";
  }
}

TEST(BatchFiles, AnUnnamedFileLeavesNothingBehind) {
  TempDir dir;
  ::setenv("TMPDIR", dir.path().c_str(), 1);
  const Opened unnamed = create_unnamed();
  ::unsetenv("TMPDIR");
  ASSERT_EQ(unnamed.error, 0);
  EXPECT_EQ(::write(unnamed.fd, "abc", 3), 3);
  // The write left the offset at 3, where a read would give 0 bytes.
  EXPECT_EQ(rewind(unnamed.fd), 0);
  char back[3];
  EXPECT_EQ(::read(unnamed.fd, back, 3), 3);
  // Checked while the descriptor is still open: the file has no name even during use.
  EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
  ::close(unnamed.fd);
}

}  // namespace
}  // namespace quillix::host
