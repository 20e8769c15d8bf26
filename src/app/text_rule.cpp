/*
 * Turns a typed line into text and tells where the conversion stopped, so that the caller can
 * refuse an answer with anything but blanks behind it.
 */
#include "app/answer_rules.h"

namespace quillix {

bool only_blanks_after(std::string_view line, std::size_t index) {
  for (std::size_t i = index; i < line.size(); ++i) {
    if (line[i] != ' ') return false;
  }
  return true;
}

Converted<std::string> convert_text(std::string_view line) {
  std::size_t i = 0;
  while (i < line.size() && line[i] == ' ') ++i;
  if (i < line.size() && line[i] == '"') {
    const std::size_t start = i + 1;
    const std::size_t close = line.find('"', start);
    if (close == std::string_view::npos) return {std::string(line.substr(start)), line.size()};
    return {std::string(line.substr(start, close - start)), close + 1};
  }
  const std::size_t comma = line.find(',', i);
  const std::size_t end = comma == std::string_view::npos ? line.size() : comma;
  std::string_view text = line.substr(i, end - i);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  // The end stays on the comma itself: for a line of a ,b the text is "a" and the end 2, so
  // only_blanks_after finds the comma and the question is asked again.
  return {std::string(text), end};
}

}  // namespace quillix
