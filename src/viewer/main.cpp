// quillix-inspect: reads a help file the way an application's help routine
// does, and shows its table or one message.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>
#include <string>

#include "helpfile/help_file_reader.h"

namespace {

// The exit statuses that help_text describes, so a change here needs the same change there. --help
// and --version end with 0 as well.
constexpr int all_readable = 0;
constexpr int some_unreadable = 1;
constexpr int usage_error = 2;
constexpr std::size_t shown_text_bytes = 32;
constexpr int largest_count = 16383;  // 4 x N still within a 16-bit table position

const char* const usage =
    "usage: quillix-inspect FILE N      show the table of N entries\n"
    "       quillix-inspect FILE N K    write message K's bytes to standard output\n"
    "       quillix-inspect --help | --version\n";

const char* const help_text =
    "Reads a help file made by quillix the way an application's help routine\n"
    "does: entry k of the table at the front holds the offset and the length\n"
    "(16-bit words, low byte first) of message k's text.\n\n"
    "With FILE and N it lists the first N entries with the first bytes of each\n"
    "text, and flags entries that still hold the placeholder blanks (a run that\n"
    "stopped between its passes), entries whose text reaches past the end of\n"
    "the file, and offsets above 32767, which only an unsigned reader reaches.\n"
    "With K as well it writes message K's bytes, exactly, to standard output.\n\n"
    "Exit status: 0 when every entry is readable, 1 when some entry is not,\n"
    "2 for a usage error or a file that cannot be read.\n";

// Base 10 only, both bounds included. strtol skips leading blanks and takes a sign, so " 7" and
// "+7" give 7, while "7x" stops at the x and is refused. The range is checked on the long, before
// the cast to int could change the value.
std::optional<int> whole_number(const char* text, int low, int high) {
  // For an empty text strtol returns 0 and leaves end on the closing null, so without this test ""
  // would pass as 0.
  if (text[0] == '\0') return std::nullopt;
  char* end = nullptr;
  // strtol sets errno on overflow but does not clear it on success; an older error left in it
  // would refuse a good number.
  errno = 0;
  const long value = std::strtol(text, &end, 10);
  if (*end != '\0' || errno != 0 || value < low || value > high) return std::nullopt;
  return static_cast<int>(value);
}

int fail_usage(const std::string& message) {
  std::cerr << "quillix-inspect: " << message << "\n" << usage;
  return usage_error;
}

// A help file read at chosen positions: only the table and the bytes of
// the entries shown are read, so memory does not grow with the file.
class HelpFileBytes {
 public:
  explicit HelpFileBytes(const std::string& path) : in_(path, std::ios::binary) {
    std::error_code error;
    // A device or a pipe has no size: nothing of it is a table.
    if (std::filesystem::is_regular_file(path, error)) size_ = std::filesystem::file_size(path, error);
    // file_size returns the largest value of its type on failure, which would make every entry
    // seem to lie inside the file.
    if (error) size_ = 0;
  }
  // To be asked right after opening: a short read leaves the stream in a failed state, and this
  // would then answer false for a file that did open.
  bool readable() const { return static_cast<bool>(in_); }
  std::uint64_t size() const { return size_; }
  // Up to count bytes at position; fewer where the file ends.
  std::string read_at(std::uint64_t position, std::size_t count) {
    std::string bytes(count, '\0');
    // A read that met the end of the file leaves the fail bit set, and seekg does nothing while it
    // is set; the next entry would then come back empty.
    in_.clear();
    in_.seekg(static_cast<std::streamoff>(position));
    in_.read(bytes.data(), static_cast<std::streamsize>(count));
    // Cuts the buffer to what arrived: with 33 bytes asked for and 12 left, 12 remain. A failed
    // seek gives an empty string.
    bytes.resize(static_cast<std::size_t>(std::max<std::streamsize>(in_.gcount(), 0)));
    return bytes;
  }

