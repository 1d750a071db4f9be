// Checks the value field computed from the float (fieldReading) against the
// field written and read as text (fieldReadingThroughText: writeValueField,
// then the decimal reading) for every finite float. The two long double
// readings must agree bit for bit, the sign of zero included, and so must
// their roundings to double and to float, which the evaluator computes
// directly, one float at a time and, where the processor has it, four to a
// vector register (both ways the vector form can take), alone and a batch of
// registers side by side; the vector form also gives the rounding to double
// and then to float, the float of a field that replaces the running value.
// It also checks that pow(v, 2) is v * v in double, which the vector
// evaluation relies on.
//
// With --vector only the vector readings are checked, against the scalar
// readings fieldReadingDouble, fieldReadingFloat and the float of
// fieldReadingDouble rather than against the text. A full run proves the
// scalar readings equal to the text for every float; as long as the scalar
// code is unchanged, a --vector run then proves a change of the vector code
// without the text's reference conversions, which are nearly all of a full
// run's time.
//
// Usage: check_field_values [--vector] [FIRST LAST]   (hexadecimal bit patterns)
// Exit status 0 when every float matches, 1 on any mismatch, 2 on a usage
// error.

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <initializer_list>

#include "base/platform_config.h"
#include "evaluator/compiled_batch_vector.h"
#include "evaluator/field_readings.h"
#include "evaluator/field_value.h"
#include "evaluator/number_text.h"
#include "tools/float_sweep.h"

