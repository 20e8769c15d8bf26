// quillix-build: builds a help file from the command line, as make and CI
// run it: the same build as quillix's, after the same check as
// quillix-inspect --check, written beside its final name and renamed into
// place, with messages on standard error and nothing sent to a terminal.
#include <getopt.h>

#include <cerrno>
#include <cstring>
#include <new>
#include <optional>
#include <string>
#include <string_view>

#include "batch/batch_build.h"
#include "format/help_format.h"
#include "format/source_encoding.h"
#include "host/memory_reserve.h"
#include "host/standard_streams.h"

namespace {

using quillix::BuildRequest;

constexpr int usage_error = 2;

const char* const help_text =
    "Usage: quillix-build [OPTION]... SOURCE\n"
    "Builds the help file quillix builds from the help source SOURCE, after\n"
    "the check quillix-inspect --check makes of it.\n\n"
    "  -o, --output=FILE    the help file (default: SOURCE with its extension\n"
    "                       replaced by .hlp; '-' for standard output)\n"
    "  -n, --count=N        table entries, 0 to 64 (default: the number of\n"
    "                       messages in SOURCE)\n"
    "      --encoding=NAME  cp437 (the bytes as they are; the default) or utf-8\n"
    "                       (LF or CR LF line ends, each character the code\n"
    "                       page 437 byte whose glyph it is)\n"
    "      --strict         warnings stop the build too\n"
    "      --no-check       build exactly what quillix builds, without the check\n"
    "  -q, --quiet          no warnings and no notes (a message the count leaves\n"
    "                       unreachable among them); errors are always shown\n"
    "  -v, --verbose        the check's summary line after the build\n"
    "      --help           show this help and end\n"
    "      --version        show the version and end\n\n"
    "SOURCE '-' reads standard input (then -o is needed). Findings go to\n"
    "standard error as FILE:LINE:COLUMN: error|warning|note: text (the column\n"
    "in bytes, as vim counts it), other messages as quillix-build: text. The\n"
    "help file is written beside its name and renamed into place once complete\n"
    "and on the disk; on any failure the old one stays as it was.\n\n"
    "Exit status: 0 when the help file is built, 1 when it is not, 2 for a\n"
    "usage error.\n";

const char* const try_help = "Try 'quillix-build --help' for more information.\n";

int fail_usage(const std::string& message) {
  quillix::host::write_standard_error("quillix-build: " + message + "\n" + try_help);
  return usage_error;
}

// The answer to --help or --version; a write that fails is a failure
// (status 1), not a usage error.
int answer(std::string_view text) {
  if (const int error = quillix::host::write_and_close_standard_output(text); error != 0) {
    quillix::host::write_standard_error(std::string("quillix-build: write error: ") + std::strerror(error) +
                                        "\n");
    return quillix::not_built;
  }
  return 0;
}

// A count in digits alone, 0 to 64.
std::optional<int> count_of(const char* text) {
  const std::string_view digits(text);
  if (digits.empty() || digits.size() > 2 || digits.find_first_not_of("0123456789") != std::string_view::npos)
    return std::nullopt;
  const int value = std::stoi(std::string(digits));
  if (value > quillix::max_messages) return std::nullopt;
  return value;
}

int run(int argc, char** argv) {
  const quillix::host::ClosedStreams closed = quillix::host::open_closed_standard_streams();
  enum { encoding_option = 1, strict_option, no_check_option, help_option, version_option };
  static const option long_options[] = {{"output", required_argument, nullptr, 'o'},
                                        {"count", required_argument, nullptr, 'n'},
                                        {"encoding", required_argument, nullptr, encoding_option},
                                        {"strict", no_argument, nullptr, strict_option},
                                        {"no-check", no_argument, nullptr, no_check_option},
                                        {"quiet", no_argument, nullptr, 'q'},
                                        {"verbose", no_argument, nullptr, 'v'},
                                        {"help", no_argument, nullptr, help_option},
                                        {"version", no_argument, nullptr, version_option},
                                        {nullptr, 0, nullptr, 0}};
  BuildRequest request;
  request.input_closed = closed.input;
  request.output_closed = closed.output;
  // getopt_long says what is wrong with an option in its own words, under
  // the program's name.
  opterr = 1;
  argv[0] = const_cast<char*>("quillix-build");
  for (;;) {
    const int c = getopt_long(argc, argv, "o:n:qv", long_options, nullptr);
    if (c == -1) break;
    switch (c) {
      case 'o': request.output = optarg; break;
      case 'n':
        request.count = count_of(optarg);
        if (!request.count) return fail_usage(std::string("invalid count '") + optarg + "': give 0 to 64");
        break;
      case encoding_option: {
        const std::optional<quillix::Encoding> encoding = quillix::encoding_named(optarg);
        if (!encoding) return fail_usage(quillix::invalid_encoding(optarg));
        request.encoding = *encoding;
        break;
      }
      case strict_option: request.strict = true; break;
      case no_check_option: request.check = false; break;
      case 'q': request.quiet = true; break;
      case 'v': request.verbose = true; break;
      case help_option: return answer(help_text);
      case version_option: return answer("quillix-build " QUILLIX_VERSION "\n");
      default: quillix::host::write_standard_error(try_help); return usage_error;
    }
  }
  if (optind == argc) return fail_usage("missing source operand");
  if (argc - optind > 1) return fail_usage(std::string("extra operand '") + argv[optind + 1] + "'");
  request.source = argv[optind];
  if (request.source.empty()) return fail_usage("the source name is empty");
  if (request.output && request.output->empty()) return fail_usage("the help file name is empty");
  if (request.source == "-" && !request.output)
    return fail_usage("a source read from standard input needs -o");
  return quillix::run_build(request);
}

}  // namespace

int main(int argc, char** argv) {
  // Memory set aside so that a run out of memory can still say so: given
  // back when an allocation fails, before std::bad_alloc is thrown.
  if (!quillix::host::reserve_memory_for_ending()) {
    quillix::host::write_standard_error("quillix-build: out of memory\n");
    return quillix::not_built;
  }
  try {
    return run(argc, argv);
  } catch (const std::bad_alloc&) {
    quillix::host::write_standard_error("quillix-build: out of memory\n");
    return quillix::not_built;
  }
}
