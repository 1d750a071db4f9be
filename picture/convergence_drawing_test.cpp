#include "picture/convergence_drawing.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "picture/picture.h"
#include "picture/picture_colours.h"
#include "testing/png_pixels.h"
#include "testing/scratch_folder.h"

namespace {

// x on [0, 1] against T = 1 in 10, 100 and 1000 parts, given out of order:
// per Eccesso 1.1, 1.01, 1.001 (errors of 10, 1 and 0.1 %), per Difetto
// 0.8, 0.98, 0.998 (20, 2 and 0.2 %), Medio's errors 10^-2, 10^-4, 10^-5 %.
// In float, per Eccesso 0.97 and per Difetto 0.94 (errors of 3 and 6 %),
// Medio's error 0.5 %, and the walk of 1000 parts stalls.
std::unique_ptr<ConvergenceTable> knownTable(bool comparison) {
  auto t = std::make_unique<ConvergenceTable>();
  t->funzione = "x";
  t->lung = 1;
  t->a = 0;
  t->b = 1;
  t->hasTheoretical = true;
  t->intT = 1;
  t->comparison = comparison;
  t->count = 3;
  const long long parts[] = {100, 10, 1000};
  for (int k = 0; k < 3; ++k) {
    ConvergenceRow& r = t->row[k];
    const int e = static_cast<int>(std::log10(static_cast<double>(parts[k])));
    r.parts = parts[k];
    r.eccesso = static_cast<float>(1 + std::pow(10.0, -e));
    r.difetto = static_cast<float>(1 - 2 * std::pow(10.0, -e));
    r.medio = 1;
    r.errorDefined = true;
    r.error = static_cast<float>(-std::pow(10.0, e < 3 ? -2 * e : -5));
    r.floatStalled = parts[k] == 1000;
    r.floatEccesso = 0.97f;
    r.floatDifetto = 0.94f;
    r.floatMedio = 0.955f;
    r.floatErrorDefined = true;
    r.floatError = 0.5f;
  }
  t->last.funzione = "x";
  t->last.lung = 1;
  t->last.b = 1;
  t->last.parts = "1000";
  t->last.h = 0.001f;
  t->last.medio = 1;
  t->last.hasTheoretical = t->last.errorDefined = true;
  t->last.intT = 1;
  t->last.error = -1e-6f;
  t->lastPoints = 1001;
  return t;
}

class ConvergencePicture : public testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(folder_.made()); }
  std::string path(const char* name) const { return folder_.path(name); }
  ScratchFolder folder_{"convergence_drawing_test"};
};

void expectColour(const Rgb& got, const PictureColour& want, const std::string& what) {
  constexpr double kTolerance = 3.0 / 255;
  EXPECT_NEAR(got.r, want.r, kTolerance) << what;
  EXPECT_NEAR(got.g, want.g, kTolerance) << what;
  EXPECT_NEAR(got.b, want.b, kTolerance) << what;
}

// Whether a pixel within one of (x, y) has nearly the colour.
bool colourNear(const PngPixels& png, double x, double y, const PictureColour& colour) {
  for (int dx = -1; dx <= 1; ++dx)
    for (int dy = -1; dy <= 1; ++dy) {
      const Rgb c = png.at(x + dx, y + dy);
      if (std::fabs(c.r - colour.r) + std::fabs(c.g - colour.g) + std::fabs(c.b - colour.b) < 0.15) return true;
    }
  return false;
}

// Read back at the places the frame gives: each row's mark in its rule's
// colour at its error, the line between two rows through the middle of
// them on both logarithmic axes, the float arithmetic's marks hollow, no
// float mark for the stalled row, and the background away from the lines.
TEST_F(ConvergencePicture, PngShowsEachRowsMarkAndTheLinesBetweenThem) {
  const auto table = knownTable(true);
  char reason[kPictureReasonSize] = "";
  const std::string file = path("c.png");
  ASSERT_EQ(writeConvergencePicture(file.c_str(), *table, reason), 0) << reason;
  PngPixels png(file);
  ASSERT_TRUE(png.ok());
  auto lines = std::make_unique<ConvergenceLines>();
  ConvergenceFrame f;
  frameConvergencePicture(*table, *lines, f);
  auto at = [&](double parts, double error) { return png.at(convergenceX(f, parts), convergenceY(f, error)); };

  const struct {
    double parts, excess, defect, mean;
  } rows[] = {{10, 10, 20, 1e-2}, {100, 1, 2, 1e-4}, {1000, 0.1, 0.2, 1e-5}};
  for (const auto& row : rows) {
    const std::string parts = std::to_string(static_cast<int>(row.parts)) + " parts";
    expectColour(at(row.parts, row.excess), kExcessLineColour, "per Eccesso, " + parts);
    expectColour(at(row.parts, row.defect), kDefectLineColour, "per Difetto, " + parts);
    expectColour(at(row.parts, row.mean), kMeanLineColour, "Medio, " + parts);
  }
  // Medio's line joins the rows by number of parts: it passes 10^-3 at
  // 10^1.5 parts and 10^-4.5 at 10^2.5.
  expectColour(at(std::pow(10, 1.5), 1e-3), kMeanLineColour, "Medio's line");
  expectColour(at(std::pow(10, 2.5), std::pow(10, -4.5)), kMeanLineColour, "Medio's line");
  // The float arithmetic's Medio: hollow marks at 0.5 %, their ring in the
  // rule's colour, none at 1000 parts.
  for (double parts : {10.0, 100.0}) {
    expectColour(at(parts, 0.5), kBackgroundColour, "inside a hollow mark");
    EXPECT_TRUE(colourNear(png, convergenceX(f, parts) - kRowMarkSize * 0.8, convergenceY(f, 0.5), kMeanLineColour))
        << "the ring of a hollow mark, " << parts << " parts";
    expectColour(at(parts, 3), kBackgroundColour, "inside a hollow mark");
    expectColour(at(parts, 6), kBackgroundColour, "inside a hollow mark");
  }
  EXPECT_FALSE(colourNear(png, convergenceX(f, 1000) - kRowMarkSize * 0.8, convergenceY(f, 0.5), kMeanLineColour))
      << "no float mark for a stalled walk";
  expectColour(at(30, 3e-5), kBackgroundColour, "background");
}

