#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace quillix {

// A converted answer and the index just after what the conversion took.
template <typename T>
struct Converted {
  T value;
  std::size_t end;
};

// The text rule: leading blanks skipped; a text in double quotes is kept
// exactly up to the closing quote (consumed) or the end; otherwise the text
// runs to the first comma or the end, trailing blanks removed.
Converted<std::string> convert_text(std::string_view line);

// The whole-number rule: &H hexadecimal, &O or & octal (16-bit patterns), or
// a decimal number with blanks ignored inside, rounded half to even when it
// has a point or an exponent, with an optional type suffix. Raises
// "Overflow" or "Type mismatch".
Converted<std::int16_t> convert_number(std::string_view line);

// True when only blanks stand from index to the end of the line.
bool only_blanks_after(std::string_view line, std::size_t index);

}  // namespace quillix
