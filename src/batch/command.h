#pragma once
#include <functional>
#include <optional>
#include <span>

#include "batch/batch_build.h"
#include "cli/option_table.h"
#include "cli/streams.h"
#include "host/standard_streams.h"

namespace quillix::batch {

// quillix-build's options, each once: getopt_long's table and the lines of
// --help are made from them.
std::span<const cli::OptionRow> options();

// What quillix-build's --help says.
std::string help_text();

inline constexpr int usage_error = 2;

// What a command line asks for: the build of request, or the status the
// run ends with before any build (an answer to --help or --version, a usage
// error), with what it said written to streams.
struct Command {
  std::optional<BuildRequest> request;
  int status = built;
};
Command read_command_line(int argc, char** argv, cli::Streams& streams);

// The build a request is given to: run_build, or a test's.
using Build = std::function<int(const BuildRequest&)>;

// quillix-build once its objects are made: reads the command line, gives
// the request (with the standard streams the program was started without)
// to build, and gives its status; a run out of memory says so and is
// not_built.
int run(int argc, char** argv, const host::ClosedStreams& closed, cli::Streams& streams, const Build& build);

// Says that the run is out of memory: not_built.
int out_of_memory(cli::Streams& streams);

}  // namespace quillix::batch
