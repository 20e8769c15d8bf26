// quillix-inspect's tools for the help author on any bytes: the check of a
// source, the verification of a help file against it, and the source
// recovered from a help file, all on the build's own code. Beside no crash
// and no undefined behaviour:
// - the check says quillix stops, and with which failure, exactly when the
//   build stops; when the build does not, the help file size it gives is
//   the built one's;
// - the check, in either encoding, and the verification give the same
//   whatever size each read has, and the check made as the build copies
//   the lines gives the same as the check alone;
// - the built help file verifies as built, and any other bytes do not: the
//   verdict names their first difference, or the sizes;
// - the source recovered from the built help file, and from the other
//   bytes, in either encoding, builds the help file again byte for byte
//   exactly when the recovery says it is complete.
//
// The input: 8 bytes of settings, then the source and the other bytes.
//   0  the count, (b % 68) - 1, given to the check when b < 128
//   1  the size of each read: 1 to 64, or 64 KiB from 192 on
//   2  from 176 on, a run of (b - 176) KiB of byte 3, put into the source
//   4  at the position bytes 4 and 5 give (low byte first): lines too long,
//      help files past what 16 bits reach and long sources
//   6  the help file verified: the other bytes, or the built one with a byte
//      changed, cut short, or with the other bytes after it (b % 4)
//   7  where the source ends and the other bytes start, as a part of 255
#include <quillix/help.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "bytes/byte_source.h"
#include "cli/presentation.h"
#include "failure/run_failure.h"
#include "format/help_file_verify.h"
#include "format/help_format.h"
#include "format/help_layout.h"
#include "format/source_check.h"
#include "format/source_encoding.h"

