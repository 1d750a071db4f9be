#include "evaluator/compiled_function.h"

#include <cstring>

#include "base/characters.h"
#include "base/number_reading.h"
#include "evaluator/arithmetic.h"
#include "evaluator/compiled_batch_vector.h"
#include "evaluator/field_value.h"
#include "evaluator/group_scan.h"
#include "evaluator/group_walk.h"
#include "evaluator/point_eval.h"

namespace {

struct Parser {
  const char* text;
  int length;
  int pos;
  CompiledFunction& f;

  char at(int p) const { return p < length ? text[p] : ' '; }
};

int parseGroup(Parser& p);

// The terms of one group, gathered before the group is appended, so that
// the groups inside it are appended first.
struct TermList {
  CompiledTerm terms[kMaxTerms];
  int count = 0;
};

// Reads the number text of digits at p.pos as readNumberAt does.
double readNumberRun(Parser& p) {
  char run[kTextSize + 1];
  int runLength = 0;
  while (p.pos < p.length && isDigit(p.text[p.pos])) run[runLength++] = p.text[p.pos++];
  run[runLength] = '\0';
  return static_cast<double>(readDecimal(run));
}

// A term: a number, 'x' or a group. op is 0 for the term that replaces the
// running value, else the operator before it.
bool parseTerm(Parser& p, char op, TermList& list) {
  if (list.count == kMaxTerms) return false;
  CompiledTerm term{op, kTermNumber, 0, 0.0};
  const char c = p.at(p.pos);
  if (isDigit(c)) {
    term.number = readNumberRun(p);
  } else if (c == 'x') {
    // Behind an operator the text reads the letter as a number text; the
    // editor never writes it there.
    if (op != 0) return false;
    ++p.pos;
    term.kind = kTermX;
  } else if (c == '(' || (c >= 'a' && c <= 'z')) {
    const int group = parseGroup(p);
    if (group < 0) return false;
    term.kind = kTermGroup;
    term.group = group;
    if (op == 0) p.f.groups[group].fieldReplaces = true;
  } else {
    return false;  // no operand
  }
  list.terms[list.count++] = term;
  return true;
}

// A group's inside or the whole text: a first term, or an operator at the
// start that works on the running value 0, then operators with their
// operands. Stops before the group's ')' or at the end of the text.
bool parseSequence(Parser& p, TermList& list, bool wholeText) {
  char c = p.at(p.pos);
  if (isOperator(c)) {
    ++p.pos;
    if (!parseTerm(p, c, list)) return false;
  } else if (!parseTerm(p, 0, list)) {
    return false;
  }
  for (;;) {
    if (p.pos >= p.length) return wholeText;
    c = p.text[p.pos];
    if (c == ')') return !wholeText;
    if (!isOperator(c)) return false;  // an operand touching the one before it
    ++p.pos;
    if (!parseTerm(p, c, list)) return false;
  }
}

int appendGroup(CompiledFunction& f, const TermList& list, int function) {
  if (f.groupCount == kMaxGroups + 1 || f.termCount + list.count > kMaxTerms) return -1;
  CompiledGroup& group = f.groups[f.groupCount];
  group.firstTerm = f.termCount;
  group.termCount = list.count;
  group.function = function;
  group.fieldReplaces = false;
  std::memcpy(f.terms + f.termCount, list.terms, sizeof(CompiledTerm) * list.count);
  f.termCount += list.count;
  return f.groupCount++;
}

// The name written before a '(' (empty for a plain group).
const char* const kNames[] = {"", "ln", "tan", "sen", "cos", "rad"};

// A group at p.pos: an optional name, '(', the inside, ')'.
int parseGroup(Parser& p) {
  int open = p.pos;
  while (open < p.length && p.text[open] >= 'a' && p.text[open] <= 'z') ++open;
  if (open >= p.length || p.text[open] != '(') return -1;
  // The name as the reduction recognises it, which must be the whole name.
  int function = functionBefore(open, p.text);
  const char* name = kNames[function];
  int nameLength = static_cast<int>(std::strlen(name));
  if (open - p.pos != nameLength || std::memcmp(p.text + p.pos, name, nameLength) != 0) return -1;

  p.pos = open + 1;
  TermList list;
  if (!parseSequence(p, list, false)) return -1;
  ++p.pos;  // the ')'
  return appendGroup(p.f, list, function);
}

}  // namespace

