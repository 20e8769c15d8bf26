#include "app/questions.h"

#include <optional>

#include "app/answer_rules.h"
#include "failure/failure_table.h"
#include "failure/run_failure.h"

namespace quillix {
namespace {

// Asks until convert gives an answer followed by nothing but blanks. While
// the typed line is converted, the question holds the failure guard: a run
// failure raised then is shown and the question asked again.
template <typename T, typename Convert>
T ask(Console& console, std::string_view prompt, Convert convert) {
  for (;;) {
    console.print_text(prompt);
    const std::string line = console.read_answer_line();
    console.line_end();
    std::optional<Converted<T>> answer;
    int refusal = 0;
    try {
      answer = convert(line);
    } catch (const RunFailure& failure) {
      refusal = failure.number;
    }
    if (answer && only_blanks_after(line, answer->end)) return answer->value;
    if (refusal != 0) {
      console.line_end();
      console.print_text(failure_text(refusal));
    }
    console.line_end();
    console.print_text(lookup_text(phrase::redo_from_start));
    console.line_end();
  }
}

}  // namespace

std::string ask_text(Console& console, std::string_view prompt) {
  return ask<std::string>(console, prompt, convert_text);
}

std::int16_t ask_number(Console& console, std::string_view prompt) {
  return ask<std::int16_t>(console, prompt, convert_number);
}

}  // namespace quillix
