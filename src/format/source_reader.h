#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "bytes/byte_source.h"
#include "format/line_ends.h"

namespace quillix {

// Reads the help source as lines, their ends as LineEnds finds them in code
// page 437 (a CR ends a line and swallows one LF right after it). NULs are
// dropped, byte 26 is the end on a file that treats it so, and the physical
// end ends the last line. The lines that are plain bytes ending in CR LF,
// most of them, are found by a quicker search that the rule agrees with.
class SourceReader {
 public:
  explicit SourceReader(ByteSource& file);

  // The end-of-file test: true once the end has been met; otherwise looks
  // one byte ahead, and no byte or a byte 26 makes it true for good.
  bool at_end();

  // Reads the next line; a line longer than 32,766 bytes raises
  // "Illegal function call". The result stays valid until the next call.
  std::string_view read_line();

  // The common case, many lines at a time: the lines that lie whole in the
  // buffer, each ending in CR LF, with nothing in them but plain bytes.
  // Each is handed to on_line, as read_line would give it; all of them,
  // their CR LF included, come back as one run of bytes, which is exactly
  // what the build writes for them. Empty when the next line is not such a
  // line. The result stays valid until the next call.
  template <typename OnLine>
  std::string_view take_crlf_lines(OnLine&& on_line) {
    const std::size_t first = position_;
    const char* bytes = reinterpret_cast<const char*>(buffer_.get());
    // The line ends are found a batch at a time in one tight loop, then
    // handed out in order, the reader standing after each line as it goes.
    std::array<std::size_t, crlf_batch> ends;
    for (;;) {
      const std::size_t found = find_crlf_lines(ends);
      if (found == 0) break;
      nul_runs_.clear();
      ended_by_carriage_return_ = true;
      for (std::size_t i = 0; i < found; ++i) {
        const std::string_view line(bytes + position_, ends[i] - position_);
        position_ = ends[i] + 2;
        on_line(line);
      }
      if (found < crlf_batch) break;
    }
    return {bytes + first, position_ - first};
  }

  // How many NUL bytes the lines read so far have dropped: a NUL belongs
  // to the line whose reading takes it.
  std::uint64_t dropped_nuls() const { return dropped_nuls_; }
  // Whether the line last read ended with a carriage return; else the end
  // of the source ended it.
  bool ended_by_carriage_return() const { return ended_by_carriage_return_; }
  // What a line whose reading raised "Illegal function call" had stored:
  // its first 32,766 bytes.
  std::string_view stored_before_failure() const { return line_; }
  // Where the byte at position (from 0) of the line last read stood among
  // the bytes the reader took for that line: its dropped NUL bytes count.
  // position may be the line's length, where its end stood.
  std::size_t input_offset(std::size_t position) const;
  // Where the line last read dropped its first NUL byte, if it dropped any.
  std::optional<std::size_t> first_nul_offset() const;

 private:
  static constexpr int no_byte = -1;
  static constexpr std::size_t crlf_batch = 128;
  // NUL bytes dropped before the byte at position of the line.
  struct NulRun {
    std::size_t position;
    std::uint64_t count;
  };
  bool fill();
  int peek_byte();
  void store_plain_run();
  bool take_whole_line(std::string_view& line);
  // Where the CR of each of the next lines that take_crlf_lines hands out
  // stands in the buffer, as many as ends holds; returns how many.
  std::size_t find_crlf_lines(std::span<std::size_t> ends) const;
  std::optional<std::size_t> plain_line_in_buffer() const;

  ByteSource& file_;
  // Not cleared when made: only the bytes a read filled are looked at.
  std::unique_ptr<std::uint8_t[]> buffer_;
  std::size_t read_size_;
  bool ctrl_z_ends_;
  bool swallows_line_feed_;
  LineEnds line_ends_;
  bool holds_nul_ = false;
  bool holds_ctrl_z_ = false;
  std::size_t position_ = 0;
  std::size_t filled_ = 0;
  bool ended_ = false;
  std::uint64_t dropped_nuls_ = 0;
  bool ended_by_carriage_return_ = false;
  std::string line_;
  // One run for each position: a line holds at most as many as it holds bytes.
  std::vector<NulRun> nul_runs_;
};

// What else looks at the lines as the build copies them (the source check,
// so that one reading of the source serves both): every line as it is
// read, then the end of the source, or the line too long that stops it.
class LineObserver {
 public:
  virtual ~LineObserver() = default;
  virtual void line_read(std::string_view line, const SourceReader& reader) = 0;
  virtual void source_ended(const SourceReader& reader) = 0;
  virtual void line_too_long(const SourceReader& reader) = 0;
};

}  // namespace quillix
