/*
 * Works out single steps on one running value and keeps no state between calls; operate returns an
 * infinity or NaN without reporting it, so its callers test the result, while applyFunction tests
 * its own.
 */
#include "evaluator/arithmetic.h"

#include <cmath>

#include "base/platform_config.h"
#include "evaluator/group_scan.h"

// The operations are defined by their x87 extended results rounded to float.
static_assert(kLongDoubleIsX87Extended);

float operate(char op, float running, double n) {
  const long double a = running;
  const long double b = n;
  switch (op) {
    case '+': return static_cast<float>(b + a);
    case '-': return static_cast<float>(a - b);
    case '*': return static_cast<float>(b * a);
    case '/': return static_cast<float>(a / b);
    default: return static_cast<float>(std::pow(static_cast<double>(running), n));  // '^'
  }
}

bool applyFunction(int function, float& running) {
  const double v = running;
  switch (function) {
    case kLn: running = static_cast<float>(std::log(v)); break;
    case kTan: running = static_cast<float>(std::tan(v)); break;
    case kSen: running = static_cast<float>(std::sin(v)); break;
    case kCos: running = static_cast<float>(std::cos(v)); break;
    case kRad:
      // Written as a negation so that NaN is refused along with negatives and zero: rad(0) fails
      // here, with running left unchanged.
      if (!(running > 0)) return false;
      running = static_cast<float>(std::pow(v, static_cast<double>(0.5f)));
      break;
    default: break;
  }
  // By now running is already overwritten: ln(0) has stored minus infinity in it, so after false
  // the caller must replace the value.
  return std::isfinite(running);
}
