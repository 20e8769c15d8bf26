/*
 * Types scripted answers into a fake console, then checks what ask_number and ask_text return and
 * what the console shows after a refusal. The two parameterized tests use redirected output and
 * follow each answer with a second, valid one, so a refusal can end instead of running out of
 * input. The remaining tests check the rows of a refusal on the screen and input that stops before
 * Enter.
 */
#include "app/questions.h"

#include <gtest/gtest.h>

#include "support/failure_of.h"
#include "support/fake_console.h"

namespace quillix {
namespace {

using testing::FakeConsole;
using testing::redirected;

// Both the question asked and part of the expected transcript. The screen test below spells the
// same words out, so the two must change together.
constexpr const char* count_prompt = "Enter number of help messages:";

struct NumberCase {
  std::string typed;
  // The accepted value, or the message shown before "Redo from start"
  // (empty: "Redo from start" alone).
  bool accepted;
  // Compared only for accepted rows; a refused row ends with the 0 typed after it.
  int value;
  std::string message;
  friend void PrintTo(const NumberCase& c, std::ostream* os) { *os << '"' << c.typed << '"'; }
};

class WholeNumberRule : public ::testing::TestWithParam<NumberCase> {};

// Each answer is typed, then a refused one is answered again with 0, so the
// transcript shows exactly what the question said about it.
TEST_P(WholeNumberRule, ConvertsOrRefusesAsTheQuestionSays) {
  const NumberCase& c = GetParam();
  FakeConsole fake(redirected);
  // The carriage return ends an answer. The line feed behind it stays waiting and is ignored by
  // the next question, so it leaves no trace in the transcript.
  fake.keys.type(c.typed + "\r\n" + "0\r\n");
  const std::int16_t value = ask_number(fake.console, count_prompt);
  const std::string first = std::string(count_prompt) + c.typed + "\r\n";
  if (c.accepted) {
    EXPECT_EQ(value, c.value);
    // Equality over the whole output also proves that the question was not asked twice: a second
    // prompt would show here, and the spare 0 stays unread.
    EXPECT_EQ(fake.out.text, first);
  } else {
    EXPECT_EQ(value, 0);
    // The answer's own line end comes first, so this further one makes an empty row. "32768" gives
    // the empty row, "Overflow", then "Redo from start"; "12abc" gives the empty row and "Redo
    // from start" alone.
    const std::string message = c.message.empty() ? "" : "\r\n" + c.message;
    EXPECT_EQ(fake.out.text, first + message + "\r\nRedo from start\r\n" + count_prompt + "0\r\n");
  }
}

// Halves round to the even neighbour (2.5 to 2, 3.5 to 4) and the range is checked after rounding:
// 32767.5 becomes 32768 and overflows, -32768.5 becomes -32768 and fits. Hexadecimal and octal
// fill 16 bits, so &HFFFF is 65535 - 65536 = -1. Blanks inside a decimal number vanish, but not
// after &H. A % or & suffix demands a whole number; 40000& passes that and then overflows the
// 16-bit result. "40000 x" reports the overflow, although what follows the number would be refused
// as well.
INSTANTIATE_TEST_SUITE_P(
    Answers, WholeNumberRule,
    ::testing::Values(
        NumberCase{"12", true, 12, ""}, NumberCase{"  +12  ", true, 12, ""}, NumberCase{"1 2", true, 12, ""},
        NumberCase{"- 7", true, -7, ""}, NumberCase{"-32768", true, -32768, ""},
        NumberCase{"32767", true, 32767, ""}, NumberCase{"32768", false, 0, "Overflow"},
        NumberCase{"-32769", false, 0, "Overflow"}, NumberCase{"2.5", true, 2, ""},
        NumberCase{"3.5", true, 4, ""}, NumberCase{"-2.5", true, -2, ""}, NumberCase{"-0.4", true, 0, ""},
        NumberCase{"1E2", true, 100, ""}, NumberCase{"1d2", true, 100, ""}, NumberCase{"1.5e1", true, 15, ""},
        NumberCase{"25E-1", true, 2, ""}, NumberCase{"32767.5", false, 0, "Overflow"},
        NumberCase{"-32768.5", true, -32768, ""}, NumberCase{"1E400", false, 0, "Overflow"},
        NumberCase{"1E-400", true, 0, ""}, NumberCase{".5", true, 0, ""}, NumberCase{"1.51", true, 2, ""},
        // Only 18 significant digits count; the rest are zeros that still set the magnitude.
        NumberCase{"0.0000000000000000000000000012", true, 0, ""},
        NumberCase{"1.00000000000000000049", true, 1, ""},
        NumberCase{"32767000000000000000000E-18", true, 32767, ""}, NumberCase{"&H10", true, 16, ""},
        NumberCase{"&hff", true, 255, ""}, NumberCase{"&HFFFF", true, -1, ""},
        NumberCase{"&H8000", true, -32768, ""}, NumberCase{"&H10000", false, 0, "Overflow"},
        NumberCase{"&O17", true, 15, ""}, NumberCase{"&17", true, 15, ""},
        NumberCase{"&o177777", true, -1, ""}, NumberCase{"&O200000", false, 0, "Overflow"},
        NumberCase{"&H 10", false, 0, ""}, NumberCase{"&", true, 0, ""}, NumberCase{"&H", true, 0, ""},
        NumberCase{"&8", false, 0, ""}, NumberCase{"12%", true, 12, ""}, NumberCase{"12 %", true, 12, ""},
        NumberCase{"&HFFFF%", true, -1, ""}, NumberCase{"1.5%", false, 0, "Type mismatch"},
        NumberCase{"40000%", false, 0, "Type mismatch"}, NumberCase{"1E1%", false, 0, "Type mismatch"},
        NumberCase{"5!", true, 5, ""}, NumberCase{"2.5#", true, 2, ""}, NumberCase{"12&", true, 12, ""},
        NumberCase{"40000&", false, 0, "Overflow"}, NumberCase{"1.5&", false, 0, "Type mismatch"},
        NumberCase{"", true, 0, ""}, NumberCase{"   ", true, 0, ""}, NumberCase{"12abc", false, 0, ""},
        NumberCase{"5,", false, 0, ""}, NumberCase{"1,2", false, 0, ""}, NumberCase{"0x10", false, 0, ""},
        NumberCase{"abc", false, 0, ""}, NumberCase{"12%%", false, 0, ""},
        NumberCase{"40000 x", false, 0, "Overflow"}));

struct TextCase {
  std::string typed;
  bool accepted;
  // Compared only for accepted rows.
  std::string text;
  friend void PrintTo(const TextCase& c, std::ostream* os) { *os << '"' << c.typed << '"'; }
};

class TextRule : public ::testing::TestWithParam<TextCase> {};

TEST_P(TextRule, TakesTheNameOrRefusesIt) {
  const TextCase& c = GetParam();
  FakeConsole fake(redirected);
  fake.keys.type(c.typed + "\r" + "next\r");
  const std::string text = ask_text(fake.console, "Enter source file:");
  if (c.accepted) {
    EXPECT_EQ(text, c.text);
  } else {
    EXPECT_EQ(text, "next");
    // The first line end closes the refused answer, the second makes the empty row. The search
    // leaves out how the refused text itself was echoed.
    EXPECT_NE(fake.out.text.find("\r\n\r\nRedo from start\r\nEnter source file:next"), std::string::npos);
  }
}

// Without quotes the outer blanks go and a comma refuses the answer. A quote at the start keeps
// commas and blanks up to the closing quote, or to the end of the line when none follows; anything
// but blanks after the closing quote refuses. A quote further in, as in a"b, is an ordinary
// character.
INSTANTIATE_TEST_SUITE_P(
    Answers, TextRule,
    ::testing::Values(TextCase{"help.txt", true, "help.txt"}, TextCase{"  help.txt  ", true, "help.txt"},
                      TextCase{"my help.txt", true, "my help.txt"}, TextCase{"", true, ""},
                      TextCase{"    ", true, ""}, TextCase{"a,b", false, ""},
                      TextCase{"\"a,b\"", true, "a,b"}, TextCase{"  \" a b \"  ", true, " a b "},
                      TextCase{"\"open ended, ", true, "open ended, "}, TextCase{"\"a\"b", false, ""},
                      TextCase{"\"\"", true, ""}, TextCase{"a\"b", true, "a\"b"}));

// On the screen, 40000 exceeds 32767 and is refused: question on row 5, row 6 empty, message on 7,
// "Redo from start" on 8, the question again on 9. The last Enter leaves the cursor at the start
// of row 10.
TEST(Questions, RefusalLayoutLeavesOneEmptyRowOnTheScreen) {
  FakeConsole fake(testing::on_console);
  fake.screen.place_cursor(5, 1);
  fake.keys.type("40000\r7\r");
  EXPECT_EQ(ask_number(fake.console, count_prompt), 7);
  EXPECT_EQ(fake.screen.row_text(5), "Enter number of help messages:40000");
  EXPECT_EQ(fake.screen.row_text(6), "");
  EXPECT_EQ(fake.screen.row_text(7), "Overflow");
  EXPECT_EQ(fake.screen.row_text(8), "Redo from start");
  EXPECT_EQ(fake.screen.row_text(9), "Enter number of help messages:7");
  EXPECT_EQ(fake.screen.cursor_row(), 10);
  EXPECT_EQ(fake.screen.cursor_column(), 1);
}

// The digits alone would make a valid number, but without Enter they are no answer: the question
// fails with 62 instead of returning 12.
TEST(Questions, InputThatEndsBeforeEnterIsAFailure) {
  FakeConsole fake(redirected);
  fake.keys.type("12");
  EXPECT_EQ(testing::failure_of([&] { ask_number(fake.console, count_prompt); }), 62);
}

}  // namespace
}  // namespace quillix
