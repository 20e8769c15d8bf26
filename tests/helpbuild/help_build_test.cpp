#include "helpbuild/help_build.h"

#include <gtest/gtest.h>

#include <random>

#include "files/open_files.h"
#include "format/help_format.h"
#include "support/failure_of.h"
#include "support/reference_lines.h"
#include "support/temp_dir.h"

namespace quillix {
namespace {

using testing::failure_of;
using testing::read_file;
using testing::TempDir;
using testing::write_file;

std::string word(std::uint16_t value) {
  return {static_cast<char>(value & 0xFF), static_cast<char>(value >> 8)};
}

std::string entry(std::uint16_t offset, std::uint16_t length) { return word(offset) + word(length); }

// Runs the build on a source in a fresh directory. The failure number (0
// for none) and the help file's bytes come back; the source is checked to
// be unchanged.
struct BuildResult {
  int failure = 0;
  std::string help_file;
};

class HelpBuild : public ::testing::Test {
 protected:
  BuildResult build(const std::string& source, int count) {
    write_file(dir_.file("help.txt"), source);
    BuildResult result;
    result.failure = failure_of([&] {
      build_help_file(files_, AnswerRecord{dir_.file("help.txt"), dir_.file("help.hlp"),
                                           static_cast<std::int16_t>(count)});
    });
    files_.close_all();  // as the orderly stop does
    result.help_file = read_file(dir_.file("help.hlp"));
    EXPECT_EQ(read_file(dir_.file("help.txt")), source) << "the help source changed";
    return result;
  }

