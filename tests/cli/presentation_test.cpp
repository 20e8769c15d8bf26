// How both programs show a name in their findings and verdicts.
#include "cli/presentation.h"

#include <gtest/gtest.h>

namespace quillix::cli {
namespace {

TEST(ShownNames, AreAsTheyAreUnlessAControlCharacterWouldSplitTheLine) {
  EXPECT_EQ(shown_name("my help.txt"), "my help.txt");
  EXPECT_EQ(shown_name("a\nb"), "'a'$'\\n''b'");
  EXPECT_EQ(format_finding("a\rb", {2, 3, Severity::note, "x"}), "'a'$'\\r''b':2:3: note: x");
  EXPECT_EQ(source_name("-"), "<stdin>");
}

}  // namespace
}  // namespace quillix::cli
