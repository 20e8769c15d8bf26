#pragma once
#include <algorithm>
#include <string>
#include <vector>

namespace quillix::testing {

// The lines of a help source read a byte at a time, straight from the line
// rules, as an independent reading to compare the build with: CR ends a
// line and takes a LF right after it along, a CR right after a LF is data,
// NULs are dropped and byte 26 ends the source.
inline std::vector<std::string> reference_lines(const std::string& source) {
  std::vector<std::string> lines;
  std::size_t i = 0;
  const std::size_t end = std::min(source.find('\x1a'), source.size());
  while (i < end) {
    std::string line;
    bool after_lf = false;
    while (i < end) {
      const char c = source[i++];
      if (c == '\0') continue;
      if (c == '\r' && !after_lf) {
        if (i < end && source[i] == '\n') ++i;
        break;
      }
      line += c;
      after_lf = c == '\n';
    }
    lines.push_back(line);
  }
  return lines;
}

}  // namespace quillix::testing
