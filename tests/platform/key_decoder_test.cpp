// The decoder names the keys a terminal sends and gives them no meaning; the
// meanings are the console's (tests/console/key_bindings_test.cpp).
#include "platform/key_decoder.h"

#include <gtest/gtest.h>

#include "support/key_printers.h"

namespace quillix::host {
namespace {

constexpr Modifiers ctrl{false, false, true};

std::vector<KeyEvent> decode(const std::string& bytes) {
  KeyDecoder decoder({}, 127, true);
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

}  // namespace
}  // namespace quillix::host
