#include "evaluator/compiled_function.h"

#include <cmath>
#include <cstring>

#include "console/number_reading.h"
#include "evaluator/arithmetic.h"
#include "evaluator/compiled_batch_vector.h"
#include "evaluator/field_value.h"
#include "evaluator/group_scan.h"
#include "evaluator/point_eval.h"

namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

bool isOperator(char c) { return c == '+' || c == '-' || c == '*' || c == '/' || c == '^'; }

struct Parser {
  const char* text;
  int lung;
  int pos;
  CompiledFunction& f;

  char at(int p) const { return p < lung ? text[p] : ' '; }
};

int parseGroup(Parser& p);

// The terms of one group, gathered before the group is appended, so that
// the groups inside it are appended first.
struct TermList {
  CompiledTerm terms[kMaxTerms];
  int count = 0;
};

// Reads the number text of digits at p.pos as Cifra does.
double readNumberRun(Parser& p) {
  char run[kTextSize + 1];
  int length = 0;
  while (p.pos < p.lung && isDigit(p.text[p.pos])) run[length++] = p.text[p.pos++];
  run[length] = '\0';
  return static_cast<double>(readDecimal(run));
}

// A term: a number, 'x' or a group. op is 0 for the term that replaces the
// running value, else the operator before it.
bool parseTerm(Parser& p, char op, TermList& list) {
  if (list.count == kMaxTerms) return false;
  CompiledTerm term{op, kTermNumber, 0, 0.0};
  char c = p.at(p.pos);
  if (isDigit(c)) {
    term.number = readNumberRun(p);
  } else if (c == 'x') {
    ++p.pos;
    // After an operator the number text "x" reads as 0.
    if (op == 0) term.kind = kTermX;
  } else if (c == '(' || (c >= 'a' && c <= 'z')) {
    int group = parseGroup(p);
    if (group < 0) return false;
    term.kind = kTermGroup;
    term.group = group;
  } else if (op == 0 || !(p.pos >= p.lung || c == ')')) {
    return false;
  }
  // else: an operator at the end of its text reads the blank behind it, 0.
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
    if (p.pos >= p.lung) return wholeText;
    c = p.text[p.pos];
    if (c == ')') return !wholeText;
    if (!isOperator(c)) return false;  // a term touching the one before it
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
  std::memcpy(f.terms + f.termCount, list.terms, sizeof(CompiledTerm) * list.count);
  f.termCount += list.count;
  return f.groupCount++;
}

// The name written before a '(' (empty for a plain group).
const char* const kNames[] = {"", "ln", "tan", "sen", "cos", "rad"};

// A group at p.pos: an optional name, '(', the inside, ')'.
int parseGroup(Parser& p) {
  int open = p.pos;
  while (open < p.lung && p.text[open] >= 'a' && p.text[open] <= 'z') ++open;
  if (open >= p.lung || p.text[open] != '(') return -1;
  // The name as the reduction recognises it, which must be the whole name.
  int function = contrArg(open, p.text);
  const char* name = kNames[function];
  int nameLength = static_cast<int>(std::strlen(name));
  if (open - p.pos != nameLength || std::memcmp(p.text + p.pos, name, nameLength) != 0) return -1;

  p.pos = open + 1;
  TermList list;
  if (!parseSequence(p, list, false)) return -1;
  ++p.pos;  // the ')'
  return appendGroup(p.f, list, function);
}

// The value of a term that is not 'x': its number, or the reading of the
// value field of its group.
double termValue(const CompiledTerm& term, const double* fieldValues) {
  return term.kind == kTermGroup ? fieldValues[term.group] : term.number;
}

// The value a term gives when it replaces the running value. A negative
// field is read there as the operator '-' working on the running value 0
// and its digits, so a field "-0" gives +0.
float replacingValue(const CompiledTerm& term, const double* fieldValues) {
  float value = static_cast<float>(termValue(term, fieldValues));
  return value == 0 ? 0.0f : value;
}

}  // namespace

