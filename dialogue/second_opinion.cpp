#include "dialogue/second_opinion.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "dialogue/abscissae.h"
#include "dialogue/parallel_points.h"

namespace {

// A running sum with Neumaier's compensation: what each addition rounds
// away is kept apart and added at the end, so the order of the values and
// their number hardly matter.
struct CompensatedSum {
  long double sum = 0;
  long double compensation = 0;
  long double value() const { return sum + compensation; }
};

// Hot: one pass over every value of the block (measured with the
// second-opinion benchmark in bench/, 10,000,000 points).
void addValues(CompensatedSum& total, const float* values, int count) {
  long double sum = total.sum;
  long double compensation = total.compensation;
  for (int k = 0; k < count; ++k) {
    const long double v = values[k];
    const long double t = sum + v;
    if (std::fabs(sum) >= std::fabs(v)) {
      compensation += (sum - t) + v;
    } else {
      compensation += (v - t) + sum;
    }
    sum = t;
  }
  total.sum = sum;
  total.compensation = compensation;
}

}  // namespace

void formSecondOpinion(const CompiledFunction& f, float a, float b, long double parts, float passo,
                       SecondOpinion& out) {
  out = SecondOpinion{};
  out.faithfulAbscissae = countAbscissae(a, b, passo);
  const long double whole = std::floor(parts);
  if (!(whole + 1 <= static_cast<long double>(kMostComparisonAbscissae))) {
    out.exactAbscissae = -1;
    return;
  }
  const long long total = static_cast<long long>(whole) + 1;
  out.exactAbscissae = total;

  constexpr int kBlock = 1 << 20;
  const int size = static_cast<int>(std::min<long long>(total, kBlock));
  std::unique_ptr<float[]> abscissae(new float[size]);
  std::unique_ptr<float[]> values(new float[size]);
  std::unique_ptr<unsigned char[]> failed(new unsigned char[size]);
  const long double start = a;
  const long double step = passo;
  CompensatedSum som;
  for (long long first = 0; first < total; first += size) {
    const int count = static_cast<int>(std::min<long long>(total - first, size));
    for (int k = 0; k < count; ++k)
      abscissae[k] = static_cast<float>(start + static_cast<long double>(first + k) * step);
    evaluatePoints(f, abscissae.get(), count, values.get(), failed.get());
    out.failedPoints += std::count(failed.get(), failed.get() + count, 1);
    if (first == 0) out.prim = values[0];
    out.ulti = values[count - 1];
    addValues(som, values.get(), count);
  }
  out.som = som.value();
  out.sums = formRectangleSums(out.som, out.prim, out.ulti, passo);
  out.computed = true;
}
