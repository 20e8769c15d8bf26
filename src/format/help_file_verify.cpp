#include "format/help_file_verify.h"

#include <algorithm>
#include <vector>

#include "charset/cp437.h"
#include "failure/run_failure.h"
#include "format/help_layout.h"
#include "format/message_table.h"
#include "format/utf8_source.h"

namespace quillix {
namespace {

// A file read once from its start through a buffer of its own.
class SequentialReader {
 public:
  // A buffer of no bytes would make the first read return 0 and look like the end of the file,
  // hence the floor of 512.
  explicit SequentialReader(ByteSource& file)
      : file_(file), buffer_(std::max<std::size_t>(file.read_size(), 512)) {}

  // The bytes at hand, reading more when none are; empty at the end.
  std::string_view available() {
    // Once a read gives nothing, ended_ keeps the file from being read again, so callers may ask
    // repeatedly. A view given out earlier holds only until a refill overwrites the buffer.
    if (at_ == filled_ && !ended_) {
      at_ = 0;
      filled_ = file_.read_some(buffer_.data(), buffer_.size());
      ended_ = filled_ == 0;
    }
    return {reinterpret_cast<const char*>(buffer_.data()) + at_, filled_ - at_};
  }
  void take(std::size_t n) {
    at_ += n;
    taken_ += n;
  }
  // Up to n bytes, fewer where the file ends.
  std::string take_front(std::size_t n) {
    std::string bytes;
    while (bytes.size() < n) {
      const std::string_view some = available();
      if (some.empty()) break;
      const std::size_t part = std::min(some.size(), n - bytes.size());
      bytes.append(some.substr(0, part));
      take(part);
    }
    return bytes;
  }
  std::uint64_t taken() const { return taken_; }

 private:
  ByteSource& file_;
  std::vector<std::uint8_t> buffer_;
  std::size_t at_ = 0;
  std::size_t filled_ = 0;
  bool ended_ = false;
  std::uint64_t taken_ = 0;
};

// Thrown from the comparison to stop the build where its output outgrows
// the help file.
struct OutgrowsFile {};

// Needs at + 1 inside bytes. The casts keep a byte such as 0xFF from being sign-extended where
// char is signed; 0x0B 0x01 gives 267.
unsigned word_at(std::string_view bytes, std::size_t at) {
  return static_cast<unsigned>(static_cast<std::uint8_t>(bytes[at]) | static_cast<std::uint8_t>(bytes[at + 1])
                                                                          << 8);
}

// The first word in which two tables differ, as "entry 2 length is 123,
// SOURCE gives 121"; empty when they are the same.
std::string table_difference(std::string_view in_file, std::string_view built, const std::string& source) {
  const std::size_t common = std::min(in_file.size(), built.size());
  for (std::size_t i = 0; i < common; ++i) {
    if (in_file[i] == built[i]) continue;
    const std::size_t field = i / 2 * 2;
    return "entry " + std::to_string(i / table_entry_size + 1) +
           (i % table_entry_size < 2 ? " offset" : " length") + " is " +
           std::to_string(field + 1 < in_file.size() ? word_at(in_file, field) : 0) + ", " + source +
           " gives " + std::to_string(word_at(built, field));
  }
  return "";
}

constexpr std::uint8_t nul = 0;
constexpr std::uint8_t lf = 10;
constexpr std::uint8_t cr = 13;
constexpr std::uint8_t ctrl_z = 26;
constexpr std::size_t written_block = std::size_t{64} * 1024;

// The body of a help file read back into the lines the build copied, as
// the build's reading rules make them: a carriage return ends a line unless
// it follows a line feed of the line, and the build wrote CR LF after each.
// Each line is written in the encoding and given to a table as the copy
// pass would, so that the table the source gives can be told.
class BodyLines {
 public:
  BodyLines(int count, Encoding encoding, const std::function<bool(std::string_view)>& write)
      : utf8_(encoding == Encoding::utf8),
        write_(write),
        table_(static_cast<std::int16_t>(table_size(std::clamp(count, 0, max_messages)))) {
    out_.reserve(written_block);
  }

  void take(std::uint8_t byte, std::uint64_t at) {
    switch (pending_) {
      case Pending::none: break;
      case Pending::line_end:
        pending_ = Pending::none;
        if (byte == lf) {
          end_line(true);
          return;
        }
        cut_line_end();
        break;
      case Pending::after_line_feed:
        if (byte == lf) {
          pending_ = Pending::both_after_line_feed;
          return;
        }
        pending_ = Pending::none;
        keep(cr, held_.position);
        break;
      case Pending::both_after_line_feed:
        // Bytes follow: the CR LF after a line feed of the line is data.
        pending_ = Pending::none;
        keep(cr, held_.position);
        keep(lf, held_.position + 1);
        break;
    }
    if (byte == cr) {
      held_ = {at, line_, column_};
      pending_ = after_line_feed_ ? Pending::after_line_feed : Pending::line_end;
      return;
    }
    keep(byte, at);
  }

