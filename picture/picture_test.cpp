#include "picture/picture.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>

#include <algorithm>
#include <cfloat>
#include <cstdint>
#include <cstring>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "picture/picture_colours.h"
#include "picture/picture_frame.h"
#include "picture/point_collector.h"
#include "testing/png_pixels.h"
#include "testing/scratch_folder.h"

namespace fs = std::filesystem;

namespace {

class PictureTest : public testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(folder_.made()); }

  std::string path(const char* name) const { return folder_.path(name); }
  std::vector<std::string> entries() const { return folder_.entries(); }

  ScratchFolder folder_{"picture_test"};
};

std::unique_ptr<PicturePoints> collect(float a, float b, const std::vector<float>& xs, const std::vector<float>& values,
                                       const std::vector<unsigned char>& failed) {
  auto collector = std::make_unique<PointCollector>();
  startCollecting(*collector, a, b, kPictureColumns);
  const int failures = static_cast<int>(std::count(failed.begin(), failed.end(), 1));
  collectBlock(*collector, {0, static_cast<int>(xs.size()), xs.data(), values.data(), failed.data(), failures});
  auto p = std::make_unique<PicturePoints>();
  finishCollecting(*collector, *p);
  return p;
}

// x = 0..4 with the values 1, 3, 2, (failed), 2.5: the first rectangle is
// taller in the right-point sum, the second in the left-point sum, and the
// failed point leaves the graph broken between x = 2 and x = 4.
std::unique_ptr<PicturePoints> fivePoints() {
  return collect(0, 4, {0, 1, 2, 3, 4}, {1, 3, 2, 0, 2.5f}, {0, 0, 0, 1, 0});
}

PictureCaption captionFor(const char* text) {
  PictureCaption c;
  c.funzione = text;
  c.lung = static_cast<int>(std::strlen(text));
  c.a = 0;
  c.b = 4;
  c.parts = "4";
  c.h = 1;
  c.eccesso = 7.5f;
  c.difetto = 6;
  c.medio = 6.75f;
  c.hasTheoretical = true;
  c.intT = 7;
  c.errorDefined = true;
  c.error = 3.571429f;
  return c;
}

// colour laid over what is below, as cairo does.
Rgb over(const PictureColour& colour, Rgb below) {
  return {colour.a * colour.r + (1 - colour.a) * below.r, colour.a * colour.g + (1 - colour.a) * below.g,
          colour.a * colour.b + (1 - colour.a) * below.b};
}

void expectColour(const Rgb& got, const Rgb& want, const char* what) {
  constexpr double kTolerance = 3.0 / 255;
  EXPECT_NEAR(got.r, want.r, kTolerance) << what;
  EXPECT_NEAR(got.g, want.g, kTolerance) << what;
  EXPECT_NEAR(got.b, want.b, kTolerance) << what;
}

bool isGraph(const Rgb& c) { return c.r < 0.2 && c.g < 0.2 && c.b < 0.2; }

// Read back at computed pixel positions: the inside of a rectangle of each
// sum alone, of both, the background, the graph, and the gap and the mark of
// the failed point.
TEST_F(PictureTest, PngShowsEachSumsRectanglesTheGraphAndTheGapOfAFailedPoint) {
  const auto points = fivePoints();
  char reason[kPictureReasonSize] = "";
  const std::string file = path("p.png");
  ASSERT_EQ(writePicture(file.c_str(), *points, captionFor("x"), reason), 0) << reason;
  PngPixels png(file);
  ASSERT_TRUE(png.ok());
  PictureFrame f;
  framePicture(*points, f);
  auto at = [&](double x, double y) { return png.at(pictureX(f, x), pictureY(f, y)); };

  const Rgb white = {1, 1, 1};
  const Rgb excess = over(kExcessColour, white);
  expectColour(at(0.2, 2.2), excess, "right-point sum alone");
  expectColour(at(1.2, 2.3), over(kDefectColour, white), "left-point sum alone");
  expectColour(at(0.5, 0.5), over(kDefectColour, excess), "both sums");
  expectColour(at(2.5, 3.1), white, "background");
  expectColour(at(3, 0), {kFailedColour.r, kFailedColour.g, kFailedColour.b}, "mark of the failed point");

  // The graph runs from (1, 3) to (2, 2); nothing of it between 2 and 4.
  bool graphFound = false;
  for (int dy = -3; dy <= 3; ++dy)
    graphFound |= isGraph(png.at(pictureX(f, 1.5), pictureY(f, 2.5) + dy));
  EXPECT_TRUE(graphFound);
  for (double x : {2.5, 3.5})
    for (double y = f.top + 2; y < f.bottom - 2; ++y)
      ASSERT_FALSE(isGraph(png.at(pictureX(f, x), y))) << "x " << x << " pixel row " << y;
}

