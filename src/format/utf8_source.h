#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "bytes/byte_source.h"

namespace quillix {

// A character of a UTF-8 source that no code page 437 byte stands for, or a
// byte that is not UTF-8: where it stands, as the build counts lines (from
// 1) and as an editor counts characters in the line (from 1), and what it is.
struct EncodingError {
  long line;
  long column;
  std::string text;
};

// A help source written in UTF-8, read as the code page 437 bytes whose
// glyphs its characters are: what the help file holds and the application's
// screen shows. Carriage return, line feed and byte 26 come only from
// themselves (never from the glyphs those bytes show), so the lines are the
// ones the author sees. Anything else raises EncodingError from read_some.
// After a byte 26 that ends the source the bytes pass unread as they are.
class Utf8Source final : public ByteSource {
 public:
  explicit Utf8Source(ByteSource& source);

  std::size_t read_some(std::uint8_t* buffer, std::size_t size) override;
  std::size_t read_size() const override { return source_.read_size(); }
  bool ctrl_z_ends_input() const override { return source_.ctrl_z_ends_input(); }
  void check_end_test() override { source_.check_end_test(); }
  bool swallows_line_feed() const override { return source_.swallows_line_feed(); }

 private:
  // Converts the raw bytes held, as far as whole characters go.
  std::size_t convert(std::uint8_t* out, std::size_t size, bool at_end);
  void count(std::uint8_t byte);
  [[noreturn]] void refuse(std::string text) const;

  ByteSource& source_;
  std::vector<std::uint8_t> raw_;
  std::size_t raw_start_ = 0;
  std::size_t raw_end_ = 0;
  bool source_ended_ = false;
  bool past_ctrl_z_ = false;
  // Where the next character stands, as the build's line rules count.
  long line_ = 1;
  long column_ = 1;
  bool after_line_end_ = false;   // a carriage return just ended a line
  bool after_line_feed_ = false;  // the last byte of the line was a line feed
};

}  // namespace quillix
