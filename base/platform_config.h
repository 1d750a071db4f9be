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
// of floats (dialogue/abscissae.cpp), which holds for IEEE binary32 floats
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
// see an affinity mask such as taskset's), and the core the evaluating
// threads are kept off (sched_getcpu, sched_setaffinity). Without them the
// threads follow std::thread::hardware_concurrency and the system places
// them.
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

// A file held without being opened for reading or writing (open with
// O_PATH, which has no effect on the file, whatever kind it is): a picture
// that is replaced is held until the new one has been renamed over it, and
// then let go on a thread of its own, so that freeing its blocks, which
// takes a while for a large file, is not part of the rename. Without it the
// rename frees them.
#if defined(__linux__)
#define NEWTON_HAVE_O_PATH 1
#else
#define NEWTON_HAVE_O_PATH 0
#endif

// The C library's fortified snprintf (__snprintf_chk, glibc's), which
// libraries built with fortified calls reach, and which a definition in the
// program takes the place of for every library (ELF's binding of a symbol to
// its first definition): the numbers of an SVG or PDF picture that cairo
// formats through it are formatted by the program itself
// (dialogue/picture_numbers.h). Without it the C library formats them.
#if defined(__GLIBC__) && defined(__ELF__)
#define NEWTON_HAVE_FORTIFIED_SNPRINTF 1
#else
#define NEWTON_HAVE_FORTIFIED_SNPRINTF 0
#endif

// glibc's mallopt, with its heap's trim and mmap thresholds: the heap of
// the thread that writes an SVG or PDF picture is kept and made ready ahead
// (dialogue/heap_ready.h). Without it the writing takes its memory as the
// C library gives it.
#if defined(__GLIBC__)
#define NEWTON_HAVE_MALLOPT 1
#else
#define NEWTON_HAVE_MALLOPT 0
#endif

// zlib's deflateInit_, which deflateInit calls, defined by the program in
// place of zlib's own for every library, as above: the streams of a PDF
// picture that cairo compresses are compressed at zlib's fastest level
// (dialogue/picture_deflate.h). Without it cairo's level stands.
#if defined(__ELF__)
#define NEWTON_HAVE_DEFLATE_INIT_ENTRY 1
#else
#define NEWTON_HAVE_DEFLATE_INIT_ENTRY 0
#endif
