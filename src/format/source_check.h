#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "bytes/byte_source.h"
#include "format/source_encoding.h"
#include "format/source_reader.h"
#include "format/utf8_source.h"

namespace quillix {

// What a help source will give, told before it is built: the ways its
// bytes, its marker lines and a message count do not give what the person
// writing the help most likely means.
enum class Severity { error, warning, note };

// Where a finding stands: the line from 1, as the build counts lines (for a
// UTF-8 source the lines the editor shows), and the column from 1, in bytes
// of the line as saved (as vim and GCC count them): the byte the finding
// names, or the line's first for a finding about the line.
// What a finding stands for beyond the check's advice: a character the
// encoding does not take, or where quillix itself stops with a failure. A
// build without the check still tells these.
enum class Blocking { none, encoding, stop };

struct Finding {
  long line;
  long column;
  Severity severity;
  std::string text;
  Blocking blocking = Blocking::none;
};

struct SourceSummary {
  long messages = 0;
  long long smallest = 0;  // text bytes of the smallest message, of the largest, of all
  long long largest = 0;
  long long total = 0;
  std::uint64_t source_size = 0;
  long long help_file_size = 0;  // table and body
};

struct SourceCheck {
  std::vector<Finding> findings;  // in the order of their places
  SourceSummary summary;
  bool has(Severity severity) const;
};

// Of the findings about single lines (line feeds in a line, marker lines,
// empty messages) and of the encoding errors, listed_line_findings each are
// listed (utf8_source.h); a note says how many more there are. The findings
// about the whole source are always listed.

// Checks a help source as the build reads it in the encoding, line by
// line, against a message count when one is given (else against as many
// entries as it has messages, at most 64). Every encoding error of a UTF-8
// source is an error among the findings. Memory stays the same whatever the
// source. The check stops where the build would: at a line too long, or at
// a byte 26 (after which a source of known size, a regular file, is only
// counted). size is that size, or none for a pipe or a device. file is the
// name the conversion advice uses. This is the one check: quillix-build and
// quillix-inspect --check both print its findings.
SourceCheck check_source(ByteSource& source, std::optional<std::uint64_t> size, std::optional<int> count,
                         const std::string& file, Encoding encoding = Encoding::cp437);
// The same check made as the build copies the lines, so that the source is
// read once for both: the build reads the source through source() (its
// bytes as the encoding reads them) and shows the pass every line
// (copy_lines in help_layout.h), then finish() gives the findings. A build
// that stops at a line too long or at an offset past what an entry reaches
// has the check's finding for it; one whose source has an encoding error
// has an error for each.
class SourceCheckPass final : public LineObserver {
 public:
  SourceCheckPass(ByteSource& source, std::optional<std::uint64_t> size, std::optional<int> count,
                  const std::string& file, Encoding encoding = Encoding::cp437);
  ~SourceCheckPass() override;
  SourceCheckPass(const SourceCheckPass&) = delete;
  SourceCheckPass& operator=(const SourceCheckPass&) = delete;

  ByteSource& source();
  void line_read(std::string_view line, const SourceReader& reader) override;
  void source_ended(const SourceReader& reader) override;
  void line_too_long(const SourceReader& reader) override;
  SourceCheck finish();

 private:
  struct State;
  std::unique_ptr<State> state_;
};

// The same on bytes in memory.
SourceCheck check_source(std::string_view bytes, std::optional<int> count, const std::string& file,
                         Encoding encoding = Encoding::cp437);

// The encoding errors a UTF-8 source's reading met, as findings: an error
// at the place of each listed one, and a note of how many more there were.
std::vector<Finding> encoding_findings(const Utf8Source& decoded);

// A name as a shell reads it back: as it is when no character of it means
// anything to a shell, else in single quotes, a quote as '\'' and control
// characters as $'\n' or $'\033' (as GNU tools quote names for the shell).
std::string shell_quoted(std::string_view name);

// The name the conversion advice writes the converted source to: in the
// same folder, a last part quillix takes as a help source (at most eight
// characters before the one dot, none it refuses), and never the source's.
std::string converted_name(std::string_view name);

}  // namespace quillix