  TempDir dir_;
  host::HostDirectories directories_;
  OpenFiles files_{directories_};
};

TEST_F(HelpBuild, EmptySourceGivesATableOfZeroEntries) {
  EXPECT_EQ(build("", 3).help_file, std::string(12, '\0'));
}

TEST_F(HelpBuild, NoMessagesCountMeansNoTable) {
  EXPECT_EQ(build("/\r\nabc\r\n", 0).help_file, "/\r\nabc\r\n");
}

TEST_F(HelpBuild, OneMessage) { EXPECT_EQ(build("/\r\nabc\r\n", 1).help_file, entry(7, 3) + "/\r\nabc\r\n"); }

TEST_F(HelpBuild, MessageOfTwoLines) {
  EXPECT_EQ(build("/\r\nab\r\nc\r\n", 1).help_file, entry(7, 5) + "/\r\nab\r\nc\r\n");
}

TEST_F(HelpBuild, LongerMarkerLineStartsTheTextAtItsFourthByte) {
  const BuildResult result = build("/1 Title\r\nx\r\n", 1);
  EXPECT_EQ(result.help_file, entry(7, 8) + "/1 Title\r\nx\r\n");
  EXPECT_EQ(result.help_file.substr(7, 8), "Title\r\nx");
}

TEST_F(HelpBuild, TwoByteMarkerLineStartsTheTextWithItsLineFeed) {
  const BuildResult result = build("/x\r\nab\r\n", 1);
  EXPECT_EQ(result.help_file.substr(0, 4), entry(7, 3));
  EXPECT_EQ(result.help_file.substr(7, 3), "\nab");
}

TEST_F(HelpBuild, EmptyMessagesAndTextAboveTheFirstMarker) {
  // Table 12 bytes; "intro" at 12; "/" at 19; "/" at 22; "/" at 25, "" at 28, "t" at 30.
  const BuildResult result = build("intro\r\n/\r\n/\r\n/\r\n\r\nt\r\n", 3);
  EXPECT_EQ(result.help_file.substr(0, 12), entry(22, 0) + entry(25, 0) + entry(28, 3));
  EXPECT_EQ(result.help_file.substr(28, 3), "\r\nt");
  EXPECT_EQ(result.help_file.size(), 12u + 7 + 3 + 3 + 3 + 2 + 3);
}

TEST_F(HelpBuild, MarkerAtTheEndOfTheSource) {
  EXPECT_EQ(build("/\r\na\r\n/", 2).help_file, entry(11, 1) + entry(17, 0) + "/\r\na\r\n/\r\n");
}

TEST_F(HelpBuild, FewerMarkersThanCountLeaveZeroEntries) {
  EXPECT_EQ(build("/\r\na\r\n", 3).help_file, entry(15, 1) + entry(0, 0) + entry(0, 0) + "/\r\na\r\n");
}

TEST_F(HelpBuild, MoreMarkersThanCountAreCopiedButNotEntered) {
  EXPECT_EQ(build("/\r\na\r\n/\r\nb\r\n", 1).help_file, entry(7, 1) + "/\r\na\r\n/\r\nb\r\n");
}

TEST_F(HelpBuild, LineEndsOfTheSourceBecomeCrLfAndNulsVanish) {
  const std::string source(
      "/\rab\0c\r\x00/\r\n\x1a"
      "junk",
      14);
  EXPECT_EQ(build(source, 2).help_file, entry(11, 3) + entry(19, 0) + "/\r\nabc\r\n/\r\n");
}

TEST_F(HelpBuild, LfOnlySourceIsOneMessageAtMost) {
  // One single marker line: its message has no text line, so its length is 0.
  EXPECT_EQ(build("/\na\nb\n", 2).help_file, entry(11, 0) + entry(0, 0) + "/\na\nb\n\r\n");
  EXPECT_EQ(build("x\n/\n", 1).help_file, entry(0, 0) + "x\n/\n\r\n");
}

TEST_F(HelpBuild, SixtyFourMessagesFillTheTable) {
  std::string source;
  for (int k = 0; k < 70; ++k) source += "/\r\nm" + std::to_string(k) + "\r\n";
  const BuildResult result = build(source, 64);
  ASSERT_EQ(result.failure, 0);
  ASSERT_EQ(result.help_file.size(), 256 + source.size());
  const auto* table = reinterpret_cast<const std::uint8_t*>(result.help_file.data());
  for (int k = 1; k <= 64; ++k) {
    const TableEntry e = entry_at(table, k);
    EXPECT_EQ(result.help_file.substr(e.offset, e.length), "m" + std::to_string(k - 1)) << k;
  }
}

TEST_F(HelpBuild, PlaceholderOfSixtyFourEntriesIsBlanksWithoutALineEnd) {
  // A source line too long to read stops the run between the passes.
  const BuildResult result = build(std::string(40000, 'x'), 64);
  EXPECT_EQ(result.failure, 5);
  EXPECT_EQ(result.help_file.substr(0, 256), std::string(256, ' '));
  EXPECT_EQ(result.help_file.size(), 256u);
}

TEST_F(HelpBuild, AnExistingLongerHelpFileIsReplacedWhole) {
  write_file(dir_.file("help.hlp"), std::string(5000, '#'));
  EXPECT_EQ(build("/\r\nabc\r\n", 1).help_file, entry(7, 3) + "/\r\nabc\r\n");
}

TEST_F(HelpBuild, TheSameNameForTargetIsRefusedBeforeAnythingIsWritten) {
  write_file(dir_.file("help.txt"), "/\r\nabc\r\n");
  EXPECT_EQ(failure_of([&] {
              build_help_file(files_, AnswerRecord{dir_.file("help.txt"), dir_.file("help.txt"), 1});
            }),
            55);
  files_.close_all();
  EXPECT_EQ(read_file(dir_.file("help.txt")), "/\r\nabc\r\n");
}

class CountOutsideTheTable : public HelpBuild, public ::testing::WithParamInterface<int> {};

TEST_P(CountOutsideTheTable, IsIllegalAndLeavesTheHelpFileEmpty) {
  write_file(dir_.file("help.hlp"), "old content");
  const BuildResult result = build("/\r\nabc\r\n", GetParam());
  EXPECT_EQ(result.failure, 5);
  EXPECT_EQ(result.help_file, "");
}

INSTANTIATE_TEST_SUITE_P(Counts, CountOutsideTheTable,
                         ::testing::Values(-1, -8192, -8193, -16384, -32768, 65, 32767));

TEST_F(HelpBuild, MissingSourceLeavesTheTargetUntouched) {
  write_file(dir_.file("help.hlp"), "keep me");
  EXPECT_EQ(failure_of([&] {
              build_help_file(files_, AnswerRecord{dir_.file("absent.txt"), dir_.file("help.hlp"), 1});
            }),
            53);
  files_.close_all();
  EXPECT_EQ(read_file(dir_.file("help.hlp")), "keep me");
}

TEST_F(HelpBuild, PositionsAbove32767AreStoredAsTheir16BitPatterns) {
  const std::string filler = std::string(20000, 'f') + "\r\n" + std::string(19998, 'f');
  const BuildResult result = build(filler + "\r\n/\r\nabc\r\n", 1);
  ASSERT_EQ(result.failure, 0);
  const auto* table = reinterpret_cast<const std::uint8_t*>(result.help_file.data());
  const TableEntry e = entry_at(table, 1);
  EXPECT_EQ(e.offset, 4 + 40002 + 3);
  EXPECT_EQ(e.length, 3);
  EXPECT_EQ(result.help_file.substr(e.offset, e.length), "abc");
}

TEST_F(HelpBuild, AnEntryWhoseTextReachesPastWhatSixteenBitsAddressIsOverflow) {
  // Message 1 starts at 7 and runs past position 65,535.
  std::string source = "/\r\n";
  for (int i = 0; i < 3; ++i) source += std::string(30000, 't') + "\r\n";
  const BuildResult result = build(source, 1);
  EXPECT_EQ(result.failure, 6);
  EXPECT_EQ(result.help_file.substr(0, 4), "    ");
  EXPECT_EQ(result.help_file.size(), 4 + source.size());
}

TEST_F(HelpBuild, MessagesBeyondTheCountMayLieBeyondReach) {
  std::string source = "/\r\nfirst\r\n/\r\n";
  for (int i = 0; i < 3; ++i) source += std::string(30000, 't') + "\r\n";
  EXPECT_EQ(build(source, 1).help_file.substr(0, 4), entry(7, 5));
}

// An independent, byte-at-a-time reading of the format, for comparison on
// random sources that put line ends, NULs and Ctrl-Z across read buffers.
std::string reference_help_file(const std::string& source, int count) {
  const std::vector<std::string> lines = testing::reference_lines(source);
  std::string body;
  std::vector<long> offsets(65, 0), lengths(65, 0);
  int message = 0;
  for (const std::string& line : lines) {
    const long position = 4L * count + static_cast<long>(body.size());
    body += line + "\r\n";
    if (!line.empty() && line[0] == '/') {
      ++message;
      if (message <= 64) offsets[message] = position + 3;
    } else if (message <= 64 && message > 0) {
      lengths[message] = 4L * count + static_cast<long>(body.size()) - 2 - offsets[message];
    }
  }
  std::string table;
  for (int k = 1; k <= count; ++k) {
    table += entry(static_cast<std::uint16_t>(offsets[k]), static_cast<std::uint16_t>(lengths[k]));
  }
  return table + body;
}

TEST_F(HelpBuild, MatchesAByteAtATimeReadingOnRandomSources) {
  std::mt19937 random(20261222);
  int compared = 0;
  const std::string alphabet = "ab/ \r\r\n\n\0\x1a";
  for (int round = 0; round < 60; ++round) {
    std::string source;
    const std::size_t size = round < 50 ? random() % 200 : 65536 - 50 + random() % 100;
    for (std::size_t i = 0; i < size; ++i) {
      const unsigned pick = random() % 100;
      source += pick < 60 ? 'x' : alphabet[pick % (round % 3 == 0 ? alphabet.size() : alphabet.size() - 1)];
    }
    const int count = static_cast<int>(random() % 6);
    const BuildResult result = build(source, count);
    if (result.failure == 6) continue;  // a message beyond reach
    ASSERT_EQ(result.failure, 0) << "round " << round;
    EXPECT_EQ(result.help_file, reference_help_file(source, count)) << "round " << round;
    ++compared;
  }
  EXPECT_GE(compared, 55);
}

}  // namespace
}  // namespace quillix
