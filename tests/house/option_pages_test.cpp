// Each program's options are written once, in its table; its manual page
// documents them. This holds every option of the table against the page's
// OPTIONS: each is there with its argument, and the page has none the
// program lacks; and the README's copy of quillix-build's options against
// the lines --help makes of the table.
#include <gtest/gtest.h>

#include <cctype>
#include <fstream>
#include <map>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "batch/command.h"
#include "cli/option_table.h"
#include "inspect/command.h"

namespace quillix {
namespace {

// How a page writes an option in the tag of its paragraph: "--output=file",
// "--verify source" or "-o file".
struct Documented {
  std::string argument;  // in lower case; empty: none
  bool apart = false;    // the argument after a blank, not after '='
};

std::string lower(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

// A tag line of roff as text: the macro's arguments (quoted ones whole) put
// together as the alternating font macros put them, without font changes,
// "\-" as '-'.
std::string tag_text(const std::string& line) {
  std::istringstream words(line);
  std::string macro;
  words >> macro;
  std::vector<std::string> arguments;
  std::string rest;
  std::getline(words, rest);
  static const std::regex argument(R"re("([^"]*)"|(\S+))re");
  for (std::sregex_iterator it(rest.begin(), rest.end(), argument), end; it != end; ++it)
    arguments.push_back((*it)[1].matched ? (*it)[1].str() : (*it)[2].str());
  const bool alternating = macro.size() == 3;  // .BI, .BR, .IR, ...
  std::string text;
  for (const std::string& word : arguments) text += (alternating || text.empty() ? "" : " ") + word;
  text = std::regex_replace(text, std::regex(R"(\\f[BIRP])"), "");
  return std::regex_replace(text, std::regex(R"(\\-)"), "-");
}

// The options the OPTIONS section of a page documents in its paragraphs'
// tags: "--name" and "-l" as keys.
std::map<std::string, Documented> documented_options(const std::string& page) {
  std::ifstream in(std::string(QUILLIX_SOURCE_DIR "/man/") + page);
  EXPECT_TRUE(in) << page;
  std::map<std::string, Documented> options;
  bool in_options = false;
  bool tag_next = false;
  for (std::string line; std::getline(in, line);) {
    if (line.starts_with(".SH")) in_options = line == ".SH OPTIONS";
    if (!in_options) continue;
    if (line == ".TP") {
      tag_next = true;
      continue;
    }
    if (!tag_next) continue;
    tag_next = false;
    std::string text = tag_text(line);
    for (std::size_t from = 0; from < text.size();) {
      const std::size_t comma = std::min(text.find(", ", from), text.size());
      const std::string form = text.substr(from, comma - from);
      from = comma + 2;
      if (!form.starts_with("-")) continue;
      const std::size_t cut = std::min(form.find_first_of("= "), form.size());
      Documented documented;
      if (cut < form.size()) documented = {lower(form.substr(cut + 1)), form[cut] == ' '};
      options[form.substr(0, cut)] = documented;
    }
  }
  return options;
}

struct ProgramOptions {
  const char* page;
  std::span<const cli::OptionRow> rows;
};

TEST(OptionPages, EveryOptionOfAProgramsTableIsOnItsManualPageWithItsArgument) {
  for (const ProgramOptions& program : {ProgramOptions{"quillix-build.1.in", batch::options()},
                                        ProgramOptions{"quillix-inspect.1.in", inspect::options()}}) {
    SCOPED_TRACE(program.page);
    std::map<std::string, Documented> on_page = documented_options(program.page);
    ASSERT_FALSE(on_page.empty()) << "no option found in OPTIONS";
    for (const cli::OptionRow& row : program.rows) {
      const std::string argument = lower(std::string(row.argument));
      const std::string name = "--" + std::string(row.name);
      const auto long_form = on_page.find(name);
      if (long_form == on_page.end()) {
        ADD_FAILURE() << name << " is not in OPTIONS";
      } else {
        EXPECT_EQ(long_form->second.argument, argument) << name;
        if (!argument.empty()) {
          EXPECT_EQ(long_form->second.apart, row.argument_apart) << name;
        }
        on_page.erase(long_form);
      }
      if (row.letter == 0) continue;
      const std::string letter = std::string("-") + row.letter;
      const auto short_form = on_page.find(letter);
      if (short_form == on_page.end()) {
        ADD_FAILURE() << letter << " is not in OPTIONS";
      } else {
        EXPECT_EQ(short_form->second.argument, argument) << letter;
        on_page.erase(short_form);
      }
    }
    for (const auto& [option, documented] : on_page)
      ADD_FAILURE() << option << " is documented but the program has no such option";
  }
}

// "In a Makefile" shows quillix-build's synopsis and its options as --help
// gives them, indented as a block of code.
TEST(OptionPages, TheReadmeShowsQuillixBuildsOptionsAsHelpGivesThem) {
  std::ifstream in(QUILLIX_SOURCE_DIR "/README.md");
  ASSERT_TRUE(in);
  std::string shown;
  bool in_block = false;
  for (std::string line; std::getline(in, line);) {
    if (line == "    quillix-build [OPTION]... SOURCE") {
      in_block = true;
      continue;
    }
    if (!in_block) continue;
    if (!line.starts_with("    ")) break;
    shown += line.substr(4) + "\n";
  }
  ASSERT_TRUE(in_block) << "no \"    quillix-build [OPTION]... SOURCE\" in README.md";
  EXPECT_EQ(shown, cli::option_lines(batch::options()));
}

}  // namespace
}  // namespace quillix
