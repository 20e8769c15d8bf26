// quillix-inspect: reads a help file the way an application's help routine
// does: its table, one message, the table as JSON, a message as the screen
// shows it, the help source back. Beside that it checks a help source before
// it is built, and verifies a help file against the source it came from.
#include <getopt.h>
#include <unistd.h>

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "format/help_file_reader.h"
#include "format/screen_text.h"
#include "format/source_check.h"
#include "inspect/help_file_bytes.h"

namespace {

using quillix::InspectedEntry;

constexpr int all_readable = 0;
constexpr int some_unreadable = 1;
constexpr int usage_error = 2;
constexpr std::size_t shown_text_bytes = 32;
constexpr int largest_count = 16383;  // 4 x N still within a 16-bit table position

const char* const usage =
    "usage: quillix-inspect FILE N      show the table of N entries\n"
    "       quillix-inspect FILE N K    write message K's bytes to standard output\n"
    "       quillix-inspect FILE N K --glyphs    message K as the application's screen shows it\n"
    "       quillix-inspect FILE N --json        the table as JSON\n"
    "       quillix-inspect FILE N --recover [--encoding=utf-8]   the help source, to standard output\n"
    "       quillix-inspect FILE N --verify SOURCE   is FILE what quillix builds from SOURCE?\n"
    "       quillix-inspect --check [--strict] SOURCE [N]   findings about a help source\n"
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
    "Options, before or after the operands (-- ends them):\n"
    "  --glyphs         show message K as code page 437 glyphs, wrapped at 80\n"
    "  --json           the table as a JSON object: count, size, entries\n"
    "  --recover        write the body behind the table: the help source\n"
    "  --encoding=NAME  with --recover: cp437 (the bytes; the default) or utf-8\n"
    "                   (each byte as its glyph, as quillix-build reads it)\n"
    "  --verify SOURCE  compare FILE with what quillix builds from SOURCE and N\n"
    "  --check          findings about help source SOURCE (and count N), as\n"
    "                   FILE:LINE: error|warning|note: text, then a summary\n"
    "  --strict         with --check, warnings count as errors\n\n"
    "Exit status: 0 when every entry is readable (the check found no error,\n"
    "the help file is as built), 1 when some entry is not (an error, a\n"
    "difference), 2 for a usage error, a file that cannot be read, or a\n"
    "write error on standard output.\n";

// Standard output through one buffer whose every write is checked. The
// first failed or short write (or a failed close) is kept with its error
// number, and nothing is written after it.
class StandardOutput {
 public:
  StandardOutput() { buffer_.reserve(capacity); }
  StandardOutput(const StandardOutput&) = delete;
  StandardOutput& operator=(const StandardOutput&) = delete;

  // False once the output has failed.
  bool write(std::string_view bytes) {
    if (error_ != 0) return false;
    if (buffer_.size() + bytes.size() > capacity) flush();
    if (bytes.size() >= capacity) {
      write_all(bytes);
    } else {
      buffer_.append(bytes);
    }
    return error_ == 0;
  }

  __attribute__((format(printf, 2, 3))) bool print(const char* format, ...) {
    std::va_list arguments;
    va_start(arguments, format);
    std::va_list again;
    va_copy(again, arguments);
    const int length = std::vsnprintf(nullptr, 0, format, arguments);
    va_end(arguments);
    std::string text(static_cast<std::size_t>(std::max(length, 0)) + 1, '\0');
    std::vsnprintf(text.data(), text.size(), format, again);
    va_end(again);
    text.pop_back();
    return write(text);
  }

  // Writes out what is buffered and closes standard output. Returns the
  // error number of the first failure, or 0.
  int finish() {
    flush();
    if (!closed_) {
      closed_ = true;
      // Nothing written to a standard output closed at the start is no
      // error; anything written to it has failed already.
      if (::close(STDOUT_FILENO) != 0 && error_ == 0 && errno != EINTR && errno != EBADF) error_ = errno;
    }
    return error_;
  }

  void flush() {
    if (error_ == 0) write_all(buffer_);
    buffer_.clear();
  }

 private:
  static constexpr std::size_t capacity = std::size_t{64} * 1024;

