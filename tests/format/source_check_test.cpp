// The findings about a help source, one small source for each, word for
// word as quillix-inspect --check prints them.
#include "format/source_check.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "bytes/byte_source.h"
#include "cli/presentation.h"
#include "failure/run_failure.h"
#include "format/help_format.h"
#include "format/help_layout.h"

namespace quillix {
namespace {

// The findings as both programs print them.
using cli::format_finding;
using cli::format_summary;

// One row of the table: a source, how it is checked, and what must come out. The expected
// severities stand apart from the expected texts because they are asked of the check itself
// through has(), so a finding with the right words but the wrong severity still fails. A row that
// expects only notes, such as the NUL bytes one, has both flags false.
struct CheckCase {
  const char* name;
  // A std::string, so that a source may hold NUL bytes. Such a row must give the length to the
  // constructor, since a bare literal would end at its first NUL: "/\r\na\0b\r\n\0" is passed with
  // 9, which counts both NULs.
  std::string source;
  // Without a value the check is told no number of entries. The rows about unreachable messages,
  // empty entries and a count outside the table therefore all set one.
  std::optional<int> count;
  // Compared as a whole list, so the order counts as well as the words. Columns start at 1: in
  // "/Title" the text starts 3 bytes into the line, which cuts off "/Ti" and puts the finding for
  // "tle" at 1:4.
  std::vector<std::string> findings;  // the lines before the summary
  // True also for errors that do not stop the copying, such as a source without a carriage return;
  // which errors do stop it is worked out in the test from their words.
  bool error;
  bool warning;
  // Last and with a default, so that only the rows read as UTF-8 need to name an encoding.
  Encoding encoding = Encoding::cp437;
  // GoogleTest finds this by argument-dependent lookup and prints the row's name in its messages.
  // Without it a failing row would be shown as the raw bytes of the struct.
  friend void PrintTo(const CheckCase& c, std::ostream* os) { *os << c.name; }
};

// Each repetition gets its own CR LF, and the text may hold line ends itself: lines_of("/\r\nabc",
// 69) gives 69 messages of two lines each, not 69 lines.
std::string lines_of(std::string line, int times) {
  std::string lines;
  for (int i = 0; i < times; ++i) lines += line + "\r\n";
  return lines;
}

// Leaves out the summary, which the tests format and compare separately. The name is fixed, so the
// expected texts here all start with help.txt; a test that checks under another name looks at the
// finding's text directly.
std::vector<std::string> printed(const SourceCheck& check) {
  std::vector<std::string> lines;
  for (const Finding& finding : check.findings) lines.push_back(format_finding("help.txt", finding));
  return lines;
}

class SourceFindings : public ::testing::TestWithParam<CheckCase> {};

// Takes each row through the check in up to four ways: from a string, from a stream of single
// bytes, and twice as an observer of the build's own copying. All must give the same findings and
// summary, so a result that depends on where a read happens to end shows up as a difference.
TEST_P(SourceFindings, AreReportedWordForWordWithTheirSeverity) {
  const CheckCase& c = GetParam();
  const SourceCheck check = check_source(c.source, c.count, "help.txt", c.encoding);
  EXPECT_EQ(printed(check), c.findings);
  EXPECT_EQ(check.has(Severity::error), c.error);
  EXPECT_EQ(check.has(Severity::warning), c.warning);
  // The same, read a byte at a time.
  BytesSource bytes(c.source, 1);  // one byte at a read, as a device gives them
  // The size is passed along because a stream cannot tell it by itself; the rows with byte 26 need
  // it to say how many bytes come after. The test on reading no further than byte 26 passes no
  // size and gets the wording without a number.
  const SourceCheck again = check_source(bytes, c.source.size(), c.count, "help.txt", c.encoding);
  EXPECT_EQ(printed(again), c.findings);
  // The summary is compared with that of the first reading, not with a literal; the SourceSummary
  // tests hold the exact words.
  EXPECT_EQ(format_summary("help.txt", again.summary), format_summary("help.txt", check.summary));
  // The same, made as the build copies the lines, read by blocks and a
  // byte at a time; the build stops where an error says quillix stops.
  if (c.count && (*c.count < 0 || *c.count > max_messages)) return;
  // Both parts must be in the same finding. The error about a missing carriage return and the
  // errors about UTF-8 characters lack the words on stopping, so for them the copying is expected
  // to run to its end. A count outside the table has already left the test above, as no table of
  // that size can be made here.
  const bool stops = std::any_of(c.findings.begin(), c.findings.end(), [](const std::string& f) {
    return f.find(": error: ") != std::string::npos && f.find("quillix stops with") != std::string::npos;
  });
  // Source, pass and table are all made anew for each read size, since a pass gathers its findings
  // while the lines go by and cannot start over.
  for (const std::size_t read_size : {block_read_size, std::size_t{1}}) {
    SCOPED_TRACE(read_size);
    BytesSource source(c.source, read_size);
    // The pass stands in two places of the copying: copy_lines reads from pass.source() in place
    // of the raw source, and is also handed the pass itself as its last argument. It must be made
    // before the copying and asked for its result only afterwards.
    SourceCheckPass pass(source, c.source.size(), c.count, "help.txt", c.encoding);
    // No count means a table of no entries here, so that a row without a count can stop only in
    // the copying, not over an entry that does not fit.
    const int entries = c.count.value_or(0);
    MessageTable table(static_cast<std::int16_t>(table_size(entries)));
    bool stopped = false;
    try {
      // The function that takes the output drops it: only the findings and whether the run stops
      // matter. Making the table's records belongs inside the try as well, so that a failure there
      // counts as a stop just like one in the copying.
      copy_lines(
          pass.source(), table, [](std::string_view) {}, &pass);
      (void)table_records(table, entries);
    } catch (const RunFailure&) {
      // Only the kind of failure a run ends with is taken as a stop; any other exception goes on
      // and fails the test.
      stopped = true;
    }
    // Called after a stop too. A row such as the line too long expects its error to be listed
    // although the copying threw on that very line.
    const SourceCheck made = pass.finish();
    EXPECT_EQ(printed(made), c.findings);
    EXPECT_EQ(format_summary("help.txt", made.summary), format_summary("help.txt", check.summary));
    EXPECT_EQ(stopped, stops);
  }
}

// Offsets count from the start of the help file, whose table takes 4 bytes an entry. For the
// offset above 32,767: 8 bytes of table, 6 for the first message's two lines, 40 lines of 1,002
// bytes and 3 for the next marker line make 40,097. In the rows beyond 16-bit reach, 70 such lines
// are 70,140 bytes, past 65,535 on their own; with a count of 3 that is an overflow, while with a
// count of 1 messages 2 and 3 have no entry and are only unreachable.
INSTANTIATE_TEST_SUITE_P(
    Sources, SourceFindings,
    ::testing::Values(
        CheckCase{"clean", "/\r\nabc\r\n/\r\ndef\r\n", 2, {}, false, false},
        CheckCase{
            "line feeds only",
            "intro\n/\nabc\n",
            std::nullopt,
            {"help.txt:1:1: error: no carriage return: a line feed alone does not end a line, so the whole "
             "source is one line; build it with --encoding=utf-8, which takes LF line ends, or convert it "
             "with: sed 's/$/\\r/' help.txt > help.crlf"},
            true,
            false},
        CheckCase{
            "mixed line ends",
            "/\r\na\nb\r\n",
            std::nullopt,
            {"help.txt:2:2: warning: line feed inside the line: only CR LF or CR ends a line, so it is kept "
             "as data"},
            false,
            true},
        CheckCase{"a line too long",
                  "/\r\n" + std::string(32767, 'x') + "\r\n",
                  std::nullopt,
                  {"help.txt:2:32767: error: line longer than 32,766 bytes: quillix stops with \"Illegal "
                   "function call\""},
                  true,
                  false},
        CheckCase{"byte 26 before the end",
                  "/\r\nabc\r\n\x1arest\r\nmore\r\n",
                  std::nullopt,
                  {"help.txt:3:1: warning: byte 26 ends the source here: the 12 bytes after it (2 lines) "
                   "are ignored"},
                  false,
                  true},
        CheckCase{"byte 26 before lines whose ends are those the build would find",
                  "/\r\nabc\r\n\x1ax\n\ry\r\nz",
                  std::nullopt,
                  {"help.txt:3:1: warning: byte 26 ends the source here: the 7 bytes after it (2 lines) "
                   "are ignored"},
                  false,
                  true},
        CheckCase{"byte 26 as the last byte", "/\r\nabc\r\n\x1a", std::nullopt, {}, false, false},
        CheckCase{"NUL bytes",
                  std::string("/\r\na\0b\r\n\0", 9),
                  std::nullopt,
                  {"help.txt:2:2: note: 2 NUL bytes are dropped"},
                  false,
                  false},
        CheckCase{"a NUL after a line feed kept as data",
                  std::string("/\r\na\n\rb\r\nc\0\r\n", 13),
                  std::nullopt,
                  {"help.txt:2:2: warning: line feed inside the line: only CR LF or CR ends a line, so it is "
                   "kept as data",
                   "help.txt:3:2: note: 1 NUL byte is dropped"},
                  false,
                  true},
        CheckCase{"byte 26 ending a line that holds a carriage return as data",
                  "/\r\na\n\rb\x1arest",
                  std::nullopt,
                  {"help.txt:2:2: warning: line feed inside the line: only CR LF or CR ends a line, so it is "
                   "kept as data",
                   "help.txt:2:5: warning: byte 26 ends the source here: the 4 bytes after it (1 line) are "
                   "ignored"},
                  false,
                  true},
        CheckCase{"byte 26 after a line end",
                  "/\r\nabc\r\x1a\r\n",
                  std::nullopt,
                  {"help.txt:3:1: warning: byte 26 ends the source here: the 2 bytes after it (1 line) "
                   "are ignored"},
                  false,
                  true},
        CheckCase{"empty messages",
                  "/\r\n/\r\nx\r\n/\r\n\r\n/2 Title\r\n",
                  std::nullopt,
                  {"help.txt:1:1: note: message 1 is empty", "help.txt:4:1: note: message 3 is empty",
                   "help.txt:6:1: note: message 4 is empty"},
                  false,
                  false},
        CheckCase{"nothing read past a line too long",
                  std::string("/\r\n/\r\n") + std::string(32767, 'x') + std::string("\r\n\0\x1a\r\nrest", 9),
                  std::nullopt,
                  {"help.txt:1:1: note: message 1 is empty",
                   "help.txt:3:32767: error: line longer than 32,766 bytes: quillix stops with \"Illegal "
                   "function call\""},
                  true,
                  false},
        CheckCase{"line feeds only, longer than a line",
                  [] {
                    std::string unix_lines;
                    // Each line is 100 bytes with its line feed, so 400 of them are 40,000 bytes.
                    // None is long by itself, but without a carriage return they count as one
                    // line, which passes the limit of 32,766.
                    for (int i = 0; i < 400; ++i) unix_lines += std::string(99, 'u') + "\n";
                    return unix_lines;
                  }(),
                  std::nullopt,
                  {"help.txt:1:1: error: no carriage return: a line feed alone does not end a line, so the "
                   "whole source is one line; build it with --encoding=utf-8, which takes LF line ends, or "
                   "convert it with: sed 's/$/\\r/' help.txt > help.crlf",
                   "help.txt:1:32767: error: line longer than 32,766 bytes: quillix stops with \"Illegal "
                   "function call\""},
                  true,
                  false},
        // Only what the build reads tells whether a source is UTF-8: here
        // the first 32,766 bytes, however the reads fall.
        CheckCase{"line feeds only, longer than a line, not UTF-8",
                  "/\n" + std::string(33000, '\xFF'),
                  std::nullopt,
                  {"help.txt:1:1: error: no carriage return: a line feed alone does not end a line, so the "
                   "whole source is one line; convert it with: sed 's/$/\\r/' help.txt > help.crlf",
                   "help.txt:1:32767: error: line longer than 32,766 bytes: quillix stops with \"Illegal "
                   "function call\""},
                  true,
                  false},
        CheckCase{
            "a marker cutting into a word",
            "/Title\r\nx\r\n",
            std::nullopt,
            {"help.txt:1:4: warning: message 1 starts inside a word: \"tle\" (its text starts 3 bytes into "
             "the marker line)"},
            false,
            true},
        // From 10 on the number fills the two bytes the text starts after.
        CheckCase{"numbered markers", "/9 Nine\r\nx\r\n/10Ten\r\ny\r\n", std::nullopt, {}, false, false},
        CheckCase{
            "a source of UTF-8 read as its bytes",
            "/\r\nCaf\xC3\xA9\r\n",
            std::nullopt,
            {"help.txt:2:4: note: the source reads as UTF-8: U+00E9 LATIN SMALL LETTER E WITH ACUTE here, "
             "its first character of more than one byte, is built as the 2 code page 437 characters "
             "\"\xE2\x94\x9C\xE2\x8C\x90\"; if the source was saved as UTF-8, build it with "
             "--encoding=utf-8"},
            false,
            false},
        CheckCase{"a source of code page 437 bytes", "/\r\nCaf\x82\r\n", std::nullopt, {}, false, false},
        // In UTF-8 the lines and columns are the editor's: a line feed ends
        // a line, and a column counts the bytes of the line as saved.
        CheckCase{
            "UTF-8: every error with the other findings",
            "\xEF\xBB\xBF/\n/1\xC3\xA9 Title\r\nprix 5 \xE2\x82\xAC\n\xE2\x98\xBA \xE2\x97\x99\n",
            std::nullopt,
            {"help.txt:1:1: note: message 1 is empty",
             "help.txt:1:1: error: the source starts with a byte order mark (U+FEFF), which no help file "
             "holds: save it as UTF-8 without one (in vim: :set nobomb, then :w)",
             "help.txt:2:5: warning: message 2 starts with a blank: \" Title\" (its text starts 3 bytes "
             "into the marker line: write \"/1\xC3\xA9Title\", or \"/\" alone with the title on the next "
             "line)",
             "help.txt:3:8: error: U+20AC EURO SIGN has no code page 437 byte",
             "help.txt:4:5: error: U+25D9 INVERSE WHITE CIRCLE stands for byte 10, a line feed, which ends "
             "a line: it cannot stand inside one"},
            true,
            true,
            Encoding::utf8},
        CheckCase{"UTF-8: NUL bytes and byte 26 where they stand",
                  std::string("/\n\xC3\xA9\xC3\xA9\0x\x1arest\nmore\n", 19),
                  std::nullopt,
                  {"help.txt:2:5: note: 1 NUL byte is dropped",
                   "help.txt:2:7: warning: byte 26 ends the source here: the 10 bytes after it (2 lines) are "
                   "ignored"},
                  false,
                  true,
                  Encoding::utf8},
        CheckCase{"UTF-8: byte 26 before a carriage return alone",
                  "/\nabc\n\x1ax\r",
                  std::nullopt,
                  {"help.txt:3:1: warning: byte 26 ends the source here: the 2 bytes after it (1 line) are "
                   "ignored"},
                  false,
                  true,
                  Encoding::utf8},
        CheckCase{"a marker starting with a blank",
                  "/1 Fine\r\n/12 Title\r\nx\r\n",
                  std::nullopt,
                  {"help.txt:1:1: note: message 1 is empty",
                   "help.txt:2:4: warning: message 2 starts with a blank: \" Title\" (its text starts 3 "
                   "bytes into the marker line: write \"/12Title\", or \"/\" alone with the title on the "
                   "next line)"},
                  false,
                  true},
        CheckCase{"more markers than the count",
                  "/\r\na\r\n/\r\nb\r\n/\r\nc\r\n",
                  1,
                  {"help.txt:3:1: warning: messages 2 to 3 are not reachable with 1 entry"},
                  false,
                  true},
        CheckCase{"fewer markers than the count",
                  "/\r\na\r\n",
                  3,
                  {"help.txt:1:1: note: entries 2 to 3 are empty: the source has 1 message"},
                  false,
                  false},
        CheckCase{"a count outside the table",
                  "/\r\na\r\n",
                  65,
                  {"help.txt:1:1: error: the count must lie in 0 to 64: quillix stops with \"Illegal "
                   "function call\""},
                  true,
                  false},
        CheckCase{"a message beyond 16-bit reach",
                  "/\r\na\r\n/\r\nb\r\n" + lines_of(std::string(1000, 'x'), 70) + "/\r\nbeyond\r\n",
                  1,
                  {"help.txt:3:1: warning: messages 2 to 3 are not reachable with 1 entry"},
                  false,
                  true},
        CheckCase{"a message beyond 16-bit reach within the count",
                  "/\r\na\r\n/\r\nb\r\n" + lines_of(std::string(1000, 'x'), 70) + "/\r\nbeyond\r\n",
                  3,
                  {"help.txt:3:1: error: message 2 reaches past byte 65,535: quillix stops with \"Overflow\"",
                   "help.txt:75:1: error: message 3 reaches past byte 65,535: quillix stops with "
                   "\"Overflow\""},
                  true,
                  false},
        CheckCase{"an offset above 32,767",
                  "/\r\na\r\n" + lines_of(std::string(1000, 'x'), 40) + "/\r\nhigh\r\n",
                  2,
                  {"help.txt:43:1: note: message 2 starts at offset 40097, above 32,767: an application must "
                   "read offsets unsigned"},
                  false,
                  false}),
    [](const auto& info) {
      // GoogleTest takes only letters, digits and underscores in a test name, and the names must
      // differ. Two rows whose names differ only in punctuation would collide here.
      std::string name = info.param.name;
      // The cast is needed because isalnum is undefined for a negative value, which a plain char
      // above 127 can have.
      for (char& c : name) c = std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
      return name;
    });

// Read as UTF-8, the summary counts the help file's code page 437 bytes and
// the source's own.
TEST(SourceSummary, OfAUtf8SourceCountsTheBytesOfTheHelpFile) {
  // The source is 2 bytes for the marker line, 9 for three characters of three bytes each and 1
  // for the last line feed: 12. The help file is also 12, by another sum: 3 for the marker line
  // with CR LF, 3 for the characters, 2 for the line end and 4 for a table of one entry, taken
  // from the one message as no count is given.
  const SourceCheck check =
      check_source("/\n\xE2\x95\x94\xE2\x95\x90\xE2\x95\x97\n", std::nullopt, "help.txt", Encoding::utf8);
  EXPECT_EQ(
      format_summary("help.txt", check.summary),
      "help.txt: 1 message of 3 to 3 bytes (3 in all); source 12 bytes; help file 12 bytes, 0% of the 65,536 "
      "a 16-bit offset reaches");
}

// ASCII is passed over eight bytes at a time: a character of UTF-8, or a
// byte that is not UTF-8, is found at every place of a line, before, across
// and after the words.
TEST(SourceFindings, TheFirstByteAbove127IsFoundWhereverItStandsInTheLine) {
  // Twenty letters are two full words of eight and four left over, so the places tried fall in the
  // words, on their borders and in the remainder.
  const std::string ascii(20, 'a');
  // The bound is included: at 20 the character stands after the last letter, right before the line
  // end.
  for (std::size_t at = 0; at <= ascii.size(); ++at) {
    SCOPED_TRACE(at);
    const std::string utf8 = "/\r\n" + ascii.substr(0, at) + "\xC3\xA9" + ascii.substr(at) + "\r\n";
    const std::vector<std::string> found =
        printed(check_source(utf8, std::nullopt, "help.txt", Encoding::cp437));
    // Has to end the test on a mismatch, as the next check reads found[0].
    ASSERT_EQ(found.size(), 1U);
    // Only the words up to " here" are compared, as they hold the place and the character; the
    // advice after them does not change with the place. Were " here" absent, substr would keep the
    // whole text and the comparison would fail.
    EXPECT_EQ(found[0].substr(0, found[0].find(" here")),
              "help.txt:2:" + std::to_string(at + 1) +
                  ": note: the source reads as UTF-8: U+00E9 LATIN SMALL LETTER E WITH ACUTE");
    // A UTF-8 character first, then a byte that UTF-8 does not have.
    const std::string mixed = "/\r\n\xC3\xA9" + ascii.substr(0, at) + "\xE9" + ascii.substr(at) + "\r\n";
    // One byte that is not UTF-8 takes the note away for the whole source, even after a proper
    // character was seen. The note can therefore not be settled at the first such character. The
    // stray 0xE9 is followed by a letter or a carriage return, never by a byte that could continue
    // it.
    EXPECT_EQ(printed(check_source(mixed, std::nullopt, "help.txt", Encoding::cp437)),
              std::vector<std::string>{});
  }
}

TEST(SourceSummary, SumsEveryMessageBeyondTheSixtyFourthToo) {
  // The messages are 69 of 3 bytes and one of 10, 217 together. The source is 69 times 8 bytes
  // plus 15, so 567, and the table of 64 entries adds 256 to make 823: the table follows the
  // count, while the number and sizes of messages follow the source.
  const SourceCheck check = check_source(lines_of("/\r\nabc", 69) + "/\r\n0123456789\r\n", 64, "help.txt");
  EXPECT_EQ(
      format_summary("help.txt", check.summary),
      "help.txt: 70 messages of 3 to 10 bytes (217 in all); source 567 bytes; help file 823 bytes, 1% of "
      "the 65,536 a 16-bit offset reaches");
}

TEST(SourceFindings, AreListedUpToALimitAndTheRestCounted) {
  const SourceCheck check = check_source(lines_of("a\nb", 1005), std::nullopt, "help.txt");
  // One more than the limit, because the remark that counts the rest is itself a finding and comes
  // last. The test must end here on a mismatch, since back() on an empty list is undefined.
  ASSERT_EQ(check.findings.size(), listed_line_findings + 1);
  EXPECT_EQ(format_finding("help.txt", check.findings.back()),
            "help.txt:1001:1: note: 5 more findings about single lines from here on are not listed");
}

TEST(SourceFindings, AfterByteTwentySixAStreamIsNotReadToItsEnd) {
  // Byte 26 stands at offset 8, and 100,000 bytes follow, so reading on to the end would show
  // plainly in the number of bytes taken.
  const std::string source = "/\r\nabc\r\n\x1a" + std::string(100000, 'r');
  // Reads of one byte make taken() exact; with larger reads a single one could take many bytes
  // past byte 26 at once.
  BytesSource stream(source, 1);
  // Neither a size nor a count is given, so the number of bytes after byte 26 cannot be told
  // without reading them, and the finding leaves it out.
  const SourceCheck check = check_source(stream, std::nullopt, std::nullopt, "help.txt");
  EXPECT_EQ(printed(check), std::vector<std::string>{
                                "help.txt:3:1: warning: byte 26 ends the source here: the bytes after it "
                                "are ignored"});
  EXPECT_LE(stream.taken() - source.find('\x1a'), 2u);  // byte 26, and one to tell something follows
}

// A name of plain characters stays as it is, and one with a blank or a sign the shell acts on goes
// in single quotes. A single quote cannot stand inside those, so the quoting closes, adds an
// escaped quote and opens again: it's.txt becomes 'it'\''s.txt'. Control characters get pieces of
// their own in the $'...' form, and an empty name becomes '' so that it still counts as an
// argument.
TEST(SourceNames, AreQuotedForTheShellWhereAShellWouldReadThemOtherwise) {
  for (const auto& [name, quoted] :
       std::vector<std::pair<std::string, std::string>>{{"help.txt", "help.txt"},
                                                        {"docs/ledger-1.txt", "docs/ledger-1.txt"},
                                                        {"my help.txt", "'my help.txt'"},
                                                        {"it's.txt", "'it'\\''s.txt'"},
                                                        {"'", "\\'"},
                                                        {"$HOME;rm", "'$HOME;rm'"},
                                                        {"new\nline.txt", "'new'$'\\n''line.txt'"},
                                                        {"\x1b[1m\t", "$'\\033''[1m'$'\\t'"},
                                                        {"", "''"}}) {
    EXPECT_EQ(shell_quoted(name), quoted) << name;
  }
}

// The directory is kept, dots and all; the name is cut at its first dot and then to eight
// characters, so inventory-help.txt gives inventor.crlf. Signs such as + and * become underscores,
// and a name with nothing before the dot becomes help. HELP.CRLF gets the ending crl, because
// help.crlf could be the source itself where case does not tell names apart.
TEST(SourceNames, TheConversionGoesToANameQuillixTakesAndNeverToTheSource) {
  for (const auto& [name, converted] :
       std::vector<std::pair<std::string, std::string>>{{"help.txt", "help.crlf"},
                                                        {"my help.txt", "my help.crlf"},
                                                        {"inventory-help.txt", "inventor.crlf"},
                                                        {"docs/v1.2/a.b.txt", "docs/v1.2/a.crlf"},
                                                        {"HELP.CRLF", "HELP.crl"},
                                                        {".txt", "help.crlf"},
                                                        {"a+b;c*?.txt", "a_b_c__.crlf"},
                                                        {"new\nline.txt", "new_line.crlf"}}) {
    EXPECT_EQ(converted_name(name), converted) << name;
  }
  // A name that starts with a dash and holds a blank tries quoting and conversion together in the
  // command that the finding offers.
  const SourceCheck check = check_source("a\nb\n", std::nullopt, "-my help.txt");
  ASSERT_FALSE(check.findings.empty());
  // The source gets ./ in front, without which sed would read the dash as the start of an option.
  // The target needs none, since the shell opens it after the > and sed never sees it. Its stem,
  // "-my help", is exactly eight characters and so stays whole.
  EXPECT_NE(check.findings[0].text.find("convert it with: sed 's/$/\\r/' './-my help.txt' > '-my help.crlf'"),
            std::string::npos)
      << check.findings[0].text;
}

TEST(SourceSummary, CountsTheMessagesTheirSizesAndTheReach) {
  // The text before the first marker belongs to no message but is still copied: the messages hold
  // 3, 0 and 2 bytes, 5 in all, while the source's 25 bytes include the 7 of the first line. The
  // count of 4 gives a table of 16 bytes, hence 41, although there are only three messages.
  const SourceCheck check = check_source("notes\r\n/\r\nabc\r\n/\r\n/\r\nde\r\n", 4, "help.txt");
  EXPECT_EQ(format_summary("help.txt", check.summary),
            "help.txt: 3 messages of 0 to 3 bytes (5 in all); source 25 bytes; help file 41 bytes, 0% of the "
            "65,536 a 16-bit offset reaches");
}

}  // namespace
}  // namespace quillix
