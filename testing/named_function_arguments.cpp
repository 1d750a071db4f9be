#include "testing/named_function_arguments.h"

#include <cmath>
#include <initializer_list>
#include <limits>

namespace {

struct Arguments {
  float values[128];
  int count = 0;

  void add(float v) {
    values[count++] = v;
    values[count++] = -v;
  }
};

Arguments makeArguments() {
  Arguments a;
  const float halfPi = static_cast<float>(M_PI / 2);
  for (int k = 1; k <= 4; ++k) {
    const float multiple = k * halfPi;
    a.add(multiple);
    a.add(std::nextafter(multiple, 0.0f));
    a.add(std::nextafter(multiple, 8.0f));
  }
  for (float v : {static_cast<float>(M_PI / 4), static_cast<float>(100 * M_PI), 355.0f, 103993.0f})
    a.add(v);
  // The vector forms of sen, cos and tan cover |x| below 2^20.
  a.add(0x1p20f);
  a.add(std::nextafter(0x1p20f, 0.0f));
  a.add(std::nextafter(0x1p20f, 0x1p21f));
  for (float v : {1.0f, std::nextafter(1.0f, 0.0f), std::nextafter(1.0f, 2.0f),
                  static_cast<float>(M_SQRT2), std::nextafter(static_cast<float>(M_SQRT2), 2.0f),
                  static_cast<float>(M_SQRT1_2), 2.0f, 0.5f})
    a.add(v);
  // Results within reach of a float midpoint: sen, cos, tan and ln of these
  // lie 34 to 119 units of the last place of a double from one.
  for (float v : {0x1.4fd68p-1f, 0x1.2cd50ap-1f, 0x1.01a84cp-1f, 0x1.440c3ap-1f, 0x1p-12f,
                  0x1.788f2p-1f, 0x1.dbda02p-1f, 0x1.12306ep-1f, 0x1.5e49dep-1f})
    a.add(v);
  for (float v : {0.0f, 0x1p-126f, 0x1p-149f, 0x1p-26f, 1e-30f, 1e30f,
                  std::numeric_limits<float>::max()})
    a.add(v);
  return a;
}

}  // namespace

const float* namedFunctionArguments(int& count) {
  static const Arguments arguments = makeArguments();
  count = arguments.count;
  return arguments.values;
}
