// The help author's chain, whole: one table of sources, UTF-8 ones as an
// editor saves them above all, each checked by quillix-inspect and by
// quillix-build (the same findings, word for word), built, verified (from
// the file and from standard input) and recovered, in its encoding.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/run_program.h"
#include "support/temp_dir.h"

namespace quillix {
namespace {

using testing::lines_of;
using testing::read_file;
using testing::TempDir;
using testing::write_file;

struct ChainCase {
  const char* name;
  std::string encoding;
  std::string source;
  int count;                          // the source's messages, which a build without the count takes
  std::vector<std::string> findings;  // with the count: the check's lines before its summary
  std::string recovered{};            // when it builds: the source recovered in its encoding
};

// The check's output without its summary, the last line.
std::vector<std::string> findings_of(const std::string& checked) {
  std::vector<std::string> lines = lines_of(checked);
  if (!lines.empty()) lines.pop_back();
  return lines;
}

testing::RunResult inspect(const TempDir& dir, std::vector<std::string> arguments,
                           const std::string& input = "") {
  return testing::run_command({.input = input,
                               .directory = dir.path(),
                               .arguments = std::move(arguments),
                               .program = QUILLIX_INSPECT});
}

testing::RunResult build(const TempDir& dir, std::vector<std::string> arguments) {
  return testing::run_command(
      {.directory = dir.path(), .arguments = std::move(arguments), .program = QUILLIX_BUILD});
}

const std::string carriage_return_alone =
    "a carriage return without a line feed after it: a UTF-8 source's lines end in LF or CR LF (an editor "
    "shows "
    "this one as ^M)";

std::vector<ChainCase> chain_cases() {
  return {
      {"LF line ends, accents and boxes, and CR LF",
       "utf-8",
       "Notes\n/\nCaf\xC3\xA9 cr\xC3\xA8me \xE2\x95\x94\xE2\x95\x90\xE2\x95\x97\n/\r\nCR LF\r\nand LF\n",
       2,
       {},
       "Notes\n/\nCaf\xC3\xA9 cr\xC3\xA8me \xE2\x95\x94\xE2\x95\x90\xE2\x95\x97\n/\nCR LF\nand LF\n"},
      {"the glyphs of bytes 10, 13 and 26",
       "utf-8",
       "/\n\xE2\x97\x99 \xE2\x99\xAA \xE2\x86\x92\n",
       1,
       {"src.txt:2:1: error: U+25D9 INVERSE WHITE CIRCLE stands for byte 10, a line feed, which ends a line: "
        "it "
        "cannot stand inside one",
        "src.txt:2:5: error: U+266A EIGHTH NOTE stands for byte 13, a carriage return, which ends a line: it "
        "cannot "
        "stand inside one",
        "src.txt:2:9: error: U+2192 RIGHTWARDS ARROW stands for byte 26, which ends the source: nothing "
        "after it "
        "would be read"}},
      {"a byte order mark",
       "utf-8",
       "\xEF\xBB\xBF/\nx\n",
       1,
       {"src.txt:1:1: error: the source starts with a byte order mark (U+FEFF), which no help file holds: "
        "save it "
        "as UTF-8 without one (in vim: :set nobomb, then :w)"}},
      {"errors on several lines",
       "utf-8",
       "/\nprix 5 \xE2\x82\xAC\n/\n\xE2\x80\x9Cquoted\xE2\x80\x9D\n\xE9t\xE9\n",
       2,
       {"src.txt:2:8: error: U+20AC EURO SIGN has no code page 437 byte",
        "src.txt:4:1: error: U+201C LEFT DOUBLE QUOTATION MARK has no code page 437 byte",
        "src.txt:4:10: error: U+201D RIGHT DOUBLE QUOTATION MARK has no code page 437 byte",
        "src.txt:5:1: error: byte 0xE9 is not UTF-8", "src.txt:5:3: error: byte 0xE9 is not UTF-8"}},
      {"a warning and a carriage return alone",
       "utf-8",
       "/10 Ten\nline\rwith CR\n",
       1,
       {"src.txt:1:4: warning: message 1 starts with a blank: \" Ten\" (its text starts 3 bytes into the "
        "marker "
        "line: write \"/10Ten\", or \"/\" alone with the title on the next line)",
        "src.txt:2:5: error: " + carriage_return_alone}},
      {"a warning, built all the same",
       "utf-8",
       "/9 Nine\nnine\n/10 Ten\nten\n",
       2,
       {"src.txt:3:4: warning: message 2 starts with a blank: \" Ten\" (its text starts 3 bytes into the "
        "marker "
        "line: write \"/10Ten\", or \"/\" alone with the title on the next line)"},
       "/9 Nine\nnine\n/10 Ten\nten\n"},
      {"the example",
       "cp437",
       read_file(QUILLIX_EXAMPLES "/ledger.txt"),
       4,
       {"src.txt:9:1: note: message 3 is empty"},
       read_file(QUILLIX_EXAMPLES "/ledger.txt")},
      {"UTF-8 read as its bytes",
       "cp437",
       "/\r\nCaf\xC3\xA9\r\n",
       1,
       {"src.txt:2:4: note: the source reads as UTF-8: U+00E9 LATIN SMALL LETTER E WITH ACUTE here, its "
        "first "
        "character of more than one byte, is built as the 2 code page 437 characters "
        "\"\xE2\x94\x9C\xE2\x8C\x90\"; if "
        "the source was saved as UTF-8, build it with --encoding=utf-8"},
       "/\r\nCaf\xC3\xA9\r\n"},
      {"LF line ends read as bytes",
       "cp437",
       "/\nCaf\xC3\xA9\n",
       1,
       {"src.txt:1:1: error: no carriage return: a line feed alone does not end a line, so the whole source "
        "is one "
        "line; build it with --encoding=utf-8, which takes LF line ends, or convert it with: sed 's/$/\\r/' "
        "src.txt > src.crlf",
        "src.txt:1:1: note: message 1 is empty",
        "src.txt:1:4: warning: message 1 starts inside a word: \"af\\xC3\\xA9\\n\" (its text starts 3 bytes "
        "into "
        "the marker line)",
        "src.txt:1:6: note: the source reads as UTF-8: U+00E9 LATIN SMALL LETTER E WITH ACUTE here, its "
        "first "
        "character of more than one byte, is built as the 2 code page 437 characters "
        "\"\xE2\x94\x9C\xE2\x8C\x90\"; if "
        "the source was saved as UTF-8, build it with --encoding=utf-8"}},
  };
}

TEST(HelpAuthorChain, EachSourceIsCheckedBuiltVerifiedAndRecoveredAlikeInItsEncoding) {
  for (const ChainCase& c : chain_cases()) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    write_file(dir.file("src.txt"), c.source);
    const std::string encoding = "--encoding=" + c.encoding;
    const std::string n = std::to_string(c.count);
    const bool builds = !c.recovered.empty();

    // The same findings from both programs, with the count and without.
    const auto checked = inspect(dir, {"--check", encoding, "src.txt", n});
    EXPECT_EQ(findings_of(checked.output), c.findings);
    EXPECT_EQ(checked.exit_status, builds ? 0 : 1);
    const auto built = build(dir, {encoding, "-n", n, "-o", "src.hlp", "src.txt"});
    EXPECT_EQ(lines_of(built.errors), c.findings);
    EXPECT_EQ(built.exit_status, builds ? 0 : 1);
    const auto checked_alone = inspect(dir, {"--check", encoding, "src.txt"});
    const auto built_alone = build(dir, {encoding, "-o", "alone.hlp", "src.txt"});
    EXPECT_EQ(lines_of(built_alone.errors), findings_of(checked_alone.output));
    EXPECT_EQ(built_alone.exit_status, checked_alone.exit_status);

    if (!builds) {
      EXPECT_FALSE(testing::file_exists(dir.file("src.hlp")));
      // A help file cannot be what such a source builds; a source with
      // encoding errors builds nothing, and its errors are said.
      write_file(dir.file("other.txt"), "/\r\nx\r\n");
      ASSERT_EQ(build(dir, {"-n", n, "-o", "other.hlp", "other.txt"}).exit_status, 0);
      const auto verified = inspect(dir, {"other.hlp", n, "--verify", "src.txt", encoding});
      EXPECT_EQ(verified.exit_status, 1) << verified.output;
      for (const std::string& finding : c.findings) {
        if (c.encoding == "utf-8" && finding.find(": error: ") != std::string::npos) {
          EXPECT_NE(verified.output.find(finding + "\n"), std::string::npos) << verified.output;
        }
      }
      continue;
    }
    const std::string help_file = read_file(dir.file("src.hlp"));
    EXPECT_TRUE(read_file(dir.file("alone.hlp")) == help_file);
    const auto verified = inspect(dir, {"src.hlp", n, "--verify", "src.txt", encoding});
    EXPECT_EQ(verified.exit_status, 0);
    EXPECT_EQ(verified.output, "src.hlp: as quillix builds it from src.txt with " + n + " entries\n");
    const auto piped = inspect(dir, {"src.hlp", n, encoding, "--verify", "-"}, c.source);
    EXPECT_EQ(piped.exit_status, 0);
    EXPECT_EQ(piped.output, "src.hlp: as quillix builds it from <stdin> with " + n + " entries\n");

    const auto recovered = inspect(dir, {"src.hlp", n, "--recover", encoding});
    EXPECT_EQ(recovered.exit_status, 0) << recovered.errors;
    EXPECT_EQ(recovered.output, c.recovered);
    write_file(dir.file("again.txt"), recovered.output);
    ASSERT_EQ(build(dir, {encoding, "-n", n, "-o", "again.hlp", "again.txt"}).exit_status, 0);
    EXPECT_TRUE(read_file(dir.file("again.hlp")) == help_file);
  }
}

}  // namespace
}  // namespace quillix
