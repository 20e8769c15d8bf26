// The findings about a help source, one small source for each, word for
// word as quillix-inspect --check prints them.
#include "format/source_check.h"

#include <gtest/gtest.h>

namespace quillix {
namespace {

struct CheckCase {
  const char* name;
  std::string source;
  std::optional<int> count;
  std::vector<std::string> findings;  // the lines before the summary
  bool error;
  bool warning;
  friend void PrintTo(const CheckCase& c, std::ostream* os) { *os << c.name; }
};

std::string lines_of(std::string line, int times) {
  std::string lines;
  for (int i = 0; i < times; ++i) lines += line + "\r\n";
  return lines;
}

class SourceFindings : public ::testing::TestWithParam<CheckCase> {};

TEST_P(SourceFindings, AreReportedWordForWordWithTheirSeverity) {
  const CheckCase& c = GetParam();
  const SourceCheck check = check_source(c.source, c.count, "help.txt");
  std::vector<std::string> printed;
  for (const Finding& finding : check.findings) printed.push_back(format_finding("help.txt", finding));
  EXPECT_EQ(printed, c.findings);
  EXPECT_EQ(check.has(Severity::error), c.error);
  EXPECT_EQ(check.has(Severity::warning), c.warning);
}

INSTANTIATE_TEST_SUITE_P(
    Sources, SourceFindings,
    ::testing::Values(
        CheckCase{"clean", "/\r\nabc\r\n/\r\ndef\r\n", 2, {}, false, false},
        CheckCase{
            "line feeds only",
            "intro\n/\nabc\n",
            std::nullopt,
            {"help.txt:1: error: no carriage return: a line feed alone does not end a line, so the whole "
             "source is one line; convert it with: sed 's/$/\\r/' help.txt > help.txt.crlf"},
            true,
            false},
        CheckCase{
            "mixed line ends",
            "/\r\na\nb\r\n",
            std::nullopt,
            {"help.txt:2: warning: line feed inside the line: only CR LF or CR ends a line, so it is kept as "
             "data"},
            false,
            true},
        CheckCase{"a line too long",
                  "/\r\n" + std::string(32767, 'x') + "\r\n",
                  std::nullopt,
                  {"help.txt:2: error: line longer than 32,766 bytes: quillix stops with \"Illegal function "
                   "call\""},
                  true,
                  false},
        CheckCase{"byte 26 before the end",
                  "/\r\nabc\r\n\x1arest\r\nmore\r\n",
                  std::nullopt,
                  {"help.txt:3: warning: byte 26 ends the source here: the 12 bytes after it (2 lines) are "
                   "ignored"},
                  false,
                  true},
        CheckCase{"byte 26 as the last byte", "/\r\nabc\r\n\x1a", std::nullopt, {}, false, false},
        CheckCase{"NUL bytes",
                  std::string("/\r\na\0b\r\n\0", 9),
                  std::nullopt,
                  {"help.txt:2: note: 2 NUL bytes are dropped"},
                  false,
                  false},
        CheckCase{
            "a marker cutting into a word",
            "/Title\r\nx\r\n",
            std::nullopt,
            {"help.txt:1: warning: message 1 starts inside a word: \"tle\" (its text starts 3 bytes into the "
             "marker line)"},
            false,
            true},
        CheckCase{"a marker starting with a blank",
                  "/1 Fine\r\n/12 Title\r\nx\r\n",
                  std::nullopt,
                  {"help.txt:2: warning: message 2 starts with a blank: \" Title\" (its text starts 3 bytes "
                   "into the "
                   "marker line)"},
                  false,
                  true},
        CheckCase{"more markers than the count",
                  "/\r\na\r\n/\r\nb\r\n/\r\nc\r\n",
                  1,
                  {"help.txt:3: warning: messages 2 to 3 are not reachable with 1 entry"},
                  false,
                  true},
        CheckCase{"fewer markers than the count",
                  "/\r\na\r\n",
                  3,
                  {"help.txt:1: note: entries 2 to 3 are empty: the source has 1 message"},
                  false,
                  false},
        CheckCase{"a count outside the table",
                  "/\r\na\r\n",
                  65,
                  {"help.txt:1: error: the count must lie in 0 to 64: quillix stops with \"Illegal function "
                   "call\""},
                  true,
                  false},
        CheckCase{"a message beyond 16-bit reach",
                  "/\r\na\r\n/\r\nb\r\n" + lines_of(std::string(1000, 'x'), 70) + "/\r\nbeyond\r\n",
                  1,
                  {"help.txt:3: warning: messages 2 to 3 are not reachable with 1 entry"},
                  false,
                  true},
        CheckCase{"a message beyond 16-bit reach within the count",
                  "/\r\na\r\n/\r\nb\r\n" + lines_of(std::string(1000, 'x'), 70) + "/\r\nbeyond\r\n",
                  3,
                  {"help.txt:3: error: message 2 reaches past byte 65,535: quillix stops with \"Overflow\"",
                   "help.txt:75: error: message 3 reaches past byte 65,535: quillix stops with \"Overflow\""},
                  true,
                  false},
        CheckCase{
            "an offset above 32,767",
            "/\r\na\r\n" + lines_of(std::string(1000, 'x'), 40) + "/\r\nhigh\r\n",
            2,
            {"help.txt:43: note: message 2 starts at offset 40097, above 32,767: an application must read "
             "offsets unsigned"},
            false,
            false}),
    [](const auto& info) {
      std::string name = info.param.name;
      for (char& c : name) c = std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
      return name;
    });

TEST(SourceSummary, CountsTheMessagesTheirSizesAndTheReach) {
  const SourceCheck check = check_source("notes\r\n/\r\nabc\r\n/\r\n/\r\nde\r\n", 4, "help.txt");
  EXPECT_EQ(format_summary("help.txt", check.summary),
            "help.txt: 3 messages of 0 to 3 bytes (5 in all); source 25 bytes; help file 41 bytes, 0% of the "
            "65,536 a 16-bit offset reaches");
}

}  // namespace
}  // namespace quillix
