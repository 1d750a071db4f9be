#include "evaluator/arithmetic.h"

#include <cmath>

#include "base/platform_config.h"
#include "evaluator/group_scan.h"

// The operations are defined by their x87 extended results rounded to float.
static_assert(kLongDoubleIsX87Extended);

float operate(char op, float accum, double n) {
  const long double a = accum;
  const long double b = n;
  switch (op) {
    case '+': return static_cast<float>(b + a);
    case '-': return static_cast<float>(a - b);
    case '*': return static_cast<float>(b * a);
    case '/': return static_cast<float>(a / b);
    default: return static_cast<float>(std::pow(static_cast<double>(accum), n));  // '^'
  }
}

bool applyFunction(int arg, float& accum) {
  const double v = accum;
  switch (arg) {
    case kLn: accum = static_cast<float>(std::log(v)); break;
    case kTan: accum = static_cast<float>(std::tan(v)); break;
    case kSen: accum = static_cast<float>(std::sin(v)); break;
    case kCos: accum = static_cast<float>(std::cos(v)); break;
    case kRad:
      if (!(accum > 0)) return false;
      accum = static_cast<float>(std::pow(v, static_cast<double>(0.5f)));
      break;
    default: break;
  }
  return std::isfinite(accum);
}
