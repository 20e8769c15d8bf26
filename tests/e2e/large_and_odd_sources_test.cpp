// Sources at the edges of what the build takes: very large, the longest
// line and one byte more, only NULs, garbage behind byte 26.
#include <gtest/gtest.h>

#include "support/run_program.h"
#include "support/temp_dir.h"

namespace quillix {
namespace {

using testing::read_file;
using testing::run_quillix;
using testing::RunOptions;
using testing::TempDir;
using testing::write_file;

class OddSources : public ::testing::Test {
 protected:
  // Runs the build of source into help.hlp with the count; the source must
  // come through unchanged.
  testing::RunResult build(const std::string& source, int count) {
    write_file(dir_.file("src.txt"), source);
    auto result =
        run_quillix(RunOptions{"src.txt\r\nhelp.hlp\r\n" + std::to_string(count) + "\r\n", dir_.path()});
    EXPECT_EQ(read_file(dir_.file("src.txt")), source);
    return result;
  }
  std::string help_file() const { return read_file(dir_.file("help.hlp")); }

  TempDir dir_;
};

TEST_F(OddSources, AHundredMegabytesWithNoTableAreCopiedExactly) {
  std::string source;
  source.reserve(100'000'000);
  for (int i = 0; source.size() < 100'000'000; ++i) {
    source += std::string(static_cast<std::size_t>(i % 79), static_cast<char>('a' + i % 26)) + "\r\n";
  }
  const auto result = build(source, 0);
  EXPECT_EQ(result.exit_status, 0);
  const std::string help = help_file();
  EXPECT_EQ(help.size(), source.size());
  EXPECT_TRUE(help == source);  // lines already ending in CR LF come out as they went in
}

TEST_F(OddSources, TheLongestLineIsCopiedAndOneByteMoreIsIllegal) {
  const std::string longest(32766, 'L');
  EXPECT_EQ(build("/\r\n" + longest + "\r\n", 1).exit_status, 0);
  EXPECT_EQ(help_file(), std::string("\x07\0\xfe\x7f", 4) + "/\r\n" + longest + "\r\n");

  const auto result = build("/\r\n" + longest + "L\r\n", 1);
  EXPECT_EQ(result.exit_status, 5);
  EXPECT_NE(result.output.find("\r\nIllegal function call in module QUILLIX  at address 1E4C:007B\r\n"),
            std::string::npos);
  EXPECT_EQ(help_file(), "    /\r\n");  // what was copied before; the table still blanks
}

TEST_F(OddSources, OnlyNulsGiveOneEmptyLine) {
  EXPECT_EQ(build(std::string(1000, '\0'), 1).exit_status, 0);
  EXPECT_EQ(help_file(), std::string(4, '\0') + "\r\n");
}

TEST_F(OddSources, NothingBehindByte26ReachesTheHelpFile) {
  EXPECT_EQ(build("/\r\nend\x1a/\r\ngarbage\r\n\x1a\x1a more", 2).exit_status, 0);
  EXPECT_EQ(help_file(), std::string("\x0b\0\x03\0\0\0\0\0", 8) + "/\r\nend\r\n");
}

}  // namespace
}  // namespace quillix
