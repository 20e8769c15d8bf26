/*
 * Turns a command line into one inspection of a help file or one check of a source, and the
 * outcome into an exit status. run calls run_once, which reads the options and sends --check off
 * before the operands are judged as FILE N K. For the rest, operands_of validates the combination,
 * then verify or inspect_help_file does the work. The two parsing steps report a refusal
 * themselves and return nothing, leaving the exit status in their status parameter. run finishes
 * the output last, so that a write error overrides whatever status was found.
 */
#include "inspect/command.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <optional>
#include <string>
#include <vector>

#include "cli/presentation.h"
#include "format/help_format.h"
#include "host/input_file.h"
#include "inspect/author_tools.h"
#include "inspect/help_table.h"
#include "inspect/listing.h"
#include "inspect/report.h"

namespace quillix::inspect {
namespace {

const char* const usage =
    "usage: quillix-inspect FILE N      show the table of N entries\n"
    "       quillix-inspect FILE N K    write message K's bytes to standard output\n"
    "       quillix-inspect FILE N K --glyphs    message K as the application's screen shows it\n"
    "       quillix-inspect FILE N --json        the table as JSON\n"
    "       quillix-inspect FILE N --recover [--encoding=NAME]   the help source, to standard output\n"
    "       quillix-inspect FILE N --verify SOURCE [--encoding=NAME]   is FILE what quillix builds from "
    "SOURCE?\n"
    "       quillix-inspect --check [--strict] [--encoding=NAME] SOURCE [N]   findings about a help source\n"
    "       quillix-inspect --help | --version\n";

enum OptionId {
  glyphs_option,
  json_option,
  recover_option,
  verify_option,
  check_option,
  strict_option,
  encoding_option,
  help_option,
  version_option
};

// The parser, help_text and options() share these rows, so an option is accepted and described
// from one place. A new row also needs its case in read_command_line: without one its id falls to
// default and ends as a usage error.
constexpr cli::OptionRow option_table[] = {
    {glyphs_option, 0, "glyphs", "", "show message K as code page 437 glyphs, wrapped at 80"},
    {json_option, 0, "json", "",
     "the table as a JSON object: count, size, entries, each\n"
     "with its state as libquillix-help names it"},
    {recover_option, 0, "recover", "", "write the body behind the table: the help source"},
    {verify_option, 0, "verify", "SOURCE", "compare FILE with what quillix builds from SOURCE and N", true},
    {check_option, 0, "check", "",
     "findings about help source SOURCE (and count N), as\n"
     "FILE:LINE:COLUMN: error|warning|note: text (the column\n"
     "in bytes), then a summary: the check quillix-build makes"},
    {strict_option, 0, "strict", "", "with --check, warnings count as errors"},
    {encoding_option, 0, "encoding", "NAME",
     "with --check, --verify and --recover, as quillix-build\n"
     "takes it: cp437 (the bytes; the default) or utf-8 (each\n"
     "character the byte of its glyph, LF or CR LF line ends)"},
    {help_option, 0, "help", "", "show this help and end"},
    {version_option, 0, "version", "", "show the version and end"},
};
// A number written in digits alone (after a minus sign where negative
// numbers are taken): no blanks, no plus sign, no other base.
std::optional<int> whole_number(const std::string& text, int low, int high) {
  // A minus is skipped only where low is negative; with low 0, the text -5 keeps it and fails the
  // digit search below.
  const std::size_t digits_from = low < 0 && !text.empty() && text[0] == '-' ? 1 : 0;
  // Refuses an empty text and a lone minus, for which strtol would give 0.
  if (text.size() == digits_from || text.find_first_not_of("0123456789", digits_from) != std::string::npos) {
    return std::nullopt;
  }
  // strtol tells of an overflow through errno but does not clear it on success, so an older error
  // would look like one.
  errno = 0;
  const long value = std::strtol(text.c_str(), nullptr, 10);
  // Compared as a long, before the cast could change the value: 16384 against a high of 16383
  // gives nothing.
  if (errno != 0 || value < low || value > high) return std::nullopt;
  return static_cast<int>(value);
}

}  // namespace

std::span<const cli::OptionRow> options() { return option_table; }

// The option lines come from option_table; the rest is fixed text, so limits and exit statuses
// named in it have to be kept in step with the code by hand.
std::string help_text() {
  return std::string(usage) +
         "\n"
         "Reads a help file made by quillix the way an application's help routine\n"
         "does: entry k of the table at the front holds the offset and the length\n"
         "(16-bit words, low byte first) of message k's text.\n\n"
         "With FILE and N it lists the first N entries with the first bytes of each\n"
         "text, and flags entries that still hold the placeholder blanks or are half\n"
         "written (a run that stopped), entries whose text reaches past the end of\n"
         "the file, offsets inside the table (N larger than the file's), and offsets\n"
         "above 32767, which only an unsigned reader reaches.\n"
         "With K as well it writes message K's bytes, exactly, to standard output.\n\n"
         "Options, before or after the operands (-- ends them):\n" +
         cli::option_lines(option_table) +
         "\n"
         "A SOURCE of '-' is standard input.\n\n"
         "Exit status: 0 when every entry is readable (the check found no error,\n"
         "the help file is as built), 1 when some entry is not (an error, a\n"
         "difference), 2 for a usage error, a file that cannot be read, or a\n"
         "write error on standard output.\n";
}

// Gathers options and operands without judging how they fit together. When nothing is returned the
// run is over and status holds its result: all_readable after --help or --version, a failure
// otherwise. When options are returned, status is left as it was.
std::optional<Options> read_command_line(Output& out, int argc, char** argv, int& status) {
  Options options;
  cli::OptionParser parser(option_table, "quillix-inspect", argc, argv);
  for (int id = parser.next(); id != cli::OptionParser::end; id = parser.next()) {
    switch (id) {
      case check_option: options.check = true; break;
      case strict_option: options.strict = true; break;
      case glyphs_option: options.glyphs = true; break;
      case json_option: options.json = true; break;
      case recover_option: options.recover = true; break;
      case verify_option: options.verify = parser.argument(); break;
      case encoding_option:
        options.encoding = encoding_named(parser.argument());
        // Leaves only the switch: parsing goes on with the next option.
        if (options.encoding) break;
        status = fail_usage(out, invalid_encoding(parser.argument()));
        return std::nullopt;
      case help_option:
        out.write(help_text());
        status = all_readable;
        return std::nullopt;
      case version_option:
        out.write("quillix-inspect " QUILLIX_VERSION "\n");
        status = all_readable;
        return std::nullopt;
      default:
        out.write_error(try_help);
        status = usage_error;
        return std::nullopt;
    }
  }
  // Options may follow operands, so where the operands start is asked only once the parser has
  // reached its end.
  for (int i = parser.operands_from(); i < argc; ++i) options.operands.emplace_back(argv[i]);
  return options;
}

namespace {

// The operands of a run on a help file: FILE N, and K where one message
// is asked for.
struct Operands {
  std::string path;
  // From 0 to QXH_COUNT_MAX, as operands_of checks.
  int count = 0;
  // From 1 to count; empty when no K was given.
  std::optional<int> wanted;
};

// The check's operands: SOURCE, and N where given.
int check_source_file(Output& out, const Options& options) {
  if (options.operands.empty() || options.operands.size() > 2)
    return fail_usage(out, "--check takes a source and N");
  // Stays empty without an N, which check tells apart from a count of 0.
  std::optional<int> count;
  if (options.operands.size() == 2) {
    // Any 16-bit count the question takes; the check says when it is out of range.
    count = whole_number(options.operands[1], -32768, 32767);
    if (!count) return fail_usage(out, "N must be a whole number, not '" + options.operands[1] + "'");
  }
  // The default is filled in only at the point of use, so that operands_of can still tell an
  // --encoding that was given from none.
  return check(out, options.operands[0], count, options.strict, options.encoding.value_or(Encoding::cp437));
}

// The options that go together and the operands they take, or the usage
// error in status.
std::optional<Operands> operands_of(Output& out, const Options& options, int& status) {
  // Set once for every refusal below; run_once reads it only when nothing is returned.
  status = usage_error;
  // run_once has already sent --check elsewhere, so a --strict seen here stands without it.
  if (options.strict) {
    fail_usage(out, "--strict goes with --check");
    return std::nullopt;
  }
  if (options.encoding && !options.recover && !options.verify) {
    fail_usage(out, "--encoding goes with --check, --verify or --recover");
    return std::nullopt;
  }
  // Each mode given counts 1: --json with --recover makes 2 and is refused, while 0 means the
  // plain table or message.
  const int modes =
      int{options.glyphs} + int{options.json} + int{options.recover} + int{options.verify.has_value()};
  if (modes > 1) {
    fail_usage(out, "--glyphs, --json, --recover and --verify go one at a time");
    return std::nullopt;
  }
  const std::vector<std::string>& operands = options.operands;
  // Only the plain view and --glyphs take a K; with the other modes a third operand is refused.
  const bool takes_message = !options.json && !options.recover && !options.verify;
  if (operands.size() < 2 || operands.size() > (takes_message ? 3U : 2U)) {
    fail_usage(out, "expected a file and a number of entries");
    return std::nullopt;
  }
  // FILE N alone passes the test above, so the missing K is caught here.
  if (options.glyphs && operands.size() != 3) {
    fail_usage(out, "--glyphs shows one message: give K");
    return std::nullopt;
  }
  Operands result;
  result.path = operands[0];
  // The message below spells this limit out as 16383; the two must change together.
  const std::optional<int> count = whole_number(operands[1], 0, QXH_COUNT_MAX);
  if (!count) {
    fail_usage(out, "N must be a whole number from 0 to 16383, not '" + operands[1] + "'");
    return std::nullopt;
  }
  result.count = *count;
  if (operands.size() == 3) {
    // N itself is the upper limit: with N 5 a K of 6 is refused, and with N 0 no K fits.
    result.wanted = whole_number(operands[2], 1, *count);
    if (!result.wanted) {
      fail_usage(out, "K must be a whole number from 1 to N, not '" + operands[2] + "'");
      return std::nullopt;
    }
  }
  return result;
}

// Reads the table of the help file and shows what was asked for.
int inspect_help_file(Output& out, const Options& options, const Operands& operands) {
  const std::string& path = operands.path;
  // Owns the descriptor the table is opened on and closes it on every return.
  host::InputFile file(path);
  if (file.error() != 0) return cannot_read(out, path, std::strerror(file.error()));
  HelpTable table;
  const auto count = static_cast<unsigned>(operands.count);
  // Only QXH_ERR_SYSTEM has its reason in errno, which must be read before another call changes
  // it; other failures are told by the status name.
  if (const qxh_status opened = table.open(file.descriptor(), count); opened != QXH_OK) {
    return cannot_read(out, path, opened == QXH_ERR_SYSTEM ? std::strerror(errno) : qxh_status_name(opened));
  }
  // A short table is reported but does not end the run yet, since the JSON is still to be shown
  // for it.
  if (!table.whole()) {
    say(out, cli::shown_name(path) + " holds " + std::to_string(table.size()) +
                 " bytes, fewer than its table of " + std::to_string(count) + " entries (" +
                 std::to_string(table_size(operands.count)) + " bytes)");
  }
  // The JSON gives every entry's state, the missing ones too.
  if (options.json) return show_json(out, table);
  // Recovery, the message and the listing below are reached only with a table that lies wholly in
  // the file.
  if (!table.whole()) return some_unreadable;
  if (options.recover) return recover(out, file, path, table, options.encoding.value_or(Encoding::cp437));
  if (operands.wanted)
    return show_message(out, table, static_cast<unsigned>(*operands.wanted), options.glyphs);
  return show_table(out, table);
}

// One run on the options and operands; its output goes to out.
int run_once(Output& out, int argc, char** argv) {
  int status = all_readable;
  const std::optional<Options> options = read_command_line(out, argc, argv, status);
  if (!options) return status;
  // Goes first because its operands are SOURCE and an optional N, which operands_of would take for
  // FILE and N.
  if (options->check) return check_source_file(out, *options);
  const std::optional<Operands> operands = operands_of(out, *options, status);
  if (!operands) return status;
  // verify opens both files itself, so it branches off before inspect_help_file would open FILE
  // and read its table.
  if (options->verify) {
    return verify(out, operands->path, operands->count, *options->verify,
                  options->encoding.value_or(Encoding::cp437));
  }
  return inspect_help_file(out, *options, *operands);
}

}  // namespace

int run(Output& out, int argc, char** argv) {
  // Remains the result when a std::exception leaves run_once before it returns a status.
  int status = usage_error;
  try {
    status = run_once(out, argc, argv);
  } catch (const ReadError& failed) {
    // ReadError does not derive from std::exception, so the handler below would not catch it. It
    // comes from reads that fail after the open, and ends like a file that could not be opened.
    status = cannot_read(out, failed.path, std::strerror(failed.error));
  } catch (const std::exception& failed) {
    say(out, failed.what());
  }
  // A failed or short write, or a failed close, of standard output: what
  // was asked for did not arrive, whatever the run found.
  if (const int error = out.finish(); error != 0) {
    say(out, std::string("write error: ") + std::strerror(error));
    // Replaces even all_readable: a complete listing that could not be written out is no success.
    return usage_error;
  }
  return status;
}

}  // namespace quillix::inspect
