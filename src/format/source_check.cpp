#include "format/source_check.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>

#include "bytes/byte_source.h"
#include "charset/ascii.h"
#include "charset/character_names.h"
#include "charset/cp437.h"
#include "failure/run_failure.h"
#include "format/help_format.h"
#include "format/help_layout.h"
#include "format/line_ends.h"
#include "format/message_table.h"
#include "format/screen_text.h"
#include "format/source_reader.h"
#include "format/utf8_source.h"

namespace quillix {
namespace {

constexpr char lf = '\n';
constexpr std::uint8_t ctrl_z = 26;
constexpr std::size_t shown_start = 20;

// Where the first byte of 128 or above stands in text from from on, or its
// size: eight bytes are looked at a time, most sources being ASCII.
std::size_t next_non_ascii(std::string_view text, std::size_t from) {
  constexpr std::uint64_t high_bits = 0x8080808080808080;
  std::uint64_t word = 0;
  while (text.size() - from >= sizeof word) {
    std::memcpy(&word, text.data() + from, sizeof word);
    if ((word & high_bits) != 0) break;
    from += sizeof word;
  }
  while (from < text.size() && static_cast<std::uint8_t>(text[from]) < 0x80) ++from;
  return from;
}

// "message 3 is" or "messages 3 to 5 are".
std::string range_text(const char* one, const char* many, long first, long last) {
  if (first == last) return std::string(one) + " " + std::to_string(first) + " is";
  return std::string(many) + " " + std::to_string(first) + " to " + std::to_string(last) + " are";
}

// Counts the bytes that pass from a source to the reader: how many, and,
// where byte 26 ends the source, where the first one stands and what comes
// after it (its bytes, its carriage returns, its last byte).
class TalliedSource final : public ByteSource {
 public:
  TalliedSource(ByteSource& source, Encoding encoding)
      : source_(source), rest_(encoding, source.swallows_line_feed()) {}

  std::size_t read_some(std::uint8_t* buffer, std::size_t size) override {
    const std::size_t n = source_.read_some(buffer, size);
    std::size_t from = 0;
    if (!ctrl_z_at_) {
      from = n;
      if (source_.ctrl_z_ends_input()) {
        if (const void* z = std::memchr(buffer, ctrl_z, n)) {
          from = static_cast<std::size_t>(static_cast<const std::uint8_t*>(z) - buffer);
          ctrl_z_at_ = total_ + from;
          ++from;
        }
      }
    }
    if (from < n) after_ctrl_z_ += n - from;
    // What follows byte 26 is ignored, but its lines are those the reader
    // would find: NUL bytes dropped, and the line rule.
    for (std::size_t i = from; i < n; ++i) {
      if (buffer[i] != 0 && rest_.take(buffer[i]) == LineEnds::Role::line_end) ++line_ends_after_;
    }
    total_ += n;
    return n;
  }
  std::size_t read_size() const override { return source_.read_size(); }
  bool ctrl_z_ends_input() const override { return source_.ctrl_z_ends_input(); }
  void check_end_test() override { source_.check_end_test(); }
  bool swallows_line_feed() const override { return source_.swallows_line_feed(); }

  // Reads on to the end of the source, or until something follows the
  // first byte 26.
  void read_rest(bool to_the_end) {
    std::vector<std::uint8_t> buffer(std::max<std::size_t>(read_size(), 512));
    while ((to_the_end || after_ctrl_z_ == 0) && read_some(buffer.data(), buffer.size()) > 0) {
    }
  }

  std::uint64_t total() const { return total_; }
  bool met_ctrl_z() const { return ctrl_z_at_.has_value(); }
  std::uint64_t after_ctrl_z() const { return after_ctrl_z_; }
  // The lines of what follows byte 26, a last one without a line end too.
  std::uint64_t lines_after_ctrl_z() const {
    if (after_ctrl_z_ == 0) return 0;
    return line_ends_after_ + (rest_.at_line_start() ? 0 : 1);
  }

