#include "format/utf8_source.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "bytes/byte_source.h"
#include "charset/character_names.h"
#include "format/screen_text.h"

namespace quillix {
namespace {

// The code page 437 bytes of a UTF-8 text, read in steps of the given size.
std::string decoded(const std::string& utf8, std::size_t step) {
  BytesSource raw(utf8, step);
  Utf8Source source(raw);
  std::string bytes;
  std::uint8_t buffer[512];
  while (const std::size_t n = source.read_some(buffer, sizeof buffer))
    bytes.append(reinterpret_cast<const char*>(buffer), n);
  return bytes;
}

struct EncodingCase {
  const char* name;
  std::string utf8;
  std::string bytes;  // what it gives, when it is no error
  long line = 0;      // else where the error stands, and what it says
  long column = 0;
  std::string text{};
};

TEST(Utf8Source, EachCharacterBecomesTheByteOfItsGlyphOrAnErrorWhereItStands) {
  const EncodingCase cases[] = {
      {"ASCII as it is", "/\r\nabc\tx\r\n", "/\r\nabc\tx\r\n"},
      {"letters, quotes and boxes", "\xC3\xA9t\xC3\xA9 \xC2\xAB\xE2\x95\x94\xE2\x80\xA2",
       "\x82t\x82 \xAE\xC9\x07"},
      {"no-break space", "\xC2\xA0", "\xFF"},
      {"byte 26 ends the source; what follows passes unread", "a\x1a\xFF\xFE", "a\x1a\xFF\xFE"},
      {"the euro sign", "/\r\nprice 5\xE2\x82\xAC", "", 2, 8, "U+20AC EURO SIGN has no code page 437 byte"},
      {"the glyph of CR is no CR", "a\r\n\xE2\x99\xAA", "", 2, 1,
       "U+266A EIGHTH NOTE has no code page 437 byte"},
      {"the glyph of LF is no LF", "\xE2\x97\x99", "", 1, 1,
       "U+25D9 INVERSE WHITE CIRCLE has no code page 437 byte"},
      {"the glyph of byte 26 is no end", "ab\xE2\x86\x92", "", 1, 3,
       "U+2192 RIGHTWARDS ARROW has no code page 437 byte"},
      {"a byte order mark", "\xEF\xBB\xBF/", "", 1, 1,
       "U+FEFF ZERO WIDTH NO-BREAK SPACE has no code page 437 byte"},
      {"a character without a name here", "x\xF0\x9F\x98\x80", "", 1, 2, "U+1F600 has no code page 437 byte"},
      {"a Latin-1 byte", "caf\xE9!", "", 1, 4, "byte 0xE9 is not UTF-8"},
      {"an overlong form", "\xC0\xAF", "", 1, 1, "byte 0xC0 is not UTF-8"},
      {"a surrogate", "\xED\xA0\x80", "", 1, 1, "byte 0xED is not UTF-8"},
      {"the end inside a character", "ok\xE2\x82", "", 1, 3,
       "byte 0xE2 is not UTF-8 (the source ends inside a character)"},
      // Lines as the build counts them: CR LF and lone CR end lines, a line
      // feed alone does not, nor a CR right after one.
      {"lines of CR LF and CR", "a\r\nb\rc\xE2\x82\xAC", "", 3, 2,
       "U+20AC EURO SIGN has no code page 437 byte"},
      {"a LF alone ends no line", "a\nb\n\xE2\x82\xAC", "", 1, 5,
       "U+20AC EURO SIGN has no code page 437 byte"},
      {"a CR after a LF ends no line", "a\n\r\xE2\x82\xAC", "", 1, 4,
       "U+20AC EURO SIGN has no code page 437 byte"},
      {"CR NUL LF: the LF starts the next line", std::string("a\r\0\nb\xE2\x82\xAC", 8), "", 2, 4,
       "U+20AC EURO SIGN has no code page 437 byte"},
  };
  for (const EncodingCase& c : cases) {
    for (const std::size_t step : {std::size_t{1}, std::size_t{2}, std::size_t{4096}}) {
      SCOPED_TRACE(std::string(c.name) + ", reads of " + std::to_string(step));
      std::optional<EncodingError> error;
      std::string bytes;
      try {
        bytes = decoded(c.utf8, step);
      } catch (const EncodingError& e) {
        error = e;
      }
      if (c.text.empty()) {
        EXPECT_FALSE(error) << error->text;
        EXPECT_EQ(bytes, c.bytes);
      } else {
        ASSERT_TRUE(error);
        EXPECT_EQ(error->line, c.line);
        EXPECT_EQ(error->column, c.column);
        EXPECT_EQ(error->text, c.text);
      }
    }
  }
}

TEST(Utf8Source, EveryByteWrittenAsItsGlyphReadsBackAsThatByte) {
  std::string all;
  for (int b = 1; b < 256; ++b) all += static_cast<char>(b == 26 ? 'z' : b);
  all += '\x1a';  // byte 26 last: after it nothing is converted
  const std::string text = as_utf8_text(all);
  EXPECT_EQ(decoded(text, 3), all);
  EXPECT_EQ(text.find("\xE2\x99\xAA"), std::string::npos) << "CR stays CR";
  EXPECT_NE(text.find("\xE2\x95\x94"), std::string::npos) << "byte 201 as its box corner";
  EXPECT_NE(text.find("\xE2\x98\xBA"), std::string::npos) << "byte 1 as its face";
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
    EXPECT_EQ(host::character_name(c.code), c.text) << std::hex << static_cast<unsigned>(c.code);
  }
}

}  // namespace
}  // namespace quillix
