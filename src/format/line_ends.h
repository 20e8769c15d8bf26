#pragma once
#include <cstdint>

#include "format/source_encoding.h"

namespace quillix {

// Where the lines of a help source end, byte by byte: the one rule of the
// line ends, for the reader and for whatever counts lines the reader does
// not read.
//
// Read as code page 437, the build's own reading: a CR ends a line, and a
// LF right after it belongs to that line end on a file that swallows it;
// any other LF is data, and so is a CR that directly follows such a LF or
// run of LFs. Read as UTF-8, as a Linux editor saves it: a LF ends a line,
// with the CR right before it if there is one; a CR alone ends nothing.
//
// NUL bytes, which the reader drops, are not given to it.
class LineEnds {
 public:
  enum class Role { data, line_end, in_line_end };

  explicit LineEnds(Encoding encoding, bool swallows_line_feed = true)
      : utf8_(encoding == Encoding::utf8), swallows_line_feed_(swallows_line_feed) {}

  // Takes the next byte and says what it is. In UTF-8 a CR is data until
  // the LF after it ends the line.
  Role take(std::uint8_t byte) {
    if (joins_line_end(byte)) {
      cr_ended_ = false;
      return Role::in_line_end;
    }
    const bool ends = utf8_ ? byte == lf : byte == cr && !after_line_feed_;
    cr_ended_ = ends && !utf8_;
    after_line_feed_ = !utf8_ && byte == lf;
    at_line_start_ = ends;
    return ends ? Role::line_end : Role::data;
  }

  // Whether byte, taken next, would belong to the line end just taken: a
  // LF right after a line-ending CR, on a file that swallows it.
  bool joins_line_end(std::uint8_t byte) const { return cr_ended_ && swallows_line_feed_ && byte == lf; }

  // A new line starts here: the one before ended where this rule did not
  // see it (a line the reader took whole by itself).
  void start_line() {
    after_line_feed_ = false;
    cr_ended_ = false;
    at_line_start_ = true;
  }

  // Whether the bytes taken so far end with a whole line end: nothing of a
  // line taken after it.
  bool at_line_start() const { return at_line_start_; }

 private:
  static constexpr std::uint8_t lf = 10;
  static constexpr std::uint8_t cr = 13;

  bool utf8_;
  bool swallows_line_feed_;
  bool after_line_feed_ = false;  // code page 437: the byte last taken is a LF of the line
  bool cr_ended_ = false;         // code page 437: the byte last taken is a line-ending CR
  bool at_line_start_ = true;
};

}  // namespace quillix
