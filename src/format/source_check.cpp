#include "format/source_check.h"

#include <algorithm>

#include "failure/run_failure.h"
#include "format/byte_source.h"
#include "format/help_file_reader.h"
#include "format/help_format.h"
#include "format/message_table.h"
#include "format/source_reader.h"

namespace quillix {
namespace {

constexpr char cr = '\r';
constexpr char lf = '\n';
constexpr char nul = '\0';
constexpr char ctrl_z = 26;
constexpr long long addressable_bytes = 65536;
constexpr long long largest_signed_offset = 32767;
constexpr std::size_t shown_start = 20;

// The line of the build a raw position falls on, counting the carriage
// returns before it: close enough for an editor to jump to.
long line_of(std::string_view bytes, std::size_t position) {
  return 1 + static_cast<long>(std::count(bytes.begin(), bytes.begin() + static_cast<long>(position), cr));
}

bool is_word_character(char c) {
  return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// "message 3 is" or "messages 3 to 5 are".
std::string range_text(const char* one, const char* many, long first, long last) {
  if (first == last) return std::string(one) + " " + std::to_string(first) + " is";
  return std::string(many) + " " + std::to_string(first) + " to " + std::to_string(last) + " are";
}

// Findings about the bytes themselves: line ends, NULs, byte 26.
void check_bytes(std::string_view bytes, const std::string& file, std::vector<Finding>& findings) {
  const bool has_cr = bytes.find(cr) != std::string_view::npos;
  const std::size_t first_lf = bytes.find(lf);
  if (!has_cr && first_lf != std::string_view::npos) {
    findings.push_back(
        {1, Severity::error,
         "no carriage return: a line feed alone does not end a line, so the whole source is one "
         "line; convert it with: sed 's/$/\\r/' " +
             file + " > " + file + ".crlf"});
  }
  if (const std::size_t z = bytes.find(ctrl_z); z != std::string_view::npos && z + 1 < bytes.size()) {
    const std::string_view rest = bytes.substr(z + 1);
    long lines = static_cast<long>(std::count(rest.begin(), rest.end(), cr));
    if (rest.back() != cr && rest.back() != lf) ++lines;
    findings.push_back({line_of(bytes, z), Severity::warning,
                        "byte 26 ends the source here: the " + std::to_string(rest.size()) +
                            " bytes after it (" + std::to_string(lines) + (lines == 1 ? " line" : " lines") +
                            ") are ignored"});
  }
  const std::string_view read = bytes.substr(0, std::min(bytes.find(ctrl_z), bytes.size()));
  if (const std::size_t first = read.find(nul); first != std::string_view::npos) {
    const auto count = std::count(read.begin(), read.end(), nul);
    findings.push_back(
        {line_of(bytes, first), Severity::note,
         std::to_string(count) + (count == 1 ? " NUL byte is" : " NUL bytes are") + " dropped"});
  }
}

// What a marker line's message starts with, when that is unlikely meant:
// the text starts 3 bytes into the marker line.
void check_marker(std::string_view line, long message, long at, std::vector<Finding>& findings) {
  if (line.size() <= static_cast<std::size_t>(marker_skip)) return;
  // Built by appending: g++ 12 at -O3 warns falsely (-Wrestrict) on "..." + a temporary.
  std::string start(1, '"');
  start += printable_start(line.substr(marker_skip), shown_start);
  start += '"';
  const std::string why = " (its text starts 3 bytes into the marker line)";
  if (line[marker_skip] == ' ') {
    findings.push_back({at, Severity::warning,
                        "message " + std::to_string(message) + " starts with a blank: " + start + why});
  } else if (is_word_character(line[marker_skip - 1]) && is_word_character(line[marker_skip])) {
    findings.push_back({at, Severity::warning,
                        "message " + std::to_string(message) + " starts inside a word: " + start + why});
  }
}

}  // namespace

bool SourceCheck::has(Severity severity) const {
  return std::any_of(findings.begin(), findings.end(),
                     [&](const Finding& f) { return f.severity == severity; });
}

SourceCheck check_source(std::string_view bytes, std::optional<int> count, const std::string& file) {
  SourceCheck check;
  check_bytes(bytes, file, check.findings);
  if (count && (*count < 0 || *count > max_messages)) {
    check.findings.push_back(
        {1, Severity::error, "the count must lie in 0 to 64: quillix stops with \"Illegal function call\""});
  }

  // The lines as the build reads them; first the messages, to know how
  // many entries there are when no count is given.
  std::vector<long> marker_lines;
  long lines = 0;
  {
    BytesSource source(bytes);
    SourceReader reader(source);
    try {
      while (!reader.at_end()) {
        const std::string_view line = reader.read_line();
        ++lines;
        if (!line.empty() && static_cast<std::uint8_t>(line.front()) == marker_byte) {
          marker_lines.push_back(lines);
          check_marker(line, static_cast<long>(marker_lines.size()), lines, check.findings);
        }
        if (line.find(lf) != std::string_view::npos && bytes.find(cr) != std::string_view::npos) {
          check.findings.push_back(
              {lines, Severity::warning,
               "line feed inside the line: only CR LF or CR ends a line, so it is kept as data"});
        }
      }
    } catch (const RunFailure&) {
      check.findings.push_back(
          {lines + 1, Severity::error,
           "line longer than 32,766 bytes: quillix stops with \"Illegal function call\""});
    }
  }
  const long markers = static_cast<long>(marker_lines.size());
  const int entries = count && *count >= 0 && *count <= max_messages
                          ? *count
                          : static_cast<int>(std::min<long>(markers, max_messages));
  if (count && *count >= 0 && *count <= max_messages) {
    if (markers > *count) {
      check.findings.push_back({marker_lines[static_cast<std::size_t>(*count)], Severity::warning,
                                range_text("message", "messages", *count + 1, markers) +
                                    " not reachable with " + std::to_string(*count) +
                                    (*count == 1 ? " entry" : " entries")});
    } else if (markers < *count) {
      check.findings.push_back({1, Severity::note,
                                range_text("entry", "entries", markers + 1, *count) +
                                    " empty: the source has " + std::to_string(markers) +
                                    (markers == 1 ? " message" : " messages")});
    }
  }

  // The table the build would write.
  MessageTable table(static_cast<std::int16_t>(4 * entries));
  {
    BytesSource source(bytes);
    SourceReader reader(source);
    try {
      while (!reader.at_end()) table.add_line(reader.read_line());
    } catch (const RunFailure&) {
      // Found above: the line too long.
    }
  }
  bool unsigned_noted = false;
  for (int k = 1; k <= entries && k <= markers; ++k) {
    const long at = marker_lines[static_cast<std::size_t>(k - 1)];
    if (table.beyond_reach(k)) {
      check.findings.push_back({at, Severity::error,
                                "message " + std::to_string(k) +
                                    " reaches past byte 65,535: quillix stops with "
                                    "\"Overflow\""});
    } else if (!unsigned_noted && table.true_offset(k) > largest_signed_offset) {
      unsigned_noted = true;
      check.findings.push_back({at, Severity::note,
                                "message " + std::to_string(k) + " starts at offset " +
                                    std::to_string(table.true_offset(k)) +
                                    ", above 32,767: an application must read offsets unsigned"});
    }
  }
  std::stable_sort(check.findings.begin(), check.findings.end(),
                   [](const Finding& a, const Finding& b) { return a.line < b.line; });

  SourceSummary& summary = check.summary;
  summary.messages = markers;
  for (int k = 1; k <= markers && k <= max_messages; ++k) {
    const long long length = table.true_length(k);
    summary.smallest = k == 1 ? length : std::min(summary.smallest, length);
    summary.largest = std::max(summary.largest, length);
    summary.total += length;
  }
  summary.source_size = bytes.size();
  summary.help_file_size = table.true_size();
  return check;
}

std::string format_finding(const std::string& file, const Finding& finding) {
  const char* severity = finding.severity == Severity::error     ? "error"
                         : finding.severity == Severity::warning ? "warning"
                                                                 : "note";
  return file + ":" + std::to_string(finding.line) + ": " + severity + ": " + finding.text;
}

std::string format_summary(const std::string& file, const SourceSummary& s) {
  const long long percent = (s.help_file_size * 100 + addressable_bytes / 2) / addressable_bytes;
  std::string text = file + ": " + std::to_string(s.messages) + (s.messages == 1 ? " message" : " messages");
  if (s.messages > 0) {
    text += " of " + std::to_string(s.smallest) + " to " + std::to_string(s.largest) + " bytes (" +
            std::to_string(s.total) + " in all)";
  }
  text += "; source " + std::to_string(s.source_size) + " bytes; help file " +
          std::to_string(s.help_file_size) + " bytes, " + std::to_string(percent) +
          "% of the 65,536 a 16-bit offset reaches";
  return text;
}

}  // namespace quillix
