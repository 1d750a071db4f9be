#include "picture/png_strips.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "testing/scratch_folder.h"

namespace fs = std::filesystem;

namespace {

// The pixel the test images have at column x of row y, 0x00RRGGBB: every
// row and column differ, with flat runs between, so deflate both matches
// and emits literals, and a row out of place or a channel swapped shows.
// A noisy image is one deflate cannot shrink: its strips outgrow the room
// made for their deflated bytes.
std::uint32_t pixelAt(int x, int y, bool noisy) {
  if (noisy) {
    std::uint32_t h = static_cast<std::uint32_t>(x) * 2654435761u ^ static_cast<std::uint32_t>(y) * 2246822519u;
    h ^= h >> 15;
    h *= 2654435761u;
    return (h ^ h >> 13) & 0xffffff;
  }
  const unsigned r = (x * 7 + y * 3) & 255, g = (y * 5) & 255, b = (x / 16 * 40 + y) & 255;
  return r << 16 | g << 8 | b;
}

struct DecodedPng {
  bool ok = false;
  std::string problem;
  unsigned width = 0, height = 0;
  std::vector<unsigned char> rows;  // the inflated IDAT data
};

unsigned bigEndian(const unsigned char* p) { return unsigned(p[0]) << 24 | p[1] << 16 | p[2] << 8 | p[3]; }

// Reads a PNG the way a strict decoder would: the signature, every chunk's
// CRC, IHDR first and IEND last, and the IDAT data inflated by zlib, which
// checks the stream's header, its end and its Adler-32.
DecodedPng decodePng(const std::string& file) {
  DecodedPng png;
  std::ifstream in(file, std::ios::binary);
  const std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)), {});
  static const unsigned char kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  if (bytes.size() < 8 || std::memcmp(bytes.data(), kSignature, 8) != 0) {
    png.problem = "signature";
    return png;
  }
  std::vector<unsigned char> idat;
  std::vector<std::string> chunks;
  for (std::size_t at = 8; at < bytes.size();) {
    if (bytes.size() - at < 12) {
      png.problem = "truncated chunk";
      return png;
    }
    const unsigned length = bigEndian(&bytes[at]);
    if (bytes.size() - at - 12 < length) {
      png.problem = "truncated chunk";
      return png;
    }
    const std::string type(reinterpret_cast<const char*>(&bytes[at + 4]), 4);
    const unsigned char* data = &bytes[at + 8];
    if (crc32(0, &bytes[at + 4], length + 4) != bigEndian(data + length)) {
      png.problem = "CRC of " + type;
      return png;
    }
    if (type == "IHDR") {
      png.width = bigEndian(data);
      png.height = bigEndian(data + 4);
      // 8 bits a channel, RGB, deflate, filter method 0, no interlace.
      if (length != 13 || data[8] != 8 || data[9] != 2 || data[10] || data[11] || data[12]) {
        png.problem = "IHDR";
        return png;
      }
    }
    if (type == "IDAT") idat.insert(idat.end(), data, data + length);
    chunks.push_back(type);
    at += 12 + length;
  }
  if (chunks.size() < 3 || chunks.front() != "IHDR" || chunks.back() != "IEND") {
    png.problem = "chunk order";
    return png;
  }
  uLongf size = png.height * (1 + 3 * png.width);
  png.rows.resize(size + 1);
  uLongf room = size + 1;
  if (uncompress(png.rows.data(), &room, idat.data(), idat.size()) != Z_OK || room != size) {
    png.problem = "zlib stream";
    return png;
  }
  png.rows.resize(size);
  png.ok = true;
  return png;
}

