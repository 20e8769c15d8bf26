#pragma once
#include <cstdint>
#include <string_view>

#include "failure/run_failure.h"

namespace quillix {

// Codes of the fixed phrases; failure texts are 0x1000 plus the number.
namespace phrase {
inline constexpr std::uint16_t redo_from_start = 0x8000;
inline constexpr std::uint16_t hit_any_key = 0x8007;
inline constexpr std::uint16_t in = 0x8008;
inline constexpr std::uint16_t module = 0x800B;
inline constexpr std::uint16_t at_address = 0x800C;
inline constexpr std::uint16_t break_text = 0x800D;
}  // namespace phrase

// Looks a code up in the failure table. A code with no text of its own
// gives the text of failure 255, "Unprintable error".
std::string_view lookup_text(std::uint16_t code);

// The text of failure number n (any number: one without a text of its own
// is "Unprintable error").
std::string_view failure_text(int n);
inline std::string_view failure_text(Failure failure) { return failure_text(static_cast<int>(failure)); }

}  // namespace quillix
