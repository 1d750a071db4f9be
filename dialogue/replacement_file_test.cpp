#include "dialogue/replacement_file.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace {

// Pieces of every size around the buffer's: many small ones that fill it
// several times, one that fills it exactly, ones larger than it after some
// bytes are buffered, empty ones. The file holds every byte, in order.
TEST(ReplacementFile, HoldsEveryPieceInOrderWhateverTheirSizes) {
  char folder[] = "/tmp/replacement_file_test.XXXXXX";
  ASSERT_NE(mkdtemp(folder), nullptr);
  const std::string target = std::string(folder) + "/file.bin";
  constexpr unsigned kBuffer = kReplacementBufferSize;
  const struct {
    const char* what;
    std::vector<unsigned> pieces;
  } cases[] = {
      {"small", std::vector<unsigned>(3000, 37)},
      {"exactly the buffer", {kBuffer, kBuffer, 1}},
      {"larger after some", {5, kBuffer + 3, 7, 2 * kBuffer, 0, kBuffer - 12}},
      {"one byte short, then two", {kBuffer - 1, 2, kBuffer - 1}},
      {"none", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::string written;
    auto file = std::make_unique<ReplacementFile>();
    char reason[kReasonSize] = "";
    ASSERT_EQ(openReplacement(target.c_str(), *file, reason), 0) << reason;
    for (unsigned size : c.pieces) {
      std::string piece;
      for (unsigned k = 0; k < size; ++k) piece += static_cast<char>((written.size() + k) * 7 % 251);
      EXPECT_EQ(writeReplacement(*file, reinterpret_cast<const unsigned char*>(piece.data()), size), 0);
      written += piece;
    }
    ASSERT_EQ(finishReplacement(*file, reason), 0) << reason;
    std::ifstream in(target, std::ios::binary);
    const std::string got{std::istreambuf_iterator<char>(in), {}};
    EXPECT_EQ(got.size(), written.size());
    EXPECT_TRUE(got == written);
  }
  std::filesystem::remove_all(folder);
}

}  // namespace
