// The text rule and the whole-number rule on any typed line: never a crash,
// always a value, a refusal or a failure the question knows how to show.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "app/answer_rules.h"
#include "failure/run_failure.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view line(reinterpret_cast<const char*>(data), size);
  const auto text = quillix::convert_text(line);
  if (text.end > line.size() || text.value.size() > line.size()) std::abort();
  (void)quillix::only_blanks_after(line, text.end);
  try {
    const auto number = quillix::convert_number(line);
    if (number.end > line.size()) std::abort();
  } catch (const quillix::RunFailure& failure) {
    if (failure.failure() != quillix::Failure::overflow &&
        failure.failure() != quillix::Failure::type_mismatch) {
      std::abort();
    }
  }
  return 0;
}
