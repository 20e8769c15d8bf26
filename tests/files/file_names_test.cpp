// Name examination against directories held in memory: the working
// directory, letter case and devices, without a real directory.
#include "files/file_names.h"

#include <gtest/gtest.h>

#include "support/directories.h"
#include "support/failure_of.h"

namespace quillix {
namespace {

using testing::failure_of;
using testing::MemoryDirectories;

const MemoryDirectories directories{
    "/w",
    {"/w", "/w/Help.TXT", "/w/sub", "/w/sub/Inner.txt", "/w/twice.txt", "/w/TWICE.TXT", "/w/Twice.Txt"}};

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
  EXPECT_EQ(examine_name("help.txt", directories).expanded, "C:\\W\\HELP.TXT");
}

TEST(NameExamination, DevicesOtherDrivesAndRefusals) {
  const ExaminedName device = examine_name("lpt1:", directories);
  ASSERT_TRUE(device.device);
  EXPECT_EQ(device.device->device, Device::lpt1);
  EXPECT_FALSE(examine_name("a:\\x", directories).on_current_drive);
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