  void write_all(std::string_view bytes) {
    while (!bytes.empty() && error_ == 0) {
      const ssize_t n = ::write(STDOUT_FILENO, bytes.data(), bytes.size());
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) {
        error_ = errno;
      } else if (n == 0) {
        error_ = ENOSPC;  // a write that takes nothing will take nothing again
      } else {
        bytes.remove_prefix(static_cast<std::size_t>(n));
      }
    }
  }

  std::string buffer_;
  int error_ = 0;
  bool closed_ = false;
};

struct Options {
  bool check = false;
  bool strict = false;
  bool glyphs = false;
  bool json = false;
  bool recover = false;
  bool utf8 = false;
  bool encoding_given = false;
  std::optional<std::string> verify;
  std::vector<std::string> operands;
};

// A number written in digits alone (after a minus sign where negative
// numbers are taken): no blanks, no plus sign, no other base.
std::optional<int> whole_number(const std::string& text, int low, int high) {
  const std::size_t digits_from = low < 0 && !text.empty() && text[0] == '-' ? 1 : 0;
  if (text.size() == digits_from || text.find_first_not_of("0123456789", digits_from) != std::string::npos) {
    return std::nullopt;
  }
  errno = 0;
  const long value = std::strtol(text.c_str(), nullptr, 10);
  if (errno != 0 || value < low || value > high) return std::nullopt;
  return static_cast<int>(value);
}

const char* const try_help = "Try 'quillix-inspect --help' for more information.\n";

int fail_usage(const std::string& message) {
  std::cerr << "quillix-inspect: " << message << "\n" << try_help;
  return usage_error;
}

int cannot_read(const std::string& path, const char* why) {
  std::cerr << "quillix-inspect: cannot read " << quillix::shown_name(path) << ": " << why << "\n";
  return usage_error;
}

std::string text_of(HelpFileBytes& file, const InspectedEntry& e, std::size_t limit) {
  return file.read_at(e.entry.offset, std::min<std::size_t>(e.entry.length, limit));
}

void show_table(StandardOutput& out, const std::vector<InspectedEntry>& entries, HelpFileBytes& file) {
  out.print("entry  offset  length  text\n");
  for (const InspectedEntry& e : entries) {
    out.print("%5d  %6u  %6u  ", e.number, e.entry.offset, e.entry.length);
    if (e.placeholder) {
      out.print("placeholder blanks: the run stopped between its passes\n");
      continue;
    }
    if (e.past_end) {
      out.print("text reaches past the end of the file (%llu bytes)\n",
                static_cast<unsigned long long>(file.size()));
      continue;
    }
    const std::string start = text_of(file, e, shown_text_bytes + 1);
    out.print("\"%s\"", quillix::printable_start(start, shown_text_bytes).c_str());
    if (e.unsigned_only) out.print("  offset above 32767: only an unsigned reader reaches it");
    out.print("\n");
  }
}

const char* state_of(const InspectedEntry& e) {
  if (e.missing) return "missing";
  if (e.placeholder) return "placeholder";
  if (e.past_end) return "past-end";
  if (e.unsigned_only) return "above-32767";
  return "ok";
}

void show_json(StandardOutput& out, const std::vector<InspectedEntry>& entries, int count,
               std::uint64_t size) {
  out.print("{\"count\": %d, \"size\": %llu, \"entries\": [", count, static_cast<unsigned long long>(size));
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const InspectedEntry& e = entries[i];
    out.print("%s{\"entry\": %d, ", i == 0 ? "" : ", ", e.number);
    if (e.missing) {
      out.print("\"offset\": null, \"length\": null, ");
    } else {
      out.print("\"offset\": %u, \"length\": %u, ", e.entry.offset, e.entry.length);
    }
    out.print("\"state\": \"%s\"}", state_of(e));
  }
  out.print("]}\n");
}

bool all_readable_entries(const std::vector<InspectedEntry>& entries) {
  for (const auto& e : entries) {
    if (!e.readable()) return false;
  }
  return true;
}

// The body behind the table: the help source as the build copied it.
int recover(StandardOutput& out, InputFile& file, const std::vector<InspectedEntry>& entries, int count,
            bool utf8) {
  if (file.size()) {
    FileSource help_file(file);
    quillix::copy_body(help_file, count, [&](std::string_view bytes) {
      return out.write(utf8 ? quillix::as_utf8_text(bytes) : std::string(bytes));
    });
  }
  // The source is said to be recovered only once all of it is written.
  if (out.finish() != 0) return usage_error;
  std::cerr
      << "quillix-inspect: the help source recovered with CR LF line ends; NUL bytes and anything after a "
         "byte 26 in the original are not in a help file\n";
  if (!all_readable_entries(entries)) {
    std::cerr << "quillix-inspect: the table does not fit its body: the source may not be all there\n";
    return some_unreadable;
  }
  return all_readable;
}

