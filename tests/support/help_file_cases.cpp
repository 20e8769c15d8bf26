/*
 * Makes one table of help files, each given as bytes together with the reading expected of them:
 * whole ones, ones left by a run that stopped part way, and damaged ones. The sources at the top
 * are sized so that their texts land at chosen offsets. A case takes the file built from a source,
 * or a patterned one, and writes over its table or cuts it short. The table is made on the first
 * request and the same one is handed out afterwards.
 */
#include "support/help_file_cases.h"

#include <cstdint>

#include "bytes/byte_source.h"
#include "format/help_layout.h"

namespace quillix::testing {
namespace {

// Two spaces read as one 16-bit word, 8224 in decimal. The same number can be a real offset or
// length, which is why several sources below are sized to reach exactly 8224.
constexpr unsigned blank = 0x2020;
constexpr auto present = QXH_ENTRY_PRESENT;
// A length of 0 is still held against the file's size: in 100 bytes, offset 100 is empty and
// offset 101 is past the end.
constexpr auto empty = QXH_ENTRY_EMPTY;
// A text may end exactly where the file does. Offset 65535 with length 65535 needs 131070 bytes,
// so it is present in a file of 140000 and past the end in one of 131069.
constexpr auto past_end = QXH_ENTRY_PAST_END;
// Blank words alone do not decide: (8224, 8224) is expected as present where a message of that
// length really stands at 8224, and as half written where the message there is longer.
constexpr auto placeholder = QXH_ENTRY_PLACEHOLDER;
// Goes before inside_table: (8, 8224) read with 3 entries has its offset within the table's 12
// bytes and is still expected as half written.
constexpr auto half_written = QXH_ENTRY_HALF_WRITTEN;
constexpr auto inside_table = QXH_ENTRY_INSIDE_TABLE;
const std::optional<qxh_entry_state> missing;

// A file whose bytes at each position are a pattern of the position, so that
// a text read from the wrong place shows.
std::string patterned(std::size_t size) {
  std::string bytes(size, '\0');
  // Position 0 gives 'a', 1 gives 'h', 2 gives 'o'. The multiples of 7 repeat after 26 bytes, and
  // i / 251 shifts them by a letter every 251 bytes. No byte is a space, so no blank word arises
  // by chance.
  for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>('a' + (i * 7 + i / 251) % 26);
  return bytes;
}

// The file with a table written over its start.
std::string with_table(std::string bytes, const std::string& table) {
  // As many bytes go out as come in, so the body keeps its offsets; the file must be at least as
  // long as the table for that.
  return bytes.replace(0, table.size(), table);
}

std::string blanks(std::size_t words) { return std::string(words * 2, ' '); }

std::string as_built(unsigned count) {
  return "help.hlp: as quillix builds it from help.txt with " + std::to_string(count) + " entries";
}

// "/", "abc", "/" with 3 entries: (15, 3) "abc", (23, 0) at the very end, (0, 0).
const std::string two_source = "/\r\nabc\r\n/\r\n";
// With 3 entries the table takes 12 bytes and the source follows it: the first marker line at 12
// to 14, "abc" at 15 to 17, the second marker line at 20 to 22, and the end at 23.
const std::string two_messages = built(two_source, 3);
const std::string two_body = two_messages.substr(12);

// Message 1 of 8224 bytes whose marker line starts at 8221: its entry
// holds the same two words as the placeholder, (8224, 8224).
const std::string at_the_blanks_source =
    std::string(8215, 'x') + "\r\n/\r\n" + std::string(8224, 'y') + "\r\n";
// The same with 2 entries: (8224, 8224), (0, 0).
const std::string at_the_blanks_of_two_source =
    std::string(8211, 'x') + "\r\n/\r\n" + std::string(8224, 'y') + "\r\n";
// The same marker line with a message of 9000 bytes: (8224, 9000).
const std::string longer_at_the_blanks_source =
    std::string(8215, 'x') + "\r\n/\r\n" + std::string(9000, 'y') + "\r\n";
// Message 1 of 8224 bytes at 7, another marker line behind it.
const std::string blank_length_source = "/\r\n" + std::string(8224, 'y') + "\r\n/\r\nz\r\n";
// (11, 5) "first", then (21, 9000): a stop after the second offset leaves
// (21, 8224), whose 8224 bytes lie inside the file.
const std::string long_second_source = "/\r\nfirst\r\n/\r\n" + std::string(9000, 'w') + "\r\n";
// (11, 3) "abc" and (19, 5) "defgh" with 2 entries.
const std::string abc_defgh_source = "/\r\nabc\r\n/\r\ndefgh\r\n";

// The 64 messages m1 ... m64, each with its number.
std::string sixty_four_messages() {
  std::string source;
  for (int k = 1; k <= 64; ++k) source += "/\r\nm" + std::to_string(k) + "\r\n";
  return source;
}

// Where a file is read with a larger count than it was built with, the extra entries are body
// bytes taken as little-endian words. For abc_defgh_source, built with 2 and read with 4, bytes 8
// to 11 are "/", CR, LF and "a", which give 0x0D2F = 3375 and 0x610A = 24842. The table then
// reaches to 16, so the text at 11 lies inside it and the one at 19 does not.
std::vector<HelpFileCase> make_cases() {
  // The rows are positional, so a field added anywhere but at the end of HelpFileCase shifts the
  // values behind it.
  std::vector<HelpFileCase> cases = {
      // Built.
      {"as built: a text, an empty message at the end, an absent one",
       two_messages,
       3,
       QXH_OK,
       {{present, 15, 3}, {empty, 23, 0}, {empty, 0, 0}},
       two_source,
       as_built(3)},
      {"as built: a message at 8224 of 8224 bytes, the placeholder's two words",
       built(at_the_blanks_source, 1),
       1,
       QXH_OK,
       {{present, 8224, 8224}},
       at_the_blanks_source,
       as_built(1)},
      {"as built: a length of 8224 in the last entry, another marker line behind its text",
       built(blank_length_source, 1),
       1,
       QXH_OK,
       {{present, 7, 8224}},
       blank_length_source,
       as_built(1)},
      {"as built, read with N of 0",
       two_messages,
       0,
       QXH_OK,
       {},
       two_source,
       "help.hlp: body byte at position 0 is 0x0F, help.txt gives 0x2F"},
      // Stopped.
      {"stopped between the passes: the table all blanks",
       blanks(6) + two_body,
       3,
       QXH_OK,
       {{placeholder, blank, blank}, {placeholder, blank, blank}, {placeholder, blank, blank}},
       two_source,
       "help.hlp: entry 1 offset is 8224, help.txt gives 15 (placeholder blanks: the run stopped before "
       "writing the entry)"},
      {"stopped in the table pass after the first entry",
       entry(15, 3) + blanks(4) + two_body,
       3,
       QXH_OK,
       {{present, 15, 3}, {placeholder, blank, blank}, {placeholder, blank, blank}},
       two_source,
       "help.hlp: entry 2 offset is 8224, help.txt gives 23 (placeholder blanks: the run stopped before "
       "writing the entry)"},
      {"stopped between the second offset and its length",
       entry(15, 3) + entry(23, blank) + blanks(2) + two_body,
       3,
       QXH_OK,
       {{present, 15, 3}, {half_written, 23, blank}, {placeholder, blank, blank}},
       two_source,
       "help.hlp: entry 2 length is 8224, help.txt gives 0 (half written: the run stopped between the "
       "entry's offset and its length)"},
      {"stopped between an offset and its length, with 8224 bytes of the file behind the offset",
       with_table(built(long_second_source, 2), entry(11, 5) + entry(21, blank)),
       2,
       QXH_OK,
       {{present, 11, 5}, {half_written, 21, blank}},
       long_second_source,
       "help.hlp: entry 2 length is 8224, help.txt gives 9000 (half written: the run stopped between the "
       "entry's offset and its length)"},
      {"stopped between the passes where entry 1's blanks are its very words: two messages never start at "
       "one offset",
       with_table(built(at_the_blanks_of_two_source, 2), blanks(4)),
       2,
       QXH_OK,
       {{present, blank, blank}, {placeholder, blank, blank}},
       at_the_blanks_of_two_source,
       "help.hlp: entry 2 offset is 8224, help.txt gives 0 (placeholder blanks: the run stopped before "
       "writing the entry)"},
      {"stopped between an offset of 8224 and its length",
       with_table(built(longer_at_the_blanks_source, 1), blanks(2)),
       1,
       QXH_OK,
       {{half_written, blank, blank}},
       longer_at_the_blanks_source,
       "help.hlp: entry 1 length is 8224, help.txt gives 9000 (half written: the run stopped between the "
       "entry's offset and its length)"},
      {"stopped between the passes, read with a count larger than its own: the body's bytes after the "
       "blanks do not make them written",
       with_table(built(long_second_source, 2), blanks(4)),
       3,
       QXH_OK,
       {{placeholder, blank, blank}, {placeholder, blank, blank}, {past_end, 3375, 26122}},
       long_second_source,
       "help.hlp: 9023 bytes, help.txt gives more"},
      // Damaged.
      {"cut inside the table",
       two_messages.substr(0, 11),
       3,
       QXH_ERR_SHORT_TABLE,
       {{past_end, 15, 3}, {past_end, 23, 0}, {missing}},
       two_source,
       "help.hlp: 11 bytes, help.txt gives more"},
      {"a table of one entry more than the file holds",
       two_messages.substr(0, 12),
       4,
       QXH_ERR_SHORT_TABLE,
       {{past_end, 15, 3}, {past_end, 23, 0}, {empty, 0, 0}, {missing}},
       two_source,
       "help.hlp: 12 bytes, help.txt gives more"},
      {"cut right after the table: every text past the end, the absent one still empty",
       two_messages.substr(0, 12),
       3,
       QXH_OK,
       {{past_end, 15, 3}, {past_end, 23, 0}, {empty, 0, 0}},
       two_source,
       "help.hlp: 12 bytes, help.txt gives more"},
      {"cut inside the first text",
       two_messages.substr(0, 17),
       3,
       QXH_OK,
       {{past_end, 15, 3}, {past_end, 23, 0}, {empty, 0, 0}},
       two_source,
       "help.hlp: 17 bytes, help.txt gives more"},
      {"cut right after the first text",
       two_messages.substr(0, 18),
       3,
       QXH_OK,
       {{present, 15, 3}, {past_end, 23, 0}, {empty, 0, 0}},
       two_source,
       "help.hlp: 18 bytes, help.txt gives more"},
      {"read with a count larger than its own: an offset inside the table, then bytes of the body",
       built(abc_defgh_source, 2),
       4,
       QXH_OK,
       {{inside_table, 11, 3}, {present, 19, 5}, {past_end, 3375, 24842}, {past_end, 25442, 2573}},
       abc_defgh_source,
       "help.hlp: 26 bytes, help.txt gives more"},
      {"a blank offset before a length is written; a blank length without its message's end is not, and "
       "a word after that stop is taken as it stands",
       with_table(patterned(8300), entry(blank, 3) + entry(8, blank) + entry(12, 1)),
       3,
       QXH_OK,
       {{present, blank, 3}, {half_written, 8, blank}, {present, 12, 1}}},
      {"offsets from 32768 on, read unsigned",
       with_table(patterned(65536), entry(32767, 2) + entry(32768, 5) + entry(40000, 7) + entry(65535, 1)),
       4,
       QXH_OK,
       {{present, 32767, 2},
        {present, 32768, 5, true},
        {present, 40000, 7, true},
        {present, 65535, 1, true}}},
      {"the farthest a table reaches, in a longer file",
       with_table(patterned(140000), entry(65535, 65535) + entry(65535, 0)),
       2,
       QXH_OK,
       {{present, 65535, 65535, true}, {empty, 65535, 0, true}}},
      {"the farthest a table reaches, one byte short",
       with_table(patterned(131069), entry(65535, 65535)),
       1,
       QXH_OK,
       {{past_end, 65535, 65535, true}}},
      {"an empty entry beyond the end",
       with_table(patterned(100), entry(101, 0) + entry(100, 0)),
       2,
       QXH_OK,
       {{past_end, 101, 0}, {empty, 100, 0}}},
      {"N of 0 on an empty file", "", 0, QXH_OK, {}},
      {"N above the largest table", patterned(70000), QXH_COUNT_MAX + 1, QXH_ERR_COUNT, {}},
  };
  HelpFileCase sixty_four{
      "as built: N of 64", built(sixty_four_messages(), 64), 64, QXH_OK, {}, sixty_four_messages(),
      as_built(64)};
  // The table of 64 entries takes 64 * 4 = 256 bytes, and the first marker line starts right after
  // it.
  unsigned position = 256;
  for (unsigned k = 1; k <= 64; ++k) {
    const unsigned length = static_cast<unsigned>(std::to_string(k).size()) + 1;
    // The text follows "/", CR and LF. For k = 1 it is at 259 with 2 bytes; the next marker line
    // is at 256 + 3 + 2 + 2 = 263, which puts m2 at 266.
    sixty_four.entries.push_back({present, position + 3, length});
    position += 3 + length + 2;
  }
  cases.push_back(sixty_four);
  return cases;
}

}  // namespace

// Low byte first: entry(23, 8224) is 17 00 20 20 in hex. Both values must fit in 16 bits, as the
// casts drop anything higher.
std::string entry(unsigned offset, unsigned length) {
  return {static_cast<char>(offset & 0xFF), static_cast<char>(offset >> 8), static_cast<char>(length & 0xFF),
          static_cast<char>(length >> 8)};
}

std::string built(const std::string& source, int count) {
  BytesSource bytes(source);
  return build_image(bytes, static_cast<std::int16_t>(count));
}

const char* state_word(const std::optional<qxh_entry_state>& state) {
  if (!state) return "missing";
  // Without a default label, a compiler that checks enum switches can report a state that has no
  // word here.
  switch (*state) {
    case QXH_ENTRY_PRESENT: return "present";
    case QXH_ENTRY_EMPTY: return "empty";
    case QXH_ENTRY_PAST_END: return "past-end";
    case QXH_ENTRY_PLACEHOLDER: return "placeholder";
    case QXH_ENTRY_HALF_WRITTEN: return "half-written";
    case QXH_ENTRY_INSIDE_TABLE: return "inside-table";
  }
  return "not a state";
}

const std::vector<HelpFileCase>& help_file_cases() {
  // Made from the strings above, so the first call must come after they are initialized, not from
  // the initializer of a global in another file.
  static const std::vector<HelpFileCase> cases = make_cases();
  return cases;
}

}  // namespace quillix::testing
