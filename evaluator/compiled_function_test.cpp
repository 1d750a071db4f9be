#include "evaluator/compiled_evaluation.h"

#include <gtest/gtest.h>

#include <bit>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "evaluator/compiled_batch_vector.h"
#include "evaluator/field_value.h"
#include "evaluator/point_eval.h"
#include "testing/compiled_text.h"
#include "testing/named_function_arguments.h"
#include "testing/random_function.h"

namespace {

struct Outcome {
  int failed;
  std::uint32_t bits;
};

Outcome textual(const char* text, int length, float x) {
  float value;
  int failed = evaluateText(text, length, x, value);
  return {failed, std::bit_cast<std::uint32_t>(value)};
}

Outcome compiled(const CompiledFunction& f, float x) {
  float value;
  int failed = evaluateCompiled(f, x, value);
  return {failed, std::bit_cast<std::uint32_t>(value)};
}

CompiledFunction compile(const std::string& text) { return compiledFromText(text); }

void expectSame(const std::string& text, float x) {
  CompiledFunction f = compile(text);
  Outcome want = textual(f.funzione, f.lung, x);
  Outcome got = compiled(f, x);
  EXPECT_EQ(got.failed, want.failed) << text << " at " << std::hexfloat << x;
  EXPECT_EQ(got.bits, want.bits) << text << " at " << std::hexfloat << x;
}

// The batch evaluations of xs[0..kBatch-1]: the one the run uses, and the
// scalar and vector ones it chooses between.
using BatchEvaluation = void (*)(const CompiledFunction&, const float*, float*, unsigned char*);

std::vector<BatchEvaluation> batchEvaluations(const CompiledFunction& f) {
  std::vector<BatchEvaluation> evaluations{evaluateCompiledBatch, evaluateCompiledBatchScalar};
  if (vectorBatchAvailable() && !f.textual) evaluations.push_back(evaluateCompiledBatchVector);
  return evaluations;
}

// Every batch evaluation of xs gives the textual path's outcomes, wanted.
void expectSameBatches(const CompiledFunction& f, const float* xs, const Outcome* wanted) {
  const std::string text(f.funzione, f.lung);
  for (BatchEvaluation evaluate : batchEvaluations(f)) {
    float values[kBatch];
    unsigned char failed[kBatch];
    evaluate(f, xs, values, failed);
    for (int k = 0; k < kBatch; ++k) {
      const Outcome& want = wanted[k];
      ASSERT_EQ(failed[k], want.failed) << text << " at " << std::hexfloat << xs[k];
      ASSERT_EQ(std::bit_cast<std::uint32_t>(values[k]), want.bits)
          << text << " at " << std::hexfloat << xs[k];
    }
  }
}

}  // namespace

TEST(CompiledFunction, CompilesEveryShapeTheEditorBuilds) {
  for (const char* text : {"x", "sen(x)+2", "((x+1)*2)", "-(x)", "x^2", "cos(ln(x))", "2*(x)",
                           "(x)*(x)", "+2", "x^(x)", "((x)-(2))", "1/(x)+sen((x))"})
    EXPECT_FALSE(compile(text).textual) << text;
  // Shapes the editor refuses are left to the textual path: an operand
  // touching what is before it, an 'x' after an operator, an operator with
  // no operand.
  for (const char* text : {"2(x)", "xsen(x)", "(x)ln(x)", "(x)2", "x(x)", "(x)(x)", "2*x", "-x",
                           "x^", "(x^)", "x+"})
    EXPECT_TRUE(compile(text).textual) << text;
}

