#pragma once
#include <array>
#include <cstdint>
#include <string_view>

#include "format/help_format.h"

namespace quillix {

// Whether a line of the source is a marker line, which starts a message.
inline bool is_marker_line(std::string_view line) {
  return !line.empty() && static_cast<std::uint8_t>(line.front()) == marker_byte;
}

// The arithmetic of the copy pass, line by line: where the next line is
// written, and where the text of the message being read starts and how
// long it is. A message's text starts 3 bytes into its marker line and
// runs through the last byte of its last text line: a marker line alone
// gives a message of length 0. Text above the first marker line counts as
// a message too. The figures are true, never wrapped.
class MessageFigures {
 public:
  explicit MessageFigures(long long position) : position_(position) {}

  // Accounts for one line as the build writes it, with its CR LF; true
  // when it is a marker line.
  bool add_line(std::string_view line) {
    const auto length = static_cast<long long>(line.size());
    const bool marker = is_marker_line(line);
    if (marker) {
      text_start_ = position_ + marker_skip;
      running_ = length - 1;  // from the text's start through the CR LF
      length_ = 0;
    } else {
      running_ += length + 2;
      length_ = running_ - 2;
    }
    position_ += length + 2;
    return marker;
  }

  // Where the next line is written.
  long long position() const { return position_; }
  // Where the message being read starts, and how long its text is so far.
  long long text_start() const { return text_start_; }
  long long length() const { return length_; }

 private:
  long long position_;
  long long text_start_ = 0;
  long long running_ = 0;
  long long length_ = 0;
};

// The working state of the copy pass: its figures and the 65-slot offset
// and length tables (slot 0 takes the text above the first marker line).
// The table's 16-bit entries are the low 16 bits of the true figures, as a
// 16-bit position and length that wrap without any overflow test would
// have them. The true figures keep an entry that cannot address its text
// from being written.
class MessageTable {
 public:
  explicit MessageTable(std::int16_t first_position);

  // Accounts for one copied line.
  void add_line(std::string_view line) {
    if (figures_.add_line(line)) {
      ++marker_count_;
      if (marker_count_ < slots) offsets_[marker_count_] = figures_.text_start();
    }
    if (marker_count_ < slots) lengths_[marker_count_] = figures_.length();
  }

  TableEntry entry(int k) const;
  // True when message k has a byte beyond what a 16-bit offset reaches.
  bool beyond_reach(int k) const;

  // How many marker lines there were: the count of a build not given one.
  long marker_count() const { return marker_count_; }

 private:
  static constexpr int slots = max_messages + 1;

  MessageFigures figures_;
  std::array<long long, slots> offsets_{};
  std::array<long long, slots> lengths_{};
  long marker_count_ = 0;
};

}  // namespace quillix