bool graphNear(const PngPixels& png, double x, double y) {
  for (int dx = -2; dx <= 2; ++dx)
    for (int dy = -2; dy <= 2; ++dy)
      if (isGraph(png.at(x + dx, y + dy))) return true;
  return false;
}

// Past the point limit the sums are step outlines over pixel columns: here
// 20,001 points of 1 on [0, 1], a spike of 10 at one point, and the points
// from 0.7 to 0.8 failed. The spike stays in the graph and in both outlines,
// the failed points stand at 0 in both and leave the graph broken.
std::unique_ptr<PicturePoints> spikeAndFailedPoints() {
  constexpr int kCount = 20001;
  std::vector<float> xs(kCount), values(kCount, 1);
  std::vector<unsigned char> failed(kCount, 0);
  for (int k = 0; k < kCount; ++k) {
    xs[k] = static_cast<float>(k) / (kCount - 1);
    if (xs[k] >= 0.7f && xs[k] <= 0.8f) {
      failed[k] = 1;
      values[k] = 0;
    }
  }
  const int spike = 6000;  // x = 0.3
  values[spike] = 10;
  return collect(0, 1, xs, values, failed);
}

TEST_F(PictureTest, DecimatedPngKeepsTheSpikeAndShowsFailedPointsAsGapsAtZero) {
  const auto points = spikeAndFailedPoints();
  ASSERT_TRUE(points->decimated);
  char reason[kPictureReasonSize] = "";
  const std::string file = path("many.png");
  ASSERT_EQ(writePicture(file.c_str(), *points, captionFor("x"), reason), 0) << reason;
  PngPixels png(file);
  ASSERT_TRUE(png.ok());
  PictureFrame f;
  framePicture(*points, f);
  auto at = [&](double x, double y) { return png.at(pictureX(f, x), pictureY(f, y)); };

  const Rgb white = {1, 1, 1};
  const Rgb both = over(kDefectColour, over(kExcessColour, white));
  expectColour(at(0.5, 0.5), both, "both sums");
  expectColour(at(0.5, 5), white, "above the function");
  expectColour(at(0.75, 0.5), white, "failed points stand at 0");
  EXPECT_TRUE(graphNear(png, pictureX(f, 0.3), pictureY(f, 9))) << "the spike";
  EXPECT_TRUE(graphNear(png, pictureX(f, 0.5), pictureY(f, 1))) << "the graph";
  for (double y = f.top + 2; y < f.bottom - 2; ++y)
    ASSERT_FALSE(isGraph(png.at(pictureX(f, 0.75), y))) << "pixel row " << y;
  expectColour(at(0.75, 0), {kFailedColour.r, kFailedColour.g, kFailedColour.b}, "mark of the failed points");
}

// Checked by the tools a person would use: a real XML parser, a PDF reader.
TEST_F(PictureTest, SvgIsWellFormedAndPdfIsValid) {
  const auto points = fivePoints();
  char reason[kPictureReasonSize] = "";
  for (const char* name : {"p.svg", "p.pdf"})
    ASSERT_EQ(writePicture(path(name).c_str(), *points, captionFor("sen(x)+2"), reason), 0) << reason;
  EXPECT_EQ(std::system(("xmllint --noout " + path("p.svg")).c_str()), 0);
  EXPECT_EQ(std::system(("pdfinfo " + path("p.pdf") + " >/dev/null").c_str()), 0);
}

// Run points of sen(37x) on [0, 1].
std::unique_ptr<PicturePoints> manyPoints(int count) {
  std::vector<float> xs(count), values(count);
  for (int k = 0; k < count; ++k) {
    xs[k] = static_cast<float>(k) / (count - 1);
    values[k] = static_cast<float>(std::sin(xs[k] * 37.0));
  }
  return collect(0, 1, xs, values, std::vector<unsigned char>(count, 0));
}

