#include "dialogue/point_value.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>
#include <string>

#include "evaluator/text.h"
#include "testing/random_function.h"
#include "testing/scripted_console.h"

namespace {

const char* const kFailureOutput =
    "Si \xC3\xA8 verificato un errore durante i calcoli.Controllare la funzione e {a,b}\n[KEY]";

// Points of every kind: ordinary ones, 0 and whole numbers, tiny and huge
// magnitudes that travel in exponent fields, and arbitrary finite floats.
float randomPoint(std::mt19937_64& generator) {
  switch (generator() % 5) {
    case 0: return std::uniform_real_distribution<float>(-10.0f, 10.0f)(generator);
    case 1: return static_cast<float>(static_cast<int>(generator() % 7) - 3);
    case 2: {
      const float magnitude = std::pow(10.0f, std::uniform_real_distribution<float>(-12.0f, 12.0f)(generator));
      return generator() % 2 ? magnitude : -magnitude;
    }
    case 3: return std::uniform_real_distribution<float>(0.0f, 1.0f)(generator);
    default: {
      float v;
      do {
        v = std::bit_cast<float>(static_cast<std::uint32_t>(generator()));
      } while (!std::isfinite(v));
      return v;
    }
  }
}

// Over many texts the editor accepts and points of every kind, fx ends with
// a finite value and no output, or with exactly the failure report and 0;
// it never changes the caller's text and gives the same bits when called
// again. The sanitizer build checks that it stays inside its buffers.
TEST(FxProperty, EndsFiniteOrOnTheFailurePathForEditorTexts) {
  std::mt19937_64 generator(0x5eed2026);
  int finite = 0;
  int failed = 0;
  for (std::uint64_t seed = 1; seed <= 4000; ++seed) {
    char funzione[kTextSize];
    int lung = -1;
    ASSERT_EQ(randomFunction(seed, funzione, lung), 0);
    char before[kTextSize];
    std::memcpy(before, funzione, kTextSize);
    const int lungBefore = lung;
    SCOPED_TRACE(std::string(funzione, lung));

    for (int point = 0; point < 8; ++point) {
      const float x = randomPoint(generator);
      SCOPED_TRACE(x);
      ScriptedConsole console("", 2);
      const float first = fx(console, funzione, lung, x);
      const std::string report = console.output();
      const float second = fx(console, funzione, lung, x);

      ASSERT_EQ(std::bit_cast<std::uint32_t>(first), std::bit_cast<std::uint32_t>(second));
      ASSERT_EQ(console.output(), report + report);
      ASSERT_TRUE(std::isfinite(first));
      if (report.empty()) {
        ++finite;
      } else {
        ASSERT_EQ(report, kFailureOutput);
        ASSERT_EQ(std::bit_cast<std::uint32_t>(first), 0u);
        ++failed;
      }
      ASSERT_EQ(std::memcmp(funzione, before, kTextSize), 0);
      ASSERT_EQ(lung, lungBefore);
    }
  }
  // Both outcomes must be well represented for the property to mean much.
  EXPECT_GT(finite, 8000);
  EXPECT_GT(failed, 1000);
}

}  // namespace
