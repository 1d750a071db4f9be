#pragma once

// Every choice the program makes about the platform and the build, in one
// place: what it relies on, what it uses where it exists, and what it falls
// back to elsewhere. Code that depends on one of these includes this header
// and names the choice; nothing else tests the platform.
//
// Chosen by CMake rather than here, because they decide which files are
// built: the vector batch (the option NEWTON_VECTOR_BATCH; the AVX2/FMA files
// are built for x86-64 with GCC or Clang, evaluator/compiled_batch_plain.cpp
// elsewhere, and the processor is asked at run time whether it has them).

#include <cfloat>   // FLT_EVAL_METHOD
#include <climits>  // also brings the C library's feature macros (__GLIBC__)
#include <limits>

// The arithmetic of a reduction, the decimal reading and the value fields are
// defined by the x87 extended long double: a 64-bit significand and a 15-bit
// exponent. Each file whose results depend on that asserts it, so a platform
// with another long double stops the build instead of computing other values.
constexpr bool kLongDoubleIsX87Extended = std::numeric_limits<long double>::digits == 64 &&
                                          std::numeric_limits<long double>::max_exponent == 16384 &&
                                          std::numeric_limits<long double>::min_exponent == -16381;
// The bytes of an x87 extended value that hold it; the rest of its storage
// is padding with no defined contents, so values are compared on these.
constexpr int kExtendedBytes = 10;

// The walk of a run's abscissae is jumped ahead by arithmetic on the bits
// of floats (integration/abscissae.cpp), which holds for IEEE binary32 floats
// whose additions round once, to nearest with ties to even, in float
// (FLT_EVAL_METHOD 0, as with SSE on x86-64). Elsewhere every abscissa is
// reached by its own addition.
constexpr bool kFloatIsBinary32RoundedInFloat = std::numeric_limits<float>::is_iec559 &&
                                                std::numeric_limits<float>::digits == 24 &&
                                                std::numeric_limits<float>::round_style ==
                                                    std::round_to_nearest &&
#if defined(FLT_EVAL_METHOD)
                                                FLT_EVAL_METHOD == 0 &&
#endif
                                                sizeof(float) == 4;

// Reading numbers in the C locale whatever the process's locale
// (newlocale and strtold_l). Without them the reading takes the process's
// locale, which the program never changes from the C locale it starts in.
#if defined(__GLIBC__)
#define NEWTON_HAVE_STRTOLD_L 1
#else
#define NEWTON_HAVE_STRTOLD_L 0
#endif

// The cores this process may run on (sched_getaffinity and CPU_COUNT, which
// see an affinity mask such as taskset's), so that a run starts as many
// threads as it may use. Without them the count follows
// std::thread::hardware_concurrency. The system places the threads.
#if defined(__linux__) && defined(__GLIBC__)
#define NEWTON_HAVE_SCHED_GETAFFINITY 1
#else
#define NEWTON_HAVE_SCHED_GETAFFINITY 0
#endif

// A 128-bit unsigned integer, which the tables of the vector value field
// are built with (only the x86-64 vector files use it, and both compilers
// they are built with have it).
#if defined(__SIZEOF_INT128__)
#define NEWTON_HAVE_INT128 1
#else
#define NEWTON_HAVE_INT128 0
#endif
