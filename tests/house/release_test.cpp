// What a build says it is. The version stands once, in project(); a
// package built from a commit carries it, so that commit's changes must be
// that version's: the changelog's newest section is that version, dated,
// and nothing stands under [Unreleased]. A change is released by giving
// project() its new version and the changelog its dated section together.
// The library's symbols file says which release first held each function.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "support/temp_dir.h"

namespace quillix {
namespace {

namespace fs = std::filesystem;

const fs::path top = QUILLIX_SOURCE_DIR;

std::vector<std::string> lines_of(const fs::path& path) {
  return testing::lines_of(testing::read_file(path));
}

// A version as numbers, to order them.
std::vector<int> numbers_of(const std::string& version) {
  std::vector<int> numbers;
  std::stringstream in(version);
  for (std::string part; std::getline(in, part, '.');) numbers.push_back(std::stoi(part));
  return numbers;
}

std::string project_version() {
  const std::regex project(R"(^project\(quillix VERSION ([0-9]+\.[0-9]+\.[0-9]+)\b)");
  for (const std::string& line : lines_of(top / "CMakeLists.txt")) {
    std::smatch match;
    if (std::regex_search(line, match, project)) return match[1];
  }
  return {};
}

struct Section {
  std::string version;  // "Unreleased" for that section
  std::string date;     // empty when undated
  std::vector<std::string> lines;
};

std::vector<Section> changelog_sections() {
  const std::regex heading(R"(^## \[([^\]]+)\](?: - ([0-9]{4}-[0-9]{2}-[0-9]{2}))?\s*$)");
  std::vector<Section> sections;
  for (const std::string& line : lines_of(top / "CHANGELOG.md")) {
    std::smatch match;
    if (std::regex_match(line, match, heading)) {
      sections.push_back({match[1], match[2], {}});
    } else if (!sections.empty() && line.find_first_not_of(" \t") != std::string::npos) {
      sections.back().lines.push_back(line);
    }
  }
  return sections;
}

TEST(Release, NothingUnreleasedShipsUnderAReleasedVersion) {
  const std::string version = project_version();
  ASSERT_FALSE(version.empty()) << "no version in project()";
  const std::vector<Section> sections = changelog_sections();
  ASSERT_FALSE(sections.empty()) << "CHANGELOG.md has no section";
  for (const Section& section : sections) {
    if (section.version == "Unreleased") {
      EXPECT_TRUE(section.lines.empty())
          << "CHANGELOG.md has changes under [Unreleased] while project() says " << version
          << ": release them as a new version, in project() and as a dated section";
    }
  }
  const auto released = std::find_if(sections.begin(), sections.end(),
                                     [](const Section& s) { return s.version != "Unreleased"; });
  ASSERT_NE(released, sections.end());
  EXPECT_EQ(released->version, version) << "the changelog's newest release is not the version of project()";
  EXPECT_FALSE(released->date.empty()) << "the section of " << version << " has no date";

  // The release that first held the library: the oldest section naming it.
  std::string first_with_library;
  for (const Section& section : sections) {
    if (section.date.empty()) continue;
    for (const std::string& line : section.lines) {
      if (line.find("libquillix-help") != std::string::npos) first_with_library = section.version;
    }
  }
  ASSERT_FALSE(first_with_library.empty()) << "no release names libquillix-help";
  const std::regex symbol(R"(^ (\S+) ([0-9.]+)$)");
  int symbols = 0;
  for (const std::string& line : lines_of(top / "packaging/libquillix-help1/symbols")) {
    std::smatch match;
    if (!std::regex_match(line, match, symbol)) continue;
    ++symbols;
    const std::string since = match[2];
    EXPECT_GE(numbers_of(since), numbers_of(first_with_library))
        << match[1] << " is said to be in " << since << ", before the library's first release "
        << first_with_library;
    EXPECT_LE(numbers_of(since), numbers_of(version)) << match[1] << " is said to be in " << since;
    EXPECT_TRUE(std::any_of(sections.begin(), sections.end(),
                            [&](const Section& s) { return s.version == since && !s.date.empty(); }))
        << match[1] << ": " << since << " is no dated release of the changelog";
  }
  EXPECT_GT(symbols, 0) << "the symbols file lists no symbol";
}

}  // namespace
}  // namespace quillix
