// One table of options gives both getopt_long's table and --help's lines.
#include "cli/option_table.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/fake_streams.h"

namespace quillix::cli {
namespace {

// The ids run from 0, so out_id is 0 and an id can't be tested for truth. The loop in parsed()
// tells them from OptionParser::end and OptionParser::refused by value, so none may equal either.
enum { out_id, verbose_id, level_id, from_id, dry_id };

// A letter of 0 leaves the row with its long form only, and an empty argument name means the
// option takes none. The trailing true changes only how the help line joins the argument: "--from
// SOURCE" with a blank, against "--level=N".
constexpr OptionRow with_letters[] = {
    {out_id, 'o', "output", "FILE", "where it goes\nand what it replaces"},
    {verbose_id, 'v', "verbose", "", "say more"},
    {level_id, 0, "level", "N", "how far"},
    {from_id, 0, "from", "SOURCE", "what it reads", true},
    {dry_id, 0, "dry-run", "", "nothing written"},
};

TEST(OptionLines, LineUpEveryTextTwoBlanksPastTheLongestOption) {
  // The longest forms, "  -o, --output=FILE" and "      --from SOURCE", are both 19 characters, so
  // each text starts after 21, as does the continuation after a line break in a text.
  EXPECT_EQ(option_lines(with_letters),
            "  -o, --output=FILE  where it goes\n"
            "                     and what it replaces\n"
            "  -v, --verbose      say more\n"
            "      --level=N      how far\n"
            "      --from SOURCE  what it reads\n"
            "      --dry-run      nothing written\n");
  // Without any short option there is no column for them.
  constexpr OptionRow long_only[] = {{0, 0, "json", "", "as JSON"},
                                     {1, 0, "verify", "SOURCE", "compare", true}};
  EXPECT_EQ(option_lines(long_only),
            "  --json           as JSON\n"
            "  --verify SOURCE  compare\n");
}

struct Parsed {
  std::vector<std::pair<int, std::string>> options;  // each id and its argument
  std::vector<std::string> operands;
  bool refused = false;
};

// Operands are read only once the loop is over: getopt_long moves them behind the options as it
// goes, so their start isn't settled earlier.
Parsed parsed(std::vector<std::string> arguments) {
  CommandLine line(std::move(arguments));
  OptionParser parser(with_letters, "prog", line.argc(), line.argv());
  Parsed result;
  for (int id = parser.next(); id != OptionParser::end; id = parser.next()) {
    if (id == OptionParser::refused) {
      result.refused = true;
      break;
    }
    // A null argument can't make a std::string, so it is kept as "", the same as an empty argument
    // given.
    result.options.emplace_back(id, parser.argument() ? parser.argument() : "");
  }
  for (int i = parser.operands_from(); i < line.argc(); ++i) result.operands.emplace_back(line.argv()[i]);
  return result;
}

TEST(OptionParser, GivesEachRowsIdAndArgumentTheGnuWay) {
  using Options = std::vector<std::pair<int, std::string>>;
  // Short and long forms, joined and apart, abbreviated, among the operands.
  const Parsed all = parsed({"a", "-oX", "--output", "Y", "-v", "--lev=3", "--fr", "S", "b", "--dry"});
  EXPECT_EQ(
      all.options,
      (Options{
          {out_id, "X"}, {out_id, "Y"}, {verbose_id, ""}, {level_id, "3"}, {from_id, "S"}, {dry_id, ""}}));
  EXPECT_EQ(all.operands, (std::vector<std::string>{"a", "b"}));
  EXPECT_FALSE(all.refused);
  // "--" ends the options; a parser started again reads its own line.
  const Parsed ended = parsed({"-v", "--", "-o", "--level"});
  // The first parser has run to its end by now, so this also fails if getopt_long's global
  // position is carried over.
  EXPECT_EQ(ended.options, (Options{{verbose_id, ""}}));
  EXPECT_EQ(ended.operands, (std::vector<std::string>{"-o", "--level"}));
}

TEST(OptionParser, LeavesWhatIsWrongWithAnOptionToGetoptLongsOwnWords) {
  for (const auto& [arguments, message] : std::vector<std::pair<std::vector<std::string>, std::string>>{
           {{"--bogus"}, "prog: unrecognized option '--bogus'\n"},
           {{"-x"}, "prog: invalid option -- 'x'\n"},
           {{"-o"}, "prog: option requires an argument -- 'o'\n"},
           {{"--level"}, "prog: option '--level' requires an argument\n"},
           {{"--verbose=2"}, "prog: option '--verbose' doesn't allow an argument\n"},
       }) {
    SCOPED_TRACE(arguments.front());
    ::testing::internal::CaptureStderr();
    EXPECT_TRUE(parsed(arguments).refused);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), message);
  }
}

}  // namespace
}  // namespace quillix::cli
