/*
 * Checks how single keys and batches of text change a line editor's line, cursor and insert mode,
 * and what outcome each call reports. Key sequences are put together as vectors and fed one key at
 * a time into a fresh, reset editor, whose final state is compared with a table row. The table
 * looks at state and drops the outcomes; the separate tests after it look at outcomes, above all
 * the beep at the limit of 255 characters. The cursor counts from 0, so on a line of three
 * characters it stands at 3 when it is past the end.
 */
#include "console/line_editor.h"

#include <gtest/gtest.h>

#include <vector>

#include "console/key_bindings.h"
#include "support/key_printers.h"

namespace quillix {
namespace {

// The cast keeps the byte value in 0 to 255 where plain char is signed; a byte such as 0xE9 would
// otherwise be a negative number before it reaches Key.
Key ch(char c) { return Key::character(static_cast<std::uint8_t>(c)); }
Key k(KeyCode code) { return Key::of(code); }

std::vector<Key> typed(const std::string& text) {
  std::vector<Key> keys;
  for (char c : text) keys.push_back(ch(c));
  return keys;
}

// Joins key sequences from left to right, so the table can write typed text, then named keys, then
// more text in one expression. The left operand is taken by value, so it is extended and returned
// without changing the caller's vector.
std::vector<Key> operator+(std::vector<Key> a, const std::vector<Key>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

struct EditCase {
  const char* name;
  std::vector<Key> keys;
  std::string line;
  std::size_t cursor;
  bool insert;
  // googletest finds this by argument-dependent lookup and prints the case's name in failure
  // messages; without it the parameter would be shown as raw bytes.
  friend void PrintTo(const EditCase& c, std::ostream* os) { *os << c.name; }
};

class LineEditing : public ::testing::TestWithParam<EditCase> {};

TEST_P(LineEditing, KeysGiveLineCursorAndMode) {
  const EditCase& c = GetParam();
  LineEditor editor;
  editor.reset();
  // The outcome is not looked at here, so a row describes what a refused key leaves behind, not
  // whether it beeped.
  for (Key key : c.keys) editor.apply(key);
  EXPECT_EQ(editor.line(), c.line);
  EXPECT_EQ(editor.cursor(), c.cursor);
  EXPECT_EQ(editor.insert_mode(), c.insert);
}

const Key left = k(KeyCode::left);
const Key ins = k(KeyCode::insert_toggle);

// In Overwrite, "abc" leaves the cursor at 3, two Lefts bring it to 1, and X replaces b: "aXc",
// cursor 2. Tab fills up to the next multiple of 8: from 3 it enters 5 blanks, from 8 it enters 8.
// WordLeftSkipsSeparators starts at 5, passes both dashes and stops on b at 2. Rows ending in true
// pin the keys that keep insert mode, which Left, Right, Home, End, Enter and both erase keys end.
INSTANTIATE_TEST_SUITE_P(
    Keys, LineEditing,
    ::testing::Values(
        EditCase{"Overwrite", typed("abc") + std::vector{left, left} + typed("X"), "aXc", 2, false},
        EditCase{"OverwriteExtendsAtEnd", typed("ab") + std::vector{left} + typed("XYZ"), "aXYZ", 4, false},
        EditCase{"Insert", typed("abc") + std::vector{left, left, ins} + typed("XY"), "aXYbc", 3, true},
        EditCase{"BackspaceDeletesLeft", typed("abc") + std::vector{k(KeyCode::backspace)}, "ab", 2, false},
        EditCase{"BackspaceAtStartDeletesUnderCursor",
                 typed("abc") + std::vector{k(KeyCode::home), k(KeyCode::backspace)}, "bc", 0, false},
        EditCase{"BackspaceOnEmptyLine", {k(KeyCode::backspace)}, "", 0, false},
        EditCase{"BackspaceKeepsInsert", std::vector{ins} + typed("ab") + std::vector{k(KeyCode::backspace)},
                 "a", 1, true},
        EditCase{"DelUnderCursor", typed("abc") + std::vector{k(KeyCode::home), k(KeyCode::del)}, "bc", 0,
                 false},
        EditCase{"DelAtEndDoesNothing", typed("abc") + std::vector{k(KeyCode::del)}, "abc", 3, false},
        EditCase{"DelKeepsInsert", typed("ab") + std::vector{k(KeyCode::home), ins, k(KeyCode::del)}, "b", 0,
                 true},
        EditCase{"LeftAtStart", std::vector{left}, "", 0, false},
        EditCase{"LeftEndsInsert", typed("ab") + std::vector{ins, left}, "ab", 1, false},
        EditCase{"RightMoves", typed("ab") + std::vector{k(KeyCode::home), k(KeyCode::right)}, "ab", 1,
                 false},
        EditCase{"RightAtEndAppendsBlank", typed("ab") + std::vector{k(KeyCode::right)}, "ab ", 3, false},
        EditCase{"RightEndsInsert", typed("ab") + std::vector{ins, k(KeyCode::right)}, "ab ", 3, false},
        EditCase{"HomeEndsInsert", typed("ab") + std::vector{ins, k(KeyCode::home)}, "ab", 0, false},
        EditCase{"End", typed("ab") + std::vector{k(KeyCode::home), ins, k(KeyCode::end)}, "ab", 2, false},
        EditCase{"WordLeftFromEnd", typed("one two") + std::vector{k(KeyCode::word_left)}, "one two", 4,
                 false},
        EditCase{"WordLeftTwice",
                 typed("one two") + std::vector{k(KeyCode::word_left), k(KeyCode::word_left)}, "one two", 0,
                 false},
        EditCase{"WordLeftInsideWord", typed("one two") + std::vector{left, k(KeyCode::word_left)}, "one two",
                 4, false},
        EditCase{"WordLeftSkipsSeparators", typed("a.b--") + std::vector{k(KeyCode::word_left)}, "a.b--", 2,
                 false},
        EditCase{"WordRight", typed("one two") + std::vector{k(KeyCode::home), k(KeyCode::word_right)},
                 "one two", 4, false},
        EditCase{
            "WordRightToEnd",
            typed("one two") + std::vector{k(KeyCode::home), k(KeyCode::word_right), k(KeyCode::word_right)},
            "one two", 7, false},
        EditCase{"EraseToEnd", typed("abcdef") + std::vector{left, left, left, ins, k(KeyCode::erase_to_end)},
                 "abc", 3, false},
        EditCase{"EraseLine", typed("abc") + std::vector{ins, k(KeyCode::erase_line)}, "", 0, false},
        EditCase{"TabAtThreeEntersFive", typed("abc") + std::vector{k(KeyCode::tab)}, "abc     ", 8, false},
        EditCase{"TabAtEightEntersEight", typed("abcdefgh") + std::vector{k(KeyCode::tab)},
                 "abcdefgh        ", 16, false},
        EditCase{"TabKeepsInsert", typed("ab") + std::vector{k(KeyCode::home), ins, k(KeyCode::tab)},
                 "        ab", 8, true},
        EditCase{"CtrlJEndsInsert", typed("ab") + std::vector{ins, k(KeyCode::line_feed)}, "ab", 2, false},
        EditCase{"FunctionKeyChangesNothing", typed("ab") + std::vector{ins, k(KeyCode::function_key)}, "ab",
                 2, true},
        EditCase{"RefusedKeyChangesNothing", typed("ab") + std::vector{ins, k(KeyCode::refused)}, "ab", 2,
                 true},
        EditCase{"EnterEndsInsert", typed("ab") + std::vector{ins, k(KeyCode::enter)}, "ab", 2, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(LineEditorLimit, TheTwoHundredFiftySixthCharacterIsRefused) {
  LineEditor editor;
  editor.reset();
  EXPECT_EQ(editor.enter(std::string(255, 'x')), EditOutcome::done);
  EXPECT_EQ(editor.apply(ch('y')), EditOutcome::beep);
  EXPECT_EQ(editor.line(), std::string(255, 'x'));
  // Overwriting inside a full line is still allowed; Right at its end is not.
  editor.apply(k(KeyCode::home));
  // After Home this replaces the first x, so the length stays at 255 and the limit is not touched.
  EXPECT_EQ(editor.apply(ch('a')), EditOutcome::done);
  editor.apply(k(KeyCode::end));
  // Right at the end of a line appends a blank, which would be character 256 here.
  EXPECT_EQ(editor.apply(k(KeyCode::right)), EditOutcome::beep);
  EXPECT_EQ(editor.line().size(), 255u);
}

TEST(LineEditorLimit, ABatchThatWouldPassTheLimitIsRefusedWhole) {
  LineEditor editor;
  editor.reset();
  editor.enter(std::string(250, 'x'));
  // 250 + 10 is 260, past 255. The unchanged line shows that the five digits which had room were
  // not taken either; the five entered next bring it to exactly 255.
  EXPECT_EQ(editor.enter("0123456789"), EditOutcome::beep);
  EXPECT_EQ(editor.line(), std::string(250, 'x'));
  EXPECT_EQ(editor.enter("01234"), EditOutcome::done);
  EXPECT_EQ(editor.line().size(), 255u);
  // A tab that would pass the limit is refused whole too.
  editor.reset();
  editor.enter(std::string(250, 'x'));
  // From 250 the next multiple of 8 is 256, so the tab stands for 6 blanks and would end one
  // character past the limit.
  EXPECT_EQ(editor.apply(k(KeyCode::tab)), EditOutcome::beep);
  EXPECT_EQ(editor.line().size(), 250u);
}

TEST(LineEditorOutcomes, EnterInterruptAndLabelsAreReported) {
  LineEditor editor;
  editor.reset();
  EXPECT_EQ(editor.apply(k(KeyCode::enter)), EditOutcome::accept);
  EXPECT_EQ(editor.apply(k(KeyCode::interrupt)), EditOutcome::interrupt);
  EXPECT_EQ(editor.apply(k(KeyCode::key_labels)), EditOutcome::toggle_labels);
  EXPECT_EQ(editor.apply(k(KeyCode::refused)), EditOutcome::beep);
  // A function key and a refused key both leave the line alone, but they differ in outcome: done
  // here, beep there.
  EXPECT_EQ(editor.apply(k(KeyCode::function_key)), EditOutcome::done);
}

}  // namespace
}  // namespace quillix
