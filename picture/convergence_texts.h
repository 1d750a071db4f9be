#pragma once

#include <string>
#include <vector>

#include "picture/convergence_series.h"

// What the texts of a table's picture say, in UTF-8: its title, the axes'
// titles, the legend, the notes on the rows that some line leaves out, and
// the heading of the last row's results.

// "Integrale definito di f(x) = F da A a B, al crescere del numero di parti".
std::string convergenceTitle(const ConvergenceTable& table);

// The title of a PDF's document: "Integrale di F da A a B al crescere del
// numero di parti".
std::string convergenceDocumentTitle(const ConvergenceTable& table);

inline constexpr const char* kPartsAxisTitle = "Numero di parti (scala logaritmica)";
inline constexpr const char* kErrorAxisTitle = "Errore percentuale assoluto (scala logaritmica)";
inline constexpr const char* kResultAxisTitle = "Valore calcolato dell'integrale";

// The name of a rule's line in the legend: "Per Eccesso", "Per Difetto",
// "Medio".
const char* ruleName(ConvergenceRule rule);

// The legend of the two kinds of line, with the comparison.
inline constexpr const char* kExactLinesLabel = "calcolo esatto";
inline constexpr const char* kFloatLinesLabel = "aritmetica float";

// "10, 100 e 1000 parti", "1 parte": numbers of parts in a sentence.
std::string partsListText(const std::vector<long long>& parts);

// One note for each reason that leaves rows out of some line, naming the
// lines and the rows: "Errore nullo, fuori dalla scala logaritmica: Medio
// con 10 e 100 parti"; lines that leave out the same rows named together.
std::vector<std::string> leftOutNotes(const ConvergenceLines& lines);

// Where a theoretical value of 0 was given, which has no error: why the
// picture shows the results instead. Empty otherwise.
std::string zeroTheoreticalNote(const ConvergenceTable& table);

// "Ultima riga della tabella (10000000 parti):", over the last row's
// results.
std::string lastRowHeading(const ConvergenceTable& table);
