// The key decoder fed any byte stream, one byte at a time as a terminal
// sends them, with the delay after a byte passing or not: never undefined
// behaviour, never more bytes held than the longest key sequence (with Alt's ESC), and every
// byte taken in the end.
#include <cstdint>
#include <cstdlib>

#include "terminal/key_decoder.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  // A declared sequence or two, as a terminfo entry gives them.
  quillix::terminal::KeyDecoder decoder(
      {{"\x1bOD", quillix::terminal::KeyEvent::named(quillix::terminal::KeyName::left)},
       {"\x1b[3~", quillix::terminal::KeyEvent::named(quillix::terminal::KeyName::del)}},
      data[0], (data[0] & 1) != 0);
  for (std::size_t i = 1; i < size; ++i) {
    decoder.feed(data[i]);
    // The high bit of the next byte says whether the delay passed first.
    const bool delay_passed = i + 1 < size && (data[i + 1] & 0x80) != 0;
    while (decoder.next(!delay_passed)) {
    }
    if (decoder.pending_size() > 65) std::abort();
  }
  while (decoder.next(false)) {
  }
  if (decoder.has_pending()) std::abort();
  return 0;
}
