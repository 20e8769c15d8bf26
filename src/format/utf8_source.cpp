#include "format/utf8_source.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <iterator>

#include "charset/character_names.h"
#include "charset/cp437.h"
#include "format/help_format.h"

namespace quillix {
namespace {

constexpr std::uint8_t lf = 10;
constexpr std::uint8_t cr = 13;
constexpr std::uint8_t ctrl_z = 26;
constexpr std::uint8_t stand_in = '?';  // what an error hands out, so the reading goes on
constexpr char32_t byte_order_mark = 0xFEFF;
// The shifts kept for one line: many more than a line the build takes can
// need; past them the columns of the rest of a line are not told apart.
constexpr std::size_t most_shifts = std::size_t{1} << 16;

// The bytes of a character that a lead byte announces; 0 for a byte that
// cannot start one.
int sequence_length(std::uint8_t lead) {
  if (lead < 0x80) return 1;
  if (lead >= 0xC2 && lead <= 0xDF) return 2;
  if (lead >= 0xE0 && lead <= 0xEF) return 3;
  if (lead >= 0xF0 && lead <= 0xF4) return 4;
  return 0;
}

// Whether the byte at position i (from 1) of a sequence with this lead byte
// may stand there: overlong forms, surrogates and code points above U+10FFFF
// are not UTF-8.
bool fits(std::uint8_t lead, int i, std::uint8_t byte) {
  if (byte < 0x80 || byte > 0xBF) return false;
  if (i != 1) return true;
  if (lead == 0xE0) return byte >= 0xA0;
  if (lead == 0xED) return byte <= 0x9F;
  if (lead == 0xF0) return byte >= 0x90;
  if (lead == 0xF4) return byte <= 0x8F;
  return true;
}

// How many bytes from the lead byte on fit a character, at most length.
int fitting(const std::uint8_t* bytes, std::size_t held, int length) {
  int n = 1;
  while (n < length && static_cast<std::size_t>(n) < held && fits(bytes[0], n, bytes[n])) ++n;
  return n;
}

std::string not_utf8(std::uint8_t byte) {
  char text[48];
  std::snprintf(text, sizeof text, "byte 0x%02X is not UTF-8", byte);
  return text;
}

// Why a character gives no byte: the byte of its glyph ends a line or the
// source, or it has none.
std::string refusal(char32_t code, int byte) {
  const std::string name = charset::character_name(code);
  switch (byte) {
    case lf: return name + " stands for byte 10, a line feed, which ends a line: it cannot stand inside one";
    case cr:
      return name + " stands for byte 13, a carriage return, which ends a line: it cannot stand inside one";
    case ctrl_z: return name + " stands for byte 26, which ends the source: nothing after it would be read";
    default: return name + " has no code page 437 byte";
  }
}

}  // namespace

std::size_t utf8_character_length(std::string_view bytes) {
  if (bytes.empty()) return 0;
  const auto* at = reinterpret_cast<const std::uint8_t*>(bytes.data());
  const int length = sequence_length(at[0]);
  if (length == 0 || fitting(at, bytes.size(), length) < length) return 0;
  return static_cast<std::size_t>(length);
}

char32_t utf8_code_point(std::string_view character) {
  static constexpr std::uint8_t lead_bits[] = {0, 0x7F, 0x1F, 0x0F, 0x07};
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(character.data());
  char32_t code = bytes[0] & lead_bits[character.size()];
  for (std::size_t i = 1; i < character.size(); ++i) code = code << 6 | (bytes[i] & 0x3F);
  return code;
}

Utf8Source::Utf8Source(ByteSource& source)
    : source_(source), raw_(std::max<std::size_t>(source.read_size(), 512) + 4) {}

std::size_t Utf8Source::read_some(std::uint8_t* buffer, std::size_t size) {
  for (;;) {
    if (line_too_long_) return 0;
    if (past_ctrl_z_ && raw_start_ == raw_end_) return source_.read_some(buffer, size);
    const std::size_t made = convert(buffer, size, source_ended_);
    if (made > 0 || (source_ended_ && raw_start_ == raw_end_)) return made;
    // Too few bytes held for a whole character: the held ones go to the
    // front and more are read behind them.
    std::memmove(raw_.data(), raw_.data() + raw_start_, raw_end_ - raw_start_);
    raw_end_ -= raw_start_;
    raw_start_ = 0;
    const std::size_t room = std::min(raw_.size() - raw_end_, source_.read_size());
    const std::size_t n = source_.read_some(raw_.data() + raw_end_, room);
    if (n == 0) source_ended_ = true;
    raw_end_ += n;
  }
}

std::size_t Utf8Source::convert(std::uint8_t* out, std::size_t size, bool at_end) {
  std::size_t made = 0;
  if (line_feed_owed_ && size > 0) {
    line_feed_owed_ = false;
    out[made++] = lf;
    return made;
  }
  while (made < size && raw_start_ < raw_end_) {
    const std::uint8_t* at = raw_.data() + raw_start_;
    const std::size_t held = raw_end_ - raw_start_;
    if (past_ctrl_z_) {
      const std::size_t take = std::min(size - made, held);
      std::memcpy(out + made, at, take);
      made += take;
      raw_start_ += take;
      continue;
    }
    if (new_line_) {
      // The reader is done with the line before.
      new_line_ = false;
      line_offset_ = 0;
      line_stored_ = 0;
      line_extra_ = 0;
      shifts_.clear();
    }
    if (line_stored_ > longest_source_line) {
      line_too_long_ = true;
      return made;
    }
    const std::uint8_t lead = at[0];
    if (lead == lf || lead == cr) {
      if (lead == cr && held == 1 && !at_end) return made;  // the byte after it is not read yet
      if (lead == cr && (held == 1 || at[1] != lf)) {
        refuse(
            "a carriage return without a line feed after it: a UTF-8 source's lines end in LF or CR LF "
            "(an editor shows this one as ^M)");
        drop(1);
        continue;
      }
      // The line's end: its CR LF ends the read too.
      out[made++] = cr;
      if (made < size) {
        out[made++] = lf;
      } else {
        line_feed_owed_ = true;
      }
      end_line(lead == cr ? 2 : 1);
      return made;
    }
    if (lead < 0x80) {
      hand_out(out, made, lead, 1);
      if (lead == ctrl_z && source_.ctrl_z_ends_input()) past_ctrl_z_ = true;
      continue;
    }
    const int length = sequence_length(lead);
    if (length == 0) {
      refuse(not_utf8(lead));
      hand_out(out, made, stand_in, 1);
      continue;
    }
    const int fit = fitting(at, held, length);
    if (fit < length) {
      const bool cut_short = static_cast<std::size_t>(fit) == held;
      if (cut_short && !at_end) return made;  // the rest of the character is not read yet
      refuse(not_utf8(lead) + (cut_short ? " (the source ends inside a character)" : ""));
      hand_out(out, made, stand_in, static_cast<std::size_t>(fit));
      continue;
    }
    const auto width = static_cast<std::size_t>(length);
    const std::string_view character(reinterpret_cast<const char*>(at), width);
    const char32_t code = utf8_code_point(character);
    if (code == byte_order_mark && line_ == 1 && column_ == 1 && line_offset_ == 0) {
      // An editor hides it and counts the columns of the first line
      // without it; so does the reading.
      refuse(
          "the source starts with a byte order mark (U+FEFF), which no help file holds: save it as UTF-8 "
          "without one (in vim: :set nobomb, then :w)");
      raw_start_ += width;
      continue;
    }
    const int byte = charset::cp437_byte_for(character);
    if (byte < 0 || byte == lf || byte == cr || byte == ctrl_z) {
      refuse(refusal(code, byte));
      hand_out(out, made, stand_in, width);
      continue;
    }
    hand_out(out, made, static_cast<std::uint8_t>(byte), width);
  }
  return made;
}

void Utf8Source::hand_out(std::uint8_t* out, std::size_t& made, std::uint8_t byte, std::size_t width) {
  out[made++] = byte;
  raw_start_ += width;
  column_ += static_cast<long>(width);
  ++line_offset_;
  if (byte != 0) ++line_stored_;
  if (width != 1) {
    line_extra_ += width - 1;
    shifted();
  }
}

void Utf8Source::drop(std::size_t width) {
  raw_start_ += width;
  column_ += static_cast<long>(width);
  line_extra_ += width;
  shifted();
}

void Utf8Source::end_line(std::size_t width) {
  raw_start_ += width;
  ++line_;
  column_ = 1;
  new_line_ = true;
}

void Utf8Source::shifted() {
  if (!shifts_.empty() && shifts_.back().offset == line_offset_) {
    shifts_.back().extra = line_extra_;
  } else if (shifts_.size() < most_shifts) {
    shifts_.push_back({line_offset_, line_extra_});
  }
}

long Utf8Source::column_at(std::size_t offset) const {
  const auto after = std::upper_bound(shifts_.begin(), shifts_.end(), offset,
                                      [](std::size_t at, const Shift& shift) { return at < shift.offset; });
  const std::uint64_t extra = after == shifts_.begin() ? 0 : std::prev(after)->extra;
  return static_cast<long>(offset + extra + 1);
}

void Utf8Source::refuse(std::string text) {
  if (errors_.size() < listed_line_findings) {
    errors_.push_back({line_, column_, std::move(text)});
    return;
  }
  if (unlisted_ == 0) first_unlisted_line_ = line_;
  ++unlisted_;
}

}  // namespace quillix
