/*
 * Builds small help files in memory, damages them or changes the count, and checks the verdict
 * reached when they are compared with a fresh build from the source. The helpers feed both sides
 * as byte sources, so no disk is involved. One test covers the kinds of difference and their
 * wording, the other how much input is read before the answer is known.
 */
#include "format/help_file_verify.h"

#include <gtest/gtest.h>

#include "format/help_layout.h"

namespace quillix {
namespace {

// times lines of width bytes, each with CR LF.
std::string lines_of(std::size_t width, int times) {
  std::string lines;
  for (int i = 0; i < times; ++i) lines += std::string(width, 'w') + "\r\n";
  return lines;
}

std::string built_from(const std::string& source, int count) {
  BytesSource bytes(source);
  return build_image(bytes, static_cast<std::int16_t>(count));
}

// An empty size stands for a help file whose length is not known beforehand, so its end must be
// found by reading.
Verdict verified(const std::string& help_file, std::optional<std::uint64_t> size, const std::string& source,
                 int count) {
  BytesSource file(help_file, 512);
  BytesSource from(source, 512);
  return verify_help_file(file, size, from, count);
}

TEST(Verify, TellsTheFirstDifferenceOrTheBuildsFailure) {
  // These 28 bytes with count 3 build to 40: three entries of four bytes, then the whole source.
  const std::string source = "intro\r\n/\r\nFirst\r\n/\r\nsecond\r\n";
  const std::string help_file = built_from(source, 3);
  EXPECT_EQ(verified(help_file, help_file.size(), source, 3).kind, Verdict::Kind::as_built);
  EXPECT_EQ(verified(help_file, std::nullopt, source, 3).kind, Verdict::Kind::as_built);
  const Verdict longer = verified(help_file + "x", std::nullopt, source, 3);
  EXPECT_EQ(longer.kind, Verdict::Kind::file_is_larger);
  EXPECT_EQ(describe(longer, "h", "s", 3), "h: more than 40 bytes, s gives 40");
  const Verdict shorter = verified(help_file.substr(0, 30), std::nullopt, source, 3);
  EXPECT_EQ(describe(shorter, "h", "s", 3), "h: 30 bytes, s gives 40");
  std::string changed = help_file;
  // Positions count from 0 over the whole file: 33 less the 12 bytes of entries is 21 in the
  // source, the "e" (0x65) of "second".
  changed[33] = 'S';
  EXPECT_EQ(describe(verified(changed, changed.size(), source, 3), "h", "s", 3),
            "h: body byte at position 33 is 0x53, s gives 0x65");
  // Count 2 shortens the entries to 8 bytes, so "First", 10 bytes into the source, moves from 22
  // to 18.
  EXPECT_EQ(describe(verified(help_file, help_file.size(), source, 2), "h", "s", 2),
            "h: entry 1 offset is 22, s gives 18");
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
  // The source is 102,003 bytes long; the help file is cut to its first 5000, so all it holds is
  // right and only its length differs.
  const std::string help_file = built_from(source, 0).substr(0, 5000);
  BytesSource file(help_file, 512);
  BytesSource from(source, 512);
  const Verdict verdict = verify_help_file(file, help_file.size(), from, 0);
  EXPECT_EQ(describe(verdict, "h", "s", 0), "h: 5000 bytes, s gives more");
  // Both bounds lie a little above 5000, which leaves room for reading ahead but not for going
  // through the whole source.
  EXPECT_LT(from.taken(), 6000u);
  EXPECT_LT(file.taken(), 6000u);
}

}  // namespace
}  // namespace quillix
