// This file defines one of the C library's fortified entries; the C
// library's own declarations of them come only with fortified headers.
#undef _FORTIFY_SOURCE

#include "dialogue/picture_numbers.h"

#include <cfenv>
#include <charconv>
#include <clocale>
#include <cstdarg>
#include <cstring>

#include "console/platform_config.h"

namespace {

thread_local int scopeDepth = 0;
thread_local long long ownNumbers = 0;

// Copies the length bytes of a conversion into text as snprintf would.
int give(char* text, std::size_t size, const char* made, std::size_t length) {
  if (size > 0) {
    const std::size_t kept = length < size - 1 ? length : size - 1;
    std::memcpy(text, made, kept);
    text[kept] = '\0';
  }
  return static_cast<int>(length);
}

// A %f of a double: up to 309 digits before the point.
constexpr int kFixedTextSize = 1 + 309 + 1 + kMaxFixedPrecision;

}  // namespace

PictureNumbersScope::PictureNumbersScope() { ++scopeDepth; }
PictureNumbersScope::~PictureNumbersScope() { --scopeDepth; }

int formatFixed(char* text, std::size_t size, int precision, double value) {
  char made[kFixedTextSize];
  const std::to_chars_result r =
      std::to_chars(made, made + sizeof made, value, std::chars_format::fixed, precision);
  return give(text, size, made, static_cast<std::size_t>(r.ptr - made));
}

int formatInteger(char* text, std::size_t size, int value) {
  char made[16];
  const std::to_chars_result r = std::to_chars(made, made + sizeof made, value);
  return give(text, size, made, static_cast<std::size_t>(r.ptr - made));
}

long long picturesOwnNumbers() { return ownNumbers; }

#if NEWTON_HAVE_FORTIFIED_SNPRINTF
namespace {

// The conversions a scope makes itself: a whole format "%f", "%.Nf",
// "%.*f" or "%d".
enum Conversion { kNotOwn, kFixed, kFixedStar, kInteger };

Conversion conversionOf(const char* format, int& precision) {
  if (format[0] != '%') return kNotOwn;
  if (format[1] == 'd' && format[2] == '\0') return kInteger;
  if (format[1] == 'f' && format[2] == '\0') {
    precision = 6;
    return kFixed;
  }
  if (format[1] != '.') return kNotOwn;
  if (format[2] == '*') return format[3] == 'f' && format[4] == '\0' ? kFixedStar : kNotOwn;
  int digits = 0, k = 2;
  for (; k < 4 && format[k] >= '0' && format[k] <= '9'; ++k) digits = digits * 10 + (format[k] - '0');
  if (k == 2 || format[k] != 'f' || format[k + 1] != '\0') return kNotOwn;
  precision = digits;
  return kFixed;
}

// printf writes the locale's decimal point and rounds as the thread does.
bool asInTheCLocale() {
  const char* point = std::localeconv()->decimal_point;
  return point[0] == '.' && point[1] == '\0' && std::fegetround() == FE_TONEAREST;
}

}  // namespace

extern "C" {
int __vsnprintf_chk(char* text, std::size_t size, int flag, std::size_t textSize, const char* format,
                    va_list arguments);
[[noreturn]] void __chk_fail();

// The C library's fortified snprintf, which libraries built with fortified
// calls (cairo among them) reach; see picture_numbers.h.
// Hot: every number of an SVG or PDF. Measured by bench/picture_bench
// (BM_WritePicture): SVG 2.6 -> 1.55 ms, PDF 2.5 -> 2.0 ms, the files byte
// for byte the same.
int __snprintf_chk(char* text, std::size_t size, int flag, std::size_t textSize, const char* format, ...) {
  if (textSize < size) __chk_fail();
  va_list arguments;
  va_start(arguments, format);
  int precision = 0;
  const Conversion conversion = scopeDepth > 0 ? conversionOf(format, precision) : kNotOwn;
  int length;
  if (conversion == kNotOwn || !asInTheCLocale()) {
    length = __vsnprintf_chk(text, size, flag, textSize, format, arguments);
  } else if (conversion == kInteger) {
    length = formatInteger(text, size, va_arg(arguments, int));
    ++ownNumbers;
  } else {
    if (conversion == kFixedStar) precision = va_arg(arguments, int);
    const double value = va_arg(arguments, double);
    if (precision >= 0 && precision <= kMaxFixedPrecision) {
      length = formatFixed(text, size, precision, value);
      ++ownNumbers;
    } else {
      // Too many digits for the scope's own buffer: the C library's, with
      // the same arguments.
      va_end(arguments);
      va_start(arguments, format);
      length = __vsnprintf_chk(text, size, flag, textSize, format, arguments);
    }
  }
  va_end(arguments);
  return length;
}
}  // extern "C"
#endif
