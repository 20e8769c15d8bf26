/*
 * Maps an option's name to an Encoding, and sets up a source's reading so that only UTF-8 puts a
 * decoder over the raw bytes.
 */
#include "format/source_encoding.h"

#include "charset/ascii.h"

namespace quillix {

std::optional<Encoding> encoding_named(std::string_view name) {
  if (charset::equal_ignoring_case(name, "cp437")) return Encoding::cp437;
  if (charset::equal_ignoring_case(name, "utf-8") || charset::equal_ignoring_case(name, "utf8"))
    return Encoding::utf8;
  return std::nullopt;
}

std::string invalid_encoding(std::string_view name) {
  return "invalid encoding '" + std::string(name) + "': give cp437 or utf-8";
}

EncodedSource::EncodedSource(ByteSource& raw, Encoding encoding) : raw_(raw) {
  // For cp437 decoded_ stays empty and bytes() hands out raw itself; raw_ is a reference, so raw
  // must outlive this object.
  if (encoding == Encoding::utf8) decoded_.emplace(raw);
}

}  // namespace quillix