  // The body has ended at position at.
  void end(std::uint64_t at) {
    switch (pending_) {
      case Pending::none: break;
      case Pending::line_end: cut_line_end(); return;
      case Pending::after_line_feed: keep(cr, held_.position); break;
      case Pending::both_after_line_feed:
        // The last line ended in a line feed: its source ended there.
        end_line(false);
        return;
    }
    if (line_open_) {
      gap(at, "the body ends inside a line, without the line end the build writes after every line");
      end_line(false);
    }
  }

  bool flush() {
    if (written_ && !out_.empty()) written_ = write_(out_);
    out_.clear();
    return written_;
  }

  bool any_too_long() const { return any_too_long_; }
  const MessageTable& table() const { return table_; }
  Recovery& result() { return result_; }

 private:
  enum class Pending {
    none,
    line_end,              // a carriage return: it ends the line if a line feed follows
    after_line_feed,       // a carriage return after a line feed of the line
    both_after_line_feed,  // and a line feed: data, unless the body ends here
  };
  struct Place {
    std::uint64_t position = 0;
    long line = 0;
    long column = 0;
  };

  // A byte of the line.
  void keep(std::uint8_t byte, std::uint64_t at) {
    line_open_ = true;
    if (text_.size() == longest_source_line && !line_too_long_) {
      line_too_long_ = any_too_long_ = true;
      gap(at, "line " + std::to_string(line_) + " is longer than 32,766 bytes: quillix stops at it");
    }
    if (text_.size() < longest_source_line + 1) text_ += static_cast<char>(byte);
    if (byte == nul) {
      gap(at, "a NUL byte cannot be given back: the build drops it from every source");
    } else if (byte == ctrl_z) {
      gap(at, "byte 26 cannot be given back: it ends a source read from a file");
    } else if (utf8_ && byte == lf) {
      gap(at,
          "a line feed inside a line cannot be given back in UTF-8, where it ends the line: "
          "--encoding=cp437 gives it back");
    } else if (utf8_ && byte == cr) {
      gap(at,
          "a carriage return inside a line cannot be given back in UTF-8, where it ends the line: "
          "--encoding=cp437 gives it back");
    }
    after_line_feed_ = byte == lf;
    if (!utf8_ || byte == nul || byte == '\t') {
      put(std::string_view(reinterpret_cast<const char*>(&byte), 1));
    } else {
      put(charset::cp437_glyph(byte));
    }
  }

  // A carriage return the build would read as a line end, without the line
  // feed the build writes after it: written as it stands.
  void cut_line_end() {
    record(
        {held_.position, held_.line, held_.column,
         "a carriage return without its line feed cannot be given back: the build writes CR LF after every "
         "line"});
    if (!line_too_long_) table_.add_line(text_);
    put("\r");
    next_line();
  }

  void end_line(bool with_line_end) {
    if (!line_too_long_) table_.add_line(text_);
    if (with_line_end) put(utf8_ ? "\n" : "\r\n");
    next_line();
  }

  void next_line() {
    text_.clear();
    line_open_ = false;
    line_too_long_ = false;
    after_line_feed_ = false;
    ++line_;
    column_ = 1;
  }

  void put(std::string_view bytes) {
    out_.append(bytes);
    column_ += static_cast<long>(bytes.size());
    if (out_.size() >= written_block) flush();
  }

  void gap(std::uint64_t at, std::string text) { record({at, line_, column_, std::move(text)}); }
  void record(RecoveryGap gap) {
    if (result_.gaps.size() < listed_line_findings) {
      result_.gaps.push_back(std::move(gap));
    } else {
      ++result_.unlisted;
    }
  }

  bool utf8_;
  const std::function<bool(std::string_view)>& write_;
  std::string out_;
  bool written_ = true;
  MessageTable table_;
  Recovery result_;