TEST_F(PictureTest, ManyPointsGiveAFileOfTheSameSize) {
  char reason[kPictureReasonSize] = "";
  ASSERT_EQ(writePicture(path("small.svg").c_str(), *manyPoints(10001), captionFor("sen(x*37)"), reason), 0);
  ASSERT_EQ(writePicture(path("large.svg").c_str(), *manyPoints(2000001), captionFor("sen(x*37)"), reason), 0);
  const double small = fs::file_size(path("small.svg")), large = fs::file_size(path("large.svg"));
  EXPECT_LT(large, small * 1.2);
  EXPECT_GT(large, small * 0.8);
}

// A target that cannot be written: the reason, and nothing left behind.
TEST_F(PictureTest, AFailedWriteGivesTheReasonAndLeavesNoTemporaryFile) {
  std::ofstream(path("file.txt")) << "not a folder";
  fs::create_directory(path("folder.png"));
  std::ofstream(path("folder.png") + "/inside") << "kept";
  const auto before = entries();
  const struct {
    std::string file;
    const char* reason;
  } cases[] = {
      {path("missing/p.png"), "la cartella non esiste"},
      {path("file.txt/p.png"), "un elemento del percorso non \x8A una cartella"},
      {path("folder.png"), "al suo posto c'\x8A una cartella"},
      {path("p.gif"), "formato non supportato (si usa .svg, .png o .pdf)"},
  };
  const auto points = fivePoints();
  for (const auto& c : cases) {
    char reason[kPictureReasonSize] = "";
    EXPECT_EQ(writePicture(c.file.c_str(), *points, captionFor("x"), reason), 1) << c.file;
    EXPECT_STREQ(reason, c.reason) << c.file;
    EXPECT_EQ(entries(), before) << c.file;
  }
  EXPECT_TRUE(fs::exists(path("folder.png") + "/inside"));
}

// The file size limit stops each format part way through its writing: the
// earlier picture stays as it was, and nothing else is left.
TEST_F(PictureTest, AWriteThatFailsPartWayLeavesTheEarlierPictureAsItWas) {
  const auto points = fivePoints();
  for (const char* name : {"p.png", "p.svg", "p.pdf"}) {
    SCOPED_TRACE(name);
    const std::string earlier(3000, 'e');
    std::ofstream(path(name)) << earlier;
    signal(SIGXFSZ, SIG_IGN);
    rlimit old;
    getrlimit(RLIMIT_FSIZE, &old);
    rlimit small = old;
    small.rlim_cur = 4000;
    setrlimit(RLIMIT_FSIZE, &small);
    char reason[kPictureReasonSize] = "";
    const int status = writePicture(path(name).c_str(), *points, captionFor("x"), reason);
    setrlimit(RLIMIT_FSIZE, &old);
    EXPECT_EQ(status, 1);
    EXPECT_STREQ(reason, "file troppo grande");
    std::ifstream in(path(name));
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), earlier);
    EXPECT_EQ(entries(), std::vector<std::string>{name});
    fs::remove(path(name));
  }
}

// The temporary file's name does not grow with the target's: a name at the
// system's limit is written.
TEST_F(PictureTest, ANameAtTheLengthLimitIsWritten) {
  const std::string name = std::string(255 - 4, 'n') + ".svg";
  char reason[kPictureReasonSize] = "";
  ASSERT_EQ(writePicture(path(name.c_str()).c_str(), *fivePoints(), captionFor("x"), reason), 0) << reason;
  EXPECT_EQ(entries(), std::vector<std::string>{name});
}

// Each text of a PNG stands where it belongs, in a dark grey: the title
// above the plot area, the tick labels left of it and under it, a label of
// the legend and both columns of the caption under it.
TEST_F(PictureTest, APngHasEachTextWhereItBelongs) {
  auto isText = [](const Rgb& c) {
    return c.r < 0.5 && std::fabs(c.r - c.g) < 0.05 && std::fabs(c.g - c.b) < 0.05;
  };
  const auto points = fivePoints();
  char reason[kPictureReasonSize] = "";
  const struct {
    const char* what;
    int left, top, right, bottom;
  } places[] = {
      {"title", 110, 15, 700, 45},          {"y tick labels", 20, 70, 102, 575},
      {"x tick labels", 140, 584, 1140, 605}, {"a legend label", 138, 638, 330, 660},
      {"caption, left", 110, 670, 500, 740},  {"caption, right", 620, 670, 1000, 760},
  };
  ASSERT_EQ(writePicture(path("texts.png").c_str(), *points, captionFor("x"), reason), 0) << reason;
  const PngPixels png(path("texts.png"));
  ASSERT_TRUE(png.ok());
  for (const auto& place : places) {
    int dark = 0;
    for (int y = place.top; y < place.bottom; ++y)
      for (int x = place.left; x < place.right; ++x)
        if (isText(png.at(x, y))) ++dark;
    EXPECT_GT(dark, 40) << place.what;
  }
}

