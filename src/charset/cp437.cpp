/*
 * Turns code page 437 bytes into UTF-8 glyphs, ASCII look-alikes and VT100 line-drawing letters,
 * and glyphs back into bytes, by tables fixed at compile time. The glyph list is checked, then
 * packed into an array indexed by byte value; cp437_glyph reads that array directly, and
 * cp437_byte_for searches the same array, so the two directions cannot drift apart.
 * cp437_substitute uses separate strings, indexed by the byte less the first byte each one covers.
 * Nothing here changes at run time, so calls need no order.
 */
#include "charset/cp437.h"

#include <array>
#include <cstddef>

namespace quillix::charset {
namespace {

// The screen glyph of every byte, as UTF-8: the control characters show
// their customary symbols, byte 0 a blank. Only the compiler reads this
// list; the program keeps the glyphs packed, below.
consteval std::array<std::string_view, 256> glyph_list() {
  // An entry's place is its byte value, so order is everything: the entry at 128 is C3 87. An
  // entry left out would shift all those after it and leave the last one empty, which
  // every_glyph_fits refuses.
  return {
      "\x20",         "\xE2\x98\xBA", "\xE2\x98\xBB", "\xE2\x99\xA5", "\xE2\x99\xA6", "\xE2\x99\xA3",
      "\xE2\x99\xA0", "\xE2\x80\xA2", "\xE2\x97\x98", "\xE2\x97\x8B", "\xE2\x97\x99", "\xE2\x99\x82",
      "\xE2\x99\x80", "\xE2\x99\xAA", "\xE2\x99\xAB", "\xE2\x98\xBC", "\xE2\x96\xBA", "\xE2\x97\x84",
      "\xE2\x86\x95", "\xE2\x80\xBC", "\xC2\xB6",     "\xC2\xA7",     "\xE2\x96\xAC", "\xE2\x86\xA8",
      "\xE2\x86\x91", "\xE2\x86\x93", "\xE2\x86\x92", "\xE2\x86\x90", "\xE2\x88\x9F", "\xE2\x86\x94",
      "\xE2\x96\xB2", "\xE2\x96\xBC", "\x20",         "\x21",         "\x22",         "\x23",
      "\x24",         "\x25",         "\x26",         "\x27",         "\x28",         "\x29",
      "\x2A",         "\x2B",         "\x2C",         "\x2D",         "\x2E",         "\x2F",
      "\x30",         "\x31",         "\x32",         "\x33",         "\x34",         "\x35",
      "\x36",         "\x37",         "\x38",         "\x39",         "\x3A",         "\x3B",
      "\x3C",         "\x3D",         "\x3E",         "\x3F",         "\x40",         "\x41",
      "\x42",         "\x43",         "\x44",         "\x45",         "\x46",         "\x47",
      "\x48",         "\x49",         "\x4A",         "\x4B",         "\x4C",         "\x4D",
      "\x4E",         "\x4F",         "\x50",         "\x51",         "\x52",         "\x53",
      "\x54",         "\x55",         "\x56",         "\x57",         "\x58",         "\x59",
      "\x5A",         "\x5B",         "\x5C",         "\x5D",         "\x5E",         "\x5F",
      "\x60",         "\x61",         "\x62",         "\x63",         "\x64",         "\x65",
      "\x66",         "\x67",         "\x68",         "\x69",         "\x6A",         "\x6B",
      "\x6C",         "\x6D",         "\x6E",         "\x6F",         "\x70",         "\x71",
      "\x72",         "\x73",         "\x74",         "\x75",         "\x76",         "\x77",
      "\x78",         "\x79",         "\x7A",         "\x7B",         "\x7C",         "\x7D",
      "\x7E",         "\xE2\x8C\x82", "\xC3\x87",     "\xC3\xBC",     "\xC3\xA9",     "\xC3\xA2",
      "\xC3\xA4",     "\xC3\xA0",     "\xC3\xA5",     "\xC3\xA7",     "\xC3\xAA",     "\xC3\xAB",
      "\xC3\xA8",     "\xC3\xAF",     "\xC3\xAE",     "\xC3\xAC",     "\xC3\x84",     "\xC3\x85",
      "\xC3\x89",     "\xC3\xA6",     "\xC3\x86",     "\xC3\xB4",     "\xC3\xB6",     "\xC3\xB2",
      "\xC3\xBB",     "\xC3\xB9",     "\xC3\xBF",     "\xC3\x96",     "\xC3\x9C",     "\xC2\xA2",
      "\xC2\xA3",     "\xC2\xA5",     "\xE2\x82\xA7", "\xC6\x92",     "\xC3\xA1",     "\xC3\xAD",
      "\xC3\xB3",     "\xC3\xBA",     "\xC3\xB1",     "\xC3\x91",     "\xC2\xAA",     "\xC2\xBA",
      "\xC2\xBF",     "\xE2\x8C\x90", "\xC2\xAC",     "\xC2\xBD",     "\xC2\xBC",     "\xC2\xA1",
      "\xC2\xAB",     "\xC2\xBB",     "\xE2\x96\x91", "\xE2\x96\x92", "\xE2\x96\x93", "\xE2\x94\x82",
      "\xE2\x94\xA4", "\xE2\x95\xA1", "\xE2\x95\xA2", "\xE2\x95\x96", "\xE2\x95\x95", "\xE2\x95\xA3",
      "\xE2\x95\x91", "\xE2\x95\x97", "\xE2\x95\x9D", "\xE2\x95\x9C", "\xE2\x95\x9B", "\xE2\x94\x90",
      "\xE2\x94\x94", "\xE2\x94\xB4", "\xE2\x94\xAC", "\xE2\x94\x9C", "\xE2\x94\x80", "\xE2\x94\xBC",
      "\xE2\x95\x9E", "\xE2\x95\x9F", "\xE2\x95\x9A", "\xE2\x95\x94", "\xE2\x95\xA9", "\xE2\x95\xA6",
      "\xE2\x95\xA0", "\xE2\x95\x90", "\xE2\x95\xAC", "\xE2\x95\xA7", "\xE2\x95\xA8", "\xE2\x95\xA4",
      "\xE2\x95\xA5", "\xE2\x95\x99", "\xE2\x95\x98", "\xE2\x95\x92", "\xE2\x95\x93", "\xE2\x95\xAB",
      "\xE2\x95\xAA", "\xE2\x94\x98", "\xE2\x94\x8C", "\xE2\x96\x88", "\xE2\x96\x84", "\xE2\x96\x8C",
      "\xE2\x96\x90", "\xE2\x96\x80", "\xCE\xB1",     "\xC3\x9F",     "\xCE\x93",     "\xCF\x80",
      "\xCE\xA3",     "\xCF\x83",     "\xC2\xB5",     "\xCF\x84",     "\xCE\xA6",     "\xCE\x98",
      "\xCE\xA9",     "\xCE\xB4",     "\xE2\x88\x9E", "\xCF\x86",     "\xCE\xB5",     "\xE2\x88\xA9",
      "\xE2\x89\xA1", "\xC2\xB1",     "\xE2\x89\xA5", "\xE2\x89\xA4", "\xE2\x8C\xA0", "\xE2\x8C\xA1",
      "\xC3\xB7",     "\xE2\x89\x88", "\xC2\xB0",     "\xE2\x88\x99", "\xC2\xB7",     "\xE2\x88\x9A",
      "\xE2\x81\xBF", "\xC2\xB2",     "\xE2\x96\xA0", "\xC2\xA0",
  };
}

// A glyph's UTF-8 bytes held in place, with their number: a table of these
// has no pointers, so the loader leaves it alone when the program starts.
struct Glyph {
  // No NUL ends these bytes; a glyph shorter than three leaves zeros behind it, and size says
  // where it stops.
  std::array<char, 3> bytes;
  std::uint8_t size;

