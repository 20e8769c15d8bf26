/*
 * Runs whole help builds and single numbered opens against real files in a temporary directory,
 * and checks both the failure number and what is left on disk. The build helper turns a run into
 * one number, 0 for success, and closes everything after a failure, so the next case in the same
 * test does not meet files left open by the last one. Several cases break more than one rule at
 * once, so the number they expect also fixes the order in which the rules are applied.
 */
#include "files/open_files.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include "helpbuild/help_build.h"
#include "support/directories.h"
#include "support/failure_of.h"
#include "support/temp_dir.h"

namespace quillix {
namespace {

using testing::failure_of;
using testing::read_file;
using testing::TempDir;
using testing::write_file;

const std::string source = "/\r\nthe help source\r\n";

class OpeningFiles : public ::testing::Test {
 protected:
  OpeningFiles() {
    write_file(dir_.file("help.txt"), source);
    ::mkdir(dir_.file("sub").c_str(), 0755);
  }
  // Closes what a test left open while the temporary directory still exists; the members are
  // destroyed only after this body has run.
  ~OpeningFiles() override { files_.close_all(); }

  // The failure the build raises for these names (0 for none).
  int build(const std::string& source_name, const std::string& target_name, int count = 1) {
    // A count outside the 16-bit range would be changed by the cast before the build sees it, so
    // pass only counts that fit.
    const int failure = failure_of([&] {
      build_help_file(files_, AnswerRecord{source_name, target_name, static_cast<std::int16_t>(count)});
    });
    if (failure != 0) files_.close_all();
    return failure;
  }

