#include "evaluator/compiled_function.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <random>
#include <string>

#include "editor/random_function.h"
#include "evaluator/point_eval.h"

namespace {

struct Outcome {
  int failed;
  std::uint32_t bits;
};

Outcome textual(const char* text, int lung, float x) {
  float value;
  int failed = evaluateText(text, lung, x, value);
  return {failed, std::bit_cast<std::uint32_t>(value)};
}

Outcome compiled(const CompiledFunction& f, float x) {
  float value;
  int failed = evaluateCompiled(f, x, value);
  return {failed, std::bit_cast<std::uint32_t>(value)};
}

CompiledFunction compile(const std::string& text) {
  char funzione[kTextSize];
  azzVet(funzione);
  text.copy(funzione, text.size());
  CompiledFunction f;
  compileFunction(funzione, static_cast<int>(text.size()), f);
  return f;
}

void expectSame(const std::string& text, float x) {
  CompiledFunction f = compile(text);
  Outcome want = textual(f.funzione, f.lung, x);
  Outcome got = compiled(f, x);
  EXPECT_EQ(got.failed, want.failed) << text << " at " << std::hexfloat << x;
  EXPECT_EQ(got.bits, want.bits) << text << " at " << std::hexfloat << x;
}

}  // namespace

TEST(CompiledFunction, HandsTouchingGroupsToTheTextualPath) {
  for (const char* text : {"(x)(x)", "x(x)", "2+x(x+1)", "sen(x)(x)", "((x)(2))"})
    EXPECT_TRUE(compile(text).textual) << text;
  for (const char* text : {"x", "sen(x)+2", "((x+1)*2)", "-(x)", "x^", "cos(ln(x))", "2*(x)"})
    EXPECT_FALSE(compile(text).textual) << text;
}

TEST(CompiledFunction, MatchesTheWorkedExamples) {
  const char* texts[] = {"sen(x)+2", "((x+1)*2)", "x*2+1", "x", "ln(x)", "cos(ln(x))",
                         "2+3*4", "(2*3)+2", "-(x)", "-x", "2*x", "x^", "rad(x-1)",
                         "(x+1)*((x+2)*3)", "((x-1)*2)", "2*ln(x)", "1/x", "tan(x)/(x)",
                         "rad(x)", "x^2", "((x^2)*3)+1", "-(x)*0"};
  const float xs[] = {0.5f, 0.0f, 0.3f, 0.7f, 2.0f, -0.5f, -0.0f, 4.0f, 1e-6f, 3e38f, -3e38f};
  for (const char* text : texts)
    for (float x : xs) expectSame(text, x);
}

TEST(CompiledFunction, NegativeZeroFieldsReadAsZero) {
  // A group worth -0 writes the field "-0", which the text then reads as the
  // operator '-' and the number 0.
  expectSame("(x*0)", -1.0f);
  expectSame("x", -0.0f);
  expectSame("(x*0)*2", -1.0f);
  expectSame("2*(x*0)", -1.0f);
}

TEST(CompiledFunction, EvaluatesTouchingTextsThroughTheText) {
  for (const char* text : {"(x)(x)", "x(x)"})
    for (float x : {0.3f, 0.5f, -2.0f}) expectSame(text, x);
}

// Differential test: random functions the editor accepts, at points from
// ordinary intervals and from arbitrary bit patterns.
TEST(CompiledFunction, AgreesWithTheTextualPathOnRandomFunctions) {
  std::mt19937_64 random(42);
  std::uniform_real_distribution<float> unit(0.0f, 1.0f);
  std::uniform_real_distribution<float> wide(-10.0f, 10.0f);
  int compared = 0;
  int textualTexts = 0;
  for (std::uint64_t seed = 0; compared < 210000; ++seed) {
    char funzione[kTextSize];
    int lung = 0;
    ASSERT_EQ(randomFunction(seed, funzione, lung), 0);
    CompiledFunction f;
    compileFunction(funzione, lung, f);
    textualTexts += f.textual;
    float xs[kBatch];
    Outcome wanted[kBatch];
    for (int k = 0; k < 2 * kBatch; ++k) {
      float x;
      switch (k % 4) {
        case 0: x = unit(random); break;
        case 1: x = wide(random); break;
        case 2: x = std::bit_cast<float>(static_cast<std::uint32_t>(random())); break;
        default: x = static_cast<float>(static_cast<int>(random() % 21) - 10); break;
      }
      xs[k % kBatch] = x;
      Outcome want = textual(funzione, lung, x);
      wanted[k % kBatch] = want;
      Outcome got = compiled(f, x);
      ++compared;
      ASSERT_EQ(got.failed, want.failed)
          << std::string(funzione, lung) << " at " << std::hexfloat << x;
      ASSERT_EQ(got.bits, want.bits) << std::string(funzione, lung) << " at " << std::hexfloat << x;
      if (k % kBatch == kBatch - 1) {
        // The same points evaluated together.
        float values[kBatch];
        unsigned char failed[kBatch];
        evaluateCompiledBatch(f, xs, values, failed);
        for (int b = 0; b < kBatch; ++b) {
          ASSERT_EQ(failed[b], wanted[b].failed)
              << std::string(funzione, lung) << " at " << std::hexfloat << xs[b];
          ASSERT_EQ(std::bit_cast<std::uint32_t>(values[b]), wanted[b].bits)
              << std::string(funzione, lung) << " at " << std::hexfloat << xs[b];
        }
      }
    }
  }
  // Most texts must take the compiled path, or the test proves little.
  EXPECT_LT(textualTexts * 5, compared / (2 * kBatch));
}
