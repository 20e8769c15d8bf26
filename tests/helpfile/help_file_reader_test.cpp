#include "helpfile/help_file_reader.h"

#include <gtest/gtest.h>

namespace quillix {
namespace {

std::string entry(std::uint16_t offset, std::uint16_t length) {
  return {static_cast<char>(offset & 0xFF), static_cast<char>(offset >> 8), static_cast<char>(length & 0xFF),
          static_cast<char>(length >> 8)};
}

TEST(HelpFileReader, ReadsEachEntryAndFlagsWhatAReaderCannotUse) {
  std::string file = entry(16, 3) + entry(0, 0) + "    " + entry(40000, 2) + "abc";
  file.resize(40002, 'x');
  bool short_table = true;
  const auto entries = inspect_table(file, 4, short_table);
  ASSERT_FALSE(short_table);
  ASSERT_EQ(entries.size(), 4u);
  EXPECT_TRUE(entries[0].readable());
  EXPECT_EQ(message_text(file, entries[0]), "abc");
  EXPECT_TRUE(entries[1].readable());  // an empty or absent message
  EXPECT_EQ(message_text(file, entries[1]), "");
  EXPECT_TRUE(entries[2].placeholder);
  EXPECT_FALSE(entries[2].readable());
  EXPECT_TRUE(entries[3].unsigned_only);
  EXPECT_TRUE(entries[3].readable());
  file.resize(40001);
  EXPECT_TRUE(inspect_table(file, 4, short_table)[3].past_end);
}

TEST(HelpFileReader, AFileShorterThanItsTableHasNoEntries) {
  bool short_table = false;
  EXPECT_TRUE(inspect_table("1234567", 2, short_table).empty());
  EXPECT_TRUE(short_table);
}

TEST(HelpFileReader, PrintableStartEscapesWhatIsNotPlainText) {
  EXPECT_EQ(printable_start("ab\r\nc\t\x01\xff\"\\", 40), "ab\\r\\nc\\t\\x01\\xFF\\\"\\\\");
  EXPECT_EQ(printable_start("abcdef", 3), "abc...");
}

}  // namespace
}  // namespace quillix
