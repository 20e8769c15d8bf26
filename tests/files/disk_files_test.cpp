// The identity rules of the build's opens, on real files and links: decided on
// the opened descriptor, before anything is locked or changed.
#include "files/disk_files.h"

#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>

#include "support/failure_of.h"
#include "support/temp_dir.h"

namespace quillix {
namespace {

using testing::failure_of;
using testing::read_file;
using testing::TempDir;
using testing::write_file;

TEST(HostOpens, TheOpenForWritingRefusesAnOpenFileReachedThroughAnyName) {
  TempDir dir;
  write_file(dir.file("help.txt"), "source");
  host::HostFile source = open_for_reading(dir.file("help.txt"));
  ASSERT_EQ(::symlink("help.txt", dir.file("soft").c_str()), 0);
  ASSERT_EQ(::link(dir.file("help.txt").c_str(), dir.file("hard").c_str()), 0);
  const host::FileIdentity open_files[] = {source.identity};
  for (const char* name : {"help.txt", "soft", "hard"}) {
    // The source's shared lock would give "Permission denied": the identity
    // is told before the lock is asked for.
    EXPECT_EQ(failure_of([&] { open_for_writing(dir.file(name), open_files); }), 55) << name;
  }
  EXPECT_EQ(read_file(dir.file("help.txt")), "source");
  host::HostFile other = open_for_writing(dir.file("other.hlp"), open_files);
  EXPECT_NE(other.identity, source.identity);
  ::close(other.fd);
  ::close(source.fd);
}

TEST(HostOpens, TheOpenForRecordUpdateTakesOnlyTheExpectedFileOrANewOne) {
  TempDir dir;
  write_file(dir.file("out.hlp"), "help file");
  write_file(dir.file("third.txt"), "third");
  host::HostFile written = open_for_reading(dir.file("out.hlp"));
  const host::FileIdentity expected = written.identity;
  ::close(written.fd);

  host::HostFile again = open_for_update(dir.file("out.hlp"), expected);
  EXPECT_EQ(again.identity, expected);
  ::close(again.fd);

  ASSERT_EQ(::rename(dir.file("out.hlp").c_str(), dir.file("out.old").c_str()), 0);
  ASSERT_EQ(::symlink("third.txt", dir.file("out.hlp").c_str()), 0);
  EXPECT_EQ(failure_of([&] { open_for_update(dir.file("out.hlp"), expected); }), 75);
  ASSERT_EQ(::unlink(dir.file("out.hlp").c_str()), 0);
  ASSERT_EQ(::symlink("nowhere.txt", dir.file("out.hlp").c_str()), 0);
  EXPECT_EQ(failure_of([&] { open_for_update(dir.file("out.hlp"), expected); }), 75);
  EXPECT_FALSE(testing::file_exists(dir.file("nowhere.txt")));
  EXPECT_EQ(read_file(dir.file("third.txt")), "third");

  ASSERT_EQ(::unlink(dir.file("out.hlp").c_str()), 0);
  host::HostFile created = open_for_update(dir.file("out.hlp"), expected);
  EXPECT_NE(created.identity, expected);
  ::close(created.fd);
  EXPECT_EQ(read_file(dir.file("out.hlp")), "");
}

}  // namespace
}  // namespace quillix