TEST_F(PictureTest, ReplacesAnEarlierPicture) {
  std::ofstream(path("p.png")) << "an earlier picture";
  char reason[kPictureReasonSize] = "";
  ASSERT_EQ(writePicture(path("p.png").c_str(), *fivePoints(), captionFor("x"), reason), 0) << reason;
  EXPECT_TRUE(PngPixels(path("p.png")).ok());
  EXPECT_EQ(entries(), std::vector<std::string>{"p.png"});
}

// Flat functions, values at the ends of the float range, values far from 0,
// every point failed: a y range that holds every value, is not empty, and
// shows 0 unless the values lie far from it; each picture is written.
TEST_F(PictureTest, TheYRangeIsSensibleForFlatAndExtremeValues) {
  const struct {
    std::vector<float> values;
    std::vector<unsigned char> failed;
    bool zeroInView;
  } cases[] = {
      {{0, 0, 0}, {0, 0, 0}, true},
      {{5, 5, 5}, {0, 0, 0}, true},
      {{-2e-40f, -2e-40f, -2e-40f}, {0, 0, 0}, true},
      {{FLT_MAX, FLT_MAX, FLT_MAX}, {0, 0, 0}, true},
      {{-FLT_MAX, FLT_MAX, -FLT_MAX}, {0, 0, 0}, true},
      {{1000, 1000.5f, 1001}, {0, 0, 0}, false},
      {{-1001, -1000.5f, -1000}, {0, 0, 0}, false},
      {{0, 0, 0}, {1, 1, 1}, true},
  };
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(n);
    const auto points = collect(-1, 1, {-1, 0, 1}, c.values, c.failed);
    PictureFrame f;
    framePicture(*points, f);
    ASSERT_TRUE(std::isfinite(f.yMin) && std::isfinite(f.yMax));
    EXPECT_LT(f.yMin, f.yMax);
    for (int k = 0; k < 3; ++k) {
      if (c.failed[k]) continue;
      EXPECT_LT(f.yMin, c.values[k]);
      EXPECT_LT(c.values[k], f.yMax);
    }
    EXPECT_EQ(f.yMin < 0 && 0 < f.yMax, c.zeroInView);
    char reason[kPictureReasonSize] = "";
    const std::string file = path(("extreme" + std::to_string(n++) + ".png").c_str());
    EXPECT_EQ(writePicture(file.c_str(), *points, captionFor("x"), reason), 0) << reason;
  }
}

// A PDF is for paper: an A4 page in landscape, the whole picture on it,
// its title in the document's metadata, its texts readable as text.
TEST_F(PictureTest, APdfIsAnA4PageInLandscapeWithTheRunsTitle) {
  char reason[kPictureReasonSize] = "";
  const std::string pdf = path("p.pdf"), info = path("info.txt"), text = path("text.txt");
  ASSERT_EQ(writePicture(pdf.c_str(), *fivePoints(), captionFor("sen(x)+2"), reason), 0) << reason;
  ASSERT_EQ(std::system(("pdfinfo " + pdf + " >" + info).c_str()), 0);
  std::ifstream infoFile(info);
  const std::string shown((std::istreambuf_iterator<char>(infoFile)), {});
  EXPECT_NE(shown.find("Page size:       841.89 x 595.28 pts (A4)"), std::string::npos) << shown;
  EXPECT_NE(shown.find("Title:           Integrale di sen(x)+2 da 0 a 4\n"), std::string::npos) << shown;
  ASSERT_EQ(std::system(("pdftotext " + pdf + " " + text).c_str()), 0);
  std::ifstream textFile(text);
  const std::string words((std::istreambuf_iterator<char>(textFile)), {});
  for (const char* part : {"Integrale definito di f(x) = sen(x)+2 da 0 a 4", "Errore Riscontrato = 3.571429 %"})
    EXPECT_NE(words.find(part), std::string::npos) << part << " in " << words;
}

}  // namespace