namespace {

bool sameBits(long double a, long double b) { return std::memcmp(&a, &b, kExtendedBytes) == 0; }

// What the vector readings of v and of -v must give.
struct ExpectedReadings {
  double reading;
  float final;
  double negatedReading;
  float negatedFinal;
};

bool sameFloat(float a, float b) { return std::bit_cast<std::uint32_t>(a) == std::bit_cast<std::uint32_t>(b); }

// Reads v four to a register (every lane v, then v and -v by turns) and as a
// whole batch; true when every lane gives its expected readings.
bool vectorReadingsMatch(float v, const ExpectedReadings& expected) {
  const std::uint32_t bits = std::bit_cast<std::uint32_t>(v);
  const float negated = -v;
  bool same = true;
  const auto sameLanes = [&](const float* lanes, const double* readings, const float* finals,
                             const float* replacing, int count) {
    for (int k = 0; k < count; ++k) {
      const bool isV = std::bit_cast<std::uint32_t>(lanes[k]) == bits;
      const double reading = isV ? expected.reading : expected.negatedReading;
      same = same &&
             std::bit_cast<std::uint64_t>(readings[k]) == std::bit_cast<std::uint64_t>(reading) &&
             sameFloat(finals[k], isV ? expected.final : expected.negatedFinal) &&
             sameFloat(replacing[k], static_cast<float>(reading));
    }
  };
  // v in every lane takes the path for lanes that share a binade; v and -v
  // side by side take the general one.
  const float shared[4] = {v, v, v, v};
  const float mixed[4] = {v, negated, v, negated};
  for (const float* lanes : {shared, mixed}) {
    double readings[4];
    float finals[4], replacing[4];
    fieldReadingsVector(lanes, {readings, finals, replacing});
    sameLanes(lanes, readings, finals, replacing, 4);
  }
  // A whole batch, read as the batch reads its fields, several registers
  // side by side: the first three quarters of its lanes v, the last v and
  // -v by turns, so that the first registers read side by side share a
  // binade and the last ones share it only in part.
  float batch[kBatch];
  for (int k = 0; k < kBatch; ++k) batch[k] = k < kBatch * 3 / 4 || k % 2 == 0 ? v : negated;
  double batchReadings[kBatch];
  float batchFinals[kBatch], batchReplacing[kBatch];
  fieldReadingsVectorBatch(batch, {batchReadings, batchFinals, batchReplacing});
  sameLanes(batch, batchReadings, batchFinals, batchReplacing, kBatch);
  return same;
}

bool squareIsPower(float v) {
  const double square = static_cast<double>(v) * v;
  const double power = std::pow(static_cast<double>(v), 2.0);
  return std::bit_cast<std::uint64_t>(square) == std::bit_cast<std::uint64_t>(power);
}

// readNumberAt on the field of v, as a reduction reads it.
double numberAtField(float v) {
  char work[kWorkSize];
  std::memset(work, ' ', sizeof work);
  writeValueField(work, static_cast<double>(v));
  int behind = 0;
  return readNumberAt(work, 0, behind);
}

bool checkPattern(std::uint32_t bits, char* mismatch) {
  const float v = std::bit_cast<float>(bits);
  const long double computed = fieldReading(v);
  const long double throughText = fieldReadingThroughText(v);
  // The two roundings the evaluator uses, computed without long double,
  // against the readers themselves: readNumberAt on the field as a reduction
  // reads it, and the final decimal reading rounded to float.
  const double asDouble = fieldReadingDouble(v);
  const float asFloat = fieldReadingFloat(v);
  const double numberReading = numberAtField(v);
  static const bool vector = vectorBatchAvailable();
  bool vectorSame = true;
  if (vector) {
    const ExpectedReadings expected = {numberReading, static_cast<float>(throughText),
                                       numberAtField(-v),
                                       static_cast<float>(fieldReadingThroughText(-v))};
    vectorSame = vectorReadingsMatch(v, expected);
  }
  const bool squareSame = squareIsPower(v);
  if (sameBits(computed, throughText) &&
      std::bit_cast<std::uint64_t>(asDouble) == std::bit_cast<std::uint64_t>(numberReading) &&
      std::bit_cast<std::uint32_t>(asFloat) ==
          std::bit_cast<std::uint32_t>(static_cast<float>(throughText)) &&
      vectorSame && squareSame)
    return true;

  char field[kWorkSize];
  std::memset(field, ' ', sizeof field);
  writeValueField(field, static_cast<double>(v));
  std::snprintf(mismatch, kMismatchTextSize,
                "%.9g: fieldReading %.21Lg, through text %.21Lg, as double %a, as float %a, "
                "field \"%.*s\", vector %s, pow(v, 2) %a against v * v %a",
                static_cast<double>(v), computed, throughText, asDouble,
                static_cast<double>(asFloat), kFieldWidth, field, vectorSame ? "same" : "differs",
                std::pow(static_cast<double>(v), 2.0), static_cast<double>(v) * v);
  return false;
}

// The vector readings against the scalar ones only. The floats are read in
// groups of kBatch consecutive patterns, each group by the call for its
// first pattern, so that every float is read once in each way the vector
// form reads it: four to a register sharing a binade, four to a register of
// both signs (every other lane negated; the negated value is itself a
// pattern of the sweep, whose group reads it in the other sign), a whole
// batch of registers sharing a binade, and a batch whose last registers mix
// the signs. Lanes outside the plain range go to the scalar code, which
// reads them through the text; reading each float a few times rather than
// in every lane of a batch keeps a sweep of all floats short.
bool checkVectorGroup(std::uint32_t bits, char* mismatch) {
  if (bits % kBatch != 0) return true;  // read by its group's first pattern
  float lanes[kBatch], negated[kBatch];
  double expectedReading[kBatch], expectedNegatedReading[kBatch];
  float expectedFinal[kBatch], expectedNegatedFinal[kBatch];
  for (int k = 0; k < kBatch; ++k) {
    lanes[k] = std::bit_cast<float>(bits + static_cast<std::uint32_t>(k));
    negated[k] = -lanes[k];
    const long double reading = fieldReading(lanes[k]);
    expectedReading[k] = static_cast<double>(reading);
    expectedFinal[k] = static_cast<float>(reading);
    // Only the odd lanes are read negated.
    const long double negatedReading = k % 2 == 1 ? fieldReading(negated[k]) : 0.0L;
    expectedNegatedReading[k] = static_cast<double>(negatedReading);
    expectedNegatedFinal[k] = static_cast<float>(negatedReading);
  }
  const auto isNegated = [](bool signsMixed, int k) { return signsMixed && k % 2 == 1; };
  int badLane = -1;
  const auto compare = [&](const double* readings, const float* finals, const float* replacing,
                           int first, int count, bool signsMixed) {
    for (int k = first; k < first + count; ++k) {
      const bool negative = isNegated(signsMixed, k);
      const double reading = negative ? expectedNegatedReading[k] : expectedReading[k];
      const float final = negative ? expectedNegatedFinal[k] : expectedFinal[k];
      if (std::bit_cast<std::uint64_t>(readings[k - first]) != std::bit_cast<std::uint64_t>(reading) ||
          !sameFloat(finals[k - first], final) ||
          !sameFloat(replacing[k - first], static_cast<float>(reading))) {
        if (badLane < 0) badLane = k;
      }
    }
  };
  float input[kBatch];
  double readings[kBatch];
  float finals[kBatch], replacing[kBatch];
  const FieldReadings out{readings, finals, replacing};
  for (bool signsMixed : {false, true}) {
    for (int k = 0; k < kBatch; ++k) input[k] = isNegated(signsMixed, k) ? negated[k] : lanes[k];
    for (int first = 0; first < kBatch; first += 4) {
      fieldReadingsVector(input + first, out);
      compare(readings, finals, replacing, first, 4, signsMixed);
    }
  }
  // The first three quarters of the batch share a binade, the rest mix the
  // signs; then the whole batch shares it.
  for (int k = 0; k < kBatch; ++k) {
    input[k] = k >= kBatch * 3 / 4 && isNegated(true, k) ? negated[k] : lanes[k];
  }
  fieldReadingsVectorBatch(input, out);
  for (int k = 0; k < kBatch; ++k) {
    const bool negative = k >= kBatch * 3 / 4 && isNegated(true, k);
    compare(readings + k, finals + k, replacing + k, k, 1, negative);
  }
  fieldReadingsVectorBatch(lanes, out);
  compare(readings, finals, replacing, 0, kBatch, false);

  bool squaresSame = true;
  for (float v : lanes) squaresSame = squaresSame && squareIsPower(v);
  if (badLane < 0 && squaresSame) return true;
  const float v = lanes[badLane < 0 ? 0 : badLane];
  std::snprintf(mismatch, kMismatchTextSize,
                "group of %.9g: %s%.9g (scalar readings %a and %a)",
                static_cast<double>(lanes[0]),
                badLane < 0 ? "pow(v, 2) differs from v * v for a float of the group; first lane "
                            : "vector readings differ at (or at the negation of) ",
                static_cast<double>(v), static_cast<double>(fieldReading(v)),
                static_cast<double>(static_cast<float>(fieldReading(v))));
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  const bool vectorOnly = argc > 1 && std::strcmp(argv[1], "--vector") == 0;
  if (vectorOnly) {
    if (!vectorBatchAvailable()) {
      std::fprintf(stderr, "%s: --vector: this processor has no vector batch\n", argv[0]);
      return 2;
    }
    argv[1] = argv[0];
    --argc;
    ++argv;
  }
  SweepRange range;
  if (readSweepRange(argc, argv, range) != 0) return 2;
  if (vectorOnly) {  // whole groups
    range.first -= range.first % kBatch;
    range.last |= kBatch - 1;
  }
  std::uint64_t mismatches =
      vectorOnly
          ? sweepFiniteFloats("vector field readings against the scalar readings", range,
                              checkVectorGroup)
          : sweepFiniteFloats(
                "fieldReading (scalar and vector) against writeValueField and the decimal reading",
                range, checkPattern);
  return mismatches == 0 ? 0 : 1;
}
