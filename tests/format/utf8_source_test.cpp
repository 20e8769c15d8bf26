#include "format/utf8_source.h"

#include <gtest/gtest.h>

#include <iterator>
#include <string>
#include <vector>

#include "bytes/byte_source.h"
#include "charset/character_names.h"
#include "format/help_format.h"

namespace quillix {
namespace {

struct Decoded {
  std::string bytes;
  std::vector<EncodingError> errors;
};

// The code page 437 bytes of a UTF-8 text and its errors, read in steps of
// the given size.
Decoded decoded(const std::string& utf8, std::size_t step) {
  BytesSource raw(utf8, step);
  Utf8Source source(raw);
  Decoded result;
  std::uint8_t buffer[512];
  while (const std::size_t n = source.read_some(buffer, sizeof buffer))
    result.bytes.append(reinterpret_cast<const char*>(buffer), n);
  result.errors = source.errors();
  return result;
}

struct Error {
  long line;
  long column;
  std::string text;
};

struct EncodingCase {
  const char* name;
  std::string utf8;
  std::string bytes;  // what it gives: an error's character as '?'
  std::vector<Error> errors{};
};

const std::string euro = "\xE2\x82\xAC";
const std::string no_euro = "U+20AC EURO SIGN has no code page 437 byte";

TEST(Utf8Source, EachCharacterBecomesTheByteOfItsGlyphAndEveryErrorIsKeptWhereTheEditorShowsIt) {
  const EncodingCase cases[] = {
      {"ASCII as it is", "/\r\nabc\tx\r\n", "/\r\nabc\tx\r\n"},
      {"a line feed ends a line, as CR LF", "/\nabc\nlast", "/\r\nabc\r\nlast"},
      {"LF and CR LF in one source", "a\r\nb\nc\r\n", "a\r\nb\r\nc\r\n"},
      {"letters, quotes and boxes", "\xC3\xA9t\xC3\xA9 \xC2\xAB\xE2\x95\x94\xE2\x80\xA2",
       "\x82t\x82 \xAE\xC9\x07"},
      {"no-break space", "\xC2\xA0", "\xFF"},
      {"NUL bytes pass, for the build to drop", std::string("a\0b\n", 4), std::string("a\0b\r\n", 5)},
      {"byte 26 ends the source; what follows passes unread", "a\x1a\xFF\xFE\n", "a\x1a\xFF\xFE\n"},
      {"the euro sign", "/\r\nprice 5" + euro, "/\r\nprice 5?", {{2, 8, no_euro}}},
      // Columns count the bytes of the line as saved, as vim's do.
      {"every error, each on its line and in its column",
       euro + "\n\xC3\xA9t\xC3\xA9 " + euro + "\nok\n\xE9 " + euro,
       "?\r\n\x82t\x82 ?\r\nok\r\n? ?",
       {{1, 1, no_euro}, {2, 7, no_euro}, {4, 1, "byte 0xE9 is not UTF-8"}, {4, 3, no_euro}}},
      {"the glyphs of line feed, carriage return and byte 26",
       "\xE2\x97\x99 \xE2\x99\xAA \xE2\x86\x92",
       "? ? ?",
       {{1, 1,
         "U+25D9 INVERSE WHITE CIRCLE stands for byte 10, a line feed, which ends a line: it cannot stand "
         "inside one"},
        {1, 5,
         "U+266A EIGHTH NOTE stands for byte 13, a carriage return, which ends a line: it cannot stand "
         "inside "
         "one"},
        {1, 9,
         "U+2192 RIGHTWARDS ARROW stands for byte 26, which ends the source: nothing after it would be "
         "read"}}},
      // An editor hides a byte order mark and counts the first line without it.
      {"a byte order mark",
       "\xEF\xBB\xBF/" + euro,
       "/?",
       {{1, 1,
         "the source starts with a byte order mark (U+FEFF), which no help file holds: save it as UTF-8 "
         "without one (in vim: :set nobomb, then :w)"},
        {1, 2, no_euro}}},
      {"U+FEFF inside the text",
       "x\xEF\xBB\xBF",
       "x?",
       {{1, 2, "U+FEFF ZERO WIDTH NO-BREAK SPACE has no code page 437 byte"}}},
      {"a character without a name here",
       "x\xF0\x9F\x98\x80",
       "x?",
       {{1, 2, "U+1F600 has no code page 437 byte"}}},
      {"a Latin-1 byte", "caf\xE9!", "caf?!", {{1, 4, "byte 0xE9 is not UTF-8"}}},
      {"an overlong form",
       "\xC0\xAF",
       "??",
       {{1, 1, "byte 0xC0 is not UTF-8"}, {1, 2, "byte 0xAF is not UTF-8"}}},
      {"a surrogate",
       "\xED\xA0\x80",
       "???",
       {{1, 1, "byte 0xED is not UTF-8"},
        {1, 2, "byte 0xA0 is not UTF-8"},
        {1, 3, "byte 0x80 is not UTF-8"}}},
      {"the end inside a character",
       "ok\xE2\x82",
       "ok?",
       {{1, 3, "byte 0xE2 is not UTF-8 (the source ends inside a character)"}}},
      // A carriage return ends a line only with a line feed after it.
      {"a carriage return alone",
       "a\rb\r\nc\r",
       "ab\r\nc",
       {{1, 2,
         "a carriage return without a line feed after it: a UTF-8 source's lines end in LF or CR LF (an "
         "editor shows this one as ^M)"},
        {2, 2,
         "a carriage return without a line feed after it: a UTF-8 source's lines end in LF or CR LF (an "
         "editor shows this one as ^M)"}}},
      {"CR CR LF",
       "a\r\r\nb",
       "a\r\nb",
       {{1, 2,
         "a carriage return without a line feed after it: a UTF-8 source's lines end in LF or CR LF (an "
         "editor shows this one as ^M)"}}},
  };
  for (const EncodingCase& c : cases) {
    for (const std::size_t step : {std::size_t{1}, std::size_t{2}, std::size_t{4096}}) {
      SCOPED_TRACE(std::string(c.name) + ", reads of " + std::to_string(step));
      const Decoded d = decoded(c.utf8, step);
      EXPECT_EQ(d.bytes, c.bytes);
      ASSERT_EQ(d.errors.size(), c.errors.size());
      for (std::size_t i = 0; i < c.errors.size(); ++i) {
        EXPECT_EQ(d.errors[i].line, c.errors[i].line) << i;
        EXPECT_EQ(d.errors[i].column, c.errors[i].column) << i;
        EXPECT_EQ(d.errors[i].text, c.errors[i].text) << i;
      }
    }
  }
}

// A read ends with its line's CR LF, so that the reader taking the line can
// ask where each of its bytes stood.
TEST(Utf8Source, HandsOutALineAtATimeWithTheColumnOfEachByte) {
  const std::string utf8 = "a\xC3\xA9" + euro + "b\nc\rd\r\n";
  BytesSource raw(utf8);
  Utf8Source source(raw);
  std::uint8_t buffer[512];
  ASSERT_EQ(source.read_some(buffer, sizeof buffer), 6u);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(buffer), 6), "a\x82?b\r\n");
  const long first_line[] = {1, 2, 4, 7, 8};  // a, é, the euro's stand-in, b, and the end
  for (std::size_t offset = 0; offset < std::size(first_line); ++offset)
    EXPECT_EQ(source.column_at(offset), first_line[offset]) << offset;
  ASSERT_EQ(source.read_some(buffer, sizeof buffer), 4u);  // c, d: the carriage return alone dropped
  EXPECT_EQ(source.column_at(0), 1);
  EXPECT_EQ(source.column_at(1), 3);
  EXPECT_EQ(source.read_some(buffer, sizeof buffer), 0u);
}

