#pragma once

#include "evaluator/text.h"

// A finished expression text compiled once for the many points of an
// integration run. Evaluating it gives exactly what point evaluation gives,
// bit for bit, without rewriting text: the groups are evaluated innermost
// first, each strictly from left to right with the same arithmetic, and each
// group's value goes through its value field (fieldReading) where the text
// would write the field and read it back.
//
// The reduction writes each field into the text where the group stood, and
// in two places a field touches what stands before it, so that the text
// around it decides how it is read: a group right after 'x' ("x(x)": a
// positive field replaces the running value 'x' gave, a negative one's '-'
// subtracts from it) and a group right after a ')' ("(x)(x)": two fields in
// a row, read as one number text when the first fills its nine characters).
// Such a run of touching groups is one term (kTermRun), read from its
// fields' readings where no number text runs on from one field into the
// next, and else by writing its fields and reading them as the text does;
// every other term needs no text. Any text that is not of the shape the editor builds is handed to the
// textual path.

constexpr int kMaxGroups = kTextSize / 2 + 1;  // every group needs its '(' and ')'
constexpr int kMaxTerms = kTextSize + 1;

struct CompiledTerm {
  char op;      // 0: the term replaces the running value; else + - * / ^
  char kind;    // one of the kTerm codes below
  int group;    // kTermGroup: the group whose value field stands here
  double number;  // kTermNumber: the reading of the number text (0 for an
                  // operand 'x' or the blank behind a final '^')
};

constexpr char kTermX = 'x';
constexpr char kTermNumber = 'n';
constexpr char kTermGroup = 'g';
constexpr char kTermRun = 'r';  // group: the index of its CompiledRun

// 'x' or a group, and the groups that touch it one after another: "x(a)",
// "(a)(b)(c)".
struct CompiledRun {
  int head;   // the first group, or -1 for 'x'
  int first;  // the touching groups: runGroups[first .. first + count - 1]
  int count;
};

struct CompiledGroup {
  int firstTerm;
  int termCount;
  int function;  // the name's code, kNoName for a plain group
  bool inRun;    // its value is read as part of a run, not as its own field
  // Its field stands where it replaces the running value (a term with op 0,
  // not in a run), so only the float of its reading is ever used.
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
  CompiledRun runs[kMaxTerms];
  int runCount = 0;
  int runGroups[kMaxGroups + 1];
  int runGroupCount = 0;
  // A text without groups is reduced to a field by its first pass and read
  // back and written again by the closing pass.
  bool rereadTop = false;
};

// Compiles the expression text funzione[0..lung-1] (lung 1 to 50).
void compileFunction(const char* funzione, int lung, CompiledFunction& f);

// f(x) without printing anything: 0 with value set, or 1 when the
// evaluation fails (value then 0), exactly when point evaluation fails.
int evaluateCompiled(const CompiledFunction& f, float x, float& value);

// The same for kBatch points at once: failed[k] and values[k] as
// evaluateCompiled gives them for xs[k]. Working on several independent
// points together lets their long chains of dependent operations overlap,
// and spreads what a batch costs whatever its size (the walk of the terms,
// the checks tested once a batch, the calls of the field readings) over
// more points: 64 points instead of 32 took about a fifth less time a point of
// ((x+1)*2) in the vector batch (bench/evaluation_bench, BM_CompiledBatch,
// one core).
constexpr int kBatch = 64;
// It uses the vector form of compiled_batch_vector.h where the processor
// has it, else evaluateCompiledBatchScalar.
void evaluateCompiledBatch(const CompiledFunction& f, const float* xs, float* values,
                           unsigned char* failed);
void evaluateCompiledBatchScalar(const CompiledFunction& f, const float* xs, float* values,
                                 unsigned char* failed);
