#pragma once

#include <cstddef>

// The numbers of an SVG or PDF picture, formatted faster than the C library
// formats them for cairo.
//
// cairo writes every number of an SVG or PDF through the C library's
// snprintf: a coordinate with "%f" (or "%.18f" and then "%.*f" when it is
// under 0.1), an integer with "%d". glibc formats a double exactly, with
// multiple-precision arithmetic, about 0.2 us a number: writing the SVG of
// a 10,000,000-part run, whose glyph outlines and paths are some 7,400
// numbers, was two thirds glibc's formatting (perf over
// bench/picture_bench). The program defines the C library's entry that
// those calls reach (cairo is built with fortified calls, which go through
// __snprintf_chk, and the dynamic linker binds every library's calls to the
// program's own definition); on a thread inside a PictureNumbersScope it
// formats those conversions itself with std::to_chars, which the C++
// standard defines to give printf's characters in the C locale, and hands
// every other call to the C library's own entry. Outside a scope every call
// is the C library's. A coordinate, a whole number of 256ths, is written by
// integer arithmetic, three times faster than std::to_chars.

// While one lives, the calling thread's "%f", "%.Nf", "%.*f" and "%d"
// conversions (a whole format of one of these) are made by formatFixed and
// formatInteger, when the thread's locale writes a decimal point and its
// rounding is to nearest as the outermost scope begins (cairo changes
// neither); else, and outside scopes, by the C library. Scopes nest.
class PictureNumbersScope {
 public:
  PictureNumbersScope();
  ~PictureNumbersScope();
  PictureNumbersScope(const PictureNumbersScope&) = delete;
  PictureNumbersScope& operator=(const PictureNumbersScope&) = delete;
};

// What snprintf(text, size, "%.*f", precision, value) gives in the C locale
// rounding to nearest: the length of the whole conversion, and as much of
// it as fits in size - 1 bytes, terminated, when size > 0. precision from 0
// to kMaxFixedPrecision.
constexpr int kMaxFixedPrecision = 40;
int formatFixed(char* text, std::size_t size, int precision, double value);
// The same for snprintf(text, size, "%d", value).
int formatInteger(char* text, std::size_t size, int value);

// The numbers this thread's scopes have formatted themselves, for tests to
// see that cairo's calls come this way.
long long picturesOwnNumbers();
