#pragma once
#include <string>

namespace quillix::charset {

// A character as a message names it: "U+20AC EURO SIGN", or just "U+20AC"
// for a character outside the small table of names kept here (there is no
// Unicode name database on the host to ask).
std::string character_name(char32_t code);

}  // namespace quillix::charset