 private:
  ByteSource& source_;
  LineEnds rest_;  // the line ends of what follows byte 26
  std::uint64_t total_ = 0;
  std::optional<std::uint64_t> ctrl_z_at_;
  std::uint64_t after_ctrl_z_ = 0;
  std::uint64_t line_ends_after_ = 0;
};

// What marker line m (from 1) starts: where its text starts from the start
// of the body, how long it is, and the line it is on.
struct LocatedMessage {
  long line = 0;
  long long offset = 0;
  long long length = 0;
};

// The check in one pass over the lines as the build reads them. Findings
// about single lines come in the order of the lines; those about the whole
// source are made at its end.
class SourceChecker {
 public:
  SourceChecker(std::optional<int> count, const std::string& file, Encoding encoding,
                const Utf8Source* decoded)
      : count_(count), file_(file), decoded_(decoded), could_be_utf8_(encoding == Encoding::cp437) {
    if (count && !count_in_range()) {
      findings_.push_back({1, 1, Severity::error,
                           "the count must lie in 0 to 64: quillix stops with \"Illegal function call\"",
                           Blocking::stop});
    }
  }

  // The build stops at a line too long for it.
  void stopped(const SourceReader& reader, const TalliedSource& tallied, std::optional<std::uint64_t> size) {
    stopped_by_long_line(reader);
    summary_.source_size = size.value_or(tallied.total());
  }

  // The source has ended where the build ends it.
  void ended(const SourceReader& reader, TalliedSource& tallied, std::optional<std::uint64_t> size) {
    end_message(true, figures_.length());
    note_nuls(reader, lines_ + 1);
    if (tallied.met_ctrl_z()) note_after_ctrl_z(tallied, reader, size.has_value());
    summary_.source_size = size.value_or(tallied.total());
  }

  SourceCheck finish() {
    const bool count_given = count_ && count_in_range();
    const int entries = count_given ? *count_ : static_cast<int>(std::min<long>(markers_, max_messages));
    if (count_given) check_against_count();
    const long long table_bytes = static_cast<long long>(table_size(entries));
    check_offsets(entries, table_bytes);
    if (unlisted_ > 0) {
      findings_.push_back(
          {first_unlisted_line_, 1, Severity::note,
           std::to_string(unlisted_) + " more findings about single lines from here on are not listed"});
    }
    if (decoded_ != nullptr) {
      const std::vector<Finding> errors = encoding_findings(*decoded_);
      findings_.insert(findings_.end(), errors.begin(), errors.end());
    }
    if (could_be_utf8_) {
      if (first_multibyte_) note_utf8();
      // A source whose lines end in line feeds alone is built as it is in UTF-8.
      if (no_carriage_return_at_) {
        std::string& text = findings_[*no_carriage_return_at_].text;
        text.insert(text.find("convert it with: "),
                    "build it with --encoding=utf-8, which takes LF line ends, or ");
      }
    }
    std::stable_sort(findings_.begin(), findings_.end(), [](const Finding& a, const Finding& b) {
      return a.line != b.line ? a.line < b.line : a.column < b.column;
    });
    summary_.messages = markers_;
    summary_.help_file_size = table_bytes + figures_.position();
    return SourceCheck{std::move(findings_), summary_};
  }

 private:
  bool count_in_range() const { return *count_ >= 0 && *count_ <= max_messages; }

  // The column in the source of a byte the reader took for its line (an
  // offset among them, NULs counted) and of a byte the line stores.
  long column_at_input(std::size_t offset) const {
    return decoded_ != nullptr ? decoded_->column_at(offset) : static_cast<long>(offset) + 1;
  }
  long column_of(const SourceReader& reader, std::size_t position) const {
    return column_at_input(reader.input_offset(position));
  }

