#pragma once
#include <getopt.h>

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace quillix::cli {

// One option of a program, written once: getopt_long's table and the
// option's lines of --help are both made from its row.
struct OptionRow {
  int id;                       // what OptionParser::next gives for it; 0 or more
  char letter;                  // the short option (-o), or 0 for none
  std::string_view name;        // the long option, without its "--"
  std::string_view argument;    // the argument's name in --help; empty: the option takes none
  std::string_view help;        // what --help says of it, lines apart by '\n'
  bool argument_apart = false;  // --help shows "--name ARGUMENT", not "--name=ARGUMENT"
};

// The options' lines of --help: "  -o, --output=FILE  text" (with no short
// option "      --name", and no column for them at all where no option has
// one), every text at one column, two blanks past the longest option, and
// its further lines under it.
std::string option_lines(std::span<const OptionRow> rows);

// Reads a command line with getopt_long, the GNU way, by a table of
// options: options anywhere among the operands, "--" ends them, a long
// option shortened to any beginning it alone has. What is wrong with an
// option getopt_long says itself on standard error, in its own words,
// under the program's name. One parser at a time: getopt_long's state is
// the process's.
class OptionParser {
 public:
  static constexpr int end = -1;      // no option left
  static constexpr int refused = -2;  // an option getopt_long refused, and said why

  // Gives argv[0] the program's name, for getopt_long's messages.
  OptionParser(std::span<const OptionRow> rows, const char* program, int argc, char** argv);

  // The id of the next option's row, end or refused.
  int next();
  // The argument of the option next gave.
  const char* argument() const { return optarg; }
  // Where the operands begin in argv, once next gave end.
  int operands_from() const { return optind; }

 private:
  std::span<const OptionRow> rows_;
  int argc_;
  char** argv_;
  std::vector<option> long_options_;
  std::string short_options_;
};

}  // namespace quillix::cli
