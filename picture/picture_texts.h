#pragma once

#include <string>

// What the texts of a run's picture say: its title, the bounds under the
// x axis, the legend and the caption of results, each in UTF-8, the
// numbers in the console's number format.

// What the caption tells, as the report printed it. Texts are code page 437,
// as the console's.
struct PictureCaption {
  const char* funzione = "";  // the expression text, lung characters, no terminator
  int lung = 0;
  float a = 0, b = 0;
  const char* parts = "";  // the number of parts as typed (NUL-terminated)
  float h = 0;
  float eccesso = 0, difetto = 0, medio = 0;
  bool hasTheoretical = false;
  float intT = 0;
  bool errorDefined = false;  // false for a theoretical value of 0
  float error = 0;
  // The same sums in float arithmetic (--confronto), shown beside each
  // result: its sums, its error and the abscissae its walk took.
  bool hasComparison = false;
  float comparisonEccesso = 0, comparisonDifetto = 0, comparisonMedio = 0;
  float comparisonError = 0;
  long long comparisonAbscissae = 0;
};

// A float in the console's number format.
std::string floatText(float value);

// The UTF-8 form of a code-page-437 text of length bytes.
std::string utf8Text(const char* text, int length);

// "Integrale definito di f(x) = F da A a B".
std::string titleText(const PictureCaption& caption);

// The title of a PDF's document: "Integrale di F da A a B".
std::string documentTitle(const PictureCaption& caption);

// "name = value", as "a = 0".
std::string boundText(const char* name, float value);

// The labels of the legend, beside the swatch of each sum, of both laid
// over each other, the line of the graph (with a dot, where the run's
// points are marked) and, where a point failed, its cross.
inline constexpr const char* kExcessLabel = "Per Eccesso (f all'estremo destro)";
inline constexpr const char* kDefectLabel = "Per Difetto (f all'estremo sinistro)";
inline constexpr const char* kBothLabel = "Entrambe le somme";
inline constexpr const char* kGraphLabel = "f(x)";
inline constexpr const char* kGraphAndPointsLabel = "f(x) e i punti calcolati";
inline constexpr const char* kFailedLabel = "f non calcolabile (0 nelle somme)";

// The caption in two columns: on the left the three results as the report
// names them, on the right the parts and the step, the points, and where a
// theoretical value was given that value and the error (empty otherwise).
// With the comparison, its figure follows each of the run's own in
// brackets.
constexpr int kCaptionLeftLines = 3, kCaptionRightLines = 4;

struct CaptionTexts {
  std::string left[kCaptionLeftLines];
  std::string right[kCaptionRightLines];
};

// For a run of points points, failedPoints of which failed.
CaptionTexts captionTexts(const PictureCaption& caption, long long points, long long failedPoints);