  // The build stops at a line longer than it takes.
  void stopped_by_long_line(const SourceReader& reader) {
    end_message(false, figures_.length());
    const long at = lines_ + 1;
    std::string_view stored = reader.stored_before_failure();
    if (lines_ == 0 && stored.find(lf) != std::string_view::npos) no_carriage_return();
    if (could_be_utf8_) {
      // A character the limit cuts through is not held against the source.
      std::size_t start = stored.size();
      while (start > 0 && stored.size() - start < 4 &&
             (static_cast<std::uint8_t>(stored[start - 1]) & 0xC0) == 0x80)
        --start;
      if (start > 0 && static_cast<std::uint8_t>(stored[start - 1]) >= 0xC0 &&
          utf8_character_length(stored.substr(start - 1)) == 0)
        stored = stored.substr(0, start - 1);
      look_for_utf8(stored, at, reader);
    }
    note_nuls(reader, at);
    findings_.push_back({at, column_of(reader, longest_source_line), Severity::error,
                         "line longer than 32,766 bytes: quillix stops with \"Illegal function call\"",
                         Blocking::stop});
  }

  // What byte 26 leaves unread. Only a source of known size is read on to
  // its end and its ignored bytes and lines counted.
  void note_after_ctrl_z(TalliedSource& tallied, const SourceReader& reader, bool size_known) {
    // Byte 26 ends the last line, or stands after its line end.
    const bool line_start = lines_ == 0 || reader.ended_by_carriage_return();
    const long at = line_start ? lines_ + 1 : lines_;
    const long column = line_start ? 1 : column_of(reader, last_length_);
    tallied.read_rest(size_known);
    if (tallied.after_ctrl_z() == 0) return;
    if (size_known) {
      const std::uint64_t lines = tallied.lines_after_ctrl_z();
      findings_.push_back({at, column, Severity::warning,
                           "byte 26 ends the source here: the " + std::to_string(tallied.after_ctrl_z()) +
                               " bytes after it (" + std::to_string(lines) +
                               (lines == 1 ? " line" : " lines") + ") are ignored"});
    } else {
      findings_.push_back(
          {at, column, Severity::warning, "byte 26 ends the source here: the bytes after it are ignored"});
    }
  }

  // Messages past the count, or entries the count leaves empty.
  void check_against_count() {
    if (markers_ > *count_) {
      findings_.push_back({marker_lines_[static_cast<std::size_t>(*count_)], 1, Severity::warning,
                           range_text("message", "messages", *count_ + 1, markers_) + " not reachable with " +
                               std::to_string(*count_) + (*count_ == 1 ? " entry" : " entries")});
    } else if (markers_ < *count_) {
      findings_.push_back({1, 1, Severity::note,
                           range_text("entry", "entries", markers_ + 1, *count_) + " empty: the source has " +
                               std::to_string(markers_) + (markers_ == 1 ? " message" : " messages")});
    }
  }

  // Where the table of entries puts each message's text: past what an
  // offset reaches, or (the first one) past what a signed offset reaches.
  void check_offsets(int entries, long long table_bytes) {
    bool unsigned_noted = false;
    for (int k = 1; k <= entries && k <= static_cast<int>(located_.size()); ++k) {
      const LocatedMessage& m = located_[static_cast<std::size_t>(k - 1)];
      const long long offset = table_bytes + m.offset;
      if (offset + m.length > addressable_bytes) {
        findings_.push_back(
            {m.line, 1, Severity::error,
             "message " + std::to_string(k) + " reaches past byte 65,535: quillix stops with \"Overflow\"",
             Blocking::stop});
      } else if (!unsigned_noted && offset > largest_signed_offset) {
        unsigned_noted = true;
        findings_.push_back({m.line, 1, Severity::note,
                             "message " + std::to_string(k) + " starts at offset " + std::to_string(offset) +
                                 ", above 32,767: an application must read offsets unsigned"});
      }
    }
  }

