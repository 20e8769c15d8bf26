#include "cli/option_table.h"

#include <algorithm>

namespace quillix::cli {
namespace {

// What getopt_long gives for the row at index: its letter, or a value no
// letter has.
int value_of(const OptionRow& row, std::size_t index) {
  return row.letter != 0 ? row.letter : 256 + static_cast<int>(index);
}

// "--name", "--name=ARGUMENT" or "--name ARGUMENT".
std::string long_form(const OptionRow& row) {
  // Built by appending: g++ 12 at -O3 warns falsely (-Wrestrict) on "..." + a temporary.
  std::string form = "--";
  form += row.name;
  if (!row.argument.empty()) {
    form += row.argument_apart ? ' ' : '=';
    form += row.argument;
  }
  return form;
}

}  // namespace

std::string option_lines(std::span<const OptionRow> rows) {
  const bool letters = std::any_of(rows.begin(), rows.end(), [](const OptionRow& row) { return row.letter; });
  std::size_t widest = 0;
  for (const OptionRow& row : rows) widest = std::max(widest, long_form(row).size());
  const std::size_t column = 2 + (letters ? 4 : 0) + widest + 2;
  std::string lines;
  for (const OptionRow& row : rows) {
    std::string line = "  ";
    if (letters) line += row.letter != 0 ? std::string{'-', row.letter, ',', ' '} : std::string(4, ' ');
    line += long_form(row);
    std::string_view help = row.help;
    for (bool first = true; first || !help.empty(); first = false) {
      const std::size_t cut = std::min(help.find('\n'), help.size());
      line.resize(column, ' ');
      lines += line + std::string(help.substr(0, cut)) + "\n";
      help.remove_prefix(std::min(cut + 1, help.size()));
      line.clear();
    }
  }
  return lines;
}

OptionParser::OptionParser(std::span<const OptionRow> rows, const char* program, int argc, char** argv)
    : rows_(rows), argc_(argc), argv_(argv) {
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const OptionRow& row = rows[i];
    // The names are string literals of the tables, which end in a NUL.
    long_options_.push_back(
        {row.name.data(), row.argument.empty() ? no_argument : required_argument, nullptr, value_of(row, i)});
    if (row.letter != 0) short_options_ += std::string{row.letter} + (row.argument.empty() ? "" : ":");
  }
  long_options_.push_back({nullptr, 0, nullptr, 0});
  argv_[0] = const_cast<char*>(program);
  opterr = 1;
  // 0 starts getopt_long's scan afresh, on a command line of its own.
  optind = 0;
}

int OptionParser::next() {
  const int value = getopt_long(argc_, argv_, short_options_.c_str(), long_options_.data(), nullptr);
  if (value == -1) return end;
  for (std::size_t i = 0; i < rows_.size(); ++i) {
    if (value == value_of(rows_[i], i)) return rows_[i].id;
  }
  return refused;
}

}  // namespace quillix::cli
