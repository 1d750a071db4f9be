#include "evaluator/reduction.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "evaluator/number_text.h"

namespace {

// The working copy of an evaluation: a text in a kWorkSize buffer whose rest
// holds a mark, so a pass that writes beyond the new length shows.
struct WorkingCopy {
  char chars[kWorkSize];
  int length;
  explicit WorkingCopy(const std::string& text) : length(static_cast<int>(text.size())) {
    std::memset(chars, '@', sizeof chars);
    text.copy(chars, text.size());
  }
  std::string text() const { return std::string(chars, length); }
};

struct Pass {
  std::string after;  // '#' is the filler of a value field
  int result;
  bool closingPassAsked;
};

struct PassCase {
  const char* text;
  float x;
  std::vector<Pass> passes;
};

TEST(ReductionPass, RewritesTheTextPassByPass) {
  const PassCase cases[] = {
      {"sen(x)+2", 0.5f, {{"0.4794255+2", 1, true}, {"2.4794254", 0, true}}},
      {"((x+1)*2)",
       0.5f,
       {{"(1.5######*2)", 1, false},
        {"3########", 1, true},
        {"3########", 0, true}}},
      // x + 1 at the float 0.300000012 is a tie that goes to the even 1.29999995.
      {"((x+1)*2)",
       0.3f,
       {{"(1.2999999*2)", 1, false},
        {"2.5999999", 1, true},
        {"2.5999999", 0, true}}},
      {"x*2+1", 0.3f, {{"1.6000000", 1, true}, {"1.6000000", 0, true}}},
      // Read back as the float 0.479425490, the field is written one digit lower.
      {"sen(x)", 0.5f, {{"0.4794255", 1, true}, {"0.4794254", 0, true}}},
      {"(x+1)*((x+2)*3)",
       0.5f,
       {{"(x+1)*(2.5######*3)", 1, false},
        {"1.5######*(2.5######*3)", 1, false},
        {"1.5######*7.5######", 1, true},
        {"11.25####", 0, true}}},
      {"-(x)", 0.5f, {{"-0.5######", 1, true}, {"-0.5#####", 0, true}}},
      {"ln(x)", 0.5f, {{"-0.693147", 1, true}, {"-0.693147", 0, true}}},
      {"2*ln(x)", 0.5f, {{"2*-0.693147", 1, true}, {"-1.386294", 0, true}}},
      {"cos(ln(x))",
       0.5f,
       {{"cos(-0.693147)", 1, false},
        {"0.7692390", 1, true},
        {"0.7692390", 0, true}}},
      {"((x-1)*2)",
       0.5f,
       {{"(-0.5#####*2)", 1, false},
        {"-1#######", 1, true},
        {"-1#######", 0, true}}},
      {"2+3*4", 0.0f, {{"20#######", 1, true}, {"20#######", 0, true}}},
      {"(2*3)+2", 0.0f, {{"6########+2", 1, true}, {"8########", 0, true}}},
      // Tiny values travel in exponent fields, whose exponent the next pass reads.
      {"(x)*2", 1e-6f, {{"1.000e-06*2", 1, true}, {"2.000e-06", 0, true}}},
      {"(x)+1", -123456789.0f, {{"-1.23e+08+1", 1, true}, {"-1.23e+08", 0, true}}},
      // Texts the editor refuses, read by the same rules: touching fields run
      // into one number text, a field after 'x' replaces the running value,
      // and the number text after an operator may be the letter x or the
      // blank behind the text, both read as 0.
      {"(x)(x)",
       0.3f,
       {{"0.3000000(x)", 1, false},
        {"0.30000000.3000000", 1, true},
        {"0.3000000", 0, true}}},
      {"(x)(x)",
       0.5f,
       {{"0.5######(x)", 1, false},
        {"0.5######0.5######", 1, true},
        {"0.5######", 0, true}}},
      {"x(x)", 0.25f, {{"x0.25#####", 1, true}, {"0.25#####", 0, true}}},
      {"x^", 0.5f, {{"1########", 1, true}, {"1########", 0, true}}},
      {"-x", 0.5f, {{"0########", 1, true}, {"0########", 0, true}}},
  };
  for (const PassCase& c : cases) {
    SCOPED_TRACE(std::string(c.text) + " at " + std::to_string(c.x));
    WorkingCopy copy(c.text);
    bool failed = false;
    bool closingPassAsked = false;
    for (const Pass& p : c.passes) {
      SCOPED_TRACE(p.after);
      const int result = reductionPass(failed, copy.chars, copy.length, c.x, closingPassAsked);
      EXPECT_EQ(copy.text(), p.after);
      EXPECT_EQ(result, p.result);
      EXPECT_EQ(closingPassAsked, p.closingPassAsked);
      EXPECT_FALSE(failed);
    }
  }
}

struct FailureCase {
  const char* text;
  float x;
  int result;  // the depth of the unchanged text, at least 1
};

// Each of these fails the pass: failed is set, and the text and its length
// stay as they were.
TEST(ReductionPass, RefusedOrNonFiniteValuesFailAndLeaveTheText) {
  const FailureCase cases[] = {
      {"rad(x)", 0.0f, 1},
      {"rad(x-1)", 0.5f, 1},
      {"2*(rad(x-1))", 0.5f, 2},
      {"1/0", 0.0f, 1},                                          // division by zero
      {"0/0", 0.0f, 1},                                          // no value at all
      {"ln(x)", 0.0f, 1},                                        // log 0
      {"ln(x-1)", 0.5f, 1},                                      // log of a negative value
      {"-2^0.5", 0.0f, 1},                                       // a power without real value
      {"9999999999*9999999999*9999999999*9999999999", 0.0f, 1},  // beyond the float range
      {"10000000000000000000000000000000000000000", 0.0f, 1},    // a number beyond it
      {"3.403e+38", 0.0f, 1},  // the field of the largest floats reads back beyond it
  };
  for (const FailureCase& c : cases) {
    SCOPED_TRACE(c.text);
    WorkingCopy copy(c.text);
    const WorkingCopy before = copy;
    bool failed = false;
    bool closingPassAsked = false;
    EXPECT_EQ(reductionPass(failed, copy.chars, copy.length, c.x, closingPassAsked), c.result);
    EXPECT_TRUE(failed);
    EXPECT_EQ(std::memcmp(copy.chars, before.chars, kWorkSize), 0);
    EXPECT_EQ(copy.length, before.length);
  }
}

TEST(ReductionPass, AFiniteResultOfAnOperandBeyondTheFloatRangeIsNoFault) {
  WorkingCopy copy("0*10000000000000000000000000000000000000000");
  bool failed = false;
  bool closingPassAsked = false;
  EXPECT_EQ(reductionPass(failed, copy.chars, copy.length, 0.0f, closingPassAsked), 1);
  EXPECT_FALSE(failed);
  EXPECT_EQ(copy.text(), "0########");
}

TEST(ReductionPass, NeverClearsFailed) {
  WorkingCopy copy("x+1");
  bool failed = true;
  bool closingPassAsked = false;
  reductionPass(failed, copy.chars, copy.length, 0.5f, closingPassAsked);
  EXPECT_TRUE(failed);
  EXPECT_EQ(copy.text(), "x+1");
}

TEST(SpliceValueField, ReplacesTheStretchAndMovesTheRestBehindTheField) {
  struct SpliceCase {
    const char* text;
    float value;
    int open;
    int close;
    const char* after;
  };
  const SpliceCase cases[] = {
      {"sen(x)+2", 0.479425549f, 0, 5, "0.4794255+2"},        // 6 characters grow to 9
      {"2+(12345*678)*3", 8369910.0f, 2, 12, "2+8369910##*3"},  // 11 shrink to 9
      {"1+(x)", 0.5f, 2, 4, "1+0.5######"},                      // nothing behind the stretch
  };
  for (const SpliceCase& c : cases) {
    SCOPED_TRACE(c.text);
    WorkingCopy copy(c.text);
    spliceValueField(copy.chars, c.value, c.open, c.close, copy.length);
    EXPECT_EQ(copy.text(), c.after);
  }
}

}  // namespace