 public:
  // One line as the build reads it: the figures the copy pass keeps (the
  // true ones, without 16-bit wrapping) and the findings about the line.
  void take_line(std::string_view line, const SourceReader& reader) {
    ++lines_;
    last_length_ = line.size();
    const std::size_t line_feed = line.find(lf);
    // The only line, without a carriage return anywhere: said first.
    const bool one_line = lines_ == 1 && !reader.ended_by_carriage_return();
    if (line_feed != std::string_view::npos && one_line) no_carriage_return();
    // Most lines are ASCII, and are passed over here without the call.
    if (could_be_utf8_ && next_non_ascii(line, 0) < line.size()) look_for_utf8(line, lines_, reader);
    const long long ending_length = figures_.length();
    if (figures_.add_line(line)) {
      end_message(true, ending_length);
      ++markers_;
      if (markers_ <= max_messages) located_.push_back({lines_, figures_.text_start(), 0});
      if (markers_ <= max_messages + 1) marker_lines_.push_back(lines_);
      last_marker_line_ = lines_;
      check_marker(line, reader);
    }
    if (line_feed != std::string_view::npos && !one_line && listed(lines_)) {
      findings_.push_back({lines_, column_of(reader, line_feed), Severity::warning,
                           "line feed inside the line: only CR LF or CR ends a line, so it is kept as data"});
    }
    if (first_nul_line_ == 0 && reader.dropped_nuls() > 0) {
      first_nul_line_ = lines_;
      first_nul_column_ = column_at_input(reader.first_nul_offset().value_or(0));
    }
  }

 private:
  // The message whose lines have been read ends: it is complete, or the
  // build stops inside it.
  void end_message(bool complete, long long length) {
    if (markers_ == 0 || ended_messages_ == markers_) return;
    ended_messages_ = markers_;
    if (markers_ <= max_messages) located_.back().length = length;
    summary_.smallest = markers_ == 1 ? length : std::min(summary_.smallest, length);
    summary_.largest = std::max(summary_.largest, length);
    summary_.total += length;
    if (complete && length == 0 && listed(last_marker_line_)) {
      findings_.push_back(
          {last_marker_line_, 1, Severity::note, "message " + std::to_string(markers_) + " is empty"});
    }
  }

  // What a marker line's message starts with, when that is unlikely meant:
  // the text starts 3 bytes into the marker line. A number of two digits
  // followed by the title ("/10Title") is how a numbered marker is written.
  void check_marker(std::string_view line, const SourceReader& reader) {
    if (line.size() <= static_cast<std::size_t>(marker_skip)) return;
    const char before = line[marker_skip - 1];
    const char first = line[marker_skip];
    const char* how = nullptr;
    if (first == ' ') {
      how = " starts with a blank: ";
    } else if (charset::ascii_alphanumeric(before) && charset::ascii_alphanumeric(first) &&
               (!charset::ascii_digit(before) || charset::ascii_digit(first))) {
      how = " starts inside a word: ";
    }
    if (how == nullptr || !listed(lines_)) return;
    // Built by appending: g++ 12 at -O3 warns falsely (-Wrestrict) on "..." + a temporary.
    std::string text = "message " + std::to_string(markers_);
    text += how;
    text += '"';
    const bool as_glyphs = decoded_ != nullptr;
    text += printable_start(line.substr(marker_skip), shown_start, as_glyphs);
    text += "\" (its text starts 3 bytes into the marker line";
    if (first == ' ') {
      // The marker as it would give the title: its blanks after the third
      // byte gone.
      const std::size_t title = line.find_first_not_of(' ', marker_skip);
      if (title != std::string_view::npos) {
        text += ": write \"";
        text += printable_start(std::string(line.substr(0, marker_skip)).append(line.substr(title)),
                                shown_start + marker_skip, as_glyphs);
        text += "\", or";
      } else {
        text += ": write";
      }
      text += " \"/\" alone with the title on the next line";
    }
    text += ')';
    findings_.push_back({lines_, column_of(reader, marker_skip), Severity::warning, std::move(text)});
  }

  // About the whole source, so at its start: said first.
  void no_carriage_return() {
    no_carriage_return_at_ = findings_.size();
    // A name that starts with a minus sign is not an option to sed.
    const std::string source = file_.front() == '-' ? "./" + file_ : file_;
    findings_.push_back({1, 1, Severity::error,
                         "no carriage return: a line feed alone does not end a line, so the whole source is "
                         "one line; convert it with: sed 's/$/\\r/' " +
                             shell_quoted(source) + " > " + shell_quoted(converted_name(file_))});
  }

