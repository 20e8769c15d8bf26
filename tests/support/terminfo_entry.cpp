/*
 * Builds the strings a terminal entry can produce and checks received bytes against them. One
 * function reads the entry through curses, strips the delays and expands parametrized strings into
 * concrete ones; the other walks a byte stream, passing over printable ASCII and matching the rest
 * against that list. Loading an entry changes TERMINFO and the curses global cur_term for a while,
 * so calls must not overlap across threads.
 */
#include "support/terminfo_entry.h"

#include <fcntl.h>
#include <term.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <unordered_set>

namespace quillix::testing {

namespace {

// Drops terminfo padding ("$<5>", "$<2*/>"), as the program does.
std::string without_padding(const std::string& text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text.compare(i, 2, "$<") == 0) {
      const std::size_t close = text.find('>', i);
      if (close != std::string::npos && text.find_first_not_of("0123456789.*/", i + 2) == close &&
          close > i + 2) {
        i = close;
        continue;
      }
    }
    out += text[i];
  }
  return out;
}

// The highest parameter a string uses (%p1 to %p9).
int parameters_of(const std::string& text) {
  int highest = 0;
  for (std::size_t at = text.find("%p"); at != std::string::npos; at = text.find("%p", at + 2)) {
    if (at + 2 < text.size() && text[at + 2] >= '1' && text[at + 2] <= '9') {
      highest = std::max(highest, text[at + 2] - '0');
    }
  }
  return highest;
}

std::string escaped_for_reading(const std::string& bytes) {
  std::string out;
  // Unsigned, so that byte 0xe9 prints as \xe9 and not sign-extended.
  for (unsigned char c : bytes) {
    if (c >= 0x20 && c < 0x7f) {
      out += static_cast<char>(c);
    } else {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02x", c);
      out += hex;
    }
  }
  return out;
}

}  // namespace

std::vector<std::string> declared_sequences(const std::string& term, const std::string& terminfo,
                                            int screen_rows, int screen_columns) {
  const char* before = std::getenv("TERMINFO");
  // Copied because setenv may invalidate the pointer getenv gave.
  const std::string saved = before != nullptr ? before : "";
  if (!terminfo.empty()) ::setenv("TERMINFO", terminfo.c_str(), 1);
  const int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
  int status = 0;
  // With a status pointer, setupterm returns on failure instead of ending the process. The entry
  // is loaded here, so TERMINFO can be restored right after.
  const bool found = setupterm(term.c_str(), null, &status) == 0;
  if (before != nullptr) {
    ::setenv("TERMINFO", saved.c_str(), 1);
  } else {
    ::unsetenv("TERMINFO");
  }
  if (null >= 0) ::close(null);
  if (!found) return {};
  std::vector<std::string> names;
  for (int i = 0; strnames[i] != nullptr; ++i) names.emplace_back(strnames[i]);
  // The extended ones the program may send.
  names.emplace_back("Ss");
  names.emplace_back("Se");
  std::vector<std::string> sequences;
  const int largest = std::max(screen_rows, screen_columns) + 1;
  for (const std::string& name : names) {
    // tigetstr gives -1 for a name that is no string capability and null for one the entry lacks.
    const char* value = tigetstr(name.c_str());
    // NOLINTNEXTLINE(performance-no-int-to-ptr)
    if (value == nullptr || value == reinterpret_cast<const char*>(-1) || *value == 0) continue;
    const std::string text = without_padding(value);
    const int parameters = parameters_of(text);
    if (parameters == 0) {
      sequences.push_back(text);
      continue;
    }
    // Both bounds are inclusive: 25 x 80 gives 0 to 81, hence 82 strings for one parameter and
    // 6724 for two. Parameters past the second stay 0.
    for (long a = 0; a <= largest; ++a) {
      for (long b = 0; b <= (parameters >= 2 ? largest : 0); ++b) {
        const char* out = tiparm(text.c_str(), a, b, 0L, 0L, 0L, 0L, 0L, 0L, 0L);
        if (out != nullptr && *out != 0) sequences.emplace_back(out);
      }
    }
  }
  del_curterm(cur_term);
  return sequences;
}

std::string first_undeclared(const std::string& received, const std::vector<std::string>& sequences) {
  const std::unordered_set<std::string> known(sequences.begin(), sequences.end());
  std::size_t longest = 0;
  for (const std::string& s : sequences) longest = std::max(longest, s.size());
  std::size_t i = 0;
  while (i < received.size()) {
    const auto c = static_cast<unsigned char>(received[i]);
    if (c >= 0x20 && c < 0x7f) {
      ++i;
      continue;
    }
    // The longest match wins, so a sequence that begins with a shorter declared one is consumed
    // whole. Control bytes such as CR pass only if declared.
    std::size_t length = std::min(longest, received.size() - i);
    while (length > 0 && known.count(received.substr(i, length)) == 0) --length;
    if (length == 0) {
      // Up to 24 bytes of context go before the marker.
      const std::size_t from = i >= 24 ? i - 24 : 0;
      return escaped_for_reading(received.substr(from, i - from)) + " >>> " +
             escaped_for_reading(received.substr(i, 24));
    }
    i += length;
  }
  return {};
}

}  // namespace quillix::testing
