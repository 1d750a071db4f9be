#include "evaluator/compiled_function.h"

#include <cstring>

#include "base/characters.h"
#include "base/number_reading.h"
#include "evaluator/group_scan.h"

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
