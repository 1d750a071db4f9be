#include "picture/picture_deflate.h"

#include <zlib.h>

#include "base/platform_config.h"

namespace {

thread_local int scopeDepth = 0;
thread_local long long fastDeflates = 0;

}  // namespace

PictureDeflateScope::PictureDeflateScope() { ++scopeDepth; }
PictureDeflateScope::~PictureDeflateScope() { --scopeDepth; }

long long picturesFastDeflates() { return fastDeflates; }

#if NEWTON_HAVE_DEFLATE_INIT_ENTRY
// zlib's deflateInit_ is deflateInit2_ with the defaults that zlib.h gives
// for deflateInit: a 32 KiB window (MAX_WBITS), memory level 8 (zlib's
// DEF_MEM_LEVEL) and the default strategy.
extern "C" int deflateInit_(z_streamp stream, int level, const char* version, int streamSize) {
  if (scopeDepth > 0 && level == Z_DEFAULT_COMPRESSION) {
    level = kPictureDeflateLevel;
    ++fastDeflates;
  }
  return deflateInit2_(stream, level, Z_DEFLATED, MAX_WBITS, 8, Z_DEFAULT_STRATEGY, version, streamSize);
}
#endif
