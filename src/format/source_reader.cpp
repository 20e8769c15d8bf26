#include "format/source_reader.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <optional>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "failure/run_failure.h"
#include "format/help_format.h"

namespace quillix {
namespace {

constexpr std::uint8_t nul = 0;
constexpr std::uint8_t lf = 10;
constexpr std::uint8_t cr = 13;
constexpr std::uint8_t ctrl_z = 26;

// Bytes that end a plain run of line data.
constexpr bool is_special(std::uint8_t b) { return b == nul || b == lf || b == cr || b == ctrl_z; }

// The bytes that the bits of one line-break mask stand for.
constexpr std::size_t mask_bytes = 64;
// A line that runs past this many bytes is searched for its end.
constexpr std::size_t long_line = 2 * mask_bytes;

// A mask of the CR and LF bytes among the size bytes at bytes, at most 64:
// bit i is set when byte i is one of them. Most help lines are short, so
// one mask finds the ends of a line or two at the cost of one look at
// their bytes, where a search for each line would pay for its start.
std::uint64_t line_break_mask(const std::uint8_t* bytes, std::size_t size) {
  std::uint64_t mask = 0;
#if defined(__SSE2__)
  if (size == mask_bytes) {
    const __m128i crs = _mm_set1_epi8(static_cast<char>(cr));
    const __m128i lfs = _mm_set1_epi8(static_cast<char>(lf));
    const auto sixteen = [&](std::size_t at) {
      __m128i chunk;
      std::memcpy(&chunk, bytes + at, sizeof chunk);
      const int found =
          _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(chunk, crs), _mm_cmpeq_epi8(chunk, lfs)));
      return static_cast<std::uint64_t>(static_cast<std::uint16_t>(found)) << at;
    };
    return sixteen(0) | sixteen(16) | sixteen(32) | sixteen(48);
  }
#endif
  for (std::size_t i = 0; i < size; ++i) {
    if (bytes[i] == cr || bytes[i] == lf) mask |= std::uint64_t{1} << i;
  }
  return mask;
}

// Where the first CR or LF stands among the size bytes at bytes, or size,
// through libc's memchr, which is quicker than the masks over a long run:
// the CR first, then any LF before it.
std::size_t line_break_by_search(const std::uint8_t* bytes, std::size_t size) {
  const void* cr_found = std::memchr(bytes, cr, size);
  const std::size_t end = cr_found == nullptr
                              ? size
                              : static_cast<std::size_t>(static_cast<const std::uint8_t*>(cr_found) - bytes);
  const void* lf_found = std::memchr(bytes, lf, end);
  return lf_found == nullptr ? end
                             : static_cast<std::size_t>(static_cast<const std::uint8_t*>(lf_found) - bytes);
}

}  // namespace

SourceReader::SourceReader(ByteSource& file)
    : file_(file),
      buffer_(std::make_unique_for_overwrite<std::uint8_t[]>(std::max<std::size_t>(file.read_size(), 512))),
      read_size_(file.read_size()),
      ctrl_z_ends_(file.ctrl_z_ends_input()),
      swallows_line_feed_(file.swallows_line_feed()),
      line_ends_(Encoding::cp437, swallows_line_feed_) {}

bool SourceReader::fill() {
  if (ended_) return false;
  if (position_ < filled_) return true;
  position_ = 0;
  filled_ = file_.read_some(buffer_.get(), read_size_);
  if (filled_ == 0) ended_ = true;
  // Most sources hold no NUL and no byte 26: a buffer without them is
  // scanned for carriage returns and line feeds alone.
  holds_nul_ = std::memchr(buffer_.get(), nul, filled_) != nullptr;
  holds_ctrl_z_ = std::memchr(buffer_.get(), ctrl_z, filled_) != nullptr;
  return filled_ > 0;
}

// The next byte without taking it; no_byte at the end, where a byte 26 on
// a file that treats it as the end also counts (and ends it for good).
int SourceReader::peek_byte() {
  if (!fill()) return no_byte;
  std::uint8_t b = buffer_[position_];
  if (b == ctrl_z && ctrl_z_ends_) {
    ended_ = true;
    return no_byte;
  }
  return b;
}

bool SourceReader::at_end() {
  file_.check_end_test();
  return peek_byte() == no_byte;
}

// Copies the bytes up to the next special byte into the line in one go.
void SourceReader::store_plain_run() {
  const std::uint8_t* start = buffer_.get() + position_;
  const std::uint8_t* stop = buffer_.get() + filled_;
  const std::uint8_t* end = stop;
  const auto narrow_to = [&](std::uint8_t b) {
    const void* found = std::memchr(start, b, static_cast<std::size_t>(end - start));
    if (found != nullptr) end = static_cast<const std::uint8_t*>(found);
  };
  narrow_to(cr);
  narrow_to(lf);
  if (holds_nul_) narrow_to(nul);
  if (holds_ctrl_z_) narrow_to(ctrl_z);
  if (line_.size() + static_cast<std::size_t>(end - start) > longest_source_line) {
    // What the line holds when it stops is its first bytes up to the
    // limit, however the reads fell.
    line_.append(reinterpret_cast<const char*>(start), longest_source_line - line_.size());
    raise_failure(Failure::illegal_function_call);
  }
  line_.append(reinterpret_cast<const char*>(start), static_cast<std::size_t>(end - start));
  position_ += static_cast<std::size_t>(end - start);
}

