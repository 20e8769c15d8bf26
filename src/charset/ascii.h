#pragma once

namespace quillix {

// The letters a to z as A to Z, every other byte as it is: the only case
// the system knows, whatever the host's locale.
constexpr char ascii_upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

}  // namespace quillix
