// This file defines one of the C library's fortified entries; the C
// library's own declarations of them come only with fortified headers.
#undef _FORTIFY_SOURCE

#include "picture/picture_numbers.h"

#include <cfenv>
#include <charconv>
#include <clocale>
#include <cmath>
#include <cstdarg>
#include <cstring>

#include "base/platform_config.h"

namespace {

thread_local int scopeDepth = 0;
thread_local bool scopeAsInTheCLocale = false;  // as the outermost scope began
thread_local long long ownNumbers = 0;

// printf writes the locale's decimal point and rounds as the thread does.
bool asInTheCLocale() {
  const char* point = std::localeconv()->decimal_point;
  return point[0] == '.' && point[1] == '\0' && std::fegetround() == FE_TONEAREST;
}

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

// The locale and the rounding are looked at once for a scope, not for each
// of its numbers (the two calls were a tenth of an SVG's formatting).
PictureNumbersScope::PictureNumbersScope() {
  if (scopeDepth++ == 0) scopeAsInTheCLocale = asInTheCLocale();
}
PictureNumbersScope::~PictureNumbersScope() { --scopeDepth; }

namespace {

// Writes the decimal digits of n, at least width of them, from end
// backwards; returns where they begin.
char* digitsBefore(char* end, unsigned long long n, int width) {
  char* p = end;
  do {
    *--p = static_cast<char>('0' + n % 10);
    n /= 10;
  } while (n > 0 || end - p < width);
  return p;
}

constexpr unsigned long long kPowersOfTen[] = {1,      10,      100,      1000,      10000,
                                               100000, 1000000, 10000000, 100000000};

// A value that is a whole number of 256ths, as every coordinate of a cairo
// path is (24.8 fixed point), below 2^23 in magnitude: its decimal
// expansion ends within 8 digits after the point, (n mod 256) * 390625
// hundred-millionths, and is rounded to precision digits by integer
// arithmetic, half to even as printf rounds an exact half. Writes it into
// made and returns its length, or 0 for any other value.
int fixedOf256ths(char* made, int precision, double value) {
  const double scaled = value * 256;  // exact
  if (!(scaled > -8388608.0 * 256 && scaled < 8388608.0 * 256)) return 0;
  const long long whole = static_cast<long long>(scaled);
  if (static_cast<double>(whole) != scaled) return 0;
  const unsigned long long n = static_cast<unsigned long long>(whole < 0 ? -whole : whole);
  unsigned long long integer = n >> 8, fraction = (n & 255) * 390625;  // 8 digits
  int fractionDigits = 8;
  if (precision < 8) {
    const unsigned long long cut = kPowersOfTen[8 - precision];
    const unsigned long long rest = fraction % cut;
    fraction /= cut;
    // Half to even: to an even last digit kept, the integer's when no
    // digit after the point is.
    const unsigned long long lastKept = precision > 0 ? fraction : integer;
    if (2 * rest > cut || (2 * rest == cut && (lastKept & 1))) ++fraction;
    if (fraction == kPowersOfTen[precision]) {
      fraction = 0;
      ++integer;
    }
    fractionDigits = precision;
  }
  char digits[32];
  char* end = digits + sizeof digits;
  char* begin = end;
  if (precision > 0) {
    begin = digitsBefore(end, fraction, fractionDigits);
    *--begin = '.';
  }
  begin = digitsBefore(begin, integer, 1);
  int length = 0;
  if (std::signbit(value)) made[length++] = '-';
  std::memcpy(made + length, begin, end - begin);
  length += static_cast<int>(end - begin);
  // The digits past the expansion's eighth are zeros.
  for (int k = fractionDigits; k < precision; ++k) made[length++] = '0';
  return length;
}

}  // namespace

int formatFixed(char* text, std::size_t size, int precision, double value) {
  char made[kFixedTextSize];
  int length = fixedOf256ths(made, precision, value);
  if (length == 0) {
    const std::to_chars_result r =
        std::to_chars(made, made + sizeof made, value, std::chars_format::fixed, precision);
    length = static_cast<int>(r.ptr - made);
  }
  return give(text, size, made, static_cast<std::size_t>(length));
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

}  // namespace

extern "C" {
int __vsnprintf_chk(char* text, std::size_t size, int flag, std::size_t textSize, const char* format,
                    va_list arguments);
[[noreturn]] void __chk_fail();

// The C library's fortified snprintf, which libraries built with fortified
// calls (cairo among them) reach; see picture_numbers.h.
// Hot: every number of an SVG or PDF. Measured by bench/picture_bench
// (BM_WritePicture): SVG 2.6-3.0 -> 1.3-1.4 ms, PDF 2.5-2.9 -> 1.9-2.2 ms,
// the files byte for byte the same; with std::to_chars alone for every
// number, SVG 1.55 ms, and looking at the locale and the rounding for each
// number cost another 0.1 ms.
int __snprintf_chk(char* text, std::size_t size, int flag, std::size_t textSize, const char* format, ...) {
  if (textSize < size) __chk_fail();
  va_list arguments;
  va_start(arguments, format);
  int precision = 0;
  const Conversion conversion = scopeDepth > 0 && scopeAsInTheCLocale ? conversionOf(format, precision) : kNotOwn;
  int length;
  if (conversion == kNotOwn) {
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
