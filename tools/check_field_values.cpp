// Checks the value field computed from the float (fieldReading) against the
// field written and read as text (fieldReadingThroughText: trasNS, then the
// decimal reading) for every finite float. The two long double readings
// must agree bit for bit, the sign of zero included, and so must their
// roundings to double and to float, which the evaluator computes directly,
// one float at a time and, where the processor has it, four to a vector
// register (both ways the vector form can take), alone and a batch of
// registers side by side. It also checks that
// pow(v, 2) is v * v in double, which the vector evaluation relies on.
//
// Usage: check_field_values [FIRST LAST]   (hexadecimal bit patterns)
// Exit status 0 when every float matches, 1 on any mismatch, 2 on a usage
// error.

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <initializer_list>

#include "console/platform_config.h"
#include "evaluator/compiled_batch_vector.h"
#include "evaluator/field_value.h"
#include "evaluator/number_text.h"
#include "tools/float_sweep.h"

namespace {

bool sameBits(long double a, long double b) { return std::memcmp(&a, &b, kExtendedBytes) == 0; }

bool checkPattern(std::uint32_t bits, char* mismatch) {
  float v = std::bit_cast<float>(bits);
  long double computed = fieldReading(v);
  long double throughText = fieldReadingThroughText(v);
  // The two roundings the evaluator uses, computed without long double,
  // against the readers themselves: Cifra on the field as a reduction reads
  // it, and the final decimal reading rounded to float.
  double asDouble = fieldReadingDouble(v);
  float asFloat = fieldReadingFloat(v);
  char work[kWorkSize];
  std::memset(work, ' ', sizeof work);
  trasNS(work, static_cast<double>(v));
  int behind = 0;
  double cifra = Cifra(work, 0, behind);
  // The vector form, with v in every lane.
  static const bool vector = vectorBatchAvailable();
  bool vectorSame = true;
  if (vector) {
    // v in every lane takes the path for lanes that share a binade; v and
    // -v side by side take the general one.
    const float negated = -v;
    char negatedWork[kWorkSize];
    std::memset(negatedWork, ' ', sizeof negatedWork);
    trasNS(negatedWork, static_cast<double>(negated));
    const double negatedCifra = Cifra(negatedWork, 0, behind);
    const float negatedFinal = static_cast<float>(fieldReadingThroughText(negated));
    const float final = static_cast<float>(throughText);
    const float shared[4] = {v, v, v, v};
    const float mixed[4] = {v, negated, v, negated};
    const auto sameLanes = [&](const float* lanes, const double* readings, const float* finals,
                               int count) {
      for (int k = 0; k < count; ++k) {
        const bool isV = std::bit_cast<std::uint32_t>(lanes[k]) == bits;
        vectorSame = vectorSame &&
                     std::bit_cast<std::uint64_t>(readings[k]) ==
                         std::bit_cast<std::uint64_t>(isV ? cifra : negatedCifra) &&
                     std::bit_cast<std::uint32_t>(finals[k]) ==
                         std::bit_cast<std::uint32_t>(isV ? final : negatedFinal);
      }
    };
    for (const float* lanes : {shared, mixed}) {
      double readings[4];
      float finals[4];
      fieldReadingsVector(lanes, readings, finals);
      sameLanes(lanes, readings, finals, 4);
    }
    // A whole batch, read as the batch reads its fields, several registers
    // side by side: the first three quarters of its lanes v, the last v and
    // -v by turns, so that the first registers read side by side share a
    // binade and the last ones share it only in part.
    float batch[kBatch];
    for (int k = 0; k < kBatch; ++k) batch[k] = k < kBatch * 3 / 4 || k % 2 == 0 ? v : negated;
    double batchReadings[kBatch];
    float batchFinals[kBatch];
    fieldReadingsVectorBatch(batch, batchReadings, batchFinals);
    sameLanes(batch, batchReadings, batchFinals, kBatch);
  }
  const double square = static_cast<double>(v) * v;
  const double power = std::pow(static_cast<double>(v), 2.0);
  const bool squareSame =
      std::bit_cast<std::uint64_t>(square) == std::bit_cast<std::uint64_t>(power);
  if (sameBits(computed, throughText) &&
      std::bit_cast<std::uint64_t>(asDouble) == std::bit_cast<std::uint64_t>(cifra) &&
      std::bit_cast<std::uint32_t>(asFloat) ==
          std::bit_cast<std::uint32_t>(static_cast<float>(throughText)) &&
      vectorSame && squareSame)
    return true;

  char field[kWorkSize];
  std::memset(field, ' ', sizeof field);
  trasNS(field, static_cast<double>(v));
  std::snprintf(mismatch, kMismatchTextSize,
                "%.9g: fieldReading %.21Lg, through text %.21Lg, as double %a, as float %a, "
                "field \"%.*s\", vector %s, pow(v, 2) %a against v * v %a",
                static_cast<double>(v), computed, throughText, asDouble,
                static_cast<double>(asFloat), kFieldWidth, field, vectorSame ? "same" : "differs",
                power, square);
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  SweepRange range;
  if (readSweepRange(argc, argv, range) != 0) return 2;
  std::uint64_t mismatches =
      sweepFiniteFloats("fieldReading (scalar and vector) against trasNS and the decimal reading",
                        range, checkPattern);
  return mismatches == 0 ? 0 : 1;
}
