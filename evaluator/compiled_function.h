#pragma once

#include "evaluator/text.h"

// A finished expression text compiled once for the many points of an
// integration run. Evaluating it gives exactly what point evaluation gives,
// bit for bit, without rewriting text: the groups are evaluated innermost
// first, each strictly from left to right with the same arithmetic, and each
// group's value goes through its value field (fieldReading) where the text
// would write the field and read it back.
//
// The editor keeps every operand apart from the one before it by an
// operator: only an operator or a ')' follows 'x', a number or a ')', no 'x'
// follows an operator, and no operator stands before a ')' or at the end. So
// each field the reduction writes stands at the start of its group's text or
// right behind an operator, and is read on its own. Any text that is not of
// the shape the editor builds is handed to the textual path.

constexpr int kMaxGroups = kTextSize / 2 + 1;  // every group needs its '(' and ')'
constexpr int kMaxTerms = kTextSize + 1;

struct CompiledTerm {
  char op;      // 0: the term replaces the running value; else + - * / ^
  char kind;    // one of the kTerm codes below
  int group;    // kTermGroup: the group whose value field stands here
  double number;  // kTermNumber: the reading of the number text
};

constexpr char kTermX = 'x';
constexpr char kTermNumber = 'n';
constexpr char kTermGroup = 'g';

struct CompiledGroup {
  int firstTerm;
  int termCount;
  int function;  // the name's code, kNoName for a plain group
  // Its field stands where it replaces the running value (a term with op 0),
  // so only the float of its reading is ever used.
  bool fieldReplaces;
};

struct CompiledFunction {
  bool textual = true;  // evaluated by the textual path
  char funzione[kTextSize];
  int lung = 0;
  // Groups in evaluation order, every group after those inside it; the last
  // one is the whole text (the closing pass).
  CompiledGroup groups[kMaxGroups + 1];
  int groupCount = 0;
  CompiledTerm terms[kMaxTerms];
  int termCount = 0;
  // A text without groups is reduced to a field by its first pass and read
  // back and written again by the closing pass.
  bool rereadTop = false;
};

// Compiles the expression text funzione[0..lung-1] (lung 1 to 50).
void compileFunction(const char* funzione, int lung, CompiledFunction& f);

// The compiled form is evaluated for this many points at a time
// (compiled_evaluation.h): working on several independent points together
// lets their long chains of dependent operations overlap, and spreads what a
// batch costs whatever its size (the walk of the terms, the checks tested
// once a batch, the calls of the field readings) over more points, which is
// why a batch holds more points than the lanes of one step need;
// bench/evaluation_bench (BM_CompiledBatch) shows what another size gives.
constexpr int kBatch = 64;
