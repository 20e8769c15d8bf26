#pragma once
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "cli/option_table.h"
#include "format/source_encoding.h"
#include "inspect/report.h"

namespace quillix::inspect {

// quillix-inspect's options, each once: getopt_long's table and the lines
// of --help are made from them.
std::span<const cli::OptionRow> options();

// What quillix-inspect's --help says.
std::string help_text();

// The options and operands of a command line, as given.
struct Options {
  bool check = false;
  bool strict = false;
  bool glyphs = false;
  bool json = false;
  bool recover = false;
  std::optional<Encoding> encoding;
  std::optional<std::string> verify;
  std::vector<std::string> operands;
};

// Reads the options and operands the GNU way: options anywhere, -- ends
// them. Nothing when the run ends there (--help, --version, an option
// refused), with its status in status and what it said written to out.
std::optional<Options> read_command_line(Output& out, int argc, char** argv, int& status);

// quillix-inspect once its objects are made: one run on the command line,
// its answer and its messages on out, which it finishes; the exit status.
int run(Output& out, int argc, char** argv);

}  // namespace quillix::inspect
