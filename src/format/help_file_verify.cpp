/*
 * Compares an existing help file with what the build would write, in step and without holding
 * either whole. The build's copy loop yields the body in pieces, each matched against the file's
 * next bytes, while the file's table is set aside because the build's own table is known only
 * after the last source line. The findings are then ranked: a stopped or outgrown build first,
 * then the table, the body and the sizes. describe puts the result in words, and copy_body uses
 * the same reader to pass on what follows the table.
 */
#include "format/help_file_verify.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "failure/run_failure.h"
#include "format/help_layout.h"
#include "format/message_table.h"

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

std::string describe(const Verdict& v, const std::string& file, const std::string& source, int count) {
  const auto number = [](std::uint64_t n) { return std::to_string(n); };
  switch (v.kind) {
    case Verdict::Kind::as_built:
      return file + ": as quillix builds it from " + source + " with " + std::to_string(count) + " entries";
    case Verdict::Kind::build_stops:
      return file + ": quillix stops with failure " + std::to_string(v.failure) + " on " + source + " with " +
             std::to_string(count) + " entries";
    case Verdict::Kind::entry_differs:
      return file + ": entry " + number(v.position / table_entry_size + 1) +
             (v.position % table_entry_size < 2 ? " offset" : " length") + " is " +
             std::to_string(v.file_value) + ", " + source + " gives " + std::to_string(v.built_value);
    case Verdict::Kind::body_differs: {
      char bytes[64];
      std::snprintf(bytes, sizeof bytes, " is 0x%02X, ", v.file_value);
      std::string text = file + ": body byte at position " + number(v.position) + bytes + source;
      std::snprintf(bytes, sizeof bytes, " gives 0x%02X", v.built_value);
      return text + bytes;
    }
    case Verdict::Kind::sizes_differ:
      return file + ": " + number(v.file_size) + " bytes, " + source + " gives " + number(v.built_size);
    case Verdict::Kind::built_is_larger:
      return file + ": " + number(v.file_size) + " bytes, " + source + " gives more";
    case Verdict::Kind::file_is_larger:
      return file + ": more than " + number(v.built_size) + " bytes, " + source + " gives " +
             number(v.built_size);
  }
  return file;
}

// A file no longer than the table hands nothing to write and still returns true.
bool copy_body(ByteSource& help_file, int count, const std::function<bool(std::string_view)>& write) {
  SequentialReader file(help_file);
  file.take_front(table_size(count));
  for (std::string_view some = file.available(); !some.empty(); some = file.available()) {
    if (!write(some)) return false;
    file.take(some.size());
  }
  return true;
}

}  // namespace quillix
