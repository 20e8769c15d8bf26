/*
 * Turns codes into texts by scanning two arrays generated from the macro lists, failures before
 * phrases.
 */
#include "failure/failure_table.h"

#include <array>

namespace quillix {
namespace {

// A text of the table under its code.
struct CodedText {
  std::uint16_t code;
  std::string_view text;
};

constexpr std::uint16_t failure_code(int n) { return static_cast<std::uint16_t>(0x1000 + n); }

constexpr std::array failures{
#define QUILLIX_FAILURE_ROW(name, number, text) KnownFailure{Failure::name, text},
    QUILLIX_FAILURES(QUILLIX_FAILURE_ROW)
#undef QUILLIX_FAILURE_ROW
};

constexpr std::array phrases{
#define QUILLIX_PHRASE_ROW(name, code, text) CodedText{phrase::name, text},
    QUILLIX_PHRASES(QUILLIX_PHRASE_ROW)
#undef QUILLIX_PHRASE_ROW
};

}  // namespace

std::string_view lookup_text(std::uint16_t code) {
  for (const KnownFailure& known : failures) {
    if (failure_code(static_cast<int>(known.failure)) == code) return known.text;
  }
  for (const CodedText& record : phrases) {
    if (record.code == code) return record.text;
  }
  // The call back into the lookup ends there: failure 255 has a row, so its code 0x10FF matches in
  // the first loop.
  return failure_text(Failure::unprintable_error);
}

// The mask keeps the code within 0x1000 to 0x10FF, clear of the phrase codes from 0x8000; 261 is
// looked up as 5.
std::string_view failure_text(int n) { return lookup_text(failure_code(n & 0xFF)); }

std::span<const KnownFailure> known_failures() { return failures; }

}  // namespace quillix