namespace {

using quillix::Verdict;
using quillix::cli::describe;
using quillix::cli::format_finding;
using quillix::cli::format_summary;

void require(bool holds) {
  if (!holds) std::abort();
}

std::vector<std::string> printed(const quillix::SourceCheck& check) {
  std::vector<std::string> lines;
  for (const quillix::Finding& f : check.findings) lines.push_back(format_finding("s", f));
  lines.push_back(format_summary("s", check.summary));
  return lines;
}

bool has_finding(const quillix::SourceCheck& check, std::string_view text) {
  return std::any_of(check.findings.begin(), check.findings.end(), [&](const quillix::Finding& f) {
    return f.severity == quillix::Severity::error && f.text.find(text) != std::string::npos;
  });
}

// The build's own result: the help file, or the failure it stops with.
struct Built {
  std::string image;
  std::optional<int> failure;
};

// A source in UTF-8 that has an encoding error builds nothing: failure 0.
Built build(std::string_view source, int count, quillix::Encoding encoding = quillix::Encoding::cp437) {
  Built built;
  try {
    quillix::BytesSource bytes(source);
    quillix::EncodedSource encoded(bytes, encoding);
    built.image = quillix::build_image(encoded.bytes(), static_cast<std::int16_t>(count));
    if (encoded.failed()) built.failure = 0;
  } catch (const quillix::RunFailure& failure) {
    built.failure = failure.number;
  }
  return built;
}

void check_the_check(std::string_view source, std::optional<int> count, std::size_t read_size,
                     quillix::Encoding encoding) {
  const quillix::SourceCheck check = quillix::check_source(source, count, "s", encoding);
  quillix::BytesSource chunked(source, read_size);
  require(printed(quillix::check_source(chunked, source.size(), count, "s", encoding)) == printed(check));
  if (!count || *count < 0 || *count > quillix::max_messages) return;
  // The same check made as the build copies the lines.
  quillix::BytesSource copied(source, read_size);
  quillix::SourceCheckPass pass(copied, source.size(), count, "s", encoding);
  quillix::MessageTable table(static_cast<std::int16_t>(quillix::table_size(*count)));
  try {
    quillix::copy_lines(
        pass.source(), table, [](std::string_view) {}, &pass);
    (void)quillix::table_records(table, *count);
  } catch (const quillix::RunFailure&) {
  }
  require(printed(pass.finish()) == printed(check));
  const Built built = build(source, *count, encoding);
  const bool too_long = has_finding(check, "line longer than 32,766 bytes");
  require(too_long == (built.failure == 5));
  require((!too_long && has_finding(check, "quillix stops with \"Overflow\"")) == (built.failure == 6));
  if (!built.failure) require(static_cast<std::uint64_t>(check.summary.help_file_size) == built.image.size());
  // An encoding error is an error of the check, and the build makes nothing.
  if (built.failure == 0) require(check.has(quillix::Severity::error));
}

Verdict verified(std::string_view help_file, bool sized, std::string_view source, int count,
                 std::size_t read_size) {
  quillix::BytesSource file(help_file, read_size);
  quillix::BytesSource from(source, read_size);
  return quillix::verify_help_file(
      file, sized ? std::optional<std::uint64_t>(help_file.size()) : std::nullopt, from, count);
}

void check_the_verdict(std::string_view help_file, std::string_view source, int count, std::size_t read_size,
                       const Built& built) {
  for (const bool sized : {true, false}) {
    const Verdict v = verified(help_file, sized, source, count, read_size);
    require(describe(v, "h", "s", count).size() > 2);
    if (built.failure && (!sized || v.kind != Verdict::Kind::built_is_larger)) {
      require(v.kind == Verdict::Kind::build_stops && v.failure == *built.failure);
      continue;
    }
    if (built.failure) continue;
    const std::string& image = built.image;
    require((v.kind == Verdict::Kind::as_built) == (help_file == image));
    const std::size_t common = std::min(help_file.size(), image.size());
    const auto first = static_cast<std::size_t>(
        std::mismatch(help_file.begin(), help_file.begin() + static_cast<long>(common), image.begin()).first -
        help_file.begin());
    switch (v.kind) {
      case Verdict::Kind::as_built:
      case Verdict::Kind::build_stops: break;
      case Verdict::Kind::entry_differs:
        require(v.position == first && first < quillix::table_size(count));
        break;
      case Verdict::Kind::body_differs:
        require(v.position == first && first < common && first >= quillix::table_size(count));
        require(v.file_value == static_cast<std::uint8_t>(help_file[first]));
        require(v.built_value == static_cast<std::uint8_t>(image[first]));
        break;
      case Verdict::Kind::sizes_differ:
        require(help_file.size() != image.size() && first == common);
        require(v.file_size == help_file.size() && v.built_size == image.size());
        break;
      case Verdict::Kind::built_is_larger: require(sized && image.size() > help_file.size()); break;
      case Verdict::Kind::not_encoded: require(false); break;  // only a caller that decodes says it
      case Verdict::Kind::file_is_larger:
        require(!sized && help_file.size() > image.size() && first == common);
        break;
    }
  }
}

// The source recovered from a help file builds it again, byte for byte,
// exactly when the recovery says it is complete.
void check_the_recovery(std::string_view help_file, int count, std::size_t read_size) {
  for (const quillix::Encoding encoding : {quillix::Encoding::cp437, quillix::Encoding::utf8}) {
    quillix::BytesSource file(help_file, read_size);
    std::string source;
    const quillix::Recovery recovery =
        quillix::recover_source(file, count, encoding, [&](std::string_view bytes) {
          source.append(bytes);
          return true;
        });
    require(recovery.written);
    const Built again = build(source, count, encoding);
    require(recovery.complete() == (!again.failure && again.image == help_file));
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  constexpr std::size_t settings = 8;
  if (size < settings) return 0;
  const int count = data[0] % 68 - 1;
  const std::optional<int> checked_count = data[0] < 128 ? std::optional<int>(count) : std::nullopt;
  const std::size_t read_size = data[1] >= 192 ? std::size_t{64} * 1024 : std::size_t{1} + data[1] % 64;
  const std::string_view rest(reinterpret_cast<const char*>(data + settings), size - settings);
  const std::size_t split = rest.size() * data[7] / 255;
  std::string source(rest.substr(0, split));
  const std::string_view other = rest.substr(split);
  const std::size_t at = std::min<std::size_t>(data[4] | data[5] << 8, source.size());
  const std::size_t run_kib = data[2] >= 176 ? data[2] - 176 : 0;
  source.insert(at, std::size_t{1024} * run_kib, static_cast<char>(data[3]));

  check_the_check(source, checked_count, read_size, quillix::Encoding::cp437);
  check_the_check(source, checked_count, read_size, quillix::Encoding::utf8);

  const Built built = build(source, count);
  std::string help_file(other);
  if (!built.failure) {
    const std::size_t position = built.image.empty() ? 0 : (data[4] | data[5] << 8) % built.image.size();
    switch (data[6] % 4) {
      case 0: break;
      case 1:
        help_file = built.image;
        if (!help_file.empty()) help_file[position] = static_cast<char>(help_file[position] ^ (data[3] | 1));
        break;
      case 2: help_file = built.image.substr(0, position); break;
      case 3: help_file = built.image + std::string(other); break;
    }
    check_the_verdict(built.image, source, count, read_size, built);
  }
  check_the_verdict(help_file, source, count, read_size, built);

  // The table and the body of any bytes, as the table listing (through
  // libquillix-help) and --recover read them.
  if (count >= 0) {
    qxh_file* table = nullptr;
    const qxh_status opened =
        qxh_open_memory(help_file.data(), help_file.size(), static_cast<unsigned>(count), &table);
    require(opened == (help_file.size() < quillix::table_size(count) ? QXH_ERR_SHORT_TABLE : QXH_OK));
    qxh_close(table);
    check_the_recovery(help_file, count, read_size);
  }
  if (!built.failure) check_the_recovery(built.image, count, read_size);
  return 0;
}
