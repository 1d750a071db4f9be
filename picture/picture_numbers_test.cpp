/*
 * Holds the formatting functions to the C library's snprintf, text and returned length alike. The
 * direct calls of formatFixed and formatInteger come first, then the __snprintf_chk entry inside
 * and outside a scope, and last whole SVG and PDF streams drawn by cairo. The count of own numbers
 * belongs to the thread and is never reset, so the tests compare its value before and after a call
 * to learn which side did the formatting.
 */
#include "picture/picture_numbers.h"

#include <cairo-pdf.h>
#include <cairo-svg.h>
#include <cairo.h>
#include <gtest/gtest.h>

#include <cfenv>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <optional>
#include <random>
#include <string>

#include "base/platform_config.h"

#if NEWTON_HAVE_FORTIFIED_SNPRINTF
// Declared here so that the tests reach the entry by name, whichever way their own snprintf calls
// are compiled.
extern "C" int __snprintf_chk(char* text, std::size_t size, int flag, std::size_t textSize, const char* format, ...);
#endif

namespace {

// What the C library's snprintf makes of "%.*f", and ours, for every size
// the caller may give (cut short, just enough, plenty).
void expectFixedAsTheCLibrary(double value, int precision) {
  // The longest conversion tried has a sign, 309 digits, a point and 40 decimals, 351 characters,
  // so 512 bytes never cut it.
  char expected[512], made[512];
  const int expectedLength = std::snprintf(expected, sizeof expected, "%.*f", precision, value);
  for (std::size_t size : {std::size_t{0}, std::size_t{1}, std::size_t{4}, std::size_t{12}, sizeof made}) {
    std::memset(made, 'x', sizeof made);
    char cut[512];
    // Size 0 must leave the buffer untouched, so there is no text to compare: cut gets one byte
    // just to be terminated, and the fill of x shows whether made was written.
    std::snprintf(cut, size ? size : 1, "%.*f", precision, value);
    ASSERT_EQ(formatFixed(made, size, precision, value), expectedLength) << value << " %." << precision << "f";
    if (size > 0) {
      ASSERT_STREQ(made, cut) << value << " %." << precision << "f, size " << size;
    } else {
      ASSERT_EQ(made[0], 'x');
    }
  }
  // The last size of the loop was the whole buffer, so made now holds the uncut text.
  ASSERT_STREQ(made, expected);
}

TEST(PictureNumbersTest, FixedNumbersAreTheCLibrarys) {
  // Infinities and NaNs fail the range test of the integer path and 0.1 its whole-number test, so
  // they go to std::to_chars. 2.5 stays on the integer path: at precision 0 its rest is an exact
  // half and the 2 is even, giving 2, while 1.5 also gives 2.
  const double values[] = {0,       -0.0,     1,         -1,       0.5,     1.5,    2.5,     0.125,   0.375,
                           1e-7,    -1e-7,    0.1,       0.09999,  1e-300,  5e-324, 1e300,   -1e300,  1.7976931348623157e308,
                           123.456, 552.5,    -3000.25,  1e15 + 0.5, 9.999999999, 0.0000005, 0.0000015, 2.0000005,
                           INFINITY, -INFINITY, NAN, -NAN};
  for (double v : values)
    for (int precision : {0, 1, 2, 3, 6, 18, 19, 25, kMaxFixedPrecision}) expectFixedAsTheCLibrary(v, precision);

  // Whole numbers of 256ths at every precision, around each rounding.
  for (long long n : {0LL, 1LL, 2LL, 32LL, 64LL, 127LL, 128LL, 129LL, 255LL, 256LL, 383LL, 640LL, 2047LL,
                      (1LL << 31) - 1, -(1LL << 31) + 1, 1LL << 31, -(1LL << 31)})
    for (int precision = 0; precision <= kMaxFixedPrecision; ++precision) {
      // 2047/256 is 7.99609375: at precision 2 the fraction 99 rounds up to 100 and carries,
      // giving 8.00. (2^31 - 1)/256 is the greatest value the integer path takes; 2^31/256 is just
      // outside and goes to std::to_chars.
      expectFixedAsTheCLibrary(static_cast<double>(n) / 256, precision);
      // For n = 0 this is -0.0, whose sign must be printed.
      expectFixedAsTheCLibrary(-static_cast<double>(n) / 256, precision);
    }
  // 0.5 / 10^k and its neighbours: ties of every position.
  for (int k = 0; k <= 8; ++k)
    for (int m : {1, 3, 5, 7, 9, 11, 13, 15, 25, 125, 255})
      expectFixedAsTheCLibrary(m / 256.0, 8 - k);

  // What cairo hands it: coordinates in 24.8 fixed point across and beyond
  // a picture, small values of glyph outlines, and any double at all.
  std::mt19937_64 random(20261223);
  for (int k = 0; k < 20000; ++k) {
    // From -3906.25 to just under 3906.25, always on the integer path.
    const double coordinate = static_cast<double>(static_cast<int>(random() % 2000000) - 1000000) / 256;
    expectFixedAsTheCLibrary(coordinate, 6);
    expectFixedAsTheCLibrary(coordinate, static_cast<int>(random() % (kMaxFixedPrecision + 1)));
    // A random 53-bit integer, exact in a double, scaled to below 1 and then down by up to 2^39
    // more.
    const double small = std::ldexp(static_cast<double>(random() >> 11), -53 - static_cast<int>(random() % 40));
    expectFixedAsTheCLibrary(small, 18);
    expectFixedAsTheCLibrary(-small, static_cast<int>(random() % (kMaxFixedPrecision + 1)));
    double any;
    const unsigned long long bits = random();
    // Any bit pattern may come up, infinities and NaNs included.
    std::memcpy(&any, &bits, sizeof any);
    expectFixedAsTheCLibrary(any, static_cast<int>(random() % (kMaxFixedPrecision + 1)));
  }
}

TEST(PictureNumbersTest, IntegersAreTheCLibrarys) {
  const int edges[] = {0, -1, 1, INT_MIN, INT_MAX};
  std::mt19937 random(7);
  for (int k = 0; k < 2000; ++k) {
    const int value = k < 5 ? edges[k] : static_cast<int>(random());
    char expected[32], made[32];
    const int length = std::snprintf(expected, sizeof expected, "%d", value);
    ASSERT_EQ(formatInteger(made, sizeof made, value), length);
    ASSERT_STREQ(made, expected);
    // Size 3 leaves room for two characters and the terminator, yet the whole length is returned:
    // INT_MIN gives "-2" and 11.
    ASSERT_EQ(formatInteger(made, 3, value), length);
    ASSERT_EQ(std::strlen(made), std::min<std::size_t>(2, length));
  }
}

#if NEWTON_HAVE_FORTIFIED_SNPRINTF

// The entry that libraries reach: inside a scope the conversions it owns are
// its own, and every call gives what the C library gives.
TEST(PictureNumbersTest, TheEntryMakesItsOwnConversionsOnlyInAScope) {
  struct Case {
    const char* format;
    bool own;
  };
  // The entry reads at most two precision digits, so in "%.123f" it meets 3 where it needs f and
  // declines. "%lf" prints as "%f" does but is not matched either.
  const Case cases[] = {{"%f", true},  {"%.18f", true}, {"%.3f", true},   {"%d", true},   {"%g", false},
                        {"%5.2f", false}, {"%f %f", false}, {"x%f", false}, {"%.123f", false}, {"%lf", false}};
  char made[400], expected[400];
  for (const Case& c : cases) {
    for (bool inScope : {false, true}) {
      const long long before = picturesOwnNumbers();
      int length, expectedLength;
      std::optional<PictureNumbersScope> scope;
      if (inScope) scope.emplace();
      // The argument must have the type the format reads, so "%d" needs a call with an int.
      if (std::strcmp(c.format, "%d") == 0) {
        length = __snprintf_chk(made, sizeof made, 1, sizeof made, c.format, -1234);
        // The scope ends before the expected text is made, so that this snprintf is the C
        // library's even if it reaches the entry.
        scope.reset();
        expectedLength = std::snprintf(expected, sizeof expected, c.format, -1234);
      } else {
        // "%f %f" reads both values; the other formats ignore the second.
        length = __snprintf_chk(made, sizeof made, 1, sizeof made, c.format, 552.12890625, 0.0625);
        scope.reset();
        expectedLength = std::snprintf(expected, sizeof expected, c.format, 552.12890625, 0.0625);
      }
      EXPECT_EQ(length, expectedLength) << c.format;
      EXPECT_STREQ(made, expected) << c.format;
      EXPECT_EQ(picturesOwnNumbers() - before, inScope && c.own ? 1 : 0) << c.format << " in scope " << inScope;
    }
  }
  // "%.*f" with its precision taken from the arguments, and past what the
  // scope makes itself.
  PictureNumbersScope scope;
  // A negative precision counts as none given, so -1 prints six digits. It, 41 and 300 go to the C
  // library after the entry has already read two arguments, which it must then read again from the
  // start.
  for (int precision : {-1, 0, 7, kMaxFixedPrecision, kMaxFixedPrecision + 1, 300}) {
    const long long before = picturesOwnNumbers();
    const int length = __snprintf_chk(made, sizeof made, 1, sizeof made, "%.*f", precision, -0.000123);
    const int expectedLength = std::snprintf(expected, sizeof expected, "%.*f", precision, -0.000123);
    EXPECT_EQ(length, expectedLength) << precision;
    EXPECT_STREQ(made, expected) << precision;
    EXPECT_EQ(picturesOwnNumbers() - before, precision >= 0 && precision <= kMaxFixedPrecision ? 1 : 0);
  }
}

// printf rounds as the thread does; so does the entry, by handing a scope's
// calls to the C library when the rounding is not to nearest.
TEST(PictureNumbersTest, TheEntryRoundsAsTheThreadDoes) {
  // Set before the scope begins, because the outermost scope looks at the rounding only then. To
  // nearest, 0.121 would give 0.12.
  ASSERT_EQ(std::fesetround(FE_UPWARD), 0);
  char made[64], expected[64];
  const long long before = picturesOwnNumbers();
  {
    PictureNumbersScope scope;
    __snprintf_chk(made, sizeof made, 1, sizeof made, "%.2f", 0.121);
  }
  std::snprintf(expected, sizeof expected, "%.2f", 0.121);
  // Restored before the checks, since the mode belongs to the thread and would reach later tests.
  std::fesetround(FE_TONEAREST);
  EXPECT_EQ(picturesOwnNumbers(), before);
  EXPECT_STREQ(expected, "0.13");
  EXPECT_STREQ(made, expected);
}

TEST(PictureNumbersDeathTest, TheEntryKeepsTheBufferCheck) {
  char made[8];
  // The claimed size 64 exceeds the real 8, which the entry refuses before it looks at the format
  // or the scope.
  EXPECT_DEATH(__snprintf_chk(made, 64, 1, sizeof made, "%f", 1.0), "buffer overflow");
}

// An SVG names its page by cairo's count of surfaces made so far: the text
// with the count left out.
std::string withoutSurfaceCounts(const std::string& text) {
  std::string out;
  for (std::size_t k = 0; k < text.size();) {
    // Both "surface12" and "surface15" become "surface"; near the end of the text compare sees a
    // shorter piece and does not match.
    if (text.compare(k, 7, "surface") == 0) {
      out += "surface";
      k += 7;
      while (k < text.size() && text[k] >= '0' && text[k] <= '9') ++k;
    } else {
      out += text[k++];
    }
  }
  return out;
}

// What cairo writes finished in a scope, against the same finished without.
std::string drawnSvgOrPdf(bool pdf, bool inScope, long long& ownNumbers) {
  std::string out;
  // The lambda captures nothing, so it converts to cairo's C callback; the string comes through
  // closure and grows with each piece.
  cairo_write_func_t keep = [](void* closure, const unsigned char* data, unsigned int length) {
    static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
    return CAIRO_STATUS_SUCCESS;
  };
  cairo_surface_t* surface = pdf ? cairo_pdf_surface_create_for_stream(keep, &out, 300, 200)
                                 : cairo_svg_surface_create_for_stream(keep, &out, 300, 200);
  // A fixed date, as the current time would make the two PDFs differ.
  if (pdf) cairo_pdf_surface_set_metadata(surface, CAIRO_PDF_METADATA_CREATE_DATE, "2026-12-23T10:00:00Z");
  const long long before = picturesOwnNumbers();
  {
    std::optional<PictureNumbersScope> scope;
    if (inScope) scope.emplace();
    cairo_t* cr = cairo_create(surface);
    cairo_set_source_rgba(cr, 0.93, 0.45, 0.05, 0.35);
    cairo_move_to(cr, 0.03125, 199.99609375);
    for (int k = 1; k < 200; ++k) cairo_line_to(cr, k * 1.4999, 100 + 90 * std::sin(k / 7.0));
    cairo_curve_to(cr, 0.001, 0.07, 12.3456789, -0.05, 299.5, 0.0001);
    cairo_close_path(cr);
    cairo_fill_preserve(cr);
    cairo_set_line_width(cr, 0.7);
    cairo_stroke(cr);
    cairo_select_font_face(cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD);
    cairo_set_font_size(cr, 13.3);
    cairo_move_to(cr, 10.25, 30.5);
    cairo_show_text(cr, "Integrale definito per Eccesso = 2.144766");
    cairo_destroy(cr);
    // Finishing writes out what cairo still holds, so it must come before the scope ends, and
    // before out, which the callback appends to, is returned.
    cairo_surface_finish(surface);
    scope.reset();
  }
  ownNumbers = picturesOwnNumbers() - before;
  cairo_surface_destroy(surface);
  return out;
}

TEST(PictureNumbersTest, CairoWritesTheSameFilesWithTheScope) {
  for (bool pdf : {false, true}) {
    long long withoutScope = 0, withScope = 0;
    const std::string plain = drawnSvgOrPdf(pdf, false, withoutScope);
    const std::string fast = drawnSvgOrPdf(pdf, true, withScope);
    EXPECT_EQ(withoutScope, 0);
    // The path alone has some 200 points of two coordinates, so a count this low would mean the
    // comparison proved nothing.
    EXPECT_GT(withScope, 200) << (pdf ? "PDF" : "SVG") << ": cairo's numbers did not reach the entry";
    EXPECT_GT(plain.size(), 1000u);
    // Compared as a truth value so that a failure does not print both files.
    EXPECT_TRUE(withoutSurfaceCounts(plain) == withoutSurfaceCounts(fast))
        << (pdf ? "PDF" : "SVG") << " differs with the scope";
  }
}

#endif

}  // namespace
