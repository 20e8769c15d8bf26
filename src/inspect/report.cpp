/*
 * Formats the run's output and its error messages; fail_usage() and cannot_read() also hand back
 * the exit status, so a caller can return the call itself.
 */
#include "inspect/report.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>

#include "cli/presentation.h"

namespace quillix::inspect {

const char* const try_help = "Try 'quillix-inspect --help' for more information.\n";

bool print(Output& out, const char* format, ...) {
  std::va_list arguments;
  va_start(arguments, format);
  std::va_list again;
  // Measuring uses up arguments, so the second pass needs its own copy.
  va_copy(again, arguments);
  const int length = std::vsnprintf(nullptr, 0, format, arguments);
  va_end(arguments);
  // The extra byte takes vsnprintf's closing NUL, popped below: "%5u" of 7 has length 5, needs 6
  // bytes and writes 5. A failed format counts as length 0.
  std::string text(static_cast<std::size_t>(std::max(length, 0)) + 1, '\0');
  std::vsnprintf(text.data(), text.size(), format, again);
  va_end(again);
  text.pop_back();
  return out.write(text);
}

void say(Output& out, const std::string& message) { out.write_error("quillix-inspect: " + message + "\n"); }

int fail_usage(Output& out, const std::string& message) {
  say(out, message);
  out.write_error(try_help);
  return usage_error;
}

int cannot_read(Output& out, const std::string& path, const std::string& why) {
  say(out, "cannot read " + cli::shown_name(path) + ": " + why);
  return usage_error;
}

}  // namespace quillix::inspect
