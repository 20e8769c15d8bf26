// The project's shell scripts run under pipefail. A pipe into a reader that
// may stop before its input ends (grep -q, head, sed q) can make the writer
// die of SIGPIPE, and pipefail then fails the line though the reader saw
// what it looked for: a race. The scripts take a listing whole first and
// search it (grep -q ... <<< "$text").
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

namespace quillix {
namespace {

namespace fs = std::filesystem;

const fs::path top = QUILLIX_SOURCE_DIR;

bool is_shell_script(const fs::path& path) {
  std::ifstream in(path);
  std::string first;
  std::getline(in, first);
  return first.rfind("#!", 0) == 0 &&
         (first.find("bash") != std::string::npos || first.find("sh") != std::string::npos);
}

std::vector<fs::path> shell_scripts() {
  std::vector<fs::path> scripts;
  for (const char* folder : {"tools", "tests", "bench", "packaging", ".ci"}) {
    std::error_code error;
    for (const auto& entry : fs::recursive_directory_iterator(top / folder, error)) {
      if (entry.is_regular_file() && is_shell_script(entry.path())) scripts.push_back(entry.path());
    }
  }
  return scripts;
}

TEST(ShellScripts, PipeIntoNoReaderThatStopsEarly) {
  // A pipe, then grep with -q, -m or -l, or head, or a sed script that quits.
  const std::regex early_reader(R"(\|\s*(grep\s+([^|]*\s)?-[A-Za-z]*[qml]|head\b|sed\s+(-n\s+)?'?[0-9]*q))");
  const std::vector<fs::path> scripts = shell_scripts();
  ASSERT_FALSE(scripts.empty()) << "no shell script found under " << top;
  for (const fs::path& script : scripts) {
    std::ifstream in(script);
    std::string line;
    for (int number = 1; std::getline(in, line); ++number) {
      if (line.find_first_not_of(" \t") != std::string::npos && line[line.find_first_not_of(" \t")] == '#')
        continue;
      EXPECT_FALSE(std::regex_search(line, early_reader))
          << fs::relative(script, top).string() << ":" << number << ": " << line;
    }
  }
}

}  // namespace
}  // namespace quillix
