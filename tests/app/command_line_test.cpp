/*
 * Calls requested with argument lists shaped like those main receives and checks whether it
 * answers run, help or version. The rows show that a shortened option counts, that the first of
 * two options wins, that "--" stops the search, and that unknown arguments leave the answer at
 * run.
 */
#include "app/command_line.h"

#include <gtest/gtest.h>

#include <vector>

namespace quillix {
namespace {

struct ArgumentsCase {
  std::vector<const char*> arguments;  // after the program's name
  Request request;
  // GoogleTest finds this by the argument's type and uses it to name the failing row; the row
  // without arguments prints nothing.
  friend void PrintTo(const ArgumentsCase& c, std::ostream* os) {
    for (const char* argument : c.arguments) *os << '\'' << argument << "' ";
  }
};

class CommandLine : public ::testing::TestWithParam<ArgumentsCase> {};

TEST_P(CommandLine, AnswersHelpAndVersionAndIgnoresEveryOtherArgument) {
  std::vector<const char*> argv{"quillix"};
  argv.insert(argv.end(), GetParam().arguments.begin(), GetParam().arguments.end());
  // Ends the list with a null as a real argv does. The count leaves it out: for "--help" the
  // vector holds 3 pointers and 2 is passed.
  argv.push_back(nullptr);
  EXPECT_EQ(requested(static_cast<int>(argv.size()) - 1, argv.data()), GetParam().request);
}

INSTANTIATE_TEST_SUITE_P(
    Arguments, CommandLine,
    ::testing::Values(ArgumentsCase{{}, Request::run}, ArgumentsCase{{"--help"}, Request::help},
                      ArgumentsCase{{"--version"}, Request::version}, ArgumentsCase{{"--h"}, Request::help},
                      ArgumentsCase{{"--vers"}, Request::version},
                      ArgumentsCase{{"help.txt", "--help"}, Request::help},
                      ArgumentsCase{{"--version", "--help"}, Request::version},
                      ArgumentsCase{{"--help", "--version"}, Request::help},
                      ArgumentsCase{{"--", "--help"}, Request::run}, ArgumentsCase{{"-h"}, Request::run},
                      ArgumentsCase{{"-v"}, Request::run}, ArgumentsCase{{"--"}, Request::run},
                      ArgumentsCase{{"--helpme"}, Request::run}, ArgumentsCase{{"--help=1"}, Request::run},
                      ArgumentsCase{{"help"}, Request::run}, ArgumentsCase{{"--x", "a"}, Request::run}));

}  // namespace
}  // namespace quillix
