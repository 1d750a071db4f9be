#include "base/number_reading.h"

#include <cstdlib>
#include <cstring>

#include "base/platform_config.h"

#if NEWTON_HAVE_STRTOLD_L
#include <locale.h>
#endif

// The reading is the long double nearest the decimal text, as the x87
// extended format rounds it.
static_assert(kLongDoubleIsX87Extended);

#include "base/characters.h"

namespace {

bool isLeadingSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

// The conversion in the C locale, whatever locale the process may be in:
// the point is always the decimal separator.
long double readInCLocale(const char* text) {
#if NEWTON_HAVE_STRTOLD_L
  static const locale_t locale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
  return strtold_l(text, nullptr, locale);
#else
  return std::strtold(text, nullptr);  // the process stays in the C locale
#endif
}

// Length of the number at text (sign, digits and one point, exponent), or 0
// when no digit is there. Only what the grammar allows is handed on to the
// conversion, so "inf", "nan" and hexadecimal forms never read as numbers.
std::size_t numberLength(const char* text) {
  std::size_t n = 0;
  if (text[n] == '+' || text[n] == '-') ++n;
  std::size_t digits = 0;
  while (isDigit(text[n])) ++n, ++digits;
  if (text[n] == '.') {
    ++n;
    while (isDigit(text[n])) ++n, ++digits;
  }
  if (digits == 0) return 0;
  if (text[n] == 'e' || text[n] == 'E') {
    std::size_t e = n + 1;
    if (text[e] == '+' || text[e] == '-') ++e;
    if (isDigit(text[e])) {
      while (isDigit(text[e])) ++e;
      n = e;
    }
  }
  return n;
}

}  // namespace

long double readDecimal(const char* text, const char** end) {
  const char* start = text;
  while (isLeadingSpace(*start)) ++start;
  std::size_t length = numberLength(start);
  if (length == 0) {
    if (end) *end = text;
    return 0.0L;
  }
  if (end) *end = start + length;

  // The number may stand inside a longer text: convert a terminated copy.
  char local[256];
  char* copy = local;
  char* heap = nullptr;
  if (length >= sizeof local) copy = heap = static_cast<char*>(std::malloc(length + 1));
  std::memcpy(copy, start, length);
  copy[length] = '\0';
  long double value = readInCLocale(copy);
  std::free(heap);
  return value;
}

int wordIntValue(const char* word) {
  constexpr long kAbove = 32768;   // just beyond the 16-bit range
  constexpr long kBelow = -32769;
  const char* p = word;
  bool negative = false;
  if (*p == '+' || *p == '-') negative = *p++ == '-';
  long magnitude = 0;
  for (; isDigit(*p); ++p) {
    magnitude = magnitude * 10 + (*p - '0');
    if (magnitude > 32769) magnitude = 32769;  // saturates, never wraps
  }
  long value = negative ? -magnitude : magnitude;
  if (value > 32767) return static_cast<int>(kAbove);
  if (value < -32768) return static_cast<int>(kBelow);
  return static_cast<int>(value);
}