void compileFunction(const char* funzione, int lung, CompiledFunction& f) {
  f = CompiledFunction{};
  std::memcpy(f.funzione, funzione, kTextSize);
  f.lung = lung;
  if (lung < 1 || lung > kTextSize) return;
  for (int i = 0; i + 1 < lung; ++i) {
    if ((funzione[i] == 'x' || funzione[i] == ')') && funzione[i + 1] == '(') return;
  }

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

int evaluateCompiled(const CompiledFunction& f, float x, float& value) {
  if (f.textual) return evaluateText(f.funzione, f.lung, x, value);
  value = 0;
  double fieldValues[kMaxGroups + 1];
  float accum = 0;
  const int top = f.groupCount - 1;
  for (int g = 0; g <= top; ++g) {
    const CompiledGroup& group = f.groups[g];
    accum = 0;
    const CompiledTerm* term = f.terms + group.firstTerm;
    const CompiledTerm* end = term + group.termCount;
    for (; term != end; ++term) {
      if (term->op != 0) {
        accum = operate(term->op, accum, termValue(*term, fieldValues));
      } else if (term->kind == kTermX) {
        accum = x;
      } else {
        accum = replacingValue(*term, fieldValues);
      }
      if (!std::isfinite(accum)) return 1;
    }
    if (group.function != kNoName && !applyFunction(group.function, accum)) return 1;
    if (g < top) fieldValues[g] = fieldReadingDouble(accum);
  }
  if (f.rereadTop) {
    // The closing pass reads the field of the first pass and writes it
    // again; a field "-0" reads as 0 - 0.
    accum = static_cast<float>(fieldReadingDouble(accum));
    if (accum == 0) accum = 0;
    if (!std::isfinite(accum)) return 1;
  }
  float result = fieldReadingFloat(accum);
  if (!std::isfinite(result)) return 1;
  value = result;
  return 0;
}

void evaluateCompiledBatch(const CompiledFunction& f, const float* xs, float* values,
                           unsigned char* failed) {
  static const bool vector = vectorBatchAvailable();
  if (vector && !f.textual) return evaluateCompiledBatchVector(f, xs, values, failed);
  evaluateCompiledBatchScalar(f, xs, values, failed);
}

namespace {

// The scalar batch works on this many points at a time: more lanes no
// longer overlap, they only spill.
constexpr int kScalarLanes = 8;
static_assert(kBatch % kScalarLanes == 0);

void evaluateScalarLanes(const CompiledFunction& f, const float* xs, float* values,
                         unsigned char* failed) {
  double fieldValues[kMaxGroups + 1][kScalarLanes];
  float accum[kScalarLanes];
  bool ok[kScalarLanes];
  for (int k = 0; k < kScalarLanes; ++k) ok[k] = true;
  const int top = f.groupCount - 1;
  for (int g = 0; g <= top; ++g) {
    const CompiledGroup& group = f.groups[g];
    for (int k = 0; k < kScalarLanes; ++k) accum[k] = 0;
    const CompiledTerm* term = f.terms + group.firstTerm;
    const CompiledTerm* end = term + group.termCount;
    for (; term != end; ++term) {
      if (term->op != 0) {
        for (int k = 0; k < kScalarLanes; ++k) {
          double n = term->kind == kTermGroup ? fieldValues[term->group][k] : term->number;
          accum[k] = operate(term->op, accum[k], n);
        }
      } else if (term->kind == kTermX) {
        for (int k = 0; k < kScalarLanes; ++k) accum[k] = xs[k];
      } else if (term->kind == kTermGroup) {
        for (int k = 0; k < kScalarLanes; ++k) {
          float value = static_cast<float>(fieldValues[term->group][k]);
          accum[k] = value == 0 ? 0.0f : value;
        }
      } else {
        for (int k = 0; k < kScalarLanes; ++k) accum[k] = static_cast<float>(term->number);
      }
      // A point stops at its first value that is not finite; its lane goes
      // on with 0 so that no later step sees that value.
      for (int k = 0; k < kScalarLanes; ++k) {
        if (!std::isfinite(accum[k])) {
          ok[k] = false;
          accum[k] = 0;
        }
      }
    }
    if (group.function != kNoName) {
      for (int k = 0; k < kScalarLanes; ++k) {
        if (!applyFunction(group.function, accum[k])) {
          ok[k] = false;
          accum[k] = 0;
        }
      }
    }
    if (g < top) {
      for (int k = 0; k < kScalarLanes; ++k)
        fieldValues[g][k] = fieldReadingDouble(accum[k]);
    }
  }
  for (int k = 0; k < kScalarLanes; ++k) {
    float last = accum[k];
    if (f.rereadTop) {
      last = static_cast<float>(fieldReadingDouble(last));
      if (last == 0) last = 0;
      if (!std::isfinite(last)) ok[k] = false, last = 0;
    }
    float result = fieldReadingFloat(last);
    if (!std::isfinite(result)) ok[k] = false;
    failed[k] = !ok[k];
    values[k] = ok[k] ? result : 0.0f;
  }
}

}  // namespace

void evaluateCompiledBatchScalar(const CompiledFunction& f, const float* xs, float* values,
                                 unsigned char* failed) {
  if (f.textual) {
    for (int k = 0; k < kBatch; ++k) failed[k] = evaluateText(f.funzione, f.lung, xs[k], values[k]);
    return;
  }
  for (int k = 0; k < kBatch; k += kScalarLanes)
    evaluateScalarLanes(f, xs + k, values + k, failed + k);
}