// The build stops at the first byte past the longest line it takes; what
// follows is never read, so no error there is met, however large the reads.
TEST(Utf8Source, ReadsALineNoFurtherThanTheBuildTakesIt) {
  const std::string line(longest_source_line + 1, 'x');
  for (const std::size_t step : {std::size_t{1}, std::size_t{4096}, block_read_size}) {
    SCOPED_TRACE(step);
    const Decoded d = decoded(line + euro + "\n" + euro, step);
    EXPECT_EQ(d.bytes, line);
    EXPECT_TRUE(d.errors.empty());
  }
}

// More errors than are listed are counted, from where the first unlisted
// one stands.
TEST(Utf8Source, ListsTheFirstErrorsAndCountsTheRest) {
  std::string utf8;
  for (std::size_t i = 0; i < listed_line_findings + 5; ++i) utf8 += euro + "\n";
  BytesSource raw(utf8);
  Utf8Source source(raw);
  std::uint8_t buffer[512];
  while (source.read_some(buffer, sizeof buffer) > 0) {
  }
  EXPECT_EQ(source.errors().size(), listed_line_findings);
  EXPECT_EQ(source.unlisted_errors(), 5u);
  EXPECT_EQ(source.first_unlisted_line(), static_cast<long>(listed_line_findings) + 1);
}

TEST(CharacterNames, ANamedCharacterHasItsNameAndAnyOtherItsNumber) {
  const struct {
    char32_t code;
    const char* text;
  } cases[] = {
      {0x20AC, "U+20AC EURO SIGN"},
      {0x201C, "U+201C LEFT DOUBLE QUOTATION MARK"},
      {0x2014, "U+2014 EM DASH"},
      {0x2026, "U+2026 HORIZONTAL ELLIPSIS"},
      {0x0152, "U+0152 LATIN CAPITAL LIGATURE OE"},
      {0x00A0, "U+00A0 NO-BREAK SPACE"},             // the first name kept
      {0xFEFF, "U+FEFF ZERO WIDTH NO-BREAK SPACE"},  // the one before the last
      {0xFFFD, "U+FFFD REPLACEMENT CHARACTER"},      // the last: its name ends where the names end
      {0x009F, "U+009F"},                            // just below the first
      {0x4E00, "U+4E00"},                            // between two names
      {0xFFFE, "U+FFFE"},                            // just above the last
      {0x120AC, "U+120AC"},                          // above 16 bits: not the EURO SIGN's 20AC
      {0x1FFFD, "U+1FFFD"},
      {0x10FFFF, "U+10FFFF"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(charset::character_name(c.code), c.text) << std::hex << static_cast<unsigned>(c.code);
  }
}

}  // namespace
}  // namespace quillix
