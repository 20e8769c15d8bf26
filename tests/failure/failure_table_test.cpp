// The failure table: each failure's number and text, the fixed phrases, and
// the two documents that list the failures for the reader, the README and
// the manual page, read against the table.
#include "failure/failure_table.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>

namespace quillix {
namespace {

TEST(FailureTable, TextsStandExactlyAsListed) {
  const std::vector<std::pair<int, std::string>> texts = {{5, "Illegal function call"},
                                                          {6, "Overflow"},
                                                          {7, "Out of memory"},
                                                          {13, "Type mismatch"},
                                                          {14, "Out of string space"},
                                                          {24, "Device timeout"},
                                                          {25, "Device fault"},
                                                          {27, "Out of paper"},
                                                          {52, "Bad file name or number"},
                                                          {53, "File not found"},
                                                          {54, "Bad file mode"},
                                                          {55, "File already open"},
                                                          {57, "Device I/O error"},
                                                          {59, "Bad record length"},
                                                          {61, "Disk full"},
                                                          {62, "Input past end of file"},
                                                          {63, "Bad record number"},
                                                          {64, "Bad file name"},
                                                          {67, "Too many files"},
                                                          {68, "Device unavailable"},
                                                          {70, "Permission denied"},
                                                          {71, "Disk not ready"},
                                                          {72, "Disk-media error"},
                                                          {75, "Path/File access error"},
                                                          {76, "Path not found"},
                                                          {255, "Unprintable error"},
                                                          // Numbers without a text of their own.
                                                          {1, "Unprintable error"},
                                                          {60, "Unprintable error"},
                                                          {254, "Unprintable error"}};
  for (const auto& [number, text] : texts) EXPECT_EQ(failure_text(number), text) << number;
}

// Every failure's number gives its own text back, and that text belongs to
// no other number: no two failures share a number or a text, and none falls
// back to "Unprintable error".
TEST(FailureTable, EveryFailureRoundTripsThroughItsText) {
  std::map<int, std::string_view> by_number;
  std::map<std::string_view, int> by_text;
  for (const KnownFailure& known : known_failures()) {
    const int number = static_cast<int>(known.failure);
    EXPECT_TRUE(by_number.emplace(number, known.text).second) << number << " is listed twice";
    EXPECT_TRUE(by_text.emplace(known.text, number).second) << '"' << known.text << "\" is listed twice";
    EXPECT_FALSE(known.text.empty()) << number;
    EXPECT_EQ(failure_text(known.failure), known.text) << number;
  }
  for (const auto& [number, text] : by_number) EXPECT_EQ(by_text.at(failure_text(number)), number);
  EXPECT_EQ(by_text.at("Unprintable error"), 255);
}

TEST(FailureTable, FixedPhrases) {
  EXPECT_EQ(lookup_text(phrase::redo_from_start), "Redo from start");
  EXPECT_EQ(lookup_text(phrase::hit_any_key), "Hit any key to return to system");
  EXPECT_EQ(lookup_text(phrase::break_text), "*Break*");
  EXPECT_EQ(lookup_text(0x8001), "Unprintable error");
}

std::string read_text(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// The part of text from the line that is heading up to the next line that
// begins with next_heading.
std::string section(const std::string& text, const std::string& heading, const std::string& next_heading) {
  const auto start = text.find("\n" + heading + "\n");
  if (start == std::string::npos) return "";
  const auto end = text.find("\n" + next_heading, start + heading.size() + 1);
  return text.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

using Listed = std::multimap<int, std::string>;

// README.md, "Exit status and failures": rows "| number | text | when |".
Listed readme_failures() {
  const std::string table =
      section(read_text(QUILLIX_SOURCE_DIR "/README.md"), "## Exit status and failures", "## ");
  static const std::regex row(R"(\n\| (\d+) \| ([^|]*[^| ]) \|)");
  Listed listed;
  for (std::sregex_iterator it(table.begin(), table.end(), row), end; it != end; ++it) {
    listed.emplace(std::stoi((*it)[1]), (*it)[2]);
  }
  return listed;
}

// man/quillix.1.in, DIAGNOSTICS: ".TP 6", the number, then the text with a
// remark in parentheses after it where there is one.
Listed manual_page_failures() {
  const std::string list =
      section(read_text(QUILLIX_SOURCE_DIR "/man/quillix.1.in"), ".SH DIAGNOSTICS", ".SH ");
  static const std::regex entry(R"(\n\.TP 6\n(\d+)\n([^\n]*))");
  Listed listed;
  for (std::sregex_iterator it(list.begin(), list.end(), entry), end; it != end; ++it) {
    std::string text = (*it)[2];
    text = text.substr(0, text.find(" ("));
    for (std::size_t at = text.find("\\-"); at != std::string::npos; at = text.find("\\-", at))
      text.erase(at, 1);
    listed.emplace(std::stoi((*it)[1]), text);
  }
  return listed;
}

// Failures a run never ends with, which the documents need not list: the
// question's retry shows a count's "Type mismatch" and asks again, and this
// program has no text values to run out of room for (a lack of memory is
// "Out of memory").
const std::set<Failure> never_ends_a_run = {Failure::type_mismatch, Failure::out_of_string_space};

void expect_listed_as_in_the_table(const Listed& listed, const std::string& document) {
  SCOPED_TRACE(document);
  ASSERT_FALSE(listed.empty()) << "no failures found";
  for (const auto& [number, text] : listed) {
    EXPECT_EQ(listed.count(number), 1u) << number << " is listed more than once";
    EXPECT_EQ(text, failure_text(number)) << number;
  }
  for (const KnownFailure& known : known_failures()) {
    if (never_ends_a_run.count(known.failure) != 0) continue;
    EXPECT_EQ(listed.count(static_cast<int>(known.failure)), 1u)
        << static_cast<int>(known.failure) << " \"" << known.text << "\" is not listed";
  }
}

TEST(FailureDocuments, TheReadmeListsTheTableNumberForNumber) {
  expect_listed_as_in_the_table(readme_failures(), "README.md");
}

TEST(FailureDocuments, TheManualPageListsTheTableNumberForNumber) {
  expect_listed_as_in_the_table(manual_page_failures(), "man/quillix.1.in");
}

}  // namespace
}  // namespace quillix
