#include "helpbuild/help_build.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <random>

#include "bytes/byte_source.h"
#include "files/disk_files.h"
#include "files/open_files.h"
#include "format/help_format.h"
#include "format/help_layout.h"
#include "support/failure_of.h"
#include "support/recorded_file_calls.h"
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

TEST_F(HelpBuild, AnEntryWhoseTextReachesPastWhatSixteenBitsAddressIsOverflow) {
  // Message 1 starts at 7 and runs past position 65,535.
  std::string source = "/\r\n";
  for (int i = 0; i < 3; ++i) source += std::string(30000, 't') + "\r\n";
  const BuildResult result = build(source, 1);
  EXPECT_EQ(result.failure, 6);
  EXPECT_EQ(result.help_file.substr(0, 4), "    ");
  EXPECT_EQ(result.help_file.size(), 4 + source.size());
}

// The build on real files. What it makes of each kind of source is tabled
// over the in-memory image in tests/format/help_image_test.cpp; here are
// the cases where the host is the point, and the proof that the two agree.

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
    // The in-memory image, which the byte tables of tests/format/ use, is
    // what the build on real files writes.
    BytesSource bytes(source);
    EXPECT_EQ(result.help_file, build_image(bytes, static_cast<std::int16_t>(count))) << "round " << round;
    ++compared;
  }
  EXPECT_GE(compared, 55);
}

// The disk fills up at the copy pass's write k, each k in turn, met through
// the file calls: the build ends with "Disk full", the file given up at once
// (closed, nothing more written), and the help file keeps exactly the
// blocks that reached the disk before it.
TEST(HelpBuildOnAFullDisk, EndsWithDiskFullAndTheHelpFileKeepsWhatReachedTheDisk) {
  TempDir dir;
  std::string source = "/\r\n";
  for (int i = 0; i < 40; ++i) source += "a line of help, forty bytes or so long\r\n";
  write_file(dir.file("help.txt"), source);
  const AnswerRecord answers{dir.file("help.txt"), dir.file("help.hlp"), 1};
  const host::HostDirectories directories;
  const auto build_on = [&](host::FileCalls& calls) {
    OpenFiles files(directories, nullptr, nullptr, calls);
    const int failure = failure_of([&] { build_help_file(files, answers); });
    files.close_all();  // as the orderly stop does
    return failure;
  };
  testing::RecordedFileCalls whole;
  ASSERT_EQ(build_on(whole), 0);
  const std::string complete = read_file(dir.file("help.hlp"));
  ASSERT_EQ(complete.size(), 4 + source.size());
  const std::string copied = "    " + complete.substr(4);
  std::size_t k = 0;
  for (std::size_t i = 0; i < whole.calls().size(); ++i) {
    if (whole.calls()[i] != "write") continue;
    ++k;
    SCOPED_TRACE("write " + std::to_string(k));
    write_file(dir.file("help.hlp"), "the old help file");
    testing::RecordedFileCalls full;
    full.refuse(i, ENOSPC);
    EXPECT_EQ(build_on(full), 61);
    // Then the help file given up, and the source closed by the stop.
    EXPECT_EQ(std::vector<std::string>(full.calls().begin() + static_cast<long>(i), full.calls().end()),
              (std::vector<std::string>{"write", "close", "close"}));
    // What the copy pass wrote: the table is still the placeholder's blanks.
    EXPECT_EQ(read_file(dir.file("help.hlp")), copied.substr(0, (k - 1) * write_block_size));
  }
  EXPECT_EQ(k, (complete.size() + write_block_size - 1) / write_block_size);
}

}  // namespace
}  // namespace quillix
