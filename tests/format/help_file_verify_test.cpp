#include "format/help_file_verify.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "cli/presentation.h"
#include "failure/run_failure.h"
#include "format/help_layout.h"
#include "format/source_encoding.h"

namespace quillix {
namespace {

// The verdicts as quillix-inspect --verify says them.
using cli::describe;

// times lines of width bytes, each with CR LF.
std::string lines_of(std::size_t width, int times) {
  // Each line takes width + 2 bytes, so lines_of(100, 1000) gives 102,000 bytes.
  std::string lines;
  for (int i = 0; i < times; ++i) lines += std::string(width, 'w') + "\r\n";
  return lines;
}

// The image is a table of 4 bytes for each counted message, then the copied lines. A build that
// stops throws RunFailure out of here, which the random test catches.
std::string built_from(const std::string& source, int count) {
  BytesSource bytes(source);
  return build_image(bytes, static_cast<std::int16_t>(count));
}

// Both sides are read 512 bytes at a time. An empty size stands for a help file whose length is
// not known beforehand, so its end shows only by reading up to it.
Verdict verified(const std::string& help_file, std::optional<std::uint64_t> size, const std::string& source,
                 int count) {
  BytesSource file(help_file, 512);
  BytesSource from(source, 512);
  return verify_help_file(file, size, from, count);
}

TEST(Verify, TellsTheFirstDifferenceOrTheBuildsFailure) {
  // The lines take 7 + 3 + 7 + 3 + 8 = 28 bytes, and a count of 3 adds a table of 12, which makes
  // the 40 bytes named in the verdicts below.
  const std::string source = "intro\r\n/\r\nFirst\r\n/\r\nsecond\r\n";
  const std::string help_file = built_from(source, 3);
  EXPECT_EQ(verified(help_file, help_file.size(), source, 3).kind, Verdict::Kind::as_built);
  EXPECT_EQ(verified(help_file, std::nullopt, source, 3).kind, Verdict::Kind::as_built);
  // With no size given, one byte past the build's end proves only that the file is longer, so the
  // text says "more than 40" and no exact length.
  const Verdict longer = verified(help_file + "x", std::nullopt, source, 3);
  EXPECT_EQ(longer.kind, Verdict::Kind::file_is_larger);
  EXPECT_EQ(describe(longer, "h", "s", 3), "h: more than 40 bytes, s gives 40");
  // The 30 bytes kept all match the build, so the length is the first difference.
  const Verdict shorter = verified(help_file.substr(0, 30), std::nullopt, source, 3);
  EXPECT_EQ(describe(shorter, "h", "s", 3), "h: 30 bytes, s gives 40");
  std::string changed = help_file;
  // The second message starts at 12 + 7 + 3 + 7 + 3 = 32, so position 33 is the "e" (0x65) of
  // "second". Positions count from 0 at the start of the file, table included.
  changed[33] = 'S';
  EXPECT_EQ(describe(verified(changed, changed.size(), source, 3), "h", "s", 3),
            "h: body byte at position 33 is 0x53, s gives 0x65");
  // A count of 2 shortens the table to 8 bytes, so message 1 moves from 12 + 7 + 3 = 22 to 8 + 7 +
  // 3 = 18. The files also differ in length, 40 against 36 bytes, yet the table entry is what gets
  // reported.
  EXPECT_EQ(describe(verified(help_file, help_file.size(), source, 2), "h", "s", 2),
            "h: entry 1 offset is 22, s gives 18");
  // A line too long to read and a count above 64 stop the build with failure 5. Seventy lines of
  // 1,002 bytes make message 1 longer than 65,535 bytes, which is failure 6. The help file matches
  // none of these builds, but the verdict must still be the build's failure.
  for (const auto& [bad_source, count, failure] :
       {std::tuple{std::string(40000, 'x'), 1, 5}, std::tuple{source, 65, 5},
        std::tuple{"/\r\n" + lines_of(1000, 70), 1, 6}}) {
    const Verdict stops = verified(help_file, std::nullopt, bad_source, count);
    EXPECT_EQ(stops.kind, Verdict::Kind::build_stops);
    EXPECT_EQ(stops.failure, failure);
  }
}

TEST(Verify, StopsReadingOnceTheBuildOutgrowsTheHelpFile) {
  const std::string source = "/\r\n" + lines_of(100, 1000);
  // Count 0 means no table, so the image equals the source of 102,003 bytes and its first 5,000
  // bytes match the build throughout.
  const std::string help_file = built_from(source, 0).substr(0, 5000);
  BytesSource file(help_file, 512);
  BytesSource from(source, 512);
  const Verdict verdict = verify_help_file(file, help_file.size(), from, 0);
  EXPECT_EQ(describe(verdict, "h", "s", 0), "h: 5000 bytes, s gives more");
  // The limit leaves room for the last reads of 512 to run a little past 5,000, but fails if
  // either side is read to the end of what the source would build.
  EXPECT_LT(from.taken(), 6000u);
  EXPECT_LT(file.taken(), 6000u);
}

struct Recovered {
  std::string source;
  Recovery recovery;
};

Recovered recovered(const std::string& help_file, int count, Encoding encoding) {
  BytesSource file(help_file, 512);
  Recovered r;
  r.recovery = recover_source(file, count, encoding, [&](std::string_view bytes) {
    r.source.append(bytes);
    return true;
  });
  return r;
}

// What the build makes of a source in the encoding: nothing (empty) when
// it stops or meets an encoding error.
std::optional<std::string> rebuilt(const std::string& source, int count, Encoding encoding) {
  try {
    BytesSource bytes(source);
    EncodedSource encoded(bytes, encoding);
    std::string image = build_image(encoded.bytes(), static_cast<std::int16_t>(count));
    // An encoding error does not come as an exception: it is known only after the build has read
    // the source, so the image already made must be dropped here.
    if (encoded.failed()) return std::nullopt;
    return image;
  } catch (const RunFailure&) {
    return std::nullopt;
  }
}

struct RecoveryCase {
  const char* name;
  std::string help_file;
  int count;
  std::string cp437;  // the source recovered
  // The same lines ended by a line feed alone, with 8-bit and control bytes written as the UTF-8
  // form of their code page 437 glyphs.
  std::string utf8;
  std::vector<std::string> cp437_gaps{};  // "position line:column text", then the table's difference
  std::vector<std::string> utf8_gaps{};
};

std::vector<std::string> gaps_of(const Recovery& recovery) {
  std::vector<std::string> gaps;
  for (const RecoveryGap& gap : recovery.gaps) {
    gaps.push_back(std::to_string(gap.position) + " " + std::to_string(gap.line) + ":" +
                   std::to_string(gap.column) + " " + gap.text);
  }
  if (!recovery.table_difference.empty()) gaps.push_back(recovery.table_difference);
  return gaps;
}

const std::string nul_gap = "a NUL byte cannot be given back: the build drops it from every source";
const std::string line_feed_gap =
    "a line feed inside a line cannot be given back in UTF-8, where it ends the line: --encoding=cp437 gives "
    "it back";
const std::string carriage_return_gap =
    "a carriage return inside a line cannot be given back in UTF-8, where it ends the line: --encoding=cp437 "
    "gives it back";

TEST(Recovery, WritesEachLineInItsEncodingAndSaysWhatNoSourceGivesBack) {
  const auto built = [](const std::string& source, int count) { return built_from(source, count); };
  const RecoveryCase cases[] = {
      {"lines, glyphs and a tab", built("/\r\nCaf\x82\t\xC9\x01\r\n", 1), 1, "/\r\nCaf\x82\t\xC9\x01\r\n",
       "/\nCaf\xC3\xA9\t\xE2\x95\x94\xE2\x98\xBA\n"},
      {"no line at all", built("", 2), 2, "", ""},
      {"a line feed inside a line",
       built("/\r\na\nb\r\n", 1),
       1,
       "/\r\na\nb\r\n",
       "/\na\xE2\x97\x99"
       "b\n",
       {},
       {"8 2:2 " + line_feed_gap}},
      {"a carriage return after a line feed",
       built("a\n\rb\r\n", 0),
       0,
       "a\n\rb\r\n",
       "a\xE2\x97\x99\xE2\x99\xAA"
       "b\n",
       {},
       {"1 1:2 " + line_feed_gap, "2 1:5 " + carriage_return_gap}},
      // The build copied the last line, ended by the source's end, with CR LF.
      {"a last line that ends in a line feed",
       built("/\r\nx\n", 1),
       1,
       "/\r\nx\n",
       "/\nx\xE2\x97\x99",
       {},
       {"8 2:2 " + line_feed_gap}},
      {"a NUL byte",
       "/\r\na" + std::string(1, '\0') + "b\r\n",
       0,
       std::string("/\r\na\0b\r\n", 8),
       std::string("/\na\0b\n", 6),
       {"4 2:2 " + nul_gap},
       {"4 2:2 " + nul_gap}},
      {"byte 26",
       "a\x1a\r\n",
       0,
       "a\x1a\r\n",
       "a\xE2\x86\x92\n",
       {"1 1:2 byte 26 cannot be given back: it ends a source read from a file"},
       {"1 1:2 byte 26 cannot be given back: it ends a source read from a file"}},
      {"a carriage return without its line feed",
       "a\rb\r\n",
       0,
       "a\rb\r\n",
       "a\rb\n",
       {"1 1:2 a carriage return without its line feed cannot be given back: the build writes CR LF after "
        "every "
        "line"},
       {"1 1:2 a carriage return without its line feed cannot be given back: the build writes CR LF after "
        "every "
        "line"}},
      {"a body cut inside a line",
       "/\r\nab",
       0,
       "/\r\nab",
       "/\nab",
       {"5 2:3 the body ends inside a line, without the line end the build writes after every line"},
       {"5 2:3 the body ends inside a line, without the line end the build writes after every line"}},
      {"a table the body does not give",
       std::string("\x07\x00\x09\x00/\r\nabc\r\n", 12),
       1,
       "/\r\nabc\r\n",
       "/\nabc\n",
       {"entry 1 length is 9, the source recovered gives 3"},
       {"entry 1 length is 9, the source recovered gives 3"}},
  };
  for (const RecoveryCase& c : cases) {
    SCOPED_TRACE(c.name);
    const Recovered cp437 = recovered(c.help_file, c.count, Encoding::cp437);
    EXPECT_EQ(cp437.source, c.cp437);
    EXPECT_EQ(gaps_of(cp437.recovery), c.cp437_gaps);
    const Recovered utf8 = recovered(c.help_file, c.count, Encoding::utf8);
    EXPECT_EQ(utf8.source, c.utf8);
    EXPECT_EQ(gaps_of(utf8.recovery), c.utf8_gaps);
  }
}

// A line of random bytes, the ones that matter for a line's reading made
// frequent: line feeds, carriage returns, NULs, byte 26, tabs, 8-bit bytes.
std::string random_line(std::mt19937& random, bool plain) {
  // Line feeds and carriage returns are listed twice, so each is drawn twice as often as a NUL or
  // byte 26.
  static constexpr char odd[] = {'\n', '\n', '\r', '\r', '\0', '\x1a'};
  std::string line;
  std::uniform_int_distribution<int> kind(0, 99);
  for (int n = std::uniform_int_distribution<int>(0, 30)(random); n > 0; --n) {
    const int k = kind(random);
    // A plain line skips this branch, and its draws below 6 become 8-bit bytes instead.
    if (!plain && k < 6) {
      line += odd[std::uniform_int_distribution<std::size_t>(0, std::size(odd) - 1)(random)];
    } else if (k < 30) {
      line += static_cast<char>(std::uniform_int_distribution<int>(128, 255)(random));
    } else if (k < 33) {
      line += '\t';
    } else if (k < 36) {
      const int control = std::uniform_int_distribution<int>(1, 31)(random);
      // Line feed, carriage return and byte 26 are replaced by byte 1, and the range leaves out
      // NUL. Plain lines depend on this to recover without gaps.
      line += static_cast<char>(control == '\n' || control == '\r' || control == 26 ? 1 : control);
    } else {
      line += static_cast<char>(std::uniform_int_distribution<int>(' ', '~')(random));
    }
  }
  return line;
}

// A source whose lines end as the build reads them: CR LF mostly, a
// carriage return alone or a line feed alone now and then unless plain.
std::string random_source(std::mt19937& random, bool plain) {
  std::string source;
  std::uniform_int_distribution<int> kind(0, 99);
  for (int lines = std::uniform_int_distribution<int>(0, 25)(random); lines > 0; --lines) {
    if (kind(random) < 25) source += '/';
    source += random_line(random, plain);
    const int end = kind(random);
    source += plain || end < 85 ? "\r\n" : end < 92 ? "\r" : "\n";
  }
  return source;
}

// The property: for any help file, the source recovered in either encoding
// builds it again byte for byte exactly when the recovery says it is
// complete. The files: built from sources with every kind of line, built
// from plain ones (which recover whole in both encodings), and such files
// with a byte changed or cut short.
TEST(Recovery, TheSourceRecoveredBuildsTheHelpFileAgainExactlyWhenItSaysItIsComplete) {
  // The fixed seed repeats the same sequence of draws on every run, so a failing file number can
  // be met again.
  std::mt19937 random(25);
  std::uniform_int_distribution<int> kind(0, 9);
  int complete[2] = {0, 0};
  int incomplete[2] = {0, 0};
  for (int i = 0; i < 400; ++i) {
    const int k = kind(random);
    // Kinds 0 to 2 are plain, 8 gets a byte changed and 9 is cut. Plain files are thus never
    // damaged, which the check for completeness below relies on.
    const bool plain = k < 3;
    const int count = std::uniform_int_distribution<int>(0, 12)(random);
    std::string help_file;
    try {
      help_file = built_from(random_source(random, plain), count);
    } catch (const RunFailure&) {
      continue;  // a line too long: no help file
    }
    // An empty file must be left out, since size() - 1 would wrap around to a huge index.
    if (k == 8 && !help_file.empty()) {
      help_file[std::uniform_int_distribution<std::size_t>(0, help_file.size() - 1)(random)] =
          static_cast<char>(std::uniform_int_distribution<int>(0, 255)(random));
    } else if (k == 9) {
      // The new size runs from 0 to the full length, so the cut may fall in the table, in the body
      // or nowhere.
      help_file.resize(std::uniform_int_distribution<std::size_t>(0, help_file.size())(random));
    }
    for (const Encoding encoding : {Encoding::cp437, Encoding::utf8}) {
      const int e = encoding == Encoding::utf8 ? 1 : 0;
      SCOPED_TRACE("file " + std::to_string(i) + (e == 1 ? ", UTF-8" : ", code page 437"));
      const Recovered r = recovered(help_file, count, encoding);
      const bool same = rebuilt(r.source, count, encoding) == help_file;
      ASSERT_EQ(r.recovery.complete(), same)
          << (r.recovery.gaps.empty() ? r.recovery.table_difference : r.recovery.gaps.front().text);
      if (plain) {
        EXPECT_TRUE(r.recovery.complete());
      }
      ++(same ? complete : incomplete)[e];
    }
  }
  // Both outcomes are met often, in both encodings.
  for (int e = 0; e < 2; ++e) {
    // These minimums keep the property from passing on files that all turn out the same way.
    EXPECT_GT(complete[e], 100) << e;
    EXPECT_GT(incomplete[e], 25) << e;
  }
}

}  // namespace
}  // namespace quillix
