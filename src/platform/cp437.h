#pragma once
#include <cstdint>
#include <string_view>

namespace quillix::host {

// The UTF-8 form of a byte's code page 437 glyph.
std::string_view cp437_glyph(std::uint8_t byte);

// The byte whose glyph is the given UTF-8 character (a single ASCII byte
// stands for itself), or -1 when code page 437 has no such glyph.
int cp437_byte_for(std::string_view utf8);

}  // namespace quillix::host
