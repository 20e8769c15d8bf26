/*
 * Reads the arguments from left to right until one asks for the help text or the version, and
 * holds that help text. Nothing is printed or refused here: the caller acts on the returned value,
 * and arguments that match neither name are passed over.
 */
#include "app/command_line.h"

namespace quillix {
namespace {

// Whether argument is "--" followed by a non-empty beginning of name.
bool abbreviates(std::string_view argument, std::string_view name) {
  // The size test keeps a bare "--" from matching through an empty beginning. "--he" leaves "he"
  // and matches "help"; "--helpme" does not, being longer than the name.
  return argument.size() > 2 && argument.starts_with("--") && name.starts_with(argument.substr(2));
}

}  // namespace

Request requested(int argc, const char* const* argv) {
  for (int i = 1; i < argc; ++i) {
    const std::string_view argument = argv[i];
    if (argument == "--") break;
    // The two names differ in their first letter, so no argument can match both.
    if (abbreviates(argument, "help")) return Request::help;
    if (abbreviates(argument, "version")) return Request::version;
  }
  return Request::run;
}

std::string_view usage_text() {
  return "usage: quillix\n"
         "       quillix --help | --version\n"
         "\n"
         "Makes an indexed help file from a plain-text help source. It takes no\n"
         "arguments: it clears the screen, prints its banner and asks three\n"
         "questions, the help source, the help file and the number of help\n"
         "messages, each answer typed with a line editor and ended with Enter.\n"
         "\n"
         "Standard input and output may be redirected: each byte of a redirected\n"
         "input is a key (CR ends an answer), and a redirected output receives the\n"
         "banner, the prompts and the answers with CR LF line ends.\n"
         "\n"
         "  --help     show this text and exit\n"
         "  --version  show the version and exit\n"
         "\n"
         "Exit status: 0 after a normal end, the failure number after a failure\n"
         "report, 130 after Ctrl-C. See quillix(1).\n";
}

}  // namespace quillix
