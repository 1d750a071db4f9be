#include "evaluator/field_value.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>

#include "base/platform_config.h"
#include "evaluator/compiled_batch_vector.h"
#include "evaluator/field_readings.h"

namespace {

bool sameBits(long double a, long double b) { return std::memcmp(&a, &b, kExtendedBytes) == 0; }

void expectSameReading(float v) {
  long double fast = fieldReading(v);
  long double text = fieldReadingThroughText(v);
  EXPECT_TRUE(sameBits(fast, text)) << std::hexfloat << v << ": " << fast << " vs " << text;
  EXPECT_EQ(std::bit_cast<std::uint64_t>(fieldReadingDouble(v)),
            std::bit_cast<std::uint64_t>(static_cast<double>(text)))
      << std::hexfloat << v;
  EXPECT_EQ(std::bit_cast<std::uint32_t>(fieldReadingFloat(v)),
            std::bit_cast<std::uint32_t>(static_cast<float>(text)))
      << std::hexfloat << v;
}

// The vector form on four floats at once, lane by lane against the text.
void expectSameVectorReadings(const float* v) {
  if (!vectorBatchAvailable()) return;
  double readings[4];
  float finals[4], replacing[4];
  fieldReadingsVector(v, {readings, finals, replacing});
  for (int k = 0; k < 4; ++k) {
    long double text = fieldReadingThroughText(v[k]);
    EXPECT_EQ(std::bit_cast<std::uint64_t>(readings[k]),
              std::bit_cast<std::uint64_t>(static_cast<double>(text)))
        << std::hexfloat << v[k] << " in lane " << k;
    EXPECT_EQ(std::bit_cast<std::uint32_t>(finals[k]),
              std::bit_cast<std::uint32_t>(static_cast<float>(text)))
        << std::hexfloat << v[k] << " in lane " << k;
    EXPECT_EQ(std::bit_cast<std::uint32_t>(replacing[k]),
              std::bit_cast<std::uint32_t>(static_cast<float>(static_cast<double>(text))))
        << std::hexfloat << v[k] << " in lane " << k << ", replacing";
  }
}

// A batch's floats read as the batch reads its fields, lane by lane
// against the text.
void expectSameBatchReadings(const float* v) {
  if (!vectorBatchAvailable()) return;
  double readings[kBatch];
  float finals[kBatch], replacing[kBatch];
  fieldReadingsVectorBatch(v, {readings, finals, replacing});
  for (int k = 0; k < kBatch; ++k) {
    long double text = fieldReadingThroughText(v[k]);
    EXPECT_EQ(std::bit_cast<std::uint64_t>(readings[k]),
              std::bit_cast<std::uint64_t>(static_cast<double>(text)))
        << std::hexfloat << v[k] << " in lane " << k << " of a batch";
    EXPECT_EQ(std::bit_cast<std::uint32_t>(finals[k]),
              std::bit_cast<std::uint32_t>(static_cast<float>(text)))
        << std::hexfloat << v[k] << " in lane " << k << " of a batch";
    EXPECT_EQ(std::bit_cast<std::uint32_t>(replacing[k]),
              std::bit_cast<std::uint32_t>(static_cast<float>(static_cast<double>(text))))
        << std::hexfloat << v[k] << " in lane " << k << " of a batch, replacing";
  }
}

// One float, and its neighbours, one at a time and in vector registers:
// lanes of one binade take another path than mixed lanes, and registers
// side by side another than one alone.
void expectSameEverywhere(float v) {
  expectSameReading(v);
  const float mixed[4] = {v, -v, std::nextafter(v, 0.0f), std::nextafter(v, 2 * v)};
  expectSameVectorReadings(mixed);
  const float shared[4] = {v, v, v, v};
  expectSameVectorReadings(shared);
  float batch[kBatch];
  for (int k = 0; k < kBatch; ++k) batch[k] = k < kBatch * 3 / 4 ? v : mixed[k % 4];
  expectSameBatchReadings(batch);
}

}  // namespace

TEST(FieldReading, ReadsWhatTheFieldTextSays) {
  struct Case {
    float v;
    long double reading;  // the decimal reading of the field text
  };
  const Case cases[] = {
      {0.5f, 0.5L},
      {2.0f, 2.0L},
      {0.47942555f, 0.4794255L},      // "0.47942555" cut to "0.4794255"
      {-0.7f, -0.699999L},            // "-0.699999988" cut to "-0.699999"
      {2.47942543f, 2.4794254L},
      {123456789.0f, 123456792.0L},   // the float nearest, all nine digits kept
      {12345678.0f, 12345678.0L},
      {0.000123456f, 0.0001234L},
      {-12345678.0f, -12345678.0L},
      {1.5f, 1.5L},
      {100.0f, 100.0L},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(fieldReading(c.v), c.reading) << c.v;
    expectSameEverywhere(c.v);
  }
  EXPECT_TRUE(std::signbit(fieldReading(-0.0f)));
  EXPECT_EQ(fieldReading(0.0f), 0.0L);
}

TEST(FieldReading, AgreesWithTheTextAtTheEdgesOfThePlainRange) {
  const float edges[] = {0.0001f, 0.00010001f, 9.9999e-5f, 999999936.0f, 1e9f, 1.0000001e9f,
                         99999992.0f, 1e8f, -99999992.0f, -1e8f, -0.0001f, 1e-5f, 1.0f,
                         0.99999994f, 9.999999f, 10.0f, std::numeric_limits<float>::max(),
                         std::numeric_limits<float>::min(),
                         std::numeric_limits<float>::denorm_min(), 3.4025e38f};
  for (float v : edges) {
    expectSameReading(v);
    expectSameReading(-v);
    expectSameReading(std::nextafter(v, 0.0f));
    expectSameReading(std::nextafter(v, 2 * v));
    expectSameEverywhere(v);
  }
  // The binades around the lowest plain exponent, which the vector form
  // leaves to the scalar code, and the power-of-ten boundaries.
  for (float decade = 1e-5f; decade < 2e9f; decade *= 10) {
    for (float v : {decade, std::nextafter(decade, 0.0f), decade * 0.9999999f, decade * 1.0000001f})
      expectSameEverywhere(v);
  }
}

TEST(FieldReading, AgreesWithTheTextOverRandomFloats) {
  std::mt19937_64 random(20261222);
  for (int i = 0; i < 300000; ++i) {
    float v = std::bit_cast<float>(static_cast<std::uint32_t>(random()));
    if (!std::isfinite(v)) continue;
    expectSameReading(v);
    if (HasFailure()) return;
  }
  // Ordinary magnitudes, where integrations spend their time.
  std::uniform_real_distribution<float> ordinary(-1000.0f, 1000.0f);
  for (int i = 0; i < 300000; ++i) {
    expectSameReading(ordinary(random));
    if (HasFailure()) return;
  }
  // Four different floats to a vector register, of any binades and of one.
  for (int i = 0; i < 100000; ++i) {
    float near = ordinary(random);
    const float walk[4] = {near, std::nextafter(near, 0.0f), near * 0.9999f, near * 1.0001f};
    expectSameVectorReadings(walk);
    float lanes[4];
    for (float& v : lanes) {
      v = i % 2 ? ordinary(random) : std::bit_cast<float>(static_cast<std::uint32_t>(random()));
      if (!std::isfinite(v)) v = 1.0f;
    }
    expectSameVectorReadings(lanes);
    if (HasFailure()) return;
  }
}
