// What the build makes of a help source, byte for byte, over the in-memory
// image the build's own format rules make (the build on real files is
// compared with it in tests/helpbuild/).
#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <vector>

#include "bytes/byte_source.h"
#include "format/help_format.h"
#include "format/help_layout.h"
#include "support/failure_of.h"
#include "support/reference_lines.h"

namespace quillix {
namespace {

// Low byte first, the order in which the table stores its numbers: 0x0107 becomes the bytes 07 01.
std::string word(std::uint16_t value) {
  return {static_cast<char>(value & 0xFF), static_cast<char>(value >> 8)};
}

// A table record as the expected images spell it: four bytes, offset before length, so entry(7, 3)
// is 07 00 03 00.
std::string entry(std::uint16_t offset, std::uint16_t length) { return word(offset) + word(length); }

// The help file of a source and a count, or the failure it stops with.
struct ImageCase {
  const char* name;
  std::string source;
  // Wider than the 16 bits build_image takes; the test narrows it, and the values used here,
  // -16384 to 65, fit.
  int count;
  std::string image;
  // Left out by the cases that must succeed; those that set it expect an empty image as well.
  std::optional<Failure> failure = std::nullopt;
};

// gtest calls this to describe a parameter; without it the struct's raw bytes would be dumped.
void PrintTo(const ImageCase& c, std::ostream* out) { *out << c.name; }

class HelpImage : public ::testing::TestWithParam<ImageCase> {};

TEST_P(HelpImage, IsTheTableThenTheCopiedLines) {
  const ImageCase& c = GetParam();
  BytesSource source(c.source);
  std::string image;
  // failure_of gives 0 when nothing fails. When build_image fails, the assignment never happens
  // and image stays empty.
  const int failure =
      testing::failure_of([&] { image = build_image(source, static_cast<std::int16_t>(c.count)); });
  EXPECT_EQ(failure, c.failure ? static_cast<int>(*c.failure) : 0);
  EXPECT_EQ(image, c.image);
}

// One marker line and three text lines, 3 + 3 * 30002 = 90009 bytes. Each line stays below the
// 32,766 byte limit, so a build fails by the reach of the message and not by a line too long to
// read.
std::string sixty_four_filler() {
  std::string source = "/\r\n";
  for (int i = 0; i < 3; ++i) source += std::string(30000, 't') + "\r\n";
  return source;
}

INSTANTIATE_TEST_SUITE_P(
    Sources, HelpImage,
    ::testing::Values(
        ImageCase{"EmptySourceGivesATableOfZeroEntries", "", 3, std::string(12, '\0')},
        ImageCase{"NoMessagesCountMeansNoTable", "/\r\nabc\r\n", 0, "/\r\nabc\r\n"},
        ImageCase{"OneMessage", "/\r\nabc\r\n", 1, entry(7, 3) + "/\r\nabc\r\n"},
        ImageCase{"MessageOfTwoLines", "/\r\nab\r\nc\r\n", 1, entry(7, 5) + "/\r\nab\r\nc\r\n"},
        // The text starts at the marker line's fourth byte.
        ImageCase{"LongerMarkerLineStartsTheTextAtItsFourthByte", "/1 Title\r\nx\r\n", 1,
                  entry(7, 8) + "/1 Title\r\nx\r\n"},
        ImageCase{"TwoByteMarkerLineStartsTheTextWithItsLineFeed", "/x\r\nab\r\n", 1,
                  entry(7, 3) + "/x\r\nab\r\n"},
        // Table 12 bytes; "intro" at 12; "/" at 19; "/" at 22; "/" at 25, "" at 28, "t" at 30.
        ImageCase{"EmptyMessagesAndTextAboveTheFirstMarker", "intro\r\n/\r\n/\r\n/\r\n\r\nt\r\n", 3,
                  entry(22, 0) + entry(25, 0) + entry(28, 3) + "intro\r\n/\r\n/\r\n/\r\n\r\nt\r\n"},
        ImageCase{"MarkerAtTheEndOfTheSource", "/\r\na\r\n/", 2,
                  entry(11, 1) + entry(17, 0) + "/\r\na\r\n/\r\n"},
        ImageCase{"FewerMarkersThanCountLeaveZeroEntries", "/\r\na\r\n", 3,
                  entry(15, 1) + entry(0, 0) + entry(0, 0) + "/\r\na\r\n"},
        ImageCase{"MoreMarkersThanCountAreCopiedButNotEntered", "/\r\na\r\n/\r\nb\r\n", 1,
                  entry(7, 1) + "/\r\na\r\n/\r\nb\r\n"},
        ImageCase{"LineEndsOfTheSourceBecomeCrLfAndNulsVanish",
                  std::string("/\rab\0c\r\x00/\r\n\x1ajunk", 14), 2,
                  entry(11, 3) + entry(19, 0) + "/\r\nabc\r\n/\r\n"},
        // One single marker line: its message has no text line, so its length is 0.
        ImageCase{"LfOnlySourceIsOneMessageAtMost", "/\na\nb\n", 2,
                  entry(11, 0) + entry(0, 0) + "/\na\nb\n\r\n"},
        ImageCase{"LfOnlySourceWithoutAMarkerLine", "x\n/\n", 1, entry(0, 0) + "x\n/\n\r\n"},
        ImageCase{"NegativeCountIsIllegal", "/\r\nabc\r\n", -1, "", Failure::illegal_function_call},
        ImageCase{"CountWhoseFourfoldWrapsIsIllegal", "/\r\nabc\r\n", -16384, "",
                  Failure::illegal_function_call},
        ImageCase{"CountAboveTheTableIsIllegal", "/\r\nabc\r\n", 65, "", Failure::illegal_function_call},
        ImageCase{"ALineTooLongToReadIsIllegal", std::string(40000, 'x'), 64, "",
                  Failure::illegal_function_call},
        // Message 1 starts at 7 and runs past position 65,535.
        ImageCase{"AnEntryWhoseTextReachesPastWhatSixteenBitsAddressIsOverflow", sixty_four_filler(), 1, "",
                  Failure::overflow},
        ImageCase{"MessagesBeyondTheCountMayLieBeyondReach", "/\r\nfirst\r\n" + sixty_four_filler(), 1,
                  entry(7, 5) + "/\r\nfirst\r\n" + sixty_four_filler()}),
    [](const auto& info) { return std::string(info.param.name); });

// Seventy messages meet 64 entries, so the last six are copied without a record. Message k holds
// "m" and k - 1, so a record that is off by one shows as the wrong text.
TEST(HelpImageTable, SixtyFourMessagesFillTheTable) {
  std::string source;
  for (int k = 0; k < 70; ++k) source += "/\r\nm" + std::to_string(k) + "\r\n";
  BytesSource bytes(source);
  const std::string image = build_image(bytes, 64);
  // The table is 64 * 4 bytes, and the source already ends its lines in CR LF, so copying changes
  // no size.
  ASSERT_EQ(image.size(), 256 + source.size());
  const auto* table = reinterpret_cast<const std::uint8_t*>(image.data());
  for (int k = 1; k <= 64; ++k) {
    const TableEntry e = entry_at(table, k);
    EXPECT_EQ(image.substr(e.offset, e.length), "m" + std::to_string(k - 1)) << k;
  }
}

TEST(HelpImageTable, PositionsAbove32767AreStoredAsTheir16BitPatterns) {
  // Split in two because a single line of 40000 bytes would be too long to read; 20000 + 2 + 19998
  // makes the 40000.
  const std::string filler = std::string(20000, 'f') + "\r\n" + std::string(19998, 'f');
  const std::string source = filler + "\r\n/\r\nabc\r\n";
  BytesSource bytes(source);
  const std::string image = build_image(bytes, 1);
  const TableEntry e = entry_at(reinterpret_cast<const std::uint8_t*>(image.data()), 1);
  // Table, filler with its line end, and marker line give 40009; read as a signed 16-bit number it
  // would be -25527.
  EXPECT_EQ(e.offset, 4 + 40002 + 3);
  EXPECT_EQ(e.length, 3);
  EXPECT_EQ(image.substr(e.offset, e.length), "abc");
}

// The lines that end in CR LF are found many at a time, from masks of the
// CR and LF bytes of 64 bytes at once, 16 at a time: lines that end on each
// side of those bounds and of the reads, and one byte that ends such a run
// (a LF or a CR alone, a NUL, a byte 26) at every place, also in lines
// long enough to be searched for their end, are copied as a
// byte-at-a-time reading of the line rules has them.
TEST(HelpImageBody, EveryLineEndAcrossTheMasksAndTheReadsIsWhereAByteAtATimeReadingPutsIt) {
  std::string lines;
  for (const std::size_t length : {0, 1, 14, 15, 16, 17, 30, 62, 63, 64, 65, 70, 127, 128, 129, 300, 3}) {
    lines += std::string(length, static_cast<char>('a' + length % 26)) + "\r\n";
  }
  int compared = 0;
  for (const std::string& odd :
       std::vector<std::string>{"\n", "\r", "\r\r\n", "\n\r", std::string(1, '\0'), "\x1a"}) {
    for (std::size_t at = 0; at <= lines.size(); ++at) {
      const std::string source = lines.substr(0, at) + odd + lines.substr(at);
      std::string body;
      for (const std::string& line : testing::reference_lines(source)) body += line + "\r\n";
      for (const std::size_t read_size : {block_read_size, std::size_t{67}, std::size_t{130}}) {
        BytesSource bytes(source, read_size);
        ASSERT_EQ(build_image(bytes, 0), body) << "at " << at << ", reads of " << read_size;
        ++compared;
      }
    }
  }
  EXPECT_EQ(compared, 6 * 3 * static_cast<int>(lines.size() + 1));
}

TEST(HelpImageBody, ALineEndedByCrLfInTheBufferIsTakenUpTo32766Bytes) {
  const std::string fits = std::string(32766, 'x') + "\r\ny\r\n";
  BytesSource fitting(fits);
  EXPECT_EQ(build_image(fitting, 0), fits);
  const std::string too_long = "y\r\n" + std::string(32767, 'x') + "\r\n";
  BytesSource longer(too_long);
  EXPECT_EQ(testing::failure_of([&] { build_image(longer, 0); }),
            static_cast<int>(Failure::illegal_function_call));
}

}  // namespace
}  // namespace quillix