void compileFunction(const char* funzione, int lung, CompiledFunction& f) {
  f = CompiledFunction{};
  std::memcpy(f.funzione, funzione, kTextSize);
  f.lung = lung;
  if (lung < 1 || lung > kTextSize) return;

  Parser p{f.funzione, lung, 0, f};
  TermList top;
  if (!parseSequence(p, top, true) || appendGroup(f, top, kNoName) < 0) {
    f.groupCount = 0;
    f.termCount = 0;
    return;
  }
  f.rereadTop = f.groupCount == 1;
  f.textual = false;
}

namespace {

// The lanes of the scalar walk: lanes points side by side, each with the
// arithmetic of the textual path. Hot for the batch where the processor has
// no vector form, and for the points at the end of a run that fill no
// batch; its benchmarks are bench/evaluation_bench's BM_CompiledBatchScalar
// and BM_Compiled. Each step is done for every lane before the next, so that
// the chains of dependent operations of the points overlap.
template <int lanes>
class ScalarLanes {
 public:
  ScalarLanes(const float* xs, float* values, unsigned char* failed)
      : xs_(xs), values_(values), failed_(failed) {
    for (bool& ok : ok_) ok = true;
  }

  void startGroup() {
    for (float& a : running_) a = 0;
  }

  void takeX() {
    for (int k = 0; k < lanes; ++k) running_[k] = xs_[k];
    keepFinite();
  }

  void replaceBy(const CompiledTerm& term) {
    for (int k = 0; k < lanes; ++k) running_[k] = replacingFloat(operand(term, k));
    keepFinite();
  }

  void operate(const CompiledTerm& term) {
    for (int k = 0; k < lanes; ++k) running_[k] = ::operate(term.op, running_[k], operand(term, k));
    keepFinite();
  }

  void applyFunction(int function) {
    for (int k = 0; k < lanes; ++k) {
      // A copy, so that no address of the lanes' values escapes into the
      // call and they can stay in registers.
      float value = running_[k];
      if (!::applyFunction(function, value)) {
        ok_[k] = false;
        value = 0;
      }
      running_[k] = value;
    }
  }

  void storeField(int group) {
    for (int k = 0; k < lanes; ++k) fieldValues_[group][k] = fieldReadingDouble(running_[k]);
  }

  void rereadField() {
    for (int k = 0; k < lanes; ++k) running_[k] = replacingFloat(fieldReadingDouble(running_[k]));
    keepFinite();
  }

  void finish() {
    for (int k = 0; k < lanes; ++k) {
      float result = fieldReadingFloat(running_[k]);
      if (!keepsFinite(result)) ok_[k] = false;
      failed_[k] = !ok_[k];
      values_[k] = ok_[k] ? result : 0.0f;
    }
  }

 private:
  // The value of a term that is not 'x': its number, or the reading of the
  // value field of its group.
  double operand(const CompiledTerm& term, int k) const {
    return term.kind == kTermGroup ? fieldValues_[term.group][k] : term.number;
  }

  void keepFinite() {
    for (int k = 0; k < lanes; ++k) {
      if (!keepsFinite(running_[k])) ok_[k] = false;
    }
  }

  const float* xs_;
  float* values_;
  unsigned char* failed_;
  // Each group's field reading.
  double fieldValues_[kMaxGroups + 1][lanes];
  float running_[lanes] = {};
  bool ok_[lanes];
};

// The scalar batch works on this many points at a time: more lanes no
// longer overlap, they only spill.
constexpr int kScalarLanes = 8;
static_assert(kBatch % kScalarLanes == 0);

}  // namespace

int evaluateCompiled(const CompiledFunction& f, float x, float& value) {
  if (f.textual) return evaluateText(f.funzione, f.lung, x, value);
  unsigned char failed;
  ScalarLanes<1> point(&x, &value, &failed);
  walkGroups(f, point);
  return failed;
}

void evaluateCompiledBatch(const CompiledFunction& f, const float* xs, float* values,
                           unsigned char* failed) {
  static const bool vector = vectorBatchAvailable();
  if (vector && !f.textual) return evaluateCompiledBatchVector(f, xs, values, failed);
  evaluateCompiledBatchScalar(f, xs, values, failed);
}

void evaluateCompiledBatchScalar(const CompiledFunction& f, const float* xs, float* values,
                                 unsigned char* failed) {
  if (f.textual) {
    for (int k = 0; k < kBatch; ++k) failed[k] = evaluateText(f.funzione, f.lung, xs[k], values[k]);
    return;
  }
  for (int k = 0; k < kBatch; k += kScalarLanes) {
    ScalarLanes<kScalarLanes> points(xs + k, values + k, failed + k);
    walkGroups(f, points);
  }
}
