/*
 * Turns the figures of a PictureCaption into the lines drawn on a picture or stored as a
 * document's title. Numbers given as float go through floatText and console texts through
 * utf8Text, so each line is plain UTF-8 when it is put together. captionTexts builds the caption
 * from the small helpers above it, which add the failed points, the percent sign and the
 * comparison's figure only where they apply.
 */
#include "picture/picture_texts.h"

#include <cmath>
#include <cstring>

#include "base/cp437.h"
#include "base/float_format.h"

std::string floatText(float v) {
  char text[kFloatTextSize];
  formatFloat(v, text);
  return text;
}

// Goes by length alone, as the expression's text has no terminator. The cast keeps a byte such as
// 0x8A at 138 where char is signed, instead of a negative number.
std::string utf8Text(const char* text, int length) {
  std::string out;
  for (int k = 0; k < length; ++k) appendCp437AsUtf8(static_cast<unsigned char>(text[k]), out);
  return out;
}

namespace {

// The comparison's figure after the run's own.
std::string withFloat(const std::string& text, const std::string& comparison) {
  return text + "   (in float " + comparison + ")";
}

// An error is a percentage, where it is a number; the report prints a
// text that is none bare.
std::string errorText(float error) {
  const std::string text = floatText(error);
  return std::isfinite(error) ? text + " %" : text;
}

std::string pointsText(const PictureCaption& caption, long long points, long long failedPoints) {
  std::string text = "Punti calcolati: " + std::to_string(points);
  if (failedPoints > 0) text += " (non calcolabili: " + std::to_string(failedPoints) + ")";
  // Comes after the failed points, so both brackets can stand in one line: "10000001 (non
  // calcolabili: 1)   (in float 9999999)".
  if (caption.hasComparison) text = withFloat(text, std::to_string(caption.comparisonAbscissae));
  return text;
}

std::string errorLine(const PictureCaption& caption) {
  const std::string line = "Errore Riscontrato = ";
  // Returns before the comparison is looked at: with no error defined, neither figure is shown.
  if (!caption.errorDefined) return line + "non calcolabile (valore teorico nullo)";
  const std::string own = line + errorText(caption.error);
  return caption.hasComparison ? withFloat(own, errorText(caption.comparisonError)) : own;
}

}  // namespace

std::string titleText(const PictureCaption& caption) {
  return "Integrale definito di f(x) = " + utf8Text(caption.funzione, caption.lung) + " da " + floatText(caption.a) +
         " a " + floatText(caption.b);
}

std::string documentTitle(const PictureCaption& caption) {
  return "Integrale di " + utf8Text(caption.funzione, caption.lung) + " da " + floatText(caption.a) + " a " +
         floatText(caption.b);
}

std::string boundText(const char* name, float value) { return std::string(name) + " = " + floatText(value); }

CaptionTexts captionTexts(const PictureCaption& caption, long long points, long long failedPoints) {
  CaptionTexts texts;
  const struct {
    const char* name;
    float own, comparison;
  } results[kCaptionLeftLines] = {
      {"Integrale definito per Eccesso = ", caption.eccesso, caption.comparisonEccesso},
      {"Integrale definito per Difetto = ", caption.difetto, caption.comparisonDifetto},
      {"Integrale Medio = ", caption.medio, caption.comparisonMedio},
  };
  // The order of results is the order of the lines in the left column.
  for (int k = 0; k < kCaptionLeftLines; ++k) {
    texts.left[k] = results[k].name + floatText(results[k].own);
    if (caption.hasComparison) texts.left[k] = withFloat(texts.left[k], floatText(results[k].comparison));
  }
  texts.right[0] = "Parti: " + utf8Text(caption.parts, static_cast<int>(std::strlen(caption.parts))) +
                   "     Passo: " + floatText(caption.h);
  texts.right[1] = pointsText(caption, points, failedPoints);
  // Without a theoretical value the last two lines on the right stay empty strings.
  if (caption.hasTheoretical) {
    texts.right[2] = "Integrale inserito dall'utente = " + floatText(caption.intT);
    texts.right[3] = errorLine(caption);
  }
  return texts;
}