 private:
  std::ifstream in_;
  std::uint64_t size_ = 0;
};

// Does not check the entry itself; callers first rule out placeholder entries and those past the
// end. A length of 200 with a limit of 33 reads 33 bytes, a length of 10 reads 10.
std::string text_of(HelpFileBytes& file, const quillix::InspectedEntry& e, std::size_t limit) {
  return file.read_at(e.entry.offset, std::min<std::size_t>(e.entry.length, limit));
}

void show_table(const std::vector<quillix::InspectedEntry>& entries, HelpFileBytes& file) {
  std::printf("entry  offset  length  text\n");
  for (const quillix::InspectedEntry& e : entries) {
    std::printf("%5d  %6u  %6u  ", e.number, e.entry.offset, e.entry.length);
    // Asked before past_end, so an entry with both flags counts as a placeholder; main's message
    // for a single entry chooses in the same order.
    if (e.placeholder) {
      std::printf("placeholder blanks: the run stopped between its passes\n");
      continue;
    }
    if (e.past_end) {
      std::printf("text reaches past the end of the file (%llu bytes)\n",
                  static_cast<unsigned long long>(file.size()));
      continue;
    }
    // One byte more than is shown: a text of exactly 32 bytes arrives as 32, a longer one as 33,
    // so the two can be told apart.
    const std::string start = text_of(file, e, shown_text_bytes + 1);
    std::printf("\"%s\"", quillix::printable_start(start, shown_text_bytes).c_str());
    if (e.unsigned_only) std::printf("  offset above 32767: only an unsigned reader reaches it");
    std::printf("\n");
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2 && std::strcmp(argv[1], "--help") == 0) {
    std::cout << usage << "\n" << help_text;
    return all_readable;
  }
  if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
    std::cout << "quillix-inspect " QUILLIX_VERSION "\n";
    return all_readable;
  }
  if (argc != 3 && argc != 4) return fail_usage("expected a file and a number of entries");
  const std::optional<int> count = whole_number(argv[2], 0, largest_count);
  if (!count)
    return fail_usage(std::string("N must be a whole number from 0 to 16383, not '") + argv[2] + "'");
  std::optional<int> wanted;
  if (argc == 4) {
    // K is bounded by the N given: with N 5, K 6 is refused, and with N 0 no K passes.
    wanted = whole_number(argv[3], 1, *count);
    if (!wanted)
      return fail_usage(std::string("K must be a whole number from 1 to N, not '") + argv[3] + "'");
  }

  std::error_code kind_error;
  // Asked before opening because on some platforms a directory opens as a stream and fails only
  // when read. A missing path answers false here and is reported by the open below.
  if (std::filesystem::is_directory(argv[1], kind_error)) {
    std::cerr << "quillix-inspect: cannot read " << argv[1] << ": " << std::strerror(EISDIR) << "\n";
    return usage_error;
  }
  HelpFileBytes file(argv[1]);
  if (!file.readable()) {
    std::cerr << "quillix-inspect: cannot read " << argv[1] << ": " << std::strerror(errno) << "\n";
    return usage_error;
  }
  const std::size_t table_bytes = quillix::table_size(*count);
  const auto inspected = quillix::inspect_table(file.read_at(0, table_bytes), file.size(), *count);
  if (!inspected) {
    std::cerr << "quillix-inspect: " << argv[1] << " holds " << file.size()
              << " bytes, fewer than its table of " << *count << " entries (" << table_bytes << " bytes)\n";
    return some_unreadable;
  }
  const std::vector<quillix::InspectedEntry>& entries = *inspected;

  if (wanted) {
    const quillix::InspectedEntry& e = entries[static_cast<std::size_t>(*wanted - 1)];
    if (!e.readable()) {
      std::cerr << "quillix-inspect: entry " << *wanted
                << (e.placeholder ? " still holds the placeholder blanks\n"
                                  : " reaches past the end of the file\n");
      return some_unreadable;
    }
    // The limit is the entry's own length, so nothing is cut. fwrite takes a count, so zero bytes
    // in the text are written too.
    const std::string text = text_of(file, e, e.entry.length);
    std::fwrite(text.data(), 1, text.size(), stdout);
    return all_readable;
  }
  show_table(entries, file);
  // A second pass, so that the whole table is printed even when its first entry is unreadable.
  for (const auto& e : entries) {
    if (!e.readable()) return some_unreadable;
  }
  return all_readable;
}
