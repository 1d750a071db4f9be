// The picture of one integration run, made the way the run makes it: the
// abscissae walked in blocks, f evaluated by the evaluator, the points summed
// in order and handed to the collector block by block, then the picture
// written. Prints the results and how long collecting and writing took.
//
// Usage: picture_sample TEXT A B PARTS [THEORETICAL] FILE
// TEXT is the expression text as the editor writes it, e.g. 'sen(x)+2'.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <future>
#include <memory>

#include "console/float_format.h"
#include "console/number_reading.h"
#include "dialogue/abscissae.h"
#include "dialogue/parallel_points.h"
#include "dialogue/picture.h"
#include "evaluator/compiled_function.h"

namespace {

using Clock = std::chrono::steady_clock;

double millisecondsSince(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

void printFloat(const char* label, float v) {
  char text[kFloatTextSize];
  formatFloat(v, text);
  std::printf("%s%s\n", label, text);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 6 && argc != 7) {
    std::fprintf(stderr, "usage: %s TEXT A B PARTS [THEORETICAL] FILE\n", argv[0]);
    return 2;
  }
  const char* text = argv[1];
  const int lung = static_cast<int>(std::strlen(text));
  const float a = static_cast<float>(readDecimal(argv[2]));
  const float b = static_cast<float>(readDecimal(argv[3]));
  const char* parts = argv[4];
  const bool hasTheoretical = argc == 7;
  const float intT = hasTheoretical ? static_cast<float>(readDecimal(argv[5])) : 0;
  const char* file = argv[argc - 1];
  if (lung < 1 || lung > kTextSize || !(b > a) || pictureFormatOf(file) == kPictureUnsupported) {
    std::fprintf(stderr, "bad arguments\n");
    return 2;
  }
  const float h = static_cast<float>((static_cast<long double>(b) - a) / readDecimal(parts));
  if (countAbscissae(a, b, h) < 0) {
    std::fprintf(stderr, "Passo troppo piccolo\n");
    return 1;
  }

  char funzione[kTextSize];
  std::memset(funzione, ' ', kTextSize);
  std::memcpy(funzione, text, lung);
  CompiledFunction f;
  compileFunction(funzione, lung, f);

  // As in the run: what needs no point is made on another thread meanwhile.
  PictureStart pictureStart;
  auto started = std::async(std::launch::async, [&] { startPicture(pictureFormatOf(file), pictureStart); });

  auto points = std::make_unique<PicturePoints>();
  startPicturePoints(*points, a, b, kPictureColumns);
  constexpr int kBlock = 1 << 20;
  auto xs = std::make_unique<float[]>(kBlock);
  auto values = std::make_unique<float[]>(kBlock);
  auto failed = std::make_unique<unsigned char[]>(kBlock);
  float ind = a, som = 0, prim = 0, y = 0;
  double collecting = 0;
  for (int n; (n = fillAbscissae(ind, b, h, xs.get(), kBlock)) > 0;) {
    evaluatePoints(f, xs.get(), n, values.get(), failed.get());
    for (int k = 0; k < n; ++k) {
      y = values[k];
      if (xs[k] == a) prim = y;
      som = som + y;
    }
    const auto start = Clock::now();
    addPicturePoints(*points, xs.get(), values.get(), failed.get(), n);
    collecting += millisecondsSince(start);
  }
  const float ulti = y;

  // The results as the report computes them.
  const long double eccesso = (static_cast<long double>(som) - prim) * h;
  const long double difetto = (static_cast<long double>(som) - ulti) * h;
  const long double medio = (eccesso + difetto) / 2.0L;
  PictureCaption caption;
  caption.funzione = funzione;
  caption.lung = lung;
  caption.a = a;
  caption.b = b;
  caption.parts = parts;
  caption.h = h;
  caption.eccesso = static_cast<float>(eccesso);
  caption.difetto = static_cast<float>(difetto);
  caption.medio = static_cast<float>(medio);
  caption.hasTheoretical = hasTheoretical;
  caption.intT = intT;
  caption.errorDefined = hasTheoretical && intT != 0;
  if (caption.errorDefined) caption.error = static_cast<float>(100.0L - (medio * 100.0L) / intT);

  printFloat("Integrale definito per Eccesso =", caption.eccesso);
  printFloat("Integrale definito per Difetto =", caption.difetto);
  printFloat("Integrale Medio =", caption.medio);
  const auto start = Clock::now();
  started.get();
  const double waiting = millisecondsSince(start);
  char reason[kPictureReasonSize];
  const int status = writePicture(file, *points, caption, reason, &pictureStart);
  endPictureStart(pictureStart);
  const double writing = millisecondsSince(start);
  std::printf("points %lld, failed %lld; collecting %.2f ms, waiting for the start %.2f ms, writing %.2f ms\n",
              points->count, points->failedCount, collecting, waiting, writing);
  if (status) std::printf("Grafico non salvato: %s\n", reason);
  return status;
}
