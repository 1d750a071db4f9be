#include "picture/png_strips.h"

#include <png.h>
#include <zlib.h>

#include <algorithm>
#include <atomic>
#include <bit>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include <system_error>
#include <thread>

#include "base/signals_held.h"
#include "integration/worker_pool.h"

namespace {

// Rows converted and handed to deflate at a time: a worker's rows buffer
// stays small (29 KB for 1200 pixels a row), in its cache beside deflate's
// window.
constexpr int kChunkRows = 8;

// deflate's memory level: 6 keeps its hash table and pending buffer at 16
// KiB each, against 64 at the default 8, for a file of the same size
// (44,096 against 44,078 bytes for the picture of sen(x)+2 in 15 strips).
constexpr int kDeflateMemoryLevel = 6;

// Room for a worker's deflate state: deflateInit2 with a 32 KiB window at
// memory level 6 asks for about 170 KiB (its window and hash chains of 64
// KiB each, its hash table and pending buffer, its state). More than this
// is taken from the heap.
constexpr long kDeflateArenaBytes = 192 * 1024;

long roundUp(long bytes) { return (bytes + 63) & ~63L; }

int stripFirst(int s, int height, int strips) { return static_cast<int>(static_cast<long>(s) * height / strips); }

int workersFor(int strips) { return std::min(strips, usableCores()); }

// Where everything lies in a PngStripsMemory: each strip's pixels with its
// margins, then each worker's deflate state and rows buffer, then each
// strip's deflated bytes (never touched ahead: a strip of the picture
// deflates to a few KB, far below its bound).
struct Layout {
  int workers = 0;
  long stride = 0, rowLength = 0;
  std::vector<long> pixelsAt;  // strips + 1 offsets
  long workersAt = 0, workerBytes = 0;
  std::vector<long> outputAt;  // strips + 1 offsets
};

void layOut(int width, int height, int margin, int strips, Layout& layout) {
  layout.workers = workersFor(strips);
  layout.stride = 4L * width;
  layout.rowLength = 1 + 3L * width;
  layout.pixelsAt.resize(strips + 1);
  layout.outputAt.resize(strips + 1);
  long at = 0;
  for (int s = 0; s < strips; ++s) {
    layout.pixelsAt[s] = at;
    const int madeFirst = std::max(0, stripFirst(s, height, strips) - margin);
    const int madeEnd = std::min(height, stripFirst(s + 1, height, strips) + margin);
    at += roundUp((madeEnd - madeFirst) * layout.stride);
  }
  layout.pixelsAt[strips] = at;
  layout.workersAt = at;
  layout.workerBytes = kDeflateArenaBytes + roundUp(kChunkRows * layout.rowLength + 1);
  at += layout.workers * layout.workerBytes;
  for (int s = 0; s < strips; ++s) {
    layout.outputAt[s] = at;
    const long rows = stripFirst(s + 1, height, strips) - stripFirst(s, height, strips);
    // compressBound is deflate's bound at the default memory level (the
    // zlib wrapper's 6 bytes included, the sync flush's empty stored block
    // of 5 not). At level 6 its blocks are smaller, and an image deflate
    // cannot shrink comes out a little larger: such a strip's bytes move to
    // a buffer of their own (deflateInto).
    at += roundUp(static_cast<long>(compressBound(static_cast<uLong>(rows * layout.rowLength))) + 16);
  }
  layout.outputAt[strips] = at;
}

int allocateStrips(PngStripsMemory& memory, int width, int height, int margin, int strips, bool touch) {
  Layout layout;
  layOut(width, height, margin, strips, layout);
  const long size = layout.outputAt[strips];
  memory.bytes = new (std::nothrow) unsigned char[size];
  if (!memory.bytes) return 1;
  memory.size = size;
  memory.width = width;
  memory.height = height;
  memory.margin = margin;
  memory.strips = strips;
  if (touch) std::memset(memory.bytes, 0, layout.outputAt[0]);
  return 0;
}

// deflate's allocations, from the worker's arena while it lasts.
struct DeflateArena {
  unsigned char* next;
  unsigned char* end;
};

voidpf arenaAlloc(voidpf opaque, uInt items, uInt size) {
  auto* arena = static_cast<DeflateArena*>(opaque);
  const long bytes = roundUp(static_cast<long>(items) * size);
  if (arena->end - arena->next < bytes) return std::malloc(static_cast<std::size_t>(items) * size);
  void* block = arena->next;
  arena->next += bytes;
  return block;
}

void arenaFree(voidpf opaque, voidpf block) {
  auto* arena = static_cast<DeflateArena*>(opaque);
  const auto* p = static_cast<unsigned char*>(block);
  if (p < arena->end - kDeflateArenaBytes || p >= arena->end) std::free(block);
}

// One strip's share of the zlib stream: its deflated rows, in the memory's
// room for them or, past that, in a buffer of its own, and what the
// stream's checksum needs of them.
struct DeflatedStrip {
  const unsigned char* bytes = nullptr;
  std::unique_ptr<unsigned char[]> ownBytes;
  unsigned long length = 0;     // of bytes used
  unsigned long adler = 1;      // Adler-32 of the strip's rows
  unsigned long rawLength = 0;  // bytes of rows, filter bytes included
};

// count rows of width pixels (RGB24, stride bytes apart) as the file's
// rows: filter byte 0 (none), then R, G and B of each pixel. out has one
// byte to spare at the end.
void convertRows(const unsigned char* pixels, long stride, int width, int count, unsigned char* out) {
  static_assert(std::endian::native == std::endian::little);
  const long rowLength = 1 + 3L * width;
  for (int y = 0; y < count; ++y) {
    unsigned char* row = out + y * rowLength;
    row[0] = 0;
    // RGB24 keeps each pixel as a native 32-bit word 0x00RRGGBB. Byte
    // swapped and shifted it is 0x00BBGGRR, whose first three bytes in
    // memory are R, G and B: each pixel is one four-byte store, whose fourth
    // byte the next pixel's overwrites (past the row's end, the next row's
    // filter byte, written after it, or the spare byte). Twice as fast as
    // three byte stores.
    const auto* words = reinterpret_cast<const std::uint32_t*>(pixels + y * stride);
    for (int x = 0; x < width; ++x) {
      const std::uint32_t rgb = __builtin_bswap32(words[x]) >> 8;
      std::memcpy(row + 1 + 3 * x, &rgb, 4);
    }
  }
}

// Hands length bytes at in to z with flush, moving the strip's output to a
// larger buffer of its own whenever it fills. Returns 0, or 1 when deflate
// failed.
int deflateInto(z_stream& z, unsigned char* in, unsigned long length, int flush, DeflatedStrip& strip,
                unsigned long& capacity) {
  z.next_in = in;
  z.avail_in = static_cast<uInt>(length);
  for (;;) {
    const int result = deflate(&z, flush);
    if (result == Z_STREAM_ERROR) return 1;
    if (z.avail_out > 0) return flush == Z_FINISH && result != Z_STREAM_END;
    const unsigned long used = capacity;
    std::unique_ptr<unsigned char[]> larger(new unsigned char[2 * capacity]);
    std::memcpy(larger.get(), strip.bytes, used);
    strip.ownBytes = std::move(larger);
    strip.bytes = strip.ownBytes.get();
    capacity *= 2;
    z.next_out = strip.ownBytes.get() + used;
    z.avail_out = static_cast<uInt>(capacity - used);
  }
}

// The zlib stream of the strips, in the pieces it is written in: its
// header, the strips' deflated bytes, and the trailer, the Adler-32 of all
// the rows (big-endian).
struct ZlibStream {
  // The header for deflate with a 32 KiB window at the fastest level (CMF
  // 0x78, FLG 0x01: a multiple of 31 together, no dictionary).
  unsigned char header[2] = {0x78, 0x01};
  unsigned char trailer[4] = {};
  unsigned long length = 0;  // of the whole stream
};

void joinStrips(const std::vector<DeflatedStrip>& strips, ZlibStream& stream) {
  stream.length = sizeof stream.header + sizeof stream.trailer;
  unsigned long adler = strips[0].adler;
  for (std::size_t k = 0; k < strips.size(); ++k) {
    stream.length += strips[k].length;
    if (k > 0) adler = adler32_combine(adler, strips[k].adler, static_cast<z_off_t>(strips[k].rawLength));
  }
  for (int k = 0; k < 4; ++k) stream.trailer[k] = static_cast<unsigned char>(adler >> (24 - 8 * k));
}

// The PNG around the stream, into bytes, which has room for all of it:
// signature and header by libpng, then the stream as one IDAT chunk and
// the end, by libpng's chunk functions. Returns 0, or 1 when libpng failed.
// Locals are plain: libpng leaves by longjmp on an error.
int pngBytes(int width, int height, const std::vector<DeflatedStrip>& strips, const ZlibStream& stream,
             std::vector<unsigned char>& bytes) {
  png_structp png = png_create_write_struct(
      PNG_LIBPNG_VER_STRING, nullptr, [](png_structp p, png_const_charp) { png_longjmp(p, 1); },
      [](png_structp, png_const_charp) {});
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (!info) {
    png_destroy_write_struct(&png, nullptr);
    return 1;
  }
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return 1;
  }
  png_set_write_fn(
      png, &bytes,
      [](png_structp p, png_bytep data, png_size_t length) {
        auto* out = static_cast<std::vector<unsigned char>*>(png_get_io_ptr(p));
        out->insert(out->end(), data, data + length);
      },
      nullptr);
  png_set_IHDR(png, info, width, height, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  png_write_chunk_start(png, reinterpret_cast<png_const_bytep>("IDAT"), static_cast<png_uint_32>(stream.length));
  png_write_chunk_data(png, stream.header, sizeof stream.header);
  for (const DeflatedStrip& strip : strips) png_write_chunk_data(png, strip.bytes, strip.length);
  png_write_chunk_data(png, stream.trailer, sizeof stream.trailer);
  png_write_chunk_end(png);
  png_write_chunk(png, reinterpret_cast<png_const_bytep>("IEND"), nullptr, 0);
  png_destroy_write_struct(&png, &info);
  return 0;
}

// The whole file, made in memory and written in one write.
int writeContainer(ReplacementFile& file, int width, int height, const std::vector<DeflatedStrip>& strips) {
  ZlibStream stream;
  joinStrips(strips, stream);
  // Room for the signature (8 bytes), and for each chunk 12 bytes around
  // its data (IHDR's 13, IDAT's stream, IEND's none), made here, so that
  // the writing function libpng calls never allocates.
  std::vector<unsigned char> bytes;
  bytes.reserve(8 + 12 + 13 + 12 + stream.length + 12);
  if (pngBytes(width, height, strips, stream, bytes)) return kPngStripsNoMemory;
  return writeReplacement(file, bytes.data(), static_cast<unsigned>(bytes.size())) ? kPngStripsWriteFailed
                                                                                    : kPngStripsWritten;
}

}  // namespace

