/*
 * Compresses the same text through deflateInit, the call under test, and through deflateInit2,
 * which takes its level as given, and compares the bytes. Equal bytes show which level a request
 * was really made at, inside nested scopes and outside them. A second test draws a small PDF with
 * cairo inside a scope and watches the thread's counter rise. What is expected inside a scope
 * depends on NEWTON_HAVE_DEFLATE_INIT_ENTRY.
 */
#include "picture/picture_deflate.h"

#include <cairo-pdf.h>
#include <cairo.h>
#include <gtest/gtest.h>
#include <zlib.h>

#include <string>
#include <vector>

#include "base/platform_config.h"

namespace {

// Something like a PDF page's content: path operators and their numbers,
// which level 1 and level 6 compress differently.
std::string pageLikeText() {
  // The products wrap at 1000 and the remainders at 331, so the numbers vary without a short
  // period: k = 200 gives "540 352.5 l ".
  std::string text;
  for (int k = 0; k < 4000; ++k)
    text += std::to_string(140 + k * 7 % 1000) + " " + std::to_string(552 - k % 331) + ".5 l ";
  return text;
}

std::vector<unsigned char> deflated(const std::string& text, int (*begin)(z_stream&)) {
  z_stream z{};
  EXPECT_EQ(begin(z), Z_OK);
  // The bound depends on the settings of the stream, so it is asked for after begin. With that
  // much room a single call with Z_FINISH ends the stream.
  std::vector<unsigned char> out(deflateBound(&z, text.size()));
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.data()));
  z.avail_in = static_cast<uInt>(text.size());
  z.next_out = out.data();
  z.avail_out = static_cast<uInt>(out.size());
  EXPECT_EQ(deflate(&z, Z_FINISH), Z_STREAM_END);
  out.resize(z.total_out);
  deflateEnd(&z);
  return out;
}

int beginAtDefault(z_stream& z) { return deflateInit(&z, Z_DEFAULT_COMPRESSION); }
int beginAtNine(z_stream& z) { return deflateInit(&z, 9); }
// What zlib's own deflateInit gives at a level.
template <int kLevel>
int beginAsZlib(z_stream& z) {
  return deflateInit2(&z, kLevel, Z_DEFLATED, MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
}

TEST(PictureDeflate, TheDefaultLevelIsTheFastestInsideAScopeOnly) {
  const std::string text = pageLikeText();
  const auto fastest = deflated(text, beginAsZlib<kPictureDeflateLevel>);
  const auto standard = deflated(text, beginAsZlib<Z_DEFAULT_COMPRESSION>);
  ASSERT_NE(fastest, standard);  // else the test could not tell them apart

  EXPECT_EQ(deflated(text, beginAtDefault), standard);
  {
    PictureDeflateScope outer;
    {
      PictureDeflateScope inner;
      EXPECT_EQ(deflated(text, beginAtDefault), NEWTON_HAVE_DEFLATE_INIT_ENTRY ? fastest : standard);
    }
    // The inner scope has ended but the outer one still lives: this fails if leaving a scope
    // cleared the state instead of counting down.
    EXPECT_EQ(deflated(text, beginAtDefault), NEWTON_HAVE_DEFLATE_INIT_ENTRY ? fastest : standard);
    // A level asked for is kept.
    EXPECT_EQ(deflated(text, beginAtNine), deflated(text, beginAsZlib<9>));
  }
  EXPECT_EQ(deflated(text, beginAtDefault), standard);
}

TEST(PictureDeflate, CairosPdfStreamsComeThisWay) {
  if (!NEWTON_HAVE_DEFLATE_INIT_ENTRY) GTEST_SKIP() << "the program cannot define deflateInit_ here";
  cairo_write_func_t discard = [](void*, const unsigned char*, unsigned int) { return CAIRO_STATUS_SUCCESS; };
  // The counter runs on through the thread's life and other tests may have raised it, so only its
  // growth is checked.
  const long long before = picturesFastDeflates();
  {
    PictureDeflateScope scope;
    cairo_surface_t* surface = cairo_pdf_surface_create_for_stream(discard, nullptr, 100, 100);
    cairo_t* cr = cairo_create(surface);
    cairo_move_to(cr, 10, 10);
    cairo_line_to(cr, 90, 90);
    cairo_stroke(cr);
    cairo_destroy(cr);
    // Finishing the surface writes out what is left of the PDF, so it has to happen while the
    // scope is alive.
    cairo_surface_finish(surface);
    EXPECT_EQ(cairo_surface_status(surface), CAIRO_STATUS_SUCCESS);
    cairo_surface_destroy(surface);
  }
  EXPECT_GT(picturesFastDeflates(), before);
}

}  // namespace
