#include <cmath>
#include <cstdlib>
#include <string>

#include "app/answer_rules.h"
#include "charset/ascii.h"
#include "failure/run_failure.h"

namespace quillix {
namespace {

constexpr int significant_digits = 18;
constexpr long long exponent_cap = 100000;

int digit_value(char c) {
  c = charset::ascii_upper(c);
  if (charset::ascii_digit(c)) return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return 99;
}

std::int16_t as_pattern(unsigned value) {
  return static_cast<std::int16_t>(static_cast<std::uint16_t>(value));
}

// &H, &O or & followed by digits: a 16-bit pattern. No blanks inside; a
// suffix must follow at once.
Converted<std::int16_t> convert_radix(std::string_view line, std::size_t i) {
  ++i;  // the ampersand
  unsigned base = 8;
  if (i < line.size() && charset::ascii_upper(line[i]) == 'H') {
    base = 16;
    ++i;
  } else if (i < line.size() && charset::ascii_upper(line[i]) == 'O') {
    ++i;
  }
  unsigned long value = 0;
  while (i < line.size() && digit_value(line[i]) < static_cast<int>(base)) {
    value = value * base + static_cast<unsigned>(digit_value(line[i]));
    if (value > 0xFFFF) raise_failure(Failure::overflow);
    ++i;
  }
  // Every suffix accepts a 16-bit pattern as it stands.
  if (i < line.size() && (line[i] == '%' || line[i] == '&' || line[i] == '!' || line[i] == '#')) ++i;
  return {as_pattern(static_cast<unsigned>(value)), i};
}

struct DecimalNumber {
  bool negative = false;
  std::string digits;   // significant digits, leading zeros dropped, at most 18
  long long scale = 0;  // value = digits x 10^scale
  bool has_point = false;
  bool has_exponent = false;
  std::size_t end = 0;
};

std::size_t skip_blanks(std::string_view line, std::size_t i) {
  while (i < line.size() && line[i] == ' ') ++i;
  return i;
}

bool is_digit_at(std::string_view line, std::size_t i) {
  return i < line.size() && charset::ascii_digit(line[i]);
}

void take_digit(DecimalNumber& number, char c, bool after_point) {
  if (number.digits.empty() && c == '0') {
    if (after_point) --number.scale;
    return;
  }
  if (static_cast<int>(number.digits.size()) < significant_digits) {
    number.digits += c;
    if (after_point) --number.scale;
  } else if (!after_point) {
    ++number.scale;  // counts as a zero, still sets the magnitude
  }
}

// Sign, digits, point and digits, exponent: blanks inside are ignored.
DecimalNumber parse_decimal(std::string_view line, std::size_t i) {
  DecimalNumber number;
  i = skip_blanks(line, i);
  if (i < line.size() && (line[i] == '+' || line[i] == '-')) {
    number.negative = line[i] == '-';
    i = skip_blanks(line, i + 1);
  }
  while (is_digit_at(line, i)) {
    take_digit(number, line[i], false);
    i = skip_blanks(line, i + 1);
  }
  if (i < line.size() && line[i] == '.') {
    number.has_point = true;
    i = skip_blanks(line, i + 1);
    while (is_digit_at(line, i)) {
      take_digit(number, line[i], true);
      i = skip_blanks(line, i + 1);
    }
  }
  if (i < line.size() && (charset::ascii_upper(line[i]) == 'E' || charset::ascii_upper(line[i]) == 'D')) {
    number.has_exponent = true;
    i = skip_blanks(line, i + 1);
    bool negative_exponent = false;
    if (i < line.size() && (line[i] == '+' || line[i] == '-')) {
      negative_exponent = line[i] == '-';
      i = skip_blanks(line, i + 1);
    }
    long long exponent = 0;
    while (is_digit_at(line, i)) {
      exponent = std::min(exponent * 10 + (line[i] - '0'), exponent_cap);
      i = skip_blanks(line, i + 1);
    }
    number.scale += negative_exponent ? -exponent : exponent;
  }
  number.end = i;
  return number;
}

// Converted to double precision and rounded to the nearest whole number,
// exact halves to the even neighbour.
std::int16_t rounded(const DecimalNumber& number) {
  if (number.digits.empty()) return 0;
  const std::string text = (number.negative ? "-" : "") + number.digits + "e" + std::to_string(number.scale);
  const double value = std::strtod(text.c_str(), nullptr);
  if (!std::isfinite(value) || value <= -32769.0 || value >= 32768.0) raise_failure(Failure::overflow);
  // Within that range the fraction left after truncation is exact, so the
  // halves are told apart without the floating-point environment.
  long whole = static_cast<long>(value);
  const double fraction = value - static_cast<double>(whole);
  const bool odd = whole % 2 != 0;
  if (fraction > 0.5 || (fraction == 0.5 && odd)) ++whole;
  if (fraction < -0.5 || (fraction == -0.5 && odd)) --whole;
  if (whole < -32768 || whole > 32767) raise_failure(Failure::overflow);
  return static_cast<std::int16_t>(whole);
}

// A whole number without point and exponent that lies in 16 bits.
bool fits_as_written(const DecimalNumber& number, std::int16_t& value) {
  if (number.has_point || number.has_exponent) return false;
  if (number.digits.empty()) {
    value = 0;
    return true;
  }
  if (number.scale > 0 || number.digits.size() > 5) return false;
  const long magnitude = std::stol(number.digits);
  const long signed_value = number.negative ? -magnitude : magnitude;
  if (signed_value < -32768 || signed_value > 32767) return false;
  value = static_cast<std::int16_t>(signed_value);
  return true;
}

}  // namespace

Converted<std::int16_t> convert_number(std::string_view line) {
  const std::size_t start = skip_blanks(line, 0);
  if (start < line.size() && line[start] == '&') return convert_radix(line, start);

  const DecimalNumber number = parse_decimal(line, start);
  std::size_t end = number.end;
  char suffix = 0;
  if (end < line.size() && (line[end] == '%' || line[end] == '&' || line[end] == '!' || line[end] == '#')) {
    suffix = line[end++];
  }
  std::int16_t value = 0;
  const bool whole = fits_as_written(number, value);
  switch (suffix) {
    case '%':
      if (!whole) raise_failure(Failure::type_mismatch);
      return {value, end};
    case '&':
      if (number.has_point || number.has_exponent) raise_failure(Failure::type_mismatch);
      break;
    default: break;
  }
  return {whole ? value : rounded(number), end};
}

}  // namespace quillix