int defaultPngStrips(int height) { return std::clamp(usableCores(), 1, std::max(height, 1)); }

int preparePngStrips(PngStripsMemory& memory, int width, int height, int margin, int strips) {
  releasePngStrips(memory);
  if (strips <= 0) strips = defaultPngStrips(height);
  return allocateStrips(memory, width, height, margin, std::clamp(strips, 1, height), true);
}

void releasePngStrips(PngStripsMemory& memory) {
  delete[] memory.bytes;
  memory = PngStripsMemory();
}

int writePngStrips(ReplacementFile& file, int width, int height, int margin, int strips, const MakeRows& makeRows,
                   const PngStripsMemory* memory) {
  if (strips <= 0) strips = defaultPngStrips(height);
  strips = std::clamp(strips, 1, height);
  std::unique_ptr<PngStripsMemory, void (*)(PngStripsMemory*)> own(nullptr, [](PngStripsMemory* m) {
    releasePngStrips(*m);
    delete m;
  });
  if (!memory || !memory->bytes || memory->width != width || memory->height != height ||
      memory->margin != margin || memory->strips != strips) {
    own.reset(new PngStripsMemory);
    if (allocateStrips(*own, width, height, margin, strips, false)) return kPngStripsNoMemory;
    memory = own.get();
  }
  Layout layout;
  layOut(width, height, margin, strips, layout);
  std::vector<DeflatedStrip> deflated(strips);

  // Strips are handed out in order from one counter; a worker that meets a
  // failure stops the others from starting more.
  std::atomic<int> nextStrip{0}, nextWorker{0};
  std::atomic<int> failure{kPngStripsWritten};
  // The work of every thread; a helper may not leave by an exception, so
  // running out of memory is a failure like the others. Hot: with the
  // picture's drawing, this is all of a PNG's time. Measured on the picture
  // of a 10,000,000-part run (tools/picture_timing.sh and timers around each
  // step, 15 cores): a strip of 53 rows across the plot area takes 0.5 to
  // 0.65 ms to draw (1.0 to 1.5 while the pool's threads made their memory
  // arenas here: readyPoolThreadForStrips) and 0.3 to 0.5 ms to convert and
  // deflate, against 5 to 7 and 7 to 11 ms for the whole image on one
  // thread.
  auto work = [&] {
    unsigned char* area = memory->bytes + layout.workersAt + nextWorker.fetch_add(1) * layout.workerBytes;
    DeflateArena arena = {area, area + kDeflateArenaBytes};
    unsigned char* rows = area + kDeflateArenaBytes;
    z_stream z{};
    z.zalloc = arenaAlloc;
    z.zfree = arenaFree;
    z.opaque = &arena;
    bool started = false;
    try {
      for (int s; failure.load(std::memory_order_relaxed) == kPngStripsWritten &&
                  (s = nextStrip.fetch_add(1)) < strips;) {
        const int first = stripFirst(s, height, strips), end = stripFirst(s + 1, height, strips);
        const int madeFirst = std::max(0, first - margin), madeEnd = std::min(height, end + margin);
        unsigned char* pixels = memory->bytes + layout.pixelsAt[s];
        if (makeRows(madeFirst, madeEnd - madeFirst, pixels, static_cast<int>(layout.stride))) {
          failure = kPngStripsMakeFailed;
          break;
        }
        // Level 1: the fastest, and for a picture of large flat areas its
        // output is about the size of the stronger levels'.
        if (!started ? deflateInit2(&z, 1, Z_DEFLATED, -15, kDeflateMemoryLevel, Z_DEFAULT_STRATEGY) != Z_OK
                     : deflateReset(&z) != Z_OK) {
          failure = kPngStripsNoMemory;
          break;
        }
        started = true;
        DeflatedStrip& strip = deflated[s];
        unsigned char* output = memory->bytes + layout.outputAt[s];
        unsigned long capacity = layout.outputAt[s + 1] - layout.outputAt[s];
        strip.bytes = output;
        z.next_out = output;
        z.avail_out = static_cast<uInt>(capacity);
        const unsigned char* stripPixels = pixels + (first - madeFirst) * layout.stride;
        for (int y = first; y < end; y += kChunkRows) {
          const int count = std::min(kChunkRows, end - y);
          convertRows(stripPixels + (y - first) * layout.stride, layout.stride, width, count, rows);
          const unsigned long length = count * layout.rowLength;
          strip.adler = adler32_z(strip.adler, rows, length);
          const int flush = y + count < end ? Z_NO_FLUSH : s == strips - 1 ? Z_FINISH : Z_SYNC_FLUSH;
          if (deflateInto(z, rows, length, flush, strip, capacity)) {
            failure = kPngStripsNoMemory;
            break;
          }
        }
        strip.length = capacity - z.avail_out;
        strip.rawLength = (end - first) * layout.rowLength;
      }
    } catch (const std::bad_alloc&) {
      failure = kPngStripsNoMemory;
    }
    if (started) deflateEnd(&z);
  };
  // The calling thread makes strips too; where the system refuses a thread,
  // the others make its strips.
  std::vector<std::thread> helpers;
  {
    // The helpers take no signals: those are for the thread that talks to
    // the user.
    const SignalsHeldFromNewThreads held;
    for (int k = 1; k < layout.workers; ++k) {
      try {
        helpers.emplace_back(work);
      } catch (const std::system_error&) {
        break;
      }
    }
  }
  work();
  for (std::thread& helper : helpers) helper.join();
  if (failure != kPngStripsWritten) return failure;
  return writeContainer(file, width, height, deflated);
}
