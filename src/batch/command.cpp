/*
 * Turns the command line into a build request, hands it to the build function the caller supplies,
 * and returns the exit status. One option table drives both the parser and the help text. Parsing
 * yields either a request to build or no request and a status to end with, so help, version and
 * usage errors end before any build starts. The caller's record of closed standard streams is
 * added after parsing, just before the build.
 */
#include "batch/command.h"

#include <cstring>
#include <new>
#include <string>
#include <string_view>

#include "format/help_format.h"
#include "format/source_encoding.h"

namespace quillix::batch {
namespace {

// These ids tie a table row to its case in read_command_line: a new option needs an id, a row and
// a case, or it falls to the default and ends as a usage error.
enum OptionId {
  output_option,
  count_option,
  encoding_option,
  strict_option,
  no_check_option,
  quiet_option,
  verbose_option,
  help_option,
  version_option
};

// A 0 in place of the letter leaves an option with its long name alone. The table has static
// storage, so the span options() returns stays valid for the whole run.
constexpr cli::OptionRow option_table[] = {
    {output_option, 'o', "output", "FILE",
     "the help file (default: SOURCE with its extension\nreplaced by .hlp; '-' for standard output)"},
    {count_option, 'n', "count", "N", "table entries, 0 to 64 (default: the number of\nmessages in SOURCE)"},
    {encoding_option, 0, "encoding", "NAME",
     "cp437 (the bytes as they are; the default) or utf-8\n(LF or CR LF line ends, each character the code\n"
     "page 437 byte whose glyph it is)"},
    {strict_option, 0, "strict", "", "warnings stop the build too"},
    {no_check_option, 0, "no-check", "", "build exactly what quillix builds, without the check"},
    {quiet_option, 'q', "quiet", "",
     "no warnings and no notes (a message the count leaves\nunreachable among them); errors are always "
     "shown"},
    {verbose_option, 'v', "verbose", "", "the check's summary line after the build"},
    {help_option, 0, "help", "", "show this help and end"},
    {version_option, 0, "version", "", "show the version and end"},
};

const char* const try_help = "Try 'quillix-build --help' for more information.\n";

void say(cli::Streams& streams, const std::string& message) {
  streams.write_error("quillix-build: " + message + "\n");
}

// Without a request in the result, run returns the status and builds nothing.
Command fail_usage(cli::Streams& streams, const std::string& message) {
  say(streams, message);
  streams.write_error(try_help);
  return {std::nullopt, usage_error};
}

// The answer to --help or --version; a write that fails is a failure
// (status 1), not a usage error.
Command answer(cli::Streams& streams, std::string_view text) {
  streams.write(text);
  // The write's outcome is asked for here, so help sent to a full disk ends with status 1 instead
  // of 0.
  if (const int error = streams.finish(); error != 0) {
    say(streams, std::string("write error: ") + std::strerror(error));
    return {std::nullopt, not_built};
  }
  return {std::nullopt, built};
}

// A count in digits alone, 0 to 64.
std::optional<int> count_of(const char* text) {
  const std::string_view digits(text);
  // Checked before the conversion because stoi would throw on an empty text and accept "+5" or "
  // 5". Two digits at most also keep it from overflowing: "07" gives 7, "007" is refused.
  if (digits.empty() || digits.size() > 2 || digits.find_first_not_of("0123456789") != std::string_view::npos)
    return std::nullopt;
  const int value = std::stoi(std::string(digits));
  // Two digits still reach 99, so 65 to 99 are refused here.
  if (value > max_messages) return std::nullopt;
  return value;
}

}  // namespace

std::span<const cli::OptionRow> options() { return option_table; }

std::string help_text() {
  return "Usage: quillix-build [OPTION]... SOURCE\n"
         "Builds the help file quillix builds from the help source SOURCE, after\n"
         "the check quillix-inspect --check makes of it.\n\n" +
         cli::option_lines(option_table) +
         "\n"
         "SOURCE '-' reads standard input (then -o is needed). Findings go to\n"
         "standard error as FILE:LINE:COLUMN: error|warning|note: text (the column\n"
         "in bytes, as vim counts it), other messages as quillix-build: text. The\n"
         "help file is written beside its name and renamed into place once complete\n"
         "and on the disk; on any failure the old one stays as it was.\n\n"
         "Exit status: 0 when the help file is built, 1 when it is not, 2 for a\n"
         "usage error.\n";
}

Command read_command_line(int argc, char** argv, cli::Streams& streams) {
  BuildRequest request;
  cli::OptionParser parser(option_table, "quillix-build", argc, argv);
  // Options take effect in the order given: a repeated one overwrites the earlier value, and
  // --help or --version answers at once, leaving what follows unread.
  for (int id = parser.next(); id != cli::OptionParser::end; id = parser.next()) {
    const char* argument = parser.argument();
    switch (id) {
      case output_option: request.output = argument; break;
      case count_option:
        request.count = count_of(argument);
        if (!request.count)
          return fail_usage(streams, std::string("invalid count '") + argument + "': give 0 to 64");
        break;
      case encoding_option: {
        const std::optional<Encoding> encoding = encoding_named(argument);
        if (!encoding) return fail_usage(streams, invalid_encoding(argument));
        request.encoding = *encoding;
        break;
      }
      case strict_option: request.strict = true; break;
      case no_check_option: request.check = false; break;
      case quiet_option: request.quiet = true; break;
      case verbose_option: request.verbose = true; break;
      case help_option: return answer(streams, help_text());
      case version_option: return answer(streams, "quillix-build " QUILLIX_VERSION "\n");
      default: streams.write_error(try_help); return {std::nullopt, usage_error};
    }
  }
  const int first = parser.operands_from();
  if (first == argc) return fail_usage(streams, "missing source operand");
  if (argc - first > 1) return fail_usage(streams, std::string("extra operand '") + argv[first + 1] + "'");
  request.source = argv[first];
  if (request.source.empty()) return fail_usage(streams, "the source name is empty");
  // An empty name still counts as given, so the build would use it instead of the default name.
  if (request.output && request.output->empty()) return fail_usage(streams, "the help file name is empty");
  // The default name is made from the source's, and "-" would become a file called "-.hlp". An
  // output of "-" satisfies this too.
  if (request.source == "-" && !request.output)
    return fail_usage(streams, "a source read from standard input needs -o");
  // The status is a filler here: run reads it only when there is no request.
  return {request, built};
}

int run(int argc, char** argv, const host::ClosedStreams& closed, cli::Streams& streams, const Build& build) {
  try {
    Command command = read_command_line(argc, argv, streams);
    if (!command.request) return command.status;
    command.request->input_closed = closed.input;
    command.request->output_closed = closed.output;
    return build(*command.request);
  } catch (const std::bad_alloc&) {
    // Covers memory running out while parsing as well as in a build that lets the exception
    // through.
    return out_of_memory(streams);
  }
}

int out_of_memory(cli::Streams& streams) {
  // Written as it stands: nothing is allocated for it.
  streams.write_error("quillix-build: out of memory\n");
  return not_built;
}

}  // namespace quillix::batch
