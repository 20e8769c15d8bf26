#include "format/utf8_source.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string_view>

#include "charset/character_names.h"
#include "charset/cp437.h"

namespace quillix {
namespace {

constexpr std::uint8_t lf = 10;
constexpr std::uint8_t cr = 13;
constexpr std::uint8_t ctrl_z = 26;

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

char32_t code_point(const std::uint8_t* bytes, int length) {
  static constexpr std::uint8_t lead_bits[] = {0, 0x7F, 0x1F, 0x0F, 0x07};
  char32_t code = bytes[0] & lead_bits[length];
  for (int i = 1; i < length; ++i) code = code << 6 | (bytes[i] & 0x3F);
  return code;
}

std::string not_utf8(std::uint8_t byte) {
  char text[48];
  std::snprintf(text, sizeof text, "byte 0x%02X is not UTF-8", byte);
  return text;
}

}  // namespace

Utf8Source::Utf8Source(ByteSource& source)
    : source_(source), raw_(std::max<std::size_t>(source.read_size(), 512) + 4) {}

std::size_t Utf8Source::read_some(std::uint8_t* buffer, std::size_t size) {
  for (;;) {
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
    const int length = sequence_length(at[0]);
    if (length == 0) refuse(not_utf8(at[0]));
    if (length == 1) {
      out[made++] = at[0];
      ++raw_start_;
      count(at[0]);
      if (at[0] == ctrl_z && source_.ctrl_z_ends_input()) past_ctrl_z_ = true;
      continue;
    }
    for (int i = 1; i < length; ++i) {
      if (static_cast<std::size_t>(i) == held) {
        if (at_end) refuse(not_utf8(at[0]) + " (the source ends inside a character)");
        return made;  // the rest of the character is not read yet
      }
      if (!fits(at[0], i, at[i])) refuse(not_utf8(at[0]));
    }
    const auto utf8 = std::string_view(reinterpret_cast<const char*>(at), static_cast<std::size_t>(length));
    const int byte = host::cp437_byte_for(utf8);
    // The glyphs of carriage return, line feed and byte 26 stand for
    // nothing: those bytes would end lines or the source.
    if (byte < 0 || byte == cr || byte == lf || byte == ctrl_z) {
      refuse(host::character_name(code_point(at, length)) + " has no code page 437 byte");
    }
    out[made++] = static_cast<std::uint8_t>(byte);
    raw_start_ += static_cast<std::size_t>(length);
    count(static_cast<std::uint8_t>(byte));
  }
  return made;
}

// Follows the build's line rules: a carriage return ends a line unless it
// comes right after a line feed of the line, and a line feed right after a
// line-ending carriage return is swallowed; NULs are dropped and change
// nothing but the column.
void Utf8Source::count(std::uint8_t byte) {
  const bool swallowed = after_line_end_ && byte == lf && source_.swallows_line_feed();
  after_line_end_ = false;
  if (swallowed) return;
  if (byte == cr && !after_line_feed_) {
    ++line_;
    column_ = 1;
    after_line_end_ = true;
    after_line_feed_ = false;
    return;
  }
  ++column_;
  if (byte != 0) after_line_feed_ = byte == lf;
}

void Utf8Source::refuse(std::string text) const { throw EncodingError{line_, column_, std::move(text)}; }

}  // namespace quillix
