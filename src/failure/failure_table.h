#pragma once
#include <cstdint>
#include <span>
#include <string_view>

#include "failure/run_failure.h"

namespace quillix {

// The fixed phrases of the report, the key prompt, the break ending and the
// question retry, each once: its name, its code and its text. Failure texts
// have the codes 0x1000 plus the failure number (QUILLIX_FAILURES).
#define QUILLIX_PHRASES(PHRASE)                                  \
  PHRASE(redo_from_start, 0x8000, "Redo from start")             \
  PHRASE(hit_any_key, 0x8007, "Hit any key to return to system") \
  PHRASE(in, 0x8008, " in ")                                     \
  PHRASE(module, 0x800B, "module ")                              \
  PHRASE(at_address, 0x800C, " at address ")                     \
  PHRASE(break_text, 0x800D, "*Break*")

// Codes of the fixed phrases.
namespace phrase {
#define QUILLIX_PHRASE_CODE(name, code, text) inline constexpr std::uint16_t name = code;
QUILLIX_PHRASES(QUILLIX_PHRASE_CODE)
#undef QUILLIX_PHRASE_CODE
}  // namespace phrase

// Looks a code up in the failure table. A code with no text of its own
// gives the text of failure 255, "Unprintable error".
std::string_view lookup_text(std::uint16_t code);

// The text of failure number n (any number: one without a text of its own
// is "Unprintable error").
std::string_view failure_text(int n);
inline std::string_view failure_text(Failure failure) { return failure_text(static_cast<int>(failure)); }

// A failure and its text, as QUILLIX_FAILURES lists them.
struct KnownFailure {
  Failure failure;
  std::string_view text;
};

// Every failure of the table, in the order of the list.
std::span<const KnownFailure> known_failures();

}  // namespace quillix
