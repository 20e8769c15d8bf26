/*
 * Runs hand-built tables of four-byte entries through the reader and checks the flags each entry
 * gets. File size and entry count are passed beside the bytes, so a short string can stand for a
 * large file. inspect_table gives nothing for a cut-off table, while inspect_entries still gives a
 * state for each entry.
 */
#include "helpfile/help_file_reader.h"

#include <gtest/gtest.h>

namespace quillix {
namespace {

// Both numbers go low byte first: 40000, or 0x9C40, becomes the bytes 40 9C.
std::string entry(std::uint16_t offset, std::uint16_t length) {
  return {static_cast<char>(offset & 0xFF), static_cast<char>(offset >> 8), static_cast<char>(length & 0xFF),
          static_cast<char>(length >> 8)};
}

TEST(HelpFileReader, ReadsEachEntryAndFlagsWhatAReaderCannotUse) {
  const std::string table = entry(16, 3) + entry(0, 0) + "    " + entry(40000, 2);
  const auto entries = inspect_table(table, 40002, 4);
  ASSERT_TRUE(entries);
  ASSERT_EQ(entries->size(), 4u);
  EXPECT_TRUE((*entries)[0].readable());
  EXPECT_EQ((*entries)[0].entry.offset, 16);
  EXPECT_EQ((*entries)[0].entry.length, 3);
  EXPECT_TRUE((*entries)[1].readable());  // an empty or absent message
  EXPECT_TRUE((*entries)[2].placeholder);
  EXPECT_FALSE((*entries)[2].readable());
  EXPECT_TRUE((*entries)[3].unsigned_only);
  EXPECT_TRUE((*entries)[3].readable());
  // 40000 + 2 = 40002 fitted the size above exactly; here it overruns by one byte.
  EXPECT_TRUE((*inspect_table(table, 40001, 4))[3].past_end);
}

TEST(HelpFileReader, AFileShorterThanItsTableHasNoEntries) {
  EXPECT_FALSE(inspect_table("1234567", 7, 2));
  EXPECT_FALSE(inspect_table("12345678", 7, 2));
  EXPECT_TRUE(inspect_table("12345678", 8, 2));
}

TEST(HelpFileReader, EveryEntryHasAStateWhenTheFileIsShorterThanItsTable) {
  // Seven bytes where three entries need twelve; the first entry points at offset 6, the last byte
  // there is.
  const auto entries = inspect_entries(entry(6, 1) + "x" + "ab", 7, 3);
  ASSERT_EQ(entries.size(), 3u);
  EXPECT_TRUE(entries[0].readable());
  EXPECT_EQ(entries[0].entry.offset, 6);
  EXPECT_TRUE(entries[1].missing);  // three of its four bytes are there
  EXPECT_FALSE(entries[1].readable());
  EXPECT_TRUE(entries[2].missing);
}

TEST(HelpFileReader, PrintableStartEscapesWhatIsNotPlainText) {
  EXPECT_EQ(printable_start("ab\r\nc\t\x01\xff\"\\", 40), "ab\\r\\nc\\t\\x01\\xFF\\\"\\\\");
  EXPECT_EQ(printable_start("abcdef", 3), "abc...");
}

}  // namespace
}  // namespace quillix
