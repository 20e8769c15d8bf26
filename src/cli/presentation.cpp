/*
 * Makes the one-line texts the programs show: file names, findings, a source's summary and the
 * verdict on a help file. Each function builds and returns a string from its arguments alone, and
 * writing it out is left to the caller. Findings and summaries pass the file name through
 * shown_name, while describe takes its names as given. No line feed is added at the end.
 */
#include "cli/presentation.h"

#include <algorithm>
#include <cstdio>

#include "format/help_format.h"

namespace quillix::cli {

std::string shown_name(std::string_view name) {
  const bool control = std::any_of(name.begin(), name.end(), [](char c) {
    // Without the cast, bytes of 128 and above would be negative where char is signed, count as
    // below 32, and get every UTF-8 name quoted.
    const auto byte = static_cast<unsigned char>(c);
    return byte < 32 || byte == 127;
  });
  return control ? shell_quoted(name) : std::string(name);
}

// Only the exact text "-" is replaced; "./-" remains a file's name.
std::string source_name(const std::string& given) { return given == "-" ? standard_input_name : given; }

std::string format_finding(const std::string& file, const Finding& finding) {
  const char* severity = finding.severity == Severity::error     ? "error"
                         : finding.severity == Severity::warning ? "warning"
                                                                 : "note";
  return shown_name(file) + ":" + std::to_string(finding.line) + ":" + std::to_string(finding.column) + ": " +
         severity + ": " + finding.text;
}

std::string format_summary(const std::string& file, const SourceSummary& s) {
  // Adding half the divisor rounds to the nearest percent: with 65,536 addressable bytes, a file
  // of 10,400 gives 16, where plain division would give 15. A larger file shows more than 100.
  const long long percent = (s.help_file_size * 100 + addressable_bytes / 2) / addressable_bytes;
  std::string text =
      shown_name(file) + ": " + std::to_string(s.messages) + (s.messages == 1 ? " message" : " messages");
  // With no messages there is no smallest or largest to tell, so the sizes are left out.
  if (s.messages > 0) {
    text += " of " + std::to_string(s.smallest) + " to " + std::to_string(s.largest) + " bytes (" +
            std::to_string(s.total) + " in all)";
  }
  text += "; source " + std::to_string(s.source_size) + " bytes; help file " +
          std::to_string(s.help_file_size) + " bytes, " + std::to_string(percent) +
          "% of the 65,536 a 16-bit offset reaches";
  return text;
}

std::string describe(const Verdict& v, const std::string& file, const std::string& source, int count) {
  const auto number = [](std::uint64_t n) { return std::to_string(n); };
  switch (v.kind) {
    case Verdict::Kind::as_built:
      return file + ": as quillix builds it from " + source + " with " + std::to_string(count) + " entries";
    case Verdict::Kind::build_stops:
      return file + ": quillix stops with failure " + std::to_string(v.failure) + " on " + source + " with " +
             std::to_string(count) + " entries";
    case Verdict::Kind::entry_differs:
      // The position counts bytes from the table's start, and entries are numbered from 1. With
      // entries of 4 bytes, position 6 is entry 2, and its remainder of 2 makes it the length.
      return file + ": entry " + number(v.position / table_entry_size + 1) +
             (v.position % table_entry_size < 2 ? " offset" : " length") + " is " +
             std::to_string(v.file_value) + ", " + source + " gives " + std::to_string(v.built_value);
    case Verdict::Kind::body_differs: {
      char bytes[64];
      std::snprintf(bytes, sizeof bytes, " is 0x%02X, ", v.file_value);
      // Copies the buffer into text before the next snprintf writes over it.
      std::string text = file + ": body byte at position " + number(v.position) + bytes + source;
      std::snprintf(bytes, sizeof bytes, " gives 0x%02X", v.built_value);
      return text + bytes;
    }
    case Verdict::Kind::sizes_differ:
      return file + ": " + number(v.file_size) + " bytes, " + source + " gives " + number(v.built_size);
    case Verdict::Kind::built_is_larger:
      return file + ": " + number(v.file_size) + " bytes, " + source + " gives more";
    // The built size stands in both places: the file's own size is given only as being more than
    // that.
    case Verdict::Kind::file_is_larger:
      return file + ": more than " + number(v.built_size) + " bytes, " + source + " gives " +
             number(v.built_size);
    case Verdict::Kind::not_encoded:
      return file + ": " + source + " holds " + std::to_string(v.file_value) +
             (v.file_value == 1 ? " encoding error" : " encoding errors") +
             ": quillix-build makes nothing of it";
  }
  // Reached only by a kind that no case above handles, since every case returns.
  return file;
}

}  // namespace quillix::cli