std::string contents(const std::string& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// What a shell command prints.
std::string output(const std::string& command) {
  std::string text;
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return text;
  std::array<char, 4096> buffer;
  while (std::fgets(buffer.data(), buffer.size(), pipe)) text += buffer.data();
  pclose(pipe);
  return text;
}

// Read by the tools a person would use: an SVG that an XML parser takes
// whole, of the picture's size; a PDF on an A4 page in landscape with its
// title, whose text holds the axes' titles, the legend, the notes and the
// last row's results.
TEST_F(ConvergencePicture, SvgAndPdfReadBackWithTheirTexts) {
  const auto table = knownTable(true);
  char reason[kPictureReasonSize] = "";
  const std::string svg = path("c.svg"), pdf = path("c.pdf");
  ASSERT_EQ(writeConvergencePicture(svg.c_str(), *table, reason), 0) << reason;
  ASSERT_EQ(writeConvergencePicture(pdf.c_str(), *table, reason), 0) << reason;

  EXPECT_EQ(output("xmllint --noout " + svg + " 2>&1; echo $?"), "0\n");
  EXPECT_EQ(output("xmllint --xpath 'string(/*/@width)' " + svg), "1200pt\n");
  EXPECT_EQ(output("xmllint --xpath 'string(/*/@height)' " + svg), "800pt\n");

  const std::string info = output("pdfinfo " + pdf);
  EXPECT_NE(info.find("Page size:       841.89 x 595.28 pts (A4)"), std::string::npos) << info;
  EXPECT_NE(info.find("Title:           Integrale di x da 0 a 1 al crescere del numero di parti"), std::string::npos)
      << info;
  const std::string text = output("pdftotext " + pdf + " -");
  for (const char* part : {"Integrale definito di f(x) = x da 0 a 1, al crescere del numero di parti",
                           "Numero di parti (scala logaritmica)", "Errore percentuale assoluto (scala logaritmica)",
                           "Per Eccesso", "Per Difetto", "Medio", "calcolo esatto", "aritmetica float",
                           "Con 1000 parti il passo in float non fa avanzare l'ascissa fino a b: nessun punto in float",
                           "Ultima riga della tabella (1000 parti):", "Integrale Medio = 1",
                           "Errore Riscontrato = -1e-06 %", "10\u00B2", "10\u207B\u00B2"})
    EXPECT_NE(text.find(part), std::string::npos) << part << " in " << text;
}

// Without a theoretical value the axis holds the results themselves, and
// says so; every table draws, one of a single row too.
TEST_F(ConvergencePicture, WithoutATheoreticalValueTheResultsAreDrawn) {
  auto table = knownTable(false);
  table->hasTheoretical = false;
  char reason[kPictureReasonSize] = "";
  const std::string pdf = path("r.pdf");
  ASSERT_EQ(writeConvergencePicture(pdf.c_str(), *table, reason), 0) << reason;
  const std::string text = output("pdftotext " + pdf + " -");
  EXPECT_NE(text.find("Valore calcolato dell'integrale"), std::string::npos) << text;
  EXPECT_EQ(text.find("scala logaritmica)\nErrore"), std::string::npos) << text;

  const std::string png = path("r.png");
  ASSERT_EQ(writeConvergencePicture(png.c_str(), *table, reason), 0) << reason;
  auto lines = std::make_unique<ConvergenceLines>();
  ConvergenceFrame f;
  frameConvergencePicture(*table, *lines, f);
  EXPECT_FALSE(f.yLogarithmic);
  PngPixels image(png);
  ASSERT_TRUE(image.ok());
  expectColour(image.at(convergenceX(f, 10), convergenceY(f, 1.1)), kExcessLineColour, "per Eccesso at 10 parts");
  expectColour(image.at(convergenceX(f, 100), convergenceY(f, 1)), kMeanLineColour, "Medio at 100 parts");

  table->count = 1;
  ASSERT_EQ(writeConvergencePicture(png.c_str(), *table, reason), 0) << reason;
  EXPECT_FALSE(contents(png).empty());
}

}  // namespace