class PngStripsTest : public testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(folder_.made()); }

  // Writes the test image in strips with margin; the strips' rows are
  // checked to stay within the image. Returns the status.
  int write(const std::string& file, int width, int height, int margin, int strips, bool noisy = false,
            const PngStripsMemory* memory = nullptr) {
    ReplacementFile out;
    char reason[kReasonSize];
    if (openReplacement(file.c_str(), out, reason)) return -1;
    std::atomic<bool> outside{false};
    const int status = writePngStrips(
        out, width, height, margin, strips,
        [&](int first, int count, unsigned char* pixels, int stride) {
          if (first < 0 || count < 1 || first + count > height) outside = true;
          for (int y = 0; y < count; ++y)
            for (int x = 0; x < width; ++x) {
              const std::uint32_t pixel = pixelAt(x, first + y, noisy);
              std::memcpy(pixels + static_cast<long>(y) * stride + 4 * x, &pixel, 4);
            }
          return 0;
        },
        memory);
    EXPECT_FALSE(outside);
    if (status != kPngStripsWritten) {
      abandonReplacement(out);
      return status;
    }
    return finishReplacement(out, reason) ? -1 : status;
  }

  std::string path(const char* name) const { return folder_.path(name); }

  ScratchFolder folder_{"png_strips_test"};
};

// Whatever the strips and margins, the file decodes to the image: the
// strips' deflate streams join into one zlib stream with the right
// checksum, and every row lands in its place.
TEST_F(PngStripsTest, TheStripsJoinIntoTheImage) {
  const struct {
    int width, height, margin, strips;
    bool noisy;
  } cases[] = {
      {37, 1, 0, 1, false},     // one row
      {300, 97, 0, 1, false},   // one strip
      {300, 97, 2, 3, false},   // strips of unequal height
      {300, 97, 2, 16, false},
      {300, 97, 5, 97, false},  // strips of one row, margins past both ends
      {1200, 800, 2, 0, false}, // the default strips
      {kPngStripsMaxWidth, 40, 1, 6, false},
      {1200, 200, 2, 3, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height) + ", " + std::to_string(c.strips) +
                 " strips" + (c.noisy ? ", noisy" : ""));
    const std::string file = path("image.png");
    ASSERT_EQ(write(file, c.width, c.height, c.margin, c.strips, c.noisy), kPngStripsWritten);
    const DecodedPng png = decodePng(file);
    ASSERT_TRUE(png.ok) << png.problem;
    EXPECT_EQ(png.width, unsigned(c.width));
    EXPECT_EQ(png.height, unsigned(c.height));
    const long rowLength = 1 + 3L * c.width;
    int wrong = 0;
    for (int y = 0; y < c.height; ++y) {
      const unsigned char* row = &png.rows[y * rowLength];
      bool same = row[0] == 0;  // filter: none
      for (int x = 0; x < c.width && same; ++x) {
        const std::uint32_t pixel = pixelAt(x, y, c.noisy);
        same = row[1 + 3 * x] == (pixel >> 16 & 255) && row[2 + 3 * x] == (pixel >> 8 & 255) &&
               row[3 + 3 * x] == (pixel & 255);
      }
      wrong += !same;
    }
    EXPECT_EQ(wrong, 0) << "rows not as drawn";
  }
}

// Memory made ahead changes nothing in the file; memory made for other
// arguments is not used.
TEST_F(PngStripsTest, MemoryMadeAheadGivesTheSameFile) {
  auto bytes = [](const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  };
  ASSERT_EQ(write(path("own.png"), 300, 97, 2, 7), kPngStripsWritten);
  PngStripsMemory memory;
  ASSERT_EQ(preparePngStrips(memory, 300, 97, 2, 7), 0);
  PngStripsMemory other;
  ASSERT_EQ(preparePngStrips(other, 300, 96, 2, 7), 0);
  for (const PngStripsMemory* m : {&memory, &memory, &other}) {
    ASSERT_EQ(write(path("ahead.png"), 300, 97, 2, 7, false, m), kPngStripsWritten);
    EXPECT_TRUE(bytes(path("ahead.png")) == bytes(path("own.png")));
  }
  releasePngStrips(memory);
  releasePngStrips(other);
}

// A strip that cannot be made fails the whole image, and nothing of it is
// written.
TEST_F(PngStripsTest, AStripThatCannotBeMadeWritesNothing) {
  ReplacementFile out;
  char reason[kReasonSize];
  ASSERT_EQ(openReplacement(path("failed.png").c_str(), out, reason), 0);
  const int status = writePngStrips(out, 100, 50, 1, 5, [](int first, int, unsigned char*, int) {
    return first > 20 ? 1 : 0;
  });
  EXPECT_EQ(status, kPngStripsMakeFailed);
  EXPECT_EQ(fs::file_size(out.temporary), 0u);
  abandonReplacement(out);
}

}  // namespace