  // Whether a source read as its bytes could be UTF-8, and where its first
  // character of more than one byte stands.
  void look_for_utf8(std::string_view line, long line_number, const SourceReader& reader) {
    std::size_t i = next_non_ascii(line, 0);
    while (i < line.size()) {
      const std::size_t length = utf8_character_length(line.substr(i));
      if (length == 0) {
        could_be_utf8_ = false;
        return;
      }
      if (!first_multibyte_)
        first_multibyte_ = {line_number, column_of(reader, i), std::string(line.substr(i, length))};
      i = next_non_ascii(line, i + length);
    }
  }

  // A source whose bytes are all UTF-8, with characters of more than one
  // byte: each of them is built as its bytes, the code page 437 characters
  // an author would not have written.
  void note_utf8() {
    const std::string& character = first_multibyte_->bytes;
    std::string glyphs;
    for (const char byte : character) glyphs += charset::cp437_glyph(static_cast<std::uint8_t>(byte));
    findings_.push_back({first_multibyte_->line, first_multibyte_->column, Severity::note,
                         "the source reads as UTF-8: " + charset::character_name(utf8_code_point(character)) +
                             " here, its first character of more than one byte, is built as the " +
                             std::to_string(character.size()) + " code page 437 characters \"" + glyphs +
                             "\"; if the source was saved as UTF-8, build it with --encoding=utf-8"});
  }

  void note_nuls(const SourceReader& reader, long line_reading) {
    const std::uint64_t nuls = reader.dropped_nuls();
    if (nuls == 0) return;
    const bool in_a_line_read = first_nul_line_ != 0;
    findings_.push_back(
        {in_a_line_read ? first_nul_line_ : line_reading,
         in_a_line_read ? first_nul_column_ : column_at_input(reader.first_nul_offset().value_or(0)),
         Severity::note,
         std::to_string(nuls) + (nuls == 1 ? " NUL byte is" : " NUL bytes are") + " dropped"});
  }

  // Whether a finding about a single line is listed; past the limit it is
  // only counted (and its text never made).
  bool listed(long line) {
    if (listed_ < listed_line_findings) {
      ++listed_;
      return true;
    }
    if (unlisted_ == 0) first_unlisted_line_ = line;
    ++unlisted_;
    return false;
  }

  struct Character {
    long line;
    long column;
    std::string bytes;
  };

  std::optional<int> count_;
  const std::string& file_;
  const Utf8Source* decoded_;
  std::vector<Finding> findings_;
  std::size_t listed_ = 0;
  std::uint64_t unlisted_ = 0;
  long first_unlisted_line_ = 0;
  std::optional<std::size_t> no_carriage_return_at_;
  // Read as code page 437: whether all of it so far is UTF-8 too, and its
  // first character of more than one byte.
  bool could_be_utf8_;
  std::optional<Character> first_multibyte_;

