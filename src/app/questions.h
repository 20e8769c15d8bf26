#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "console/console.h"

namespace quillix {

// One question with a text answer, asked until the answer is acceptable.
std::string ask_text(Console& console, std::string_view prompt);

// One question with a 16-bit whole-number answer, asked until acceptable.
std::int16_t ask_number(Console& console, std::string_view prompt);

}  // namespace quillix