// Whether the help file is byte for byte what the build makes of the source.
int verify(StandardOutput& out, const std::string& path, int count, const std::string& source_path) {
  InputFile source(source_path);
  if (source.error() != 0) return cannot_read(source_path, std::strerror(source.error()));
  InputFile help_file(path);
  if (help_file.error() != 0) return cannot_read(path, std::strerror(help_file.error()));
  FileSource source_bytes(source);
  FileSource help_file_bytes(help_file);
  const quillix::Verdict verdict =
      quillix::verify_help_file(help_file_bytes, help_file.size(), source_bytes, count);
  out.print(
      "%s\n",
      quillix::describe(verdict, quillix::shown_name(path), quillix::shown_name(source_path), count).c_str());
  return verdict.kind == quillix::Verdict::Kind::as_built ? all_readable : some_unreadable;
}

int check(StandardOutput& out, const Options& options) {
  if (options.operands.empty() || options.operands.size() > 2)
    return fail_usage("--check takes a source and N");
  const std::string& path = options.operands[0];
  std::optional<int> count;
  if (options.operands.size() == 2) {
    // Any 16-bit count the question takes; the check says when it is out of range.
    count = whole_number(options.operands[1], -32768, 32767);
    if (!count) return fail_usage("N must be a whole number, not '" + options.operands[1] + "'");
  }
  InputFile source(path);
  if (source.error() != 0) return cannot_read(path, std::strerror(source.error()));
  FileSource bytes(source);
  const quillix::SourceCheck result = quillix::check_source(bytes, source.size(), count, path);
  for (const quillix::Finding& finding : result.findings)
    out.print("%s\n", format_finding(path, finding).c_str());
  out.print("%s\n", format_summary(path, result.summary).c_str());
  const bool failed =
      result.has(quillix::Severity::error) || (options.strict && result.has(quillix::Severity::warning));
  return failed ? some_unreadable : all_readable;
}

// Reads the options and operands the GNU way: options anywhere, -- ends them.
std::optional<Options> parse(StandardOutput& out, int argc, char** argv, int& status) {
  enum {
    check_option = 1,
    strict_option,
    glyphs_option,
    json_option,
    recover_option,
    verify_option,
    encoding_option,
    help_option,
    version_option
  };
  static const option long_options[] = {{"check", no_argument, nullptr, check_option},
                                        {"strict", no_argument, nullptr, strict_option},
                                        {"glyphs", no_argument, nullptr, glyphs_option},
                                        {"json", no_argument, nullptr, json_option},
                                        {"recover", no_argument, nullptr, recover_option},
                                        {"verify", required_argument, nullptr, verify_option},
                                        {"encoding", required_argument, nullptr, encoding_option},
                                        {"help", no_argument, nullptr, help_option},
                                        {"version", no_argument, nullptr, version_option},
                                        {nullptr, 0, nullptr, 0}};
  Options options;
  // getopt_long says what is wrong with an option itself, under the
  // program's name like every other message here.
  opterr = 1;
  argv[0] = const_cast<char*>("quillix-inspect");
  for (;;) {
    const int c = getopt_long(argc, argv, "", long_options, nullptr);
    if (c == -1) break;
    switch (c) {
      case check_option: options.check = true; break;
      case strict_option: options.strict = true; break;
      case glyphs_option: options.glyphs = true; break;
      case json_option: options.json = true; break;
      case recover_option: options.recover = true; break;
      case verify_option: options.verify = optarg; break;
      case encoding_option:
        if (std::string_view(optarg) == "utf-8" || std::string_view(optarg) == "cp437") {
          options.utf8 = std::string_view(optarg) == "utf-8";
          options.encoding_given = true;
          break;
        }
        std::cerr << "quillix-inspect: invalid encoding '" << optarg << "': give cp437 or utf-8\n"
                  << try_help;
        status = usage_error;
        return std::nullopt;
      case help_option:
        out.print("%s\n%s", usage, help_text);
        status = all_readable;
        return std::nullopt;
      case version_option:
        out.write("quillix-inspect " QUILLIX_VERSION "\n");
        status = all_readable;
        return std::nullopt;
      default:
        std::cerr << try_help;
        status = usage_error;
        return std::nullopt;
    }
  }
  for (int i = optind; i < argc; ++i) options.operands.emplace_back(argv[i]);
  return options;
}

