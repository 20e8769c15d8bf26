#pragma once
#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace quillix::testing {

// Waits, up to a generous limit, until the condition holds; false when it
// never did. The terminal harnesses poll their screens through it.
inline bool wait_until(const std::function<bool()>& condition) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (std::chrono::steady_clock::now() < deadline) {
    if (condition()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return false;
}

// Row number (from 1) of a screen read back as rows; empty past its end.
inline std::string row_of(const std::vector<std::string>& rows, int row) {
  return row >= 1 && row <= static_cast<int>(rows.size()) ? rows[static_cast<std::size_t>(row - 1)] : "";
}

// Whether some row shows the text.
inline bool shows(const std::vector<std::string>& rows, const std::string& text) {
  for (const std::string& line : rows) {
    if (line.find(text) != std::string::npos) return true;
  }
  return false;
}

}  // namespace quillix::testing
