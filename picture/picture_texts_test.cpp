/*
 * Checks the picture's texts as whole strings, without drawing a picture. Both tests start from
 * the same plain caption and change only the fields a case is about, so a difference in a line
 * comes from that change. The second test runs a table of cases through captionTexts and compares
 * the lines that vary with the table, the others with fixed texts.
 */
#include "picture/picture_texts.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

// A run without theoretical value or comparison. Its fractions, such as 0.125 and 2.375, are exact
// in binary, so their texts are short and certain; lung must match the length of funzione, here 8.
PictureCaption caption() {
  PictureCaption c;
  c.funzione = "sen(x)+2";
  c.lung = 8;
  c.a = 0;
  c.b = 1.5f;
  c.parts = "10000000";
  c.h = 0.125f;
  c.eccesso = 2.5f;
  c.difetto = 2.25f;
  c.medio = 2.375f;
  return c;
}

TEST(PictureTexts, TheTitlesAndTheBoundsInTheConsolesNumbers) {
  PictureCaption c = caption();
  EXPECT_EQ(titleText(c), "Integrale definito di f(x) = sen(x)+2 da 0 a 1.5");
  EXPECT_EQ(documentTitle(c), "Integrale di sen(x)+2 da 0 a 1.5");
  // The function's text is code page 437: its letters come out in UTF-8.
  c.funzione = "\x8A";
  // Counts bytes of the code page 437 text: this one byte becomes two in UTF-8.
  c.lung = 1;
  c.a = -3.4028235e38f;
  EXPECT_EQ(titleText(c), "Integrale definito di f(x) = \xC3\xA8 da -3.402823e+38 a 1.5");
  EXPECT_EQ(boundText("b", -2.5f), "b = -2.5");
}

// The caption's lines as the report names the results: the points, the
// failed ones, the theoretical value and every kind of error, and the float
// arithmetic's figures in brackets.
TEST(PictureTexts, TheCaptionTellsTheResultsAsTheReportNamesThem) {
  // Expected where no theoretical value is given and the line is left empty.
  const std::string none;
  const struct {
    const char* what;
    // A plain function pointer is enough, as the lambdas capture nothing.
    void (*change)(PictureCaption&);
    long long failed;
    std::string left0, right1, right2, right3;
  } cases[] = {
      {"plain", [](PictureCaption&) {}, 0, "Integrale definito per Eccesso = 2.5", "Punti calcolati: 10000001", none,
       none},
      {"failed points", [](PictureCaption&) {}, 3, "Integrale definito per Eccesso = 2.5",
       "Punti calcolati: 10000001 (non calcolabili: 3)", none, none},
      {"theoretical value",
       [](PictureCaption& c) {
         c.hasTheoretical = c.errorDefined = true;
         c.intT = 2.4f;
         c.error = 1.5f;
       },
       0, "Integrale definito per Eccesso = 2.5", "Punti calcolati: 10000001",
       "Integrale inserito dall'utente = 2.4", "Errore Riscontrato = 1.5 %"},
      {"theoretical value 0",
       [](PictureCaption& c) {
         c.hasTheoretical = true;
         c.errorDefined = false;
       },
       0, "Integrale definito per Eccesso = 2.5", "Punti calcolati: 10000001", "Integrale inserito dall'utente = 0",
       "Errore Riscontrato = non calcolabile (valore teorico nullo)"},
      {"an error too large for a float",
       [](PictureCaption& c) {
         c.hasTheoretical = c.errorDefined = true;
         // An infinite error has a text in place of a number, so no percent sign follows it. intT
         // keeps its default and is shown as 0.
         c.error = INFINITY;
       },
       0, "Integrale definito per Eccesso = 2.5", "Punti calcolati: 10000001", "Integrale inserito dall'utente = 0",
       "Errore Riscontrato = non rappresentabile"},
      {"comparison",
       [](PictureCaption& c) {
         c.hasTheoretical = c.errorDefined = c.hasComparison = true;
         c.intT = 2.4f;
         c.error = 1.5f;
         c.comparisonEccesso = 2.75f;
         c.comparisonError = 2;
         c.comparisonAbscissae = 9999999;
       },
       1, "Integrale definito per Eccesso = 2.5   (in float 2.75)",
       "Punti calcolati: 10000001 (non calcolabili: 1)   (in float 9999999)", "Integrale inserito dall'utente = 2.4",
       "Errore Riscontrato = 1.5 %   (in float 2 %)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // A fresh caption for each case, so that no change carries over to the next.
    PictureCaption shown = caption();
    c.change(shown);
    const CaptionTexts texts = captionTexts(shown, 10000001, c.failed);
    EXPECT_EQ(texts.left[0], c.left0);
    // Compares only the start of the line, since the comparison case has its float figure after
    // it.
    EXPECT_EQ(texts.left[2].rfind("Integrale Medio = 2.375", 0), 0u);
    EXPECT_EQ(texts.right[0], "Parti: 10000000     Passo: 0.125");
    EXPECT_EQ(texts.right[1], c.right1);
    EXPECT_EQ(texts.right[2], c.right2);
    EXPECT_EQ(texts.right[3], c.right3);
  }
}

}  // namespace