// One run on the options and operands; its output goes to out.
int run(StandardOutput& out, int argc, char** argv) {
  int status = all_readable;
  const std::optional<Options> parsed = parse(out, argc, argv, status);
  if (!parsed) return status;
  const Options& options = *parsed;
  if (options.check) return check(out, options);
  if (options.strict) return fail_usage("--strict goes with --check");
  if (options.encoding_given && !options.recover) return fail_usage("--encoding goes with --recover");
  const int modes =
      int{options.glyphs} + int{options.json} + int{options.recover} + int{options.verify.has_value()};
  if (modes > 1) return fail_usage("--glyphs, --json, --recover and --verify go one at a time");

  const std::vector<std::string>& operands = options.operands;
  const bool takes_message = !options.json && !options.recover && !options.verify;
  if (operands.size() < 2 || operands.size() > (takes_message ? 3U : 2U)) {
    return fail_usage("expected a file and a number of entries");
  }
  if (options.glyphs && operands.size() != 3) return fail_usage("--glyphs shows one message: give K");
  const std::string& path = operands[0];
  const std::optional<int> count = whole_number(operands[1], 0, largest_count);
  if (!count) return fail_usage("N must be a whole number from 0 to 16383, not '" + operands[1] + "'");
  std::optional<int> wanted;
  if (operands.size() == 3) {
    wanted = whole_number(operands[2], 1, *count);
    if (!wanted) return fail_usage("K must be a whole number from 1 to N, not '" + operands[2] + "'");
  }
  if (options.verify) return verify(out, path, *count, *options.verify);

  InputFile help_file(path);
  if (help_file.error() != 0) return cannot_read(path, std::strerror(help_file.error()));
  HelpFileBytes file(help_file);
  const std::size_t table_bytes = quillix::table_size(*count);
  const std::vector<InspectedEntry> entries =
      quillix::inspect_entries(file.read_at(0, table_bytes), file.size(), *count);
  const bool whole_table = entries.empty() || !entries.back().missing;
  if (!whole_table) {
    std::cerr << "quillix-inspect: " << quillix::shown_name(path) << " holds " << file.size()
              << " bytes, fewer than its table of " << *count << " entries (" << table_bytes << " bytes)\n";
  }
  // The JSON gives every entry's state, the missing ones too.
  if (options.json) {
    show_json(out, entries, *count, file.size());
    return all_readable_entries(entries) ? all_readable : some_unreadable;
  }
  if (!whole_table) return some_unreadable;
  if (options.recover) return recover(out, help_file, entries, *count, options.utf8);
  if (wanted) {
    const InspectedEntry& e = entries[static_cast<std::size_t>(*wanted - 1)];
    if (!e.readable()) {
      std::cerr << "quillix-inspect: entry " << *wanted
                << (e.placeholder ? " still holds the placeholder blanks\n"
                                  : " reaches past the end of the file\n");
      return some_unreadable;
    }
    const std::string text = text_of(file, e, e.entry.length);
    const std::string shown = options.glyphs ? quillix::as_screen_shows(text) : text;
    out.write(shown);
    return all_readable;
  }
  show_table(out, entries, file);
  return all_readable_entries(entries) ? all_readable : some_unreadable;
}

}  // namespace

int main(int argc, char** argv) {
  StandardOutput out;
  int status = usage_error;
  try {
    status = run(out, argc, argv);
  } catch (const ReadError& failed) {
    status = cannot_read(failed.path, std::strerror(failed.error));
  } catch (const std::exception& failed) {
    std::cerr << "quillix-inspect: " << failed.what() << "\n";
  }
  // A failed or short write, or a failed close, of standard output: what
  // was asked for did not arrive, whatever the run found.
  if (const int error = out.finish(); error != 0) {
    std::cerr << "quillix-inspect: write error: " << std::strerror(error) << "\n";
    return usage_error;
  }
  return status;
}
