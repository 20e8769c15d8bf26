/*
 * Checks that printable_start writes control bytes, byte 0xFF, quotes and backslashes as escapes
 * and marks a cut.
 */
#include "format/screen_text.h"

#include <gtest/gtest.h>

namespace quillix {
namespace {

TEST(ScreenText, PrintableStartEscapesWhatIsNotPlainText) {
  EXPECT_EQ(printable_start("ab\r\nc\t\x01\xff\"\\", 40), "ab\\r\\nc\\t\\x01\\xFF\\\"\\\\");
  EXPECT_EQ(printable_start("abcdef", 3), "abc...");
}

}  // namespace
}  // namespace quillix
