#pragma once
#include <optional>
#include <string>
#include <string_view>

#include "bytes/byte_source.h"
#include "format/utf8_source.h"

namespace quillix {

// How the bytes of a help source are read: as the code page 437 bytes they
// are, or as UTF-8 text whose characters stand for the bytes of their
// glyphs, with LF or CR LF line ends.
enum class Encoding { cp437, utf8 };

// The encoding an --encoding option names, in any letter case: cp437,
// utf-8 or utf8. Nothing for any other name. Both programs that read help
// sources take their option through this, and say invalid_encoding of a
// name it does not take.
std::optional<Encoding> encoding_named(std::string_view name);
std::string invalid_encoding(std::string_view name);

// A help source as its encoding reads it: the bytes as they are, or
// through a Utf8Source, which keeps the errors it meets.
class EncodedSource {
 public:
  EncodedSource(ByteSource& raw, Encoding encoding);
  EncodedSource(const EncodedSource&) = delete;
  EncodedSource& operator=(const EncodedSource&) = delete;

  ByteSource& bytes() { return decoded_ ? *decoded_ : raw_; }
  // The decoder of a UTF-8 source; none for code page 437.
  const Utf8Source* decoder() const { return decoded_ ? &*decoded_ : nullptr; }
  // Whether the reading so far met an encoding error.
  bool failed() const { return decoded_ && decoded_->failed(); }

 private:
  ByteSource& raw_;
  std::optional<Utf8Source> decoded_;
};

}  // namespace quillix
