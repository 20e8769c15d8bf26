#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "bytes/byte_source.h"

namespace quillix {

// At most this many findings about single lines are listed, of each kind
// (the check's own, the encoding errors of a UTF-8 source, what a recovery
// cannot give back); a note says how many more there are.
inline constexpr std::size_t listed_line_findings = 1000;

// A character of a UTF-8 source that gives no byte of the help file, or a
// byte that is not UTF-8: where it stands as an editor shows it (the line
// from 1; the column from 1, in bytes of the line as saved, as vim and GCC
// count them), and why.
struct EncodingError {
  long line;
  long column;
  std::string text;
};

// The length of the UTF-8 character at the start of bytes (1 to 4), or 0
// when the bytes there are not one (a stray or overlong byte, a surrogate,
// a character cut short).
std::size_t utf8_character_length(std::string_view bytes);
// The code point of a whole UTF-8 character.
char32_t utf8_code_point(std::string_view character);

// A help source written in UTF-8, as a Linux editor saves it, read as the
// code page 437 bytes whose glyphs its characters are: what the help file
// holds and the application's screen shows. A line feed, or a carriage
// return with a line feed, ends a line and is handed on as CR LF, the line
// end the build reads, so the lines are the ones the editor shows.
//
// Nothing stands for bytes 10, 13 and 26, which end lines or the source:
// their glyphs are errors, and so are a carriage return alone, a byte order
// mark, a character without a code page 437 glyph and a byte that is not
// UTF-8. Each error is kept with its place and the reading goes on (a
// character as '?', a carriage return or a byte order mark as nothing), so
// that one reading finds them all. A byte 26 that ends the source is handed
// on, and everything after it passes unread.
//
// The bytes come a line at a time: a read ends with the CR LF of its line.
// So while a reader takes a line, where each of its bytes stands in the
// source is at hand (column_at). Of a line it hands out no more than one
// byte past what the build takes (NULs aside): the build stops there, and
// nothing after it is read, so the errors met are the same however the
// source is read.
class Utf8Source final : public ByteSource {
 public:
  explicit Utf8Source(ByteSource& source);

  std::size_t read_some(std::uint8_t* buffer, std::size_t size) override;
  std::size_t read_size() const override { return source_.read_size(); }
  bool ctrl_z_ends_input() const override { return source_.ctrl_z_ends_input(); }
  void check_end_test() override { source_.check_end_test(); }
  // Its line ends are CR LF, each read whole as one.
  bool swallows_line_feed() const override { return true; }

  bool failed() const { return !errors_.empty(); }
  // The first listed_line_findings errors, in the order of the source, and
  // how many more there were, from where.
  const std::vector<EncodingError>& errors() const { return errors_; }
  std::uint64_t unlisted_errors() const { return unlisted_; }
  long first_unlisted_line() const { return first_unlisted_line_; }

  // The column in the source (from 1, in bytes) of the byte handed out at
  // offset (from 0) in the line last handed out: its first byte's, for a
  // character of several. offset may be the line's length: where its end
  // stands.
  long column_at(std::size_t offset) const;

 private:
  // From a decoded offset of the line on, the source has this many bytes
  // more than were handed out.
  struct Shift {
    std::size_t offset;
    std::uint64_t extra;
  };

  // Converts the raw bytes held, as far as whole characters go and up to
  // the end of a line.
  std::size_t convert(std::uint8_t* out, std::size_t size, bool at_end);
  // Takes width bytes of the source: handed out as one byte, dropped, or
  // ending the line.
  void hand_out(std::uint8_t* out, std::size_t& made, std::uint8_t byte, std::size_t width);
  void drop(std::size_t width);
  void end_line(std::size_t width);
  void refuse(std::string text);
  void shifted();

  ByteSource& source_;
  std::vector<std::uint8_t> raw_;
  std::size_t raw_start_ = 0;
  std::size_t raw_end_ = 0;
  bool source_ended_ = false;
  bool past_ctrl_z_ = false;
  bool line_feed_owed_ = false;  // the CR of a line end went out alone
  bool line_too_long_ = false;   // a line went past what the build takes: nothing more is read
  bool new_line_ = false;        // a line end went out: the next byte starts a line

  // Where the next byte of the source stands.
  long line_ = 1;
  long column_ = 1;
  // The line being handed out: its bytes so far and its shifts.
  std::size_t line_offset_ = 0;
  std::size_t line_stored_ = 0;  // its bytes but NULs, which the reader stores
  std::uint64_t line_extra_ = 0;
  std::vector<Shift> shifts_;

  std::vector<EncodingError> errors_;
  std::uint64_t unlisted_ = 0;
  long first_unlisted_line_ = 0;
};

}  // namespace quillix