TEST(CompiledFunction, MatchesTheWorkedExamples) {
  const char* texts[] = {"sen(x)+2", "((x+1)*2)", "x*2+1", "x", "ln(x)", "cos(ln(x))",
                         "2+3*4", "(2*3)+2", "-(x)", "2*(x)", "x^(x)", "rad(x-1)",
                         "(x+1)*((x+2)*3)", "((x-1)*2)", "2*ln(x)", "1/(x)", "tan(x)/(x)",
                         "rad(x)", "x^2", "((x^2)*3)+1", "-(x)*0", "((x+9))", "(x)", "(x)*(x)",
                         "((x+9)*(x))", "(x)-((x+9))"};
  // The largest floats write the field "3.403e+38", whose reading is beyond
  // the float range.
  const float xs[] = {0.5f, 0.0f, 0.3f, 0.7f,   2.0f,   -0.5f,     -0.0f,
                      4.0f, 1e-6f, 3e38f, -3e38f, FLT_MAX, -FLT_MAX, 3.4025e38f};
  constexpr int kPoints = sizeof xs / sizeof xs[0];
  float batch[kBatch];
  for (int k = 0; k < kBatch; ++k) batch[k] = xs[k % kPoints];
  for (const char* text : texts) {
    for (float x : xs) expectSame(text, x);
    CompiledFunction f = compile(text);
    Outcome wanted[kBatch];
    for (int k = 0; k < kBatch; ++k) wanted[k] = textual(f.funzione, f.lung, batch[k]);
    expectSameBatches(f, batch, wanted);
  }
}

// The named functions at the arguments where their vector forms hand lanes
// to the scalar code or come closest to it, alone and inside larger texts,
// in batches that put those lanes beside ordinary ones in one register.
TEST(CompiledFunction, NamedFunctionsAgreeAtTheirHardArguments) {
  int count = 0;
  const float* hard = namedFunctionArguments(count);
  const char* texts[] = {"sen(x)",     "cos(x)",       "tan(x)",     "ln(x)",
                         "rad(x)",     "sen(x)+2",     "2*cos(x)",   "ln(tan(x))",
                         "rad(x*(x))", "rad(x*(x))-1", "tan(x*3)+1", "cos(sen(x))"};
  for (const char* text : texts) {
    CompiledFunction f = compile(text);
    ASSERT_FALSE(f.textual) << text;
    for (int first = 0; first < count; first += kBatch / 2) {
      float xs[kBatch];
      Outcome wanted[kBatch];
      for (int k = 0; k < kBatch; ++k) {
        xs[k] = k % 2 == 0 ? hard[(first + k / 2) % count] : 0.375f * static_cast<float>(k);
        wanted[k] = textual(f.funzione, f.lung, xs[k]);
      }
      expectSameBatches(f, xs, wanted);
      if (HasFatalFailure()) return;
    }
  }
}