// The common case: the whole line and its CR LF lie in the buffer with
// nothing in it but plain bytes, so it is handed out where it stands.
bool SourceReader::take_whole_line(std::string_view& line) {
  if (!fill()) return false;
  const std::optional<std::size_t> length = plain_line_in_buffer();
  if (!length) return false;
  line = std::string_view(reinterpret_cast<const char*>(buffer_.get()) + position_, *length);
  nul_runs_.clear();
  position_ += *length + 1;
  if (swallows_line_feed_ && buffer_[position_] == lf) ++position_;
  ended_by_carriage_return_ = true;
  return true;
}

// The lines of the buffer that end in CR LF, from the position on, taken
// only while no refill is needed to see them, so that the lines taken one
// after the other stand side by side in the buffer. Each line is plain (the
// buffer holds no NUL and no byte 26) and its first CR or LF is a CR with a
// LF right after it.
std::size_t SourceReader::find_crlf_lines(std::span<std::size_t> ends) const {
  if (ended_ || !swallows_line_feed_ || holds_nul_ || holds_ctrl_z_) return 0;
  const std::uint8_t* bytes = buffer_.get();
  const std::size_t filled = filled_;
  std::size_t at = position_;  // where the next line starts
  std::size_t found = 0;
  // The mask of the bytes from block on; its bits below at are cleared.
  std::size_t block = at;
  const auto mask_at = [&](std::size_t from) {
    return from >= filled ? 0 : line_break_mask(bytes + from, std::min(mask_bytes, filled - from));
  };
  std::uint64_t mask = mask_at(block);
  while (found < ends.size()) {
    while (mask == 0) {
      block += mask_bytes;
      if (block >= filled) return found;  // the line runs past the buffer
      // A long line: its end is searched for, and the next mask starts there.
      if (block - at >= long_line) block += line_break_by_search(bytes + block, filled - block);
      mask = mask_at(block);
    }
    const std::size_t end = block + static_cast<std::size_t>(std::countr_zero(mask));
    if (end + 1 >= filled || bytes[end] != cr || bytes[end + 1] != lf || end - at > longest_source_line)
      break;
    ends[found++] = end;
    at = end + 2;
    if (at - block >= mask_bytes) {
      block = at;
      mask = mask_at(block);
    } else {
      mask &= ~std::uint64_t{0} << (at - block);
    }
  }
  return found;
}

// The length of the line that starts at the position when it is plain (no
// NUL, no byte 26, no LF in it, not too long) and its CR and the byte after
// that CR both lie in the buffer; nothing otherwise.
std::optional<std::size_t> SourceReader::plain_line_in_buffer() const {
  if (holds_nul_ || holds_ctrl_z_) return std::nullopt;
  const std::uint8_t* start = buffer_.get() + position_;
  const auto available = filled_ - position_;
  const auto* end = static_cast<const std::uint8_t*>(std::memchr(start, cr, available));
  if (end == nullptr) return std::nullopt;
  const auto length = static_cast<std::size_t>(end - start);
  if (length + 1 >= available || length > longest_source_line)
    return std::nullopt;  // the byte after CR unseen
  if (std::memchr(start, lf, length) != nullptr) return std::nullopt;
  return length;
}

std::string_view SourceReader::read_line() {
  if (std::string_view line; take_whole_line(line)) return line;
  line_.clear();
  nul_runs_.clear();
  line_ends_.start_line();
  for (;;) {
    int b = peek_byte();
    if (b == no_byte) {
      ended_by_carriage_return_ = false;
      return line_;
    }
    if (!is_special(static_cast<std::uint8_t>(b))) {
      line_ends_.take(static_cast<std::uint8_t>(b));  // a run of data, as its first byte is
      store_plain_run();
      continue;
    }
    ++position_;
    if (b == nul) {
      ++dropped_nuls_;
      if (!nul_runs_.empty() && nul_runs_.back().position == line_.size()) {
        ++nul_runs_.back().count;
      } else {
        nul_runs_.push_back({line_.size(), 1});
      }
      continue;
    }
    if (line_ends_.take(static_cast<std::uint8_t>(b)) == LineEnds::Role::line_end) {
      const int next = peek_byte();
      if (next != no_byte && line_ends_.joins_line_end(static_cast<std::uint8_t>(next))) ++position_;
      ended_by_carriage_return_ = true;
      return line_;
    }
    if (line_.size() == longest_source_line) raise_failure(Failure::illegal_function_call);
    line_.push_back(static_cast<char>(b));
  }
}

std::size_t SourceReader::input_offset(std::size_t position) const {
  std::uint64_t offset = position;
  for (const NulRun& run : nul_runs_) {
    if (run.position > position) break;
    offset += run.count;
  }
  return static_cast<std::size_t>(offset);
}

std::optional<std::size_t> SourceReader::first_nul_offset() const {
  if (nul_runs_.empty()) return std::nullopt;
  return nul_runs_.front().position;
}

}  // namespace quillix