  long lines_ = 0;
  std::size_t last_length_ = 0;
  long markers_ = 0;
  long ended_messages_ = 0;
  long last_marker_line_ = 0;
  long first_nul_line_ = 0;
  long first_nul_column_ = 0;
  MessageFigures figures_{0};            // where the body's lines and messages stand
  std::vector<LocatedMessage> located_;  // the messages an entry can give, 64 at most
  std::vector<long> marker_lines_;       // the lines of the first 65 marker lines
  SourceSummary summary_;
};

}  // namespace

bool SourceCheck::has(Severity severity) const {
  return std::any_of(findings.begin(), findings.end(),
                     [&](const Finding& f) { return f.severity == severity; });
}

std::vector<Finding> encoding_findings(const Utf8Source& decoded) {
  std::vector<Finding> findings;
  for (const EncodingError& error : decoded.errors())
    findings.push_back({error.line, error.column, Severity::error, error.text, Blocking::encoding});
  if (decoded.unlisted_errors() > 0) {
    findings.push_back(
        {decoded.first_unlisted_line(), 1, Severity::note,
         std::to_string(decoded.unlisted_errors()) + " more encoding errors from here on are not listed",
         Blocking::encoding});
  }
  return findings;
}

struct SourceCheckPass::State {
  State(ByteSource& source, std::optional<std::uint64_t> source_size, std::optional<int> count,
        const std::string& file, Encoding encoding)
      : tallied(source, encoding),
        encoded(tallied, encoding),
        size(source_size),
        file_name(file),
        checker(count, file_name, encoding, encoded.decoder()) {}
  TalliedSource tallied;
  EncodedSource encoded;
  std::optional<std::uint64_t> size;
  std::string file_name;  // the checker keeps a reference to it
  SourceChecker checker;
};

SourceCheckPass::SourceCheckPass(ByteSource& source, std::optional<std::uint64_t> size,
                                 std::optional<int> count, const std::string& file, Encoding encoding)
    : state_(std::make_unique<State>(source, size, count, file, encoding)) {}

SourceCheckPass::~SourceCheckPass() = default;

ByteSource& SourceCheckPass::source() { return state_->encoded.bytes(); }

void SourceCheckPass::line_read(std::string_view line, const SourceReader& reader) {
  state_->checker.take_line(line, reader);
}

void SourceCheckPass::source_ended(const SourceReader& reader) {
  state_->checker.ended(reader, state_->tallied, state_->size);
}

void SourceCheckPass::line_too_long(const SourceReader& reader) {
  state_->checker.stopped(reader, state_->tallied, state_->size);
}

SourceCheck SourceCheckPass::finish() { return state_->checker.finish(); }

SourceCheck check_source(ByteSource& source, std::optional<std::uint64_t> size, std::optional<int> count,
                         const std::string& file, Encoding encoding) {
  // The build's own reading of the lines, with nothing written.
  SourceCheckPass pass(source, size, count, file, encoding);
  MessageTable table(0);
  try {
    copy_lines(
        pass.source(), table, [](std::string_view) {}, &pass);
  } catch (const RunFailure&) {
    // A line too long: the pass has its finding.
  }
  return pass.finish();
}

SourceCheck check_source(std::string_view bytes, std::optional<int> count, const std::string& file,
                         Encoding encoding) {
  BytesSource source(bytes);
  return check_source(source, bytes.size(), count, file, encoding);
}

std::string shell_quoted(std::string_view name) {
  constexpr std::string_view plain = "%+,-./:=@^_";
  const auto is_plain = [&](char c) {
    return charset::ascii_alphanumeric(c) || plain.find(c) != std::string_view::npos;
  };
  if (!name.empty() && std::all_of(name.begin(), name.end(), is_plain)) return std::string(name);
  std::string quoted;
  enum { outside, in_quotes, in_escapes } state = outside;
  const auto enter = [&](decltype(state) next, const char* opening) {
    if (state == next) return;
    if (state != outside) quoted += '\'';
    if (next != outside) quoted += opening;
    state = next;
  };
  for (const char c : name) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 32 || byte == 127) {
      enter(in_escapes, "$'");
      static constexpr std::string_view named = "\a\b\t\n\v\f\r";
      if (const std::size_t at = named.find(c); at != std::string_view::npos) {
        quoted += '\\';
        quoted += "abtnvfr"[at];
      } else {
        char octal[8];
        std::snprintf(octal, sizeof octal, "\\%03o", byte);
        quoted += octal;
      }
    } else if (c == '\'') {
      enter(outside, "");
      quoted += "\\'";
    } else {
      enter(in_quotes, "'");
      quoted += c;
    }
  }
  enter(outside, "");
  return quoted.empty() ? "''" : quoted;
}

std::string converted_name(std::string_view name) {
  constexpr std::size_t base_length = 8;
  constexpr std::string_view refused = "\"+,:;<=>[]|*?.\\";
  const std::size_t slash = name.rfind('/');
  const std::string_view folder = slash == std::string_view::npos ? "" : name.substr(0, slash + 1);
  const std::string_view last = name.substr(folder.size());
  std::string base;
  for (const char c : last.substr(0, last.find('.'))) {
    if (base.size() == base_length) break;
    const auto byte = static_cast<unsigned char>(c);
    base += byte < 32 || byte >= 127 || refused.find(c) != std::string_view::npos ? '_' : c;
  }
  if (base.empty()) base = "help";
  std::string converted = std::string(folder) + base + ".crlf";
  if (charset::equal_ignoring_case(converted, name)) converted = std::string(folder) + base + ".crl";
  return converted;
}

}  // namespace quillix