  Pending pending_ = Pending::none;
  Place held_;
  std::string text_;  // the line: at most one byte past what the build takes
  bool line_open_ = false;
  bool line_too_long_ = false;
  bool any_too_long_ = false;
  bool after_line_feed_ = false;
  long line_ = 1;
  long column_ = 1;
};

}  // namespace

Verdict verify_help_file(ByteSource& help_file, std::optional<std::uint64_t> file_size, ByteSource& source,
                         int count) {
  Verdict verdict;
  SequentialReader file(help_file);
  std::string built_table;
  std::string file_table;
  std::uint64_t built = 0;
  bool file_ended = false;  // before the build's output did
  std::optional<Verdict> body_difference;
  try {
    built_table = placeholder_for(count);  // a count the build refuses
    built = built_table.size();
    if (file_size && built > *file_size) throw OutgrowsFile{};
    file_table = file.take_front(built_table.size());
    file_ended = file_table.size() < built_table.size();
    MessageTable table(static_cast<std::int16_t>(table_size(count)));
    copy_lines(source, table, [&](std::string_view bytes) {
      // Thrown before the piece is counted or compared: 98 bytes plus 2 still fit a file of 100,
      // one more does not. This verdict outranks a body difference already found.
      if (file_size && built + bytes.size() > *file_size) throw OutgrowsFile{};
      // After a difference or the file's end nothing more is compared, but the source is still
      // read on: the table, the built size and a later failure depend on the remaining lines.
      for (std::size_t done = 0; done < bytes.size() && !file_ended && !body_difference;) {
        const std::string_view some = file.available();
        if (some.empty()) {
          file_ended = true;
          break;
        }
        const std::size_t n = std::min(some.size(), bytes.size() - done);
        const auto [in_file, in_build] = std::mismatch(some.begin(), some.begin() + static_cast<long>(n),
                                                       bytes.begin() + static_cast<long>(done));
        if (in_file != some.begin() + static_cast<long>(n)) {
          const auto at = static_cast<std::size_t>(in_file - some.begin());
          // built does not include this piece yet, so the sum counts from 0 at the file's start:
          // with an 8-byte table, a difference in the body's fifth byte gives 12.
          body_difference = Verdict{Verdict::Kind::body_differs,
                                    0,
                                    built + done + at,
                                    static_cast<std::uint8_t>(*in_file),
                                    static_cast<std::uint8_t>(*in_build),
                                    0,
                                    0};
        }
        file.take(n);
        done += n;
      }
      built += bytes.size();
    });
    // Stays inside the try because an entry out of reach raises its failure here, after the whole
    // copy.
    built_table = table_bytes(table, count);
  } catch (const OutgrowsFile&) {
    verdict.kind = Verdict::Kind::built_is_larger;
    verdict.file_size = *file_size;
    return verdict;
  } catch (const RunFailure& failure) {
    verdict.kind = Verdict::Kind::build_stops;
    verdict.failure = failure.number;
    return verdict;
  }
  verdict.built_size = built;
  const std::size_t common = std::min(file_table.size(), built_table.size());
  for (std::size_t i = 0; i < common; ++i) {
    if (file_table[i] == built_table[i]) continue;
    // Rounds down to the word's low byte: a difference at byte 7 compares the words at 6, entry
    // 2's length.
    const std::size_t field = i / 2 * 2;
    verdict.kind = Verdict::Kind::entry_differs;
    verdict.position = i;
    // A file that ends between a word's two bytes has no whole word to show, so 0 is reported.
    verdict.file_value = field + 1 < file_table.size() ? word_at(file_table, field) : 0;
    verdict.built_value = word_at(built_table, field);
    return verdict;
  }
  if (body_difference) {
    body_difference->built_size = built;
    return *body_difference;
  }
  if (file_ended) {
    verdict.kind = Verdict::Kind::sizes_differ;
    verdict.file_size = file.taken();
  } else if (file_size) {
    verdict.kind = *file_size == built ? Verdict::Kind::as_built : Verdict::Kind::sizes_differ;
    verdict.file_size = *file_size;
  } else if (!file.available().empty()) {
    // Without a known size, one more look past the matched bytes tells whether the file goes on;
    // otherwise the default as_built stands.
    verdict.kind = Verdict::Kind::file_is_larger;
  }
  return verdict;
}

Recovery recover_source(ByteSource& help_file, int count, Encoding encoding,
                        const std::function<bool(std::string_view)>& write) {
  SequentialReader file(help_file);
  const std::string file_table = file.take_front(table_size(std::max(count, 0)));
  BodyLines lines(count, encoding, write);
  for (std::string_view some = file.available(); !some.empty(); some = file.available()) {
    const std::uint64_t from = file.taken();
    for (std::size_t i = 0; i < some.size(); ++i) lines.take(static_cast<std::uint8_t>(some[i]), from + i);
    file.take(some.size());
    if (!lines.flush()) break;
  }
  lines.end(file.taken());
  Recovery recovery = std::move(lines.result());
  recovery.written = lines.flush();
  const std::string source = "the source recovered";
  if (count < 0 || count > max_messages) {
    recovery.table_difference = "a table of " + std::to_string(count) + " entries, which quillix never makes";
  } else if (file_table.size() < table_size(count)) {
    recovery.table_difference =
        "the help file ends inside its table of " + std::to_string(count) + " entries";
  } else if (!lines.any_too_long()) {
    try {
      recovery.table_difference = table_difference(file_table, table_bytes(lines.table(), count), source);
    } catch (const RunFailure&) {
      recovery.table_difference = source + " has a message past byte 65,535: quillix stops with \"Overflow\"";
    }
  }
  return recovery;
}

}  // namespace quillix
