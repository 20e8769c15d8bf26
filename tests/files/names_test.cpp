// The name rules: examination against directories held in memory (the
// working directory, letter case and devices, without a real directory)
// and the expansion of a name into its expanded name.
#include "files/names.h"

#include <gtest/gtest.h>

#include <optional>

#include "failure/run_failure.h"
#include "support/directories.h"
#include "support/failure_of.h"

namespace quillix {
namespace {

using testing::failure_of;
using testing::MemoryDirectories;

// Relative names are expanded against this text, which stands as C:\TMP\W in the expanded names.
// Its two levels matter to the cases below: "../../x" just reaches the root and "../../../x" goes
// past it.
const std::string cwd = "/tmp/w";

struct ExpansionCase {
  std::string name;
  std::string expanded;  // empty when refused
  int failure = 0;
  // Left empty, the host path is not compared, so a case can check the expanded name alone.
  std::string host_path = "";
  friend void PrintTo(const ExpansionCase& c, std::ostream* os) { *os << '"' << c.name << '"'; }
};

class NameExpansion : public ::testing::TestWithParam<ExpansionCase> {};

// The path stays empty when the expansion raises a failure, so the comparisons below run only for
// names that were accepted. The failure number is compared first, and its message shows what a
// name expanded to when it should have been refused.
TEST_P(NameExpansion, GivesTheExpandedNameOrItsRefusal) {
  const ExpansionCase& c = GetParam();
  std::optional<ExpandedPath> path;
  EXPECT_EQ(failure_of([&] { path = expand_name(c.name, cwd); }), c.failure)
      << "expanded to " << (path ? path->expanded_name() : "nothing");
  if (path) {
    EXPECT_EQ(path->expanded_name(), c.expanded);
    if (!c.host_path.empty()) {
      EXPECT_EQ(path->host_path(), c.host_path);
    }
  }
}

ExpansionCase ok(std::string name, std::string expanded, std::string host = "") {
  return {std::move(name), std::move(expanded), 0, std::move(host)};
}
// Most refusals are 64, hence the default. The cases that pass 68 name another drive without a
// path from its root, such as "a:x".
ExpansionCase refused(std::string name, int failure = 64) { return {std::move(name), "", failure}; }

// Ten letters without a dot get one after the eighth, "abcdefghij" giving ABCDEFGH.IJ, while nine
// letters before a typed dot are refused. Separators stay as typed in the expanded name but become
// slashes in the host path. Wildcards are refused only in the part that ends up last: "d*r\x"
// passes, but "d*\x\.." is refused because ".." removes x and leaves "d*" last. The split literal
// after \x01 keeps the b from being read as a third hex digit.
INSTANTIATE_TEST_SUITE_P(
    Rules, NameExpansion,
    ::testing::Values(
        ok("help.txt", "C:\\TMP\\W\\HELP.TXT", "/tmp/w/help.txt"),
        ok("Help.Txt", "C:\\TMP\\W\\HELP.TXT", "/tmp/w/Help.Txt"),
        ok("abcdefghij", "C:\\TMP\\W\\ABCDEFGH.IJ", "/tmp/w/abcdefgh.ij"),
        ok("abcdefgh.txt", "C:\\TMP\\W\\ABCDEFGH.TXT"),
        ok("abcdefghijklmnop", "C:\\TMP\\W\\ABCDEFGH.IJKLMNOP"),
        ok("a.longextension", "C:\\TMP\\W\\A.LONGEXTENSION"), refused("abcdefghi.txt"), refused("a.b.c"),
        refused("a..b"), ok("my help.txt", "C:\\TMP\\W\\MY HELP.TXT", "/tmp/w/my help.txt"),
        ok(" lead ", "C:\\TMP\\W\\ LEAD "), ok("\\x\\y", "C:\\X\\Y", "/x/y"), ok("/x/y", "C:/X/Y", "/x/y"),
        ok("sub/x", "C:\\TMP\\W\\SUB/X", "/tmp/w/sub/x"), ok("c:x", "C:\\TMP\\W\\X"), ok("C:\\x", "C:\\X"),
        refused("a:x", 68), refused("a:b:c", 68), ok("d:\\x", "D:\\X"), refused("a:\\b:c"), refused("c:b:c"),
        refused("x:", 68), refused("ab:c"), ok("./x", "C:\\TMP\\W\\X"),
        ok("sub/../x", "C:\\TMP\\W\\X", "/tmp/w/x"), ok("../x", "C:\\TMP\\X", "/tmp/x"),
        ok("../../x", "C:\\X", "/x"), ok("a\\b/../c", "C:\\TMP\\W\\A\\C"), ok("a/./b", "C:\\TMP\\W\\A/B"),
        refused("../../../x"), refused("\\..\\x"), ok("\\.", "C:\\", "/"), ok("x\\.", "C:\\TMP\\W\\X"),
        ok("x\\..", "C:\\TMP\\W"), ok("..", "C:\\TMP"), ok(".", "C:\\TMP\\W"), refused("..."),
        refused("...\\x"), refused("..x"), refused("x\\..y"), ok(".x", "C:\\TMP\\W\\.X"), refused("*.txt"),
        refused("a?c"), refused("dir\\*"), refused("e*\\."), refused("d*\\x\\.."),
        ok("d*r\\x", "C:\\TMP\\W\\D*R\\X"), ok("d?r/x", "C:\\TMP\\W\\D?R/X"), refused("com3:"),
        refused("COM3:x"), refused("lpt1x:"), refused("a\"b"), refused("a+b"), refused("a,b"), refused("a;b"),
        refused("a<b"), refused("a=b"), refused("a>b"), refused("a[b"), refused("a]b"), refused("a|b"),
        refused("ab:"),
        refused("a\x01"
                "b"),
        refused("a\x1f"), refused("a\x7f"), refused("caf\xe9")));

TEST(NameExpansionLimit, TheExpandedNameHoldsAtMost128Characters) {
  // "C:\" plus parts of nine characters ("AAAAAAAA\") and a last part.
  std::string name = "\\";
  // The typed name is 118 characters long after the loop, and the drive "C:" added in front makes
  // the 120. Eight more reach exactly 128 and are accepted; the ten of "12345678.x" would make
  // 130. The limit is therefore measured on the expanded name, not on the typed one.
  for (int i = 0; i < 13; ++i) name += "aaaaaaaa\\";  // 3 + 117 = 120
  EXPECT_EQ(expand_name(name + "12345678", cwd).expanded_name().size(), 128u);
  EXPECT_EQ(failure_of([&] { expand_name(name + "12345678.x", cwd); }), 64);
  // An inserted dot counts.
  EXPECT_THROW(expand_name(name + "123456789", cwd), RunFailure);
}

// The root already ends in its separator, so joining a part must not add a second one: the result
// is C:\X and "/x". The root has no parent, so ".." is refused.
TEST(NameExpansionRoot, AtTheRootTheCurrentDirectoryIsOneBackslash) {
  EXPECT_EQ(expand_name("x", "/").expanded_name(), "C:\\X");
  EXPECT_EQ(expand_name("x", "/").host_path(), "/x");
  EXPECT_THROW(expand_name("..", "/"), RunFailure);
}

// The first value is the working directory and the list holds the entries that exist. Three
// entries differ only in letter case, to force a choice between them.
const MemoryDirectories directories{
    "/w",
    {"/w", "/w/Help.TXT", "/w/sub", "/w/sub/Inner.txt", "/w/twice.txt", "/w/TWICE.TXT", "/w/Twice.Txt"}};

// "TWICE.txt" equals no entry exactly, so byte order decides: capitals sort before small letters,
// which puts TWICE.TXT ahead of Twice.Txt and twice.txt. For "Sub/new.hlp" the directory takes the
// case of its entry, and only the part that has no entry keeps its own.
TEST(NameExamination, FindsTheHostPathWithoutRegardToLetterCase) {
  const std::pair<const char*, const char*> cases[] = {
      {"help.txt", "/w/Help.TXT"},             // the entry's own case
      {"SUB\\INNER.TXT", "/w/sub/Inner.txt"},  // every part
      {"Sub/new.hlp", "/w/sub/new.hlp"},       // a new file keeps the case typed
      {"twice.txt", "/w/twice.txt"},           // an exact match first
      {"TWICE.txt", "/w/TWICE.TXT"},           // else the smallest in byte order
      {"C:\\W\\HELP.TXT", "/w/Help.TXT"},
  };
  for (const auto& [name, host_path] : cases) {
    const ExaminedName examined = examine_name(name, directories);
    EXPECT_EQ(examined.host_path, host_path) << name;
    EXPECT_TRUE(examined.on_current_drive) << name;
  }
  // The expanded name is in capitals whatever the case of the entry found, so it differs from the
  // host path.
  EXPECT_EQ(examine_name("help.txt", directories).expanded, "C:\\W\\HELP.TXT");
}

TEST(NameExamination, DevicesOtherDrivesAndRefusals) {
  const ExaminedName device = examine_name("lpt1:", directories);
  ASSERT_TRUE(device.device);
  EXPECT_EQ(device.device->device, Device::lpt1);
  // A full path on another drive is examined without a failure and only marked as being off the
  // current drive; "a:x" below, which lacks the root, is refused at once.
  EXPECT_FALSE(examine_name("a:\\x", directories).on_current_drive);
  // The directories are a parameter so that the last check can pass a set without a working
  // directory.
  const auto refusal = [](std::string_view name, const host::Directories& where) {
    return failure_of([&] { examine_name(name, where); });
  };
  EXPECT_EQ(refusal("", directories), 52);
  EXPECT_EQ(refusal("a:x", directories), 68);
  EXPECT_EQ(refusal("a+b", directories), 64);
  // Without a readable working directory drive C: is not there.
  EXPECT_EQ(refusal("x", MemoryDirectories{std::nullopt, {}}), 68);
}

}  // namespace
}  // namespace quillix
