// The example in examples/ still builds into exactly the help file beside it.
#include <gtest/gtest.h>

#include "support/run_program.h"
#include "support/temp_dir.h"

namespace quillix {
namespace {

// Rebuilds the ledger example in a scratch directory with 5 entries and compares the result byte
// for byte with the stored help file, checking too that the build leaves its source unchanged.
TEST(Example, TheLedgerHelpSourceBuildsIntoTheCommittedHelpFile) {
  testing::TempDir dir;
  const std::string source = testing::read_file(QUILLIX_EXAMPLES "/ledger.txt");
  const std::string expected = testing::read_file(QUILLIX_EXAMPLES "/ledger.hlp");
  // Without these two checks, empty inputs could let the comparison pass while proving nothing.
  ASSERT_FALSE(source.empty());
  ASSERT_FALSE(expected.empty());
  testing::write_file(dir.file("ledger.txt"), source);
  const auto run = testing::run_quillix({"ledger.txt\r\nledger.hlp\r\n5\r\n", dir.path()});
  EXPECT_EQ(run.exit_status, 0);
  EXPECT_TRUE(testing::read_file(dir.file("ledger.hlp")) == expected)
      << "the build no longer makes the example";
  EXPECT_EQ(testing::read_file(dir.file("ledger.txt")), source);
}

}  // namespace
}  // namespace quillix