  TempDir dir_;
  // Relative names are taken in the test's directory, as if it were the
  // working directory.
  testing::HostDirectoriesIn directories_{dir_.path()};
  // The order of these members matters: the directories are made from the path of the temporary
  // directory, and the open files from the directories. Destruction runs the other way, so the
  // temporary directory goes last.
  OpenFiles files_{directories_};
};

// The targets reach the source by letter case, by relative and absolute paths, through the C:
// drive and through a symbolic and a hard link. The two links have names of their own, so
// comparing names could not reveal them. Reading the source back after each try shows that the
// refusal came before the target was emptied or written.
TEST_F(OpeningFiles, ATargetThatDesignatesTheSourceIsRefusedInEveryForm) {
  ASSERT_EQ(::symlink("help.txt", dir_.file("link.txt").c_str()), 0);
  ASSERT_EQ(::link(dir_.file("help.txt").c_str(), dir_.file("hard.txt").c_str()), 0);
  std::string backslashed = dir_.path();
  // Turns the host path into the backslash form, so that "C:" in front of it makes a full drive
  // path to the same directory.
  for (char& c : backslashed) c = c == '/' ? '\\' : c;
  const std::vector<std::string> targets = {"HELP.TXT",
                                            "help.txt",
                                            "Help.txt",
                                            dir_.file("help.txt"),
                                            "./help.txt",
                                            "sub/../help.txt",
                                            ".\\help.txt",
                                            "sub\\..\\HELP.txt",
                                            "c:help.txt",
                                            "C:" + backslashed + "\\help.txt",
                                            "link.txt",
                                            "hard.txt",
                                            dir_.path() + "/sub/../help.txt"};
  for (const std::string& target : targets) {
    EXPECT_EQ(build("help.txt", target), 55) << target;
    EXPECT_EQ(read_file(dir_.file("help.txt")), source) << target;
  }
  // The same pair with the roles exchanged: the source is now the absolute name and the target the
  // relative one.
  EXPECT_EQ(build(dir_.file("help.txt"), "help.txt"), 55);
  EXPECT_EQ(read_file(dir_.file("help.txt")), source);
}

TEST_F(OpeningFiles, LetterCaseIsNotToldApartWhenOpening) {
  EXPECT_EQ(build("HELP.TXT", "OUT.HLP"), 0);
  // A build with count 1 puts four bytes in front of the source text, so the comparison starts at
  // the fifth.
  EXPECT_EQ(read_file(dir_.file("OUT.HLP")).substr(4), source);
  // An existing file of another case is the one written.
  write_file(dir_.file("mixed.hlp"), "old");
  EXPECT_EQ(build("help.txt", "MIXED.HLP"), 0);
  EXPECT_EQ(read_file(dir_.file("mixed.hlp")).substr(4), source);
  // A second file under the typed case would mean that the existing entry had been missed.
  EXPECT_FALSE(testing::file_exists(dir_.file("MIXED.HLP")));
  // Directories too.
  write_file(dir_.file("sub/inner.txt"), source);
  EXPECT_EQ(build("SUB/INNER.TXT", "Sub/New.Hlp"), 0);
  EXPECT_TRUE(testing::file_exists(dir_.file("sub/New.Hlp")));
}

TEST_F(OpeningFiles, ALongNameOpensItsEightThreeForm) {
  EXPECT_EQ(build("help.txt", "abcdefghij"), 0);
  EXPECT_TRUE(testing::file_exists(dir_.file("abcdefgh.ij")));
  EXPECT_FALSE(testing::file_exists(dir_.file("abcdefghij")));
}

// Checking that no target appeared matters as much as the number: a source refused with 68 must
// not leave an empty "x" behind. In "a:\b:c" both the drive and the second colon are at fault, and
// 64 shows that the name is judged before the drive is tried.
TEST_F(OpeningFiles, RefusedNamesStopBeforeAnythingIsOpened) {
  EXPECT_EQ(build("help.txt", "a+b"), 64);
  EXPECT_FALSE(testing::file_exists(dir_.file("a+b")));
  EXPECT_EQ(build("help.txt", "abcdefghi.txt"), 64);
  EXPECT_EQ(build("a:help.txt", "x"), 68);
  EXPECT_FALSE(testing::file_exists(dir_.file("x")));
  // An absolute name on another drive expands; its open is what fails.
  EXPECT_EQ(build("a:\\help.txt", "x"), 68);
  EXPECT_EQ(build("help.txt", "d:\\x"), 68);
  EXPECT_FALSE(testing::file_exists(dir_.file("x")));
  EXPECT_EQ(build("help.txt", "a:\\b:c"), 64);
  EXPECT_EQ(build("help.txt", "*.hlp"), 64);
  EXPECT_EQ(build("", "x"), 52);
  EXPECT_EQ(build("help.txt", ""), 52);
}

// The star is allowed in a directory part but is not matched against "sub", so the path leads to
// no directory. The result is 76, not the 64 given for a wildcard in the last part.
TEST_F(OpeningFiles, AWildcardInADirectoryPartGoesOnToTheHost) { EXPECT_EQ(build("s*b/help.txt", "x"), 76); }

// COM1 is the host's first serial port. Once it is open, no name of it
// opens it again until it is closed: the device is compared, not the name.
TEST_F(OpeningFiles, ASerialPortServesOneOpenAtATimeUnderAnyOfItsNames) {
  // A machine without a usable port skips the test instead of failing it. When the open succeeds,
  // number 1 holds the port through the loop below.
  if (const int refused = failure_of([this] { files_.open(1, "COM1:", OpenPurpose::read); }); refused != 0) {
    GTEST_SKIP() << "COM1 (/dev/ttyS0) cannot be opened here: failure " << refused;
  }
  for (const char* name : {"COM1:", "com1:9600,N,8,1", "Com1:"}) {
    EXPECT_EQ(failure_of([&] { files_.open(2, name, OpenPurpose::write); }), 55) << name;
  }
  files_.close(1);
  // The same device opens under another number once number 1 is closed, so the refusals above came
  // from the open port and not from the names.
  EXPECT_EQ(failure_of([this] { files_.open(2, "com1:", OpenPurpose::write); }), 0);
}

// The calls build on each other: number 3 must still be free after the open refused with 5, is
// taken by the next one, and then gives 55 for "other.txt" although no such file exists. The
// number in use is therefore noticed before the missing file.
TEST_F(OpeningFiles, OpenRulesComeInTheirOrder) {
  EXPECT_EQ(failure_of([this] { files_.open(0, "help.txt", OpenPurpose::read); }), 52);
  EXPECT_EQ(failure_of([this] { files_.open(256, "help.txt", OpenPurpose::read); }), 52);
  EXPECT_EQ(failure_of([this] { files_.open(1, "", OpenPurpose::read); }), 52);
  EXPECT_EQ(failure_of([this] { files_.open(3, "help.txt", OpenPurpose::read, 0); }), 5);
  EXPECT_EQ(failure_of([this] { files_.open(3, "help.txt", OpenPurpose::read); }), 0);
  EXPECT_EQ(failure_of([this] { files_.open(3, "other.txt", OpenPurpose::read); }), 55);  // number in use
  EXPECT_EQ(failure_of([this] { files_.open(4, "a+b", OpenPurpose::read); }), 64);  // the name comes first
  // The fourth argument is refused before the port matters, so this expects 5 even where COM1
  // cannot be opened.
  EXPECT_EQ(failure_of([this] { files_.open(4, "com1:", OpenPurpose::read, -5); }), 5);
  files_.close(3);
  files_.close(3);  // closing a number that is not open does nothing
}

}  // namespace
}  // namespace quillix
