/*
 * Feeds small byte strings to a SourceReader and compares the lines it yields. CR LF or a CR ends
 * a line, while a line feed elsewhere is data, and so is a CR right after such a line feed. NUL
 * bytes are dropped and byte 26 ends the source. A last test holds the reader to its longest line.
 */
#include "format/source_reader.h"

#include <gtest/gtest.h>

#include <vector>

#include "bytes/byte_source.h"
#include "support/failure_of.h"

namespace quillix {
namespace {

// Every line the reader yields from a source of the given bytes.
std::vector<std::string> lines_of(const std::string& bytes) {
  BytesSource source(bytes);
  std::vector<std::string> lines;
  // at_end is asked before each read, so an empty source gives no line at all and not one empty
  // line.
  SourceReader reader(source);
  while (!reader.at_end()) lines.emplace_back(reader.read_line());
  return lines;
}

struct LineCase {
  const char* name;
  std::string bytes;
  std::vector<std::string> lines;
  friend void PrintTo(const LineCase& c, std::ostream* os) { *os << c.name; }
};

class SourceLines : public ::testing::TestWithParam<LineCase> {};

TEST_P(SourceLines, SplitAsTheLineRulesSay) { EXPECT_EQ(lines_of(GetParam().bytes), GetParam().lines); }

// In CrCrLf the first CR ends "A" and the second, with its LF, ends an empty line. In NulAfterCr
// the dropped NUL still parts CR from LF, so the LF opens the next line. Sources with NULs are
// given a length, as a plain literal would stop at the first one. The CtrlZEndsEverything literal
// is split because the "c" would otherwise be read as part of the hex escape.
INSTANTIATE_TEST_SUITE_P(
    Rules, SourceLines,
    ::testing::Values(LineCase{"CrLf", "a\r\nb\r\n", {"a", "b"}}, LineCase{"LoneCr", "a\rb\r", {"a", "b"}},
                      LineCase{"CrCrLf", "A\r\r\nB", {"A", "", "B"}},
                      LineCase{"LfOnlyIsOneLine", "a\nb\nc\n", {"a\nb\nc\n"}},
                      LineCase{"LfCrStaysData", "a\n\rb\r\n", {"a\n\rb"}},
                      LineCase{"RunOfLfThenCr", "a\n\n\rb\rc", {"a\n\n\rb", "c"}},
                      LineCase{"LastLineWithoutEnd", "a\r\nlast", {"a", "last"}}, LineCase{"Empty", "", {}},
                      LineCase{"NulsDropped", std::string("a\0b\r\n\0\0/x\r\n", 11), {"ab", "/x"}},
                      LineCase{"OnlyNulsGiveOneEmptyLine", std::string("\0\0\0", 3), {""}},
                      LineCase{"SingleLf", "\n", {"\n"}},
                      LineCase{"CtrlZEndsEverything",
                               "a\r\nb\x1a"
                               "c\r\nd",
                               {"a", "b"}},
                      LineCase{"CtrlZAfterCrLf",
                               "a\r\n\x1a"
                               "more",
                               {"a"}},
                      LineCase{"CtrlZRightAfterCr", "a\r\x1a\n", {"a"}},
                      LineCase{"NulAfterCrKeepsTheLfAsData", std::string("a\r\0\nb", 5), {"a", "\nb"}},
                      LineCase{"OtherBytesUnchanged", "\t x\x01\xff \r\n", {"\t x\x01\xff "}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SourceLineLength, ALineOf32766BytesIsReadAndOneMoreIsAFailure) {
  const std::string longest(32766, 'x');
  // The "y" shows that reading goes on correctly after a line of full length.
  EXPECT_EQ(lines_of(longest + "\r\n" + "y"), (std::vector<std::string>{longest, "y"}));
  // With the "z" the line has 32767 bytes, one too many, and fails with number 5, illegal function
  // call.
  EXPECT_EQ(testing::failure_of([&] { lines_of(longest + "z\r\n"); }), 5);
  // NULs do not count towards the length.
  EXPECT_EQ(lines_of(longest + std::string(10, '\0')), (std::vector<std::string>{longest}));
}

}  // namespace
}  // namespace quillix
