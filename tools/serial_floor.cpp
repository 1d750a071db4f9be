// The floor of an integration run's time, measured on this machine: what
// any program that walks the abscissae, evaluates f at each and sums the
// values in order cannot go below, with the evaluator this project has.
//
// Prints, for the walk of [a, b] in the given number of parts:
//   points  the number of abscissae
//   step    seconds of the tight loop that walks the abscissae and sums them
//           (the two chains of float additions every run has, fused; no
//           evaluation), the serial path's floor
//   eval    seconds of evaluating f at every abscissa on this one thread
//           with the compiled batch, the walk and the sum left out
// tools/bench_floor.sh turns these into the floor of a whole run on c cores,
// fixed cost + max(step, (eval + step) / c).
//
// Usage: serial_floor FUNCTION [PARTS [A B]]   (default 10000000 on [0, 1])
// FUNCTION is the expression text as the editor writes it, e.g. "sen(x)+2".

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "evaluator/compiled_function.h"
#include "evaluator/text.h"

namespace {

using Clock = std::chrono::steady_clock;

double seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2 || argc == 4 || argc > 5 || std::strlen(argv[1]) == 0 ||
      std::strlen(argv[1]) > static_cast<std::size_t>(kTextSize)) {
    std::fprintf(stderr, "usage: serial_floor FUNCTION [PARTS [A B]]\n");
    return 2;
  }
  char funzione[kTextSize];
  std::memset(funzione, ' ', kTextSize);
  const int lung = static_cast<int>(std::strlen(argv[1]));
  std::memcpy(funzione, argv[1], lung);
  const long double parts = argc > 2 ? std::strtold(argv[2], nullptr) : 10000000.0L;
  const float a = argc > 4 ? std::strtof(argv[3], nullptr) : 0;
  const float b = argc > 4 ? std::strtof(argv[4], nullptr) : 1;
  const float passo = static_cast<float>((static_cast<long double>(b) - a) / parts);
  if (!(passo > 0)) {
    std::fprintf(stderr, "serial_floor: the step must be above 0\n");
    return 2;
  }

  // The serial path: the walk and the sum, fused, and nothing else.
  long long points = 0;
  float som = 0;
  const Clock::time_point walkStart = Clock::now();
  for (float ind = a; !(ind > b); ind = ind + passo, ++points) som = som + ind;
  const double step = seconds(Clock::now() - walkStart);

  // The evaluation alone, on chunks that stay in the first-level cache; the
  // walk of each chunk is left out of the time.
  CompiledFunction f;
  compileFunction(funzione, lung, f);
  constexpr int kChunk = 1024;
  static_assert(kChunk % kBatch == 0);
  float xs[kChunk], values[kChunk];
  unsigned char failed[kChunk];
  Clock::duration eval{};
  float check = 0;
  float ind = a;
  for (;;) {
    int count = 0;
    for (; count < kChunk && !(ind > b); ++count, ind = ind + passo) xs[count] = ind;
    if (count == 0) break;
    const Clock::time_point start = Clock::now();
    int k = 0;
    for (; k + kBatch <= count; k += kBatch)
      evaluateCompiledBatch(f, xs + k, values + k, failed + k);
    for (; k < count; ++k) failed[k] = evaluateCompiled(f, xs[k], values[k]);
    eval += Clock::now() - start;
    check = check + values[count - 1];
  }
  // The sums are printed so that neither loop can be left out.
  std::printf("points %lld\nstep %.6f\neval %.6f\n# sums %g %g\n", points, step, seconds(eval),
              static_cast<double>(som), static_cast<double>(check));
  return 0;
}
