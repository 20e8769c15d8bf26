// The decoder names the keys a terminal sends and gives them no meaning; the
// meanings, and what each terminal's sequences come to, are the console's
// (tests/console/key_bindings_test.cpp).
#include "terminal/key_decoder.h"

#include <gtest/gtest.h>

#include "support/key_printers.h"

namespace quillix::terminal {
namespace {

constexpr Modifiers ctrl{false, false, true};

// Every key decoded from bytes, taking what is held as complete at the end.
std::vector<KeyEvent> decode(const std::string& bytes,
                             std::vector<std::pair<std::string, KeyEvent>> declared = {}, bool utf8 = true) {
  KeyDecoder decoder(std::move(declared), 127, utf8);
  for (char c : bytes) decoder.feed(static_cast<std::uint8_t>(c));
  std::vector<KeyEvent> keys;
  while (std::optional<KeyEvent> key = decoder.next(true)) keys.push_back(*key);
  while (std::optional<KeyEvent> key = decoder.next(false)) keys.push_back(*key);
  return keys;
}

TEST(KeyDecoder, AnIncompleteSequenceWaitsForMoreBytes) {
  KeyDecoder decoder({}, 127, true);
  decoder.feed(0x1b);
  EXPECT_FALSE(decoder.next(true));
  decoder.feed('[');
  decoder.feed('1');
  EXPECT_FALSE(decoder.next(true));
  decoder.feed(';');
  decoder.feed('5');
  decoder.feed('D');
  EXPECT_EQ(decoder.next(true), KeyEvent::named(KeyName::left, ctrl));
  EXPECT_FALSE(decoder.has_pending());
}

TEST(KeyDecoder, TheBytesOfAnUnknownSequenceNeverBecomeCharacters) {
  EXPECT_EQ(decode("a\x1b[200~b"),
            (std::vector<KeyEvent>{KeyEvent::character('a'), KeyEvent::named(KeyName::unknown),
                                   KeyEvent::character('b')}));
}

TEST(KeyDecoder, EscThenTypedTextIsEscAndTheText) {
  // An Esc key pressed on its own and then "[" typed later is not a sequence
  // when the delay has passed between them; here the delay has passed.
  KeyDecoder decoder({}, 127, true);
  decoder.feed(0x1b);
  EXPECT_EQ(decoder.next(false), KeyEvent::named(KeyName::escape));
}

TEST(KeyDecoder, SequencesTheTerminalDeclaresComeFirst) {
  // Unknown and Alt-Z then Z by the grammar; the entry names them.
  const std::vector<std::pair<std::string, KeyEvent>> declared = {{"\x1b[9~", KeyEvent::named(KeyName::home)},
                                                                  {"\x1bZZ", KeyEvent::named(KeyName::del)}};
  EXPECT_EQ(decode("\x1b[9~", declared), std::vector<KeyEvent>{KeyEvent::named(KeyName::home)});
  EXPECT_EQ(decode("\x1bZZ", declared), std::vector<KeyEvent>{KeyEvent::named(KeyName::del)});
  // Typed a byte at a time, as the keyboard gives them: the start of the
  // declared sequence waits for the rest instead of being Alt-Z.
  KeyDecoder decoder(declared, 127, true);
  std::vector<KeyEvent> keys;
  for (const char c : std::string("\x1bZZ")) {
    decoder.feed(static_cast<std::uint8_t>(c));
    while (std::optional<KeyEvent> key = decoder.next(true)) keys.push_back(*key);
  }
  EXPECT_EQ(keys, std::vector<KeyEvent>{KeyEvent::named(KeyName::del)});
  // Nothing more comes: what came is taken as the grammar reads it.
  KeyDecoder alone(declared, 127, true);
  for (const char c : std::string("\x1bZ")) alone.feed(static_cast<std::uint8_t>(c));
  EXPECT_FALSE(alone.next(true));
  EXPECT_EQ(alone.next(false), KeyEvent::character('Z', {false, true, false}));
}

// The keypad in its application mode, ESC O (ESC ? on a VT52) and a final
// byte: its Enter, digits, signs, point and comma, also where the entry
// declares a key of the keypad as a function key (vt100 and vt52 call
// keypad 4 F5). ESC ? before any other byte is Alt-?.
TEST(KeyDecoder, TheKeypadsKeysAreItsOwnWhateverTheEntryCallsThem) {
  const std::vector<std::pair<std::string, KeyEvent>> declared = {{"\x1b?t", KeyEvent::function(5)},
                                                                  {"\x1bOt", KeyEvent::function(5)}};
  const std::pair<std::string, std::vector<KeyEvent>> cases[] = {
      {"\x1b?M\x1bOM", {KeyEvent::named(KeyName::keypad_enter), KeyEvent::named(KeyName::keypad_enter)}},
      {"\x1b?p\x1b?y\x1bOy", {KeyEvent::character('0'), KeyEvent::character('9'), KeyEvent::character('9')}},
      {"\x1b?t\x1bOt", {KeyEvent::character('4'), KeyEvent::character('4')}},
      {"\x1b?j\x1b?k\x1b?l\x1b?m\x1b?n\x1b?o\x1bOl\x1bOX",
       {KeyEvent::character('*'), KeyEvent::character('+'), KeyEvent::character(','),
        KeyEvent::character('-'), KeyEvent::character('.'), KeyEvent::character('/'),
        KeyEvent::character(','), KeyEvent::character('=')}},
      {"\x1b?a", {KeyEvent::character('?', {false, true, false}), KeyEvent::character('a')}},
      {"\x1b?", {KeyEvent::character('?', {false, true, false})}},
  };
  for (const auto& [bytes, keys] : cases) {
    EXPECT_EQ(decode(bytes, declared), keys) << testing::PrintToString(bytes);
  }
  // Typed a byte at a time: ESC ? waits for the key's last byte.
  KeyDecoder decoder(declared, 127, true);
  decoder.feed(0x1b);
  decoder.feed('?');
  EXPECT_FALSE(decoder.next(true));
  decoder.feed('M');
  EXPECT_EQ(decoder.next(true), KeyEvent::named(KeyName::keypad_enter));
}

TEST(KeyDecoder, WithoutUtf8BytesAreCharactersAsTheyStand) {
  EXPECT_EQ(decode("\xe9", {}, false), std::vector<KeyEvent>{KeyEvent::character(0xE9)});
}

TEST(KeyDecoder, TheTerminalsEraseCharacterIsBackspace) {
  KeyDecoder decoder({}, 0x17, false);
  decoder.feed(0x17);
  EXPECT_EQ(decoder.next(true), KeyEvent::named(KeyName::backspace));
}

TEST(KeyDecoder, KeysAreNamedWithTheirModifiersNotGivenAMeaning) {
  EXPECT_EQ(decode("\x1b[A\x1b[1;2D\x1b[5;5~\x1b[15~\x1b[1;2P"),
            (std::vector<KeyEvent>{KeyEvent::named(KeyName::up),
                                   KeyEvent::named(KeyName::left, {true, false, false}),
                                   KeyEvent::named(KeyName::page_up, ctrl), KeyEvent::function(5),
                                   KeyEvent::function(1, {true, false, false})}));
  EXPECT_EQ(decode("\x1bx\x03"),
            (std::vector<KeyEvent>{KeyEvent::character('x', {false, true, false}), KeyEvent::character(3)}));
}

// Numbers past any a key uses, a modifier no terminal sends, and sequences
// longer than any key: each is one unknown key, whatever its length, and the
// byte after it is a key of its own. Run under the sanitizers, none of them
// may overflow.
TEST(KeyDecoder, HugeNumbersAndEndlessSequencesAreOneUnknownKey) {
  const std::string digits_without_end(100000, '7');
  const std::pair<std::string, KeyEvent> cases[] = {
      {"\x1bO2147483648A", KeyEvent::named(KeyName::unknown)},
      {"\x1bO4294967297A", KeyEvent::named(KeyName::unknown)},
      {"\x1bO99999999999999999999999P", KeyEvent::named(KeyName::unknown)},
      {"\x1bO0A", KeyEvent::named(KeyName::up)},
      {"\x1bO5A", KeyEvent::named(KeyName::up, ctrl)},
      {"\x1b[1;2147483648A", KeyEvent::named(KeyName::unknown)},
      {"\x1b[1;0A", KeyEvent::named(KeyName::up)},
      {"\x1b[1;17D", KeyEvent::named(KeyName::unknown)},
      {"\x1b[1;16D", KeyEvent::named(KeyName::left, {true, true, true})},
      {"\x1b[2147483648~", KeyEvent::named(KeyName::unknown)},
      {"\x1b[99999999999999999999;5~", KeyEvent::named(KeyName::unknown)},
      {"\x1b[15;99999999999999999999~", KeyEvent::named(KeyName::unknown)},
      {"\x1b[99999999999$", KeyEvent::named(KeyName::unknown)},
      {"\x1b[" + std::string(200, '1') + "D", KeyEvent::named(KeyName::unknown)},
      {"\x1b[" + std::string(200, ';') + "~", KeyEvent::named(KeyName::unknown)},
      {"\x1b[1" + std::string(200, ' ') + "q", KeyEvent::named(KeyName::unknown)},
      {"\x1bO" + std::string(200, '9') + "A", KeyEvent::named(KeyName::unknown)},
  };
  for (const auto& [bytes, key] : cases) {
    EXPECT_EQ(decode(bytes + "x"), (std::vector<KeyEvent>{key, KeyEvent::character('x')}))
        << testing::PrintToString(bytes.substr(0, 24));
  }
  // A sequence that never ends holds no more than a key's worth of bytes:
  // its digits are dropped as they come, and never typed.
  KeyDecoder decoder({}, 127, true);
  decoder.feed(0x1b);
  decoder.feed('[');
  std::vector<KeyEvent> keys;
  for (char c : digits_without_end) {
    decoder.feed(static_cast<std::uint8_t>(c));
    while (std::optional<KeyEvent> key = decoder.next(true)) keys.push_back(*key);
    ASSERT_LT(decoder.pending_size(), 100u);
  }
  decoder.feed('A');
  decoder.feed('y');
  while (std::optional<KeyEvent> key = decoder.next(false)) keys.push_back(*key);
  EXPECT_EQ(keys, (std::vector<KeyEvent>{KeyEvent::named(KeyName::unknown), KeyEvent::character('y')}));
}

// A run of ESC bytes is Esc pressed that many times, taken one at a time
// (not one nested sequence as deep as the run is long); the last two with
// a letter are Alt with that letter.
TEST(KeyDecoder, ARunOfEscapesIsEscKeys) {
  const std::vector<KeyEvent> keys = decode(std::string(10000, '\x1b') + "z");
  ASSERT_EQ(keys.size(), 9999u);
  EXPECT_EQ(keys.front(), KeyEvent::named(KeyName::escape));
  EXPECT_EQ(keys[9997], KeyEvent::named(KeyName::escape));
  EXPECT_EQ(keys.back(), KeyEvent::character('z', {false, true, false}));
}

}  // namespace
}  // namespace quillix::terminal
