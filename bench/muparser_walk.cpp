// The whole-program yardstick: a plain single-threaded loop that walks the
// abscissae of an integration run as the program does and sums the values
// of sin(x)+2 evaluated by a general-purpose expression parser.
// Usage: muparser_walk [parts] (on [0, 1]; default 10000000)
#include <muParser.h>

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
  long double parts = argc > 1 ? std::strtold(argv[1], nullptr) : 10000000.0L;
  const float a = 0, b = 1;
  const float passo = static_cast<float>((static_cast<long double>(b) - a) / parts);
  mu::Parser parser;
  double x = 0;
  parser.DefineVar("x", &x);
  parser.SetExpr("sin(x)+2");
  float som = 0, prim = 0, y = 0;
  long long points = 0;
  for (float ind = a; !(ind > b); ind = ind + passo, ++points) {
    x = ind;
    y = static_cast<float>(parser.Eval());
    if (ind == a) prim = y;
    som = som + y;
  }
  std::printf("%lld points, right-point sum %g\n", points,
              static_cast<double>((static_cast<long double>(som) - prim) * passo));
  return 0;
}