// Operations whose result rounded to double lies on a midpoint between two
// floats while the exact result does not, so that rounding the double to
// float gives another float than the 64-bit result the text rounds (each
// case's first operation is checked to be such), and sums that are exactly
// a midpoint, where the double is right. A sum shows its error in r - a
// where |a| >= |b| and in r - b where |b| >= |a|: there are cases of both. The operands are numbers of the text or the field
// of (x+1). One point at a time, and in batches beside ordinary lanes of
// the same register.
TEST(CompiledFunction, OperationsNextToAFloatMidpointAgree) {
  struct Case {
    const char* text;
    char op;
    double n;   // the number operand, or 0 for the field of (x+1)
    float x;
    bool hard;  // the double rounded to float is not the text's float
  };
  const Case cases[] = {
      {"(x+16777217)", '+', 16777217.0, 0x1p-30f, true},
      {"(x-16777217)", '-', 16777217.0, -0x1p-30f, true},
      // 2^60 + 2^36 + 1, then back into the plain range of the field.
      {"(x+68719476737-1152921504606846976/1024)", '+', 68719476737.0, 0x1p60f, true},
      {"(x+16777217)", '+', 16777217.0, 0.0f, false},           // exactly the midpoint
      {"(x+1)", '+', 1.0, 0x1p-24f, false},                     // exactly the midpoint
      {"x*(x+1)", '*', 0.0, 0x1.05c89ap+0f, true},
      {"x*(x+1)", '*', 0.0, 0x1.312dp+0f, true},
      {"x/(x+1)", '/', 0.0, 0x1.3d70a4p+0f, true},
  };
  for (const Case& c : cases) {
    const double n = c.n != 0 ? c.n : fieldReadingDouble(static_cast<float>(c.x + 1.0L));
    const long double a = c.x;
    const long double exact = c.op == '+' ? a + n : c.op == '-' ? a - n : c.op == '*' ? a * n : a / n;
    const double rounded = c.op == '+'   ? c.x + n
                           : c.op == '-' ? c.x - n
                           : c.op == '*' ? c.x * n
                                         : c.x / n;
    EXPECT_EQ(static_cast<float>(rounded) != static_cast<float>(exact), c.hard)
        << c.text << " at " << std::hexfloat << c.x;
    expectSame(c.text, c.x);
    CompiledFunction f = compile(c.text);
    ASSERT_FALSE(f.textual) << c.text;
    float xs[kBatch];
    Outcome wanted[kBatch];
    for (int k = 0; k < kBatch; ++k) {
      xs[k] = k % 2 == 0 ? c.x : 0.25f * static_cast<float>(k);
      wanted[k] = textual(f.funzione, f.lung, xs[k]);
    }
    expectSameBatches(f, xs, wanted);
  }
}

TEST(CompiledFunction, NegativeZeroFieldsReadAsZero) {
  // A group worth -0 writes the field "-0", which the text then reads as the
  // operator '-' and the number 0.
  expectSame("(x*0)", -1.0f);
  expectSame("x", -0.0f);
  expectSame("(x*0)*2", -1.0f);
  expectSame("2*(x*0)", -1.0f);
}

// Differential test: random functions the editor accepts, at points from
// ordinary intervals and from arbitrary bit patterns, mixed in one batch,
// and at points that walk a short interval as an integration run does.
TEST(CompiledFunction, AgreesWithTheTextualPathOnRandomFunctions) {
  std::mt19937_64 random(42);
  std::uniform_real_distribution<float> unit(0.0f, 1.0f);
  std::uniform_real_distribution<float> wide(-10.0f, 10.0f);
  std::uniform_real_distribution<float> stepExponent(-20.0f, -4.0f);
  int compared = 0;
  int textualTexts = 0;
  for (std::uint64_t seed = 0; compared < 420000; ++seed) {
    char funzione[kTextSize];
    int length = 0;
    ASSERT_EQ(randomFunction(seed, funzione, length), 0);
    CompiledFunction f;
    compileFunction(funzione, length, f);
    textualTexts += f.textual;
    float xs[kBatch];
    Outcome wanted[kBatch];
    const bool walk = seed % 2 == 1;
    const float step = std::exp2(stepExponent(random));
    float x = wide(random);
    for (int k = 0; k < kBatch; ++k) {
      if (walk) {
        x += step;
      } else {
        switch (k % 4) {
          case 0: x = unit(random); break;
          case 1: x = wide(random); break;
          case 2: x = std::bit_cast<float>(static_cast<std::uint32_t>(random())); break;
          default: x = static_cast<float>(static_cast<int>(random() % 21) - 10); break;
        }
      }
      xs[k] = x;
      Outcome want = textual(funzione, length, x);
      wanted[k] = want;
      Outcome got = compiled(f, x);
      ++compared;
      ASSERT_EQ(got.failed, want.failed)
          << std::string(funzione, length) << " at " << std::hexfloat << x;
      ASSERT_EQ(got.bits, want.bits) << std::string(funzione, length) << " at " << std::hexfloat << x;
    }
    expectSameBatches(f, xs, wanted);
    if (HasFatalFailure()) return;
  }
  // Every text the editor builds takes the compiled path.
  EXPECT_EQ(textualTexts, 0);
}
