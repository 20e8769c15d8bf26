// What the keys mean in the line editor: the one table for a decoded key
// (the sequences of each terminal, through the terminal's decoder) and the
// one for a byte of a redirected input. How the bytes are cut into keys is
// the decoder's (tests/terminal/key_decoder_test.cpp).
#include "console/key_bindings.h"

#include <gtest/gtest.h>

#include "support/key_printers.h"
#include "terminal/key_decoder.h"

namespace quillix {
namespace {

using terminal::KeyDecoder;
using terminal::KeyEvent;

// Feeds byte sequences to the terminal's decoder, passes each resulting event through key_for and
// compares the keys with the expected ones; key_for_byte is called directly, with no decoder
// between. A table of terminal sequences drives one parameterized test, in which a sequence must
// come out as exactly one key. The tests after it cover several keys in a row, the keypads, bytes
// judged alone, and how a redirected input differs. The short helpers k and ch build the expected
// keys.
Key k(KeyCode code) { return Key::of(code); }
// The cast keeps a char above 127 right where char is signed: static_cast<char>(255) is -1 there,
// and still gives the character 255.
Key ch(char c) { return Key::character(static_cast<std::uint8_t>(c)); }

// The meaning of every key decoded from bytes, taking what is held as
// complete at the end.
std::vector<Key> decode(const std::string& bytes) {
  // A new decoder for each call, so that bytes held over from one sequence cannot run into the
  // next case.
  terminal::KeyDecoder decoder({}, 127, true);
  // The whole string is fed before a key is asked for, so the decoder has to keep the keys of a
  // longer input in order.
  for (char c : bytes) decoder.feed(static_cast<std::uint8_t>(c));
  // The first loop takes keys with true, the second asks again with false for what is still held.
  // A lone Esc shows why: the same byte also begins the longer sequences.
  std::vector<Key> keys;
  while (std::optional<terminal::KeyEvent> key = decoder.next(true)) keys.push_back(key_for(*key));
  while (std::optional<terminal::KeyEvent> key = decoder.next(false)) keys.push_back(key_for(*key));
  return keys;
}

// One row of the table: the bytes of a key press and the single key they must mean. Rows may share
// their bytes, as tmux Ctrl-Left and rxvt Ctrl-Left do with Esc O d, and then have to agree on the
// key.
struct SequenceCase {
  const char* terminal;
  // Made from a literal up to its first zero byte, so a sequence with a NUL in it would need its
  // length given; no row here has one.
  std::string bytes;
  Key key;
  // GoogleTest finds this function by argument-dependent lookup and names a parameter by it;
  // without it the parameter would be printed as a dump of the object's bytes.
  friend void PrintTo(const SequenceCase& c, std::ostream* os) { *os << c.terminal; }
};

class TerminalSequences : public ::testing::TestWithParam<SequenceCase> {};

// Characters sent as UTF-8 are expected as code page 437 bytes: C3 A9, e acute, becomes 0x82,
// while the euro sign, which has no byte there, becomes unnamed.
TEST_P(TerminalSequences, DecodeToOneKey) {
  // Comparing whole vectors also fails a sequence that falls apart: Alt-Left, Esc Esc [ D, must
  // give one unnamed key, not erase_line for the first Esc and then left.
  EXPECT_EQ(decode(GetParam().bytes), std::vector<Key>{GetParam().key}) << GetParam().terminal;
}

// One key has several spellings: home is Esc [ H, Esc O H, Esc [ 1 ~ and Esc [ 7 ~. In xterm's
// form the modifier follows the semicolon: 5 is Ctrl, so Esc [ 1 ; 5 D is word_left, and 2 is
// Shift, which makes it unnamed. Alt-5 is written as two literals because a hex escape takes in
// the hex digits after it, and the 5 would become part of the number.
INSTANTIATE_TEST_SUITE_P(Keys, TerminalSequences,
                         ::testing::Values(
                             // xterm and its kin
                             SequenceCase{"xterm Left", "\x1b[D", k(KeyCode::left)},
                             SequenceCase{"xterm Right", "\x1b[C", k(KeyCode::right)},
                             SequenceCase{"xterm Up", "\x1b[A", k(KeyCode::refused)},
                             SequenceCase{"xterm Down", "\x1b[B", k(KeyCode::refused)},
                             SequenceCase{"xterm app Left", "\x1bOD", k(KeyCode::left)},
                             SequenceCase{"xterm Home", "\x1b[H", k(KeyCode::home)},
                             SequenceCase{"xterm End", "\x1b[F", k(KeyCode::end)},
                             SequenceCase{"xterm app Home", "\x1bOH", k(KeyCode::home)},
                             SequenceCase{"xterm Ctrl-Left", "\x1b[1;5D", k(KeyCode::word_left)},
                             SequenceCase{"xterm Ctrl-Right", "\x1b[1;5C", k(KeyCode::word_right)},
                             SequenceCase{"xterm Ctrl-End", "\x1b[1;5F", k(KeyCode::erase_to_end)},
                             SequenceCase{"xterm Ctrl-Home", "\x1b[1;5H", k(KeyCode::refused)},
                             SequenceCase{"xterm Shift-Left", "\x1b[1;2D", k(KeyCode::unnamed)},
                             SequenceCase{"xterm Ctrl-Up", "\x1b[1;5A", k(KeyCode::unnamed)},
                             SequenceCase{"xterm Ins", "\x1b[2~", k(KeyCode::insert_toggle)},
                             SequenceCase{"xterm Del", "\x1b[3~", k(KeyCode::del)},
                             SequenceCase{"xterm PgUp", "\x1b[5~", k(KeyCode::refused)},
                             SequenceCase{"xterm PgDn", "\x1b[6~", k(KeyCode::refused)},
                             SequenceCase{"xterm Ctrl-PgUp", "\x1b[5;5~", k(KeyCode::refused)},
                             SequenceCase{"xterm Shift-PgUp", "\x1b[5;2~", k(KeyCode::unnamed)},
                             SequenceCase{"xterm F1", "\x1bOP", k(KeyCode::function_key)},
                             SequenceCase{"xterm F4", "\x1bOS", k(KeyCode::function_key)},
                             SequenceCase{"xterm F5", "\x1b[15~", k(KeyCode::function_key)},
                             SequenceCase{"xterm F12", "\x1b[24~", k(KeyCode::function_key)},
                             SequenceCase{"xterm Shift-F1", "\x1b[1;2P", k(KeyCode::refused)},
                             SequenceCase{"xterm Ctrl-F5", "\x1b[15;5~", k(KeyCode::refused)},
                             SequenceCase{"xterm Shift-Tab", "\x1b[Z", k(KeyCode::refused)},
                             SequenceCase{"xterm Ctrl-Del", "\x1b[3;5~", k(KeyCode::unnamed)},
                             SequenceCase{"xterm Ctrl-Ins", "\x1b[2;5~", k(KeyCode::unnamed)},
                             SequenceCase{"xterm Shift-Ins", "\x1b[2;2~", k(KeyCode::unnamed)},
                             // VT220, tmux and screen
                             SequenceCase{"vt220 Home", "\x1b[1~", k(KeyCode::home)},
                             SequenceCase{"vt220 End", "\x1b[4~", k(KeyCode::end)},
                             SequenceCase{"vt220 F13", "\x1b[25~", k(KeyCode::refused)},
                             SequenceCase{"tmux Ctrl-Left", "\x1bOd", k(KeyCode::word_left)},
                             // rxvt
                             SequenceCase{"rxvt Home", "\x1b[7~", k(KeyCode::home)},
                             SequenceCase{"rxvt End", "\x1b[8~", k(KeyCode::end)},
                             SequenceCase{"rxvt Ctrl-Left", "\x1bOd", k(KeyCode::word_left)},
                             SequenceCase{"rxvt Ctrl-Right", "\x1bOc", k(KeyCode::word_right)},
                             SequenceCase{"rxvt Ctrl-End", "\x1b[8^", k(KeyCode::erase_to_end)},
                             SequenceCase{"rxvt Ctrl-Home", "\x1b[7^", k(KeyCode::refused)},
                             SequenceCase{"rxvt Ctrl-PgDn", "\x1b[6^", k(KeyCode::refused)},
                             SequenceCase{"rxvt Shift-F1", "\x1b[23$", k(KeyCode::refused)},
                             SequenceCase{"rxvt Shift-Del", "\x1b[3$", k(KeyCode::unnamed)},
                             SequenceCase{"rxvt Ctrl-Ins", "\x1b[2^", k(KeyCode::unnamed)},
                             SequenceCase{"rxvt Shift-Left", "\x1b[d", k(KeyCode::unnamed)},
                             SequenceCase{"rxvt Ctrl-Shift-F2", "\x1b[12@", k(KeyCode::refused)},
                             // Linux console
                             SequenceCase{"linux F1", "\x1b[[A", k(KeyCode::function_key)},
                             SequenceCase{"linux F5", "\x1b[[E", k(KeyCode::function_key)},
                             SequenceCase{"linux Home", "\x1b[1~", k(KeyCode::home)},
                             // Single bytes and Alt
                             SequenceCase{"Backspace 127", "\x7f", k(KeyCode::backspace)},
                             SequenceCase{"Backspace 8", "\x08", k(KeyCode::backspace)},
                             SequenceCase{"lone Esc", "\x1b", k(KeyCode::erase_line)},
                             SequenceCase{"Alt-x", "\x1bx", k(KeyCode::refused)},
                             SequenceCase{"Alt-5",
                                          "\x1b"
                                          "5",
                                          k(KeyCode::refused)},
                             SequenceCase{"Alt-minus", "\x1b-", k(KeyCode::refused)},
                             SequenceCase{"Alt-equals", "\x1b=", k(KeyCode::refused)},
                             SequenceCase{"Alt-comma", "\x1b,", k(KeyCode::unnamed)},
                             SequenceCase{"Alt-Left", "\x1b\x1b[D", k(KeyCode::unnamed)},
                             SequenceCase{"unknown CSI", "\x1b[?1;2;3x", k(KeyCode::unnamed)},
                             SequenceCase{"CSI with intermediates", "\x1b[1 q", k(KeyCode::unnamed)},
                             SequenceCase{"Ctrl-C", "\x03", k(KeyCode::interrupt)},
                             SequenceCase{"Ctrl-S", "\x13", Key::character(0x13)},
                             SequenceCase{"UTF-8 e acute", "\xc3\xa9", Key::character(0x82)},
                             SequenceCase{"UTF-8 box corner", "\xe2\x94\x8c", Key::character(0xDA)},
                             SequenceCase{"UTF-8 without a glyph", "\xe2\x82\xac", k(KeyCode::unnamed)}));

TEST(KeyBindings, KeypadEnterIsEnterAndCtrlJDoesNothing) {
  // Both keys come from one input: Esc O M has to end at its M and leave the line feed as a key of
  // its own, distinct from enter.
  EXPECT_EQ(decode("\x1bOM\n"), (std::vector<Key>{k(KeyCode::enter), k(KeyCode::line_feed)}));
  // In the keypad's sequences a letter stands for the character on the key: q for 1, n for the
  // point.
  EXPECT_EQ(decode("\x1bOq\x1bOn"), (std::vector<Key>{Key::character('1'), Key::character('.')}));
  // A VT52's keypad.
  EXPECT_EQ(decode("\x1b?M\x1b?q\x1b?n"),
            (std::vector<Key>{k(KeyCode::enter), Key::character('1'), Key::character('.')}));
}

struct ByteCase {
  std::uint8_t byte;
  Key key;
};

TEST(KeyForByte, ControlCharactersStandForTheirKeys) {
  // A byte is judged alone here, so the result can differ from the decoder's: 127 is a character,
  // though the same byte from the terminal is backspace, and 27 is erase_line with no sequence to
  // wait for. Some control bytes, such as 1 and 19, stay characters, while 0, 7, 12, 30 and 31 are
  // refused.
  const std::vector<ByteCase> cases = {
      {13, k(KeyCode::enter)},
      {8, k(KeyCode::backspace)},
      {29, k(KeyCode::left)},
      {28, k(KeyCode::right)},
      {11, k(KeyCode::home)},
      {14, k(KeyCode::end)},
      {2, k(KeyCode::word_left)},
      {6, k(KeyCode::word_right)},
      {5, k(KeyCode::erase_to_end)},
      {21, k(KeyCode::erase_line)},
      {27, k(KeyCode::erase_line)},
      {18, k(KeyCode::insert_toggle)},
      {9, k(KeyCode::tab)},
      {20, k(KeyCode::key_labels)},
      {10, k(KeyCode::line_feed)},
      {3, k(KeyCode::interrupt)},
      {30, k(KeyCode::refused)},
      {31, k(KeyCode::refused)},
      {12, k(KeyCode::refused)},
      {7, k(KeyCode::refused)},
      {0, k(KeyCode::refused)},
      {1, ch(1)},
      {4, ch(4)},
      {15, ch(15)},
      {16, ch(16)},
      {17, ch(17)},
      {19, ch(19)},
      {22, ch(22)},
      {26, ch(26)},
      {' ', ch(' ')},
      {127, ch(127)},
      {255, ch(static_cast<char>(255))},
  };
  // The cast prints the byte as a number; a uint8_t goes to a stream as a character, unreadable
  // for control bytes. EXPECT lets the remaining bytes be tried after a mismatch.
  for (const ByteCase& c : cases) EXPECT_EQ(key_for_byte(c.byte), c.key) << "byte " << int(c.byte);
}

// A redirected input's bytes mean what the keyboard's do, but for LF, the
// line end after CR, which is no key there; the same through key_for.
TEST(KeyForByte, ARedirectedInputsLineFeedIsNoKey) {
  EXPECT_EQ(key_for_byte(10, KeyInput::redirected), k(KeyCode::ignored));
  EXPECT_EQ(key_for(KeyEvent::character(10), KeyInput::redirected), k(KeyCode::ignored));
  // With the input left out, byte 10 is a key again: the default is not the redirected mode.
  EXPECT_EQ(key_for(KeyEvent::character(10)), k(KeyCode::line_feed));
  // Bytes with different outcomes, among them refused (0), interrupt (3), enter (13) and a
  // character (255). Byte 10 has to stay out, being the one on which the two modes differ.
  for (const int byte : {0, 3, 8, 13, 27, 97, 255}) {
    // The expected value is the function's own answer in its default mode, so this checks that the
    // modes agree; the keys themselves are pinned by the table in the test before.
    EXPECT_EQ(key_for_byte(static_cast<std::uint8_t>(byte), KeyInput::redirected),
              key_for_byte(static_cast<std::uint8_t>(byte)))
        << "byte " << byte;
  }
}

}  // namespace
}  // namespace quillix