  // The view points into this Glyph and lives no longer than it does, so take it from the static
  // table and not from a temporary.
  [[nodiscard]] constexpr std::string_view text() const { return {bytes.data(), size}; }
};

// Refuses an empty glyph as well as one too long: an array given fewer than 256 entries still
// compiles, with empty views at its end. The upper limit is taken from Glyph itself, so widening
// bytes moves it too.
consteval bool every_glyph_fits() {
  for (const std::string_view glyph : glyph_list()) {
    if (glyph.empty() || glyph.size() > Glyph{}.bytes.size()) return false;
  }
  return true;
}

static_assert(every_glyph_fits(), "every glyph must be one to three bytes of UTF-8");

// Copies each glyph's bytes into its slot, with byte counting along the list so that list order
// becomes the index. The array starts zeroed, which gives the unused bytes a value.
consteval std::array<Glyph, 256> pack_glyphs() {
  std::array<Glyph, 256> packed{};
  std::size_t byte = 0;
  for (const std::string_view glyph : glyph_list()) {
    for (std::size_t i = 0; i < glyph.size(); ++i) packed[byte].bytes[i] = glyph[i];
    packed[byte].size = static_cast<std::uint8_t>(glyph.size());
    ++byte;
  }
  return packed;
}

constexpr std::array<Glyph, 256> glyphs = pack_glyphs();

}  // namespace

// No range check is needed, as a uint8_t cannot go past the 256 entries. The view stays good for
// the whole run, since the table is static.
std::string_view cp437_glyph(std::uint8_t byte) { return glyphs[byte].text(); }

// Compares the whole text with each glyph: C3 87 gives 128, while an empty text or two characters
// together match nothing and give -1.
int cp437_byte_for(std::string_view utf8) {
  // Settled before the search, so a blank gives 32 and not 0, whose glyph is a blank too. The cast
  // keeps a byte of 128 or more from coming out negative where char is signed.
  if (utf8.size() == 1) return static_cast<std::uint8_t>(utf8[0]);
  // Starts at 1 because byte 0's glyph is a single blank, which the line above has already
  // answered.
  for (int b = 1; b < 256; ++b) {
    if (glyphs[static_cast<std::size_t>(b)].text() == utf8) return b;
  }
  return -1;
}

namespace {

// The ASCII look-alike of every glyph of the control characters (0 to 31)
// and of bytes 127 to 255; 32 to 126 are themselves.
constexpr std::string_view controls = " oov***.#oooodd*><|!PS-|^v><L-^v";
// Index 0 is byte 127, so the row for 128 starts at index 1 and each later row 16 further on. Byte
// 156 is index 29, the 'L' in the row for 144.
constexpr std::string_view high =
    "^"                  // 127: house
    "CueaaaaceeeiiiAA"   // 128
    "EaAooouuyOUcLYPf"   // 144
    "aiounNao?--%%!<>"   // 160
    "###|++++++|+++++"   // 176: shades, lines and corners
    "++++-++++++++-++"   // 192
    "+++++++++++#####"   // 208: corners, blocks
    "aBGpSsutOOOd8oeU"   // 224: Greek and mathematics
    "=+><||/~o..vn2# ";  // 240

// The VT100 line-drawing letter of the lines, corners and blocks 176 to
// 223: double lines as single ones, shades as the checkerboard, blocks as
// the solid block.
constexpr std::string_view lines =
    "aaaxuuukkuxkjjjk"   // 176
    "mvwtqnttmlvwtqnv"   // 192
    "vwwmmllnnjl00000";  // 208

}  // namespace

// The lengths cover 0 to 31, 127 to 255 and 176 to 223 exactly, which keeps the indexes in
// cp437_substitute within bounds. They cannot tell whether two letters have changed places.
static_assert(controls.size() == 32 && high.size() == 129 && lines.size() == 48);

// Byte 201, a double upper left corner, takes high[74], a '+', and lines[25], an 'l', the VT100
// letter for that corner drawn single.
AsciiSubstitute cp437_substitute(std::uint8_t byte) {
  if (byte < 32) return {controls[byte], 0};
  if (byte < 127) return {static_cast<char>(byte), 0};
  // The two tests above leave only 127 and up here, so the subtraction cannot go below zero.
  const char ascii = high[byte - 127];
  // Outside 176 to 223 the letter is 0: byte 254, a small block, has just its '#'.
  const char line = byte >= 176 && byte < 224 ? lines[byte - 176] : 0;
  return {ascii, line};
}

}  // namespace quillix::charset
