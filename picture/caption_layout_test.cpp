#include "picture/caption_layout.h"

#include <cairo.h>
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "picture/picture_font.h"
#include "picture/picture_frame.h"
#include "picture/text_setting.h"

namespace {

// A context to measure texts on, in the pictures' face.
class Measuring : public testing::Test {
 protected:
  void SetUp() override {
    surface_ = cairo_image_surface_create(CAIRO_FORMAT_RGB24, kPictureWidth, kPictureHeight);
    cr_ = cairo_create(surface_);
    font_ = makePictureFont();
  }
  void TearDown() override {
    cairo_font_face_destroy(font_);
    cairo_destroy(cr_);
    cairo_surface_destroy(surface_);
  }
  cairo_surface_t* surface_ = nullptr;
  cairo_t* cr_ = nullptr;
  cairo_font_face_t* font_ = nullptr;
};

constexpr double kLeft = 110, kRight = kPictureWidth - 8, kUsualRight = 620;

// The report's longest texts: every result not representable, beside the
// float arithmetic's; a number of parts typed with 49 characters; the
// largest counts of points; a bound and a step of the longest number text.
PictureCaption longestCaption() {
  static const char kParts[] = "+000000000000000000000000000000000000001000000000";
  static_assert(sizeof kParts == 50);
  PictureCaption c;
  c.funzione = "x";
  c.lung = 1;
  c.a = -3.4028235e38f;
  c.b = 3.4028235e38f;
  c.parts = kParts;
  c.h = -1.17549435e-38f;
  c.eccesso = c.difetto = c.medio = INFINITY;
  c.hasTheoretical = c.errorDefined = c.hasComparison = true;
  c.intT = -1.17549435e-38f;
  c.error = NAN;
  c.comparisonEccesso = c.comparisonDifetto = c.comparisonMedio = -INFINITY;
  c.comparisonError = NAN;
  c.comparisonAbscissae = 4294967296LL;
  return c;
}

PictureCaption usualCaption() {
  PictureCaption c;
  c.funzione = "sen(x)+2";
  c.lung = 8;
  c.b = 1;
  c.parts = "4";
  c.h = 0.25f;
  c.eccesso = 2.562485f;
  c.difetto = 2.352117f;
  c.medio = 2.457301f;
  c.hasTheoretical = c.errorDefined = true;
  c.intT = 2.4597f;
  c.error = 0.097542f;
  return c;
}

// Laid out, every text stands between left and right, the left column's
// texts end short of the right column by the gap, and the size is no
// smaller than a reader needs; for the usual texts, at the usual place and
// size.
TEST_F(Measuring, TheCaptionsColumnsKeepApartAndInsideThePicture) {
  const struct {
    const char* what;
    PictureCaption caption;
    long long points, failed;
  } cases[] = {
      {"longest", longestCaption(), 1000000001, 1000000001},
      {"usual", usualCaption(), 5, 0},
      {"usual, with a long number of parts",
       [] {
         PictureCaption c = usualCaption();
         c.parts = longestCaption().parts;
         return c;
       }(),
       1000000001, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const CaptionTexts texts = captionTexts(c.caption, c.points, c.failed);
    const CaptionLayout layout = layOutCaption(cr_, font_, texts, kLeft, kRight, kUsualRight);
    EXPECT_GE(layout.size, 10);
    EXPECT_LE(layout.size, kCaptionTextSize);
    EXPECT_EQ(layout.leftX, kLeft);
    setFont(cr_, font_, layout.size);
    for (const std::string& text : texts.left)
      EXPECT_LE(layout.leftX + textWidth(cr_, text) + kCaptionGap, layout.rightX + 1e-9) << text;
    for (const std::string& text : texts.right) EXPECT_LE(layout.rightX + textWidth(cr_, text), kRight) << text;
  }
  const CaptionTexts usual = captionTexts(usualCaption(), 5, 0);
  const CaptionLayout layout = layOutCaption(cr_, font_, usual, kLeft, kRight, kUsualRight);
  EXPECT_EQ(layout.size, kCaptionTextSize);
  EXPECT_EQ(layout.rightX, kUsualRight);
}

// A text too long for its room is cut between characters, with an
// ellipsis, to fit; a size is made smaller until the text fits.
TEST_F(Measuring, ATextIsCutOrMadeSmallerToFit) {
  setFont(cr_, font_, 13);
  const std::string text = "Errore nullo, fuori dalla scala logaritmica: Medio con 10, 100 e 1000 parti";
  EXPECT_EQ(cutToFit(cr_, text, 2000), text);
  const std::string cut = cutToFit(cr_, text, 200);
  EXPECT_LE(textWidth(cr_, cut), 200);
  ASSERT_GE(cut.size(), 3u);
  EXPECT_EQ(cut.substr(cut.size() - 3), "\u2026");
  EXPECT_EQ(text.rfind(cut.substr(0, cut.size() - 3), 0), 0u);
  // Letters of two bytes are kept whole.
  const std::string accented = "\u00E8\u00E8\u00E8\u00E8\u00E8\u00E8\u00E8\u00E8\u00E8\u00E8";
  for (double room = 5; room < 80; room += 3) {
    const std::string kept = cutToFit(cr_, accented, room);
    EXPECT_EQ((kept.size() - 3) % 2, 0u) << room;
  }

  const double size = sizeToFit(cr_, font_, text, 13, 300);
  EXPECT_LT(size, 13);
  setFont(cr_, font_, size);
  EXPECT_LE(textWidth(cr_, text), 300);
  EXPECT_GT(textWidth(cr_, text), 280);
  EXPECT_EQ(sizeToFit(cr_, font_, text, 13, 2000), 13);
}

}  // namespace
