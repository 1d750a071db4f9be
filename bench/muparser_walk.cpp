// The whole-program yardstick: a plain single-threaded loop that walks the
// abscissae of an integration run as the program does and sums the values
// of an expression evaluated by a general-purpose expression parser.
// Usage: muparser_walk [parts] [expression]
//   (on [0, 1]; defaults 10000000 and sin(x)+2; the expression in the
//   parser's syntax, with its order of operations written out)
#include <muParser.h>

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
  long double parts = argc > 1 ? std::strtold(argv[1], nullptr) : 10000000.0L;
  const char* expression = argc > 2 ? argv[2] : "sin(x)+2";
  const float a = 0, b = 1;
  const float step = static_cast<float>((static_cast<long double>(b) - a) / parts);
  mu::Parser parser;
  double x = 0;
  float sum = 0, first = 0, y = 0;
  long long points = 0;
  try {
    parser.DefineVar("x", &x);
    parser.SetExpr(expression);
    for (float abscissa = a; !(abscissa > b); abscissa = abscissa + step, ++points) {
      x = abscissa;
      y = static_cast<float>(parser.Eval());
      if (abscissa == a) first = y;
      sum = sum + y;
    }
  } catch (const mu::Parser::exception_type& e) {
    std::fprintf(stderr, "muparser_walk: %s\n", e.GetMsg().c_str());
    return 1;
  }
  std::printf("%lld points, right-point sum %g\n", points,
              static_cast<double>((static_cast<long double>(sum) - first) * step));
  return 0;
}
