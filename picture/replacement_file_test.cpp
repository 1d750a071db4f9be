#include "picture/replacement_file.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "testing/scratch_folder.h"

namespace {

// Pieces of every size around the buffer's: many small ones that fill it
// several times, one that fills it exactly, ones larger than it after some
// bytes are buffered, empty ones. The file holds every byte, in order.
TEST(ReplacementFile, HoldsEveryPieceInOrderWhateverTheirSizes) {
  ScratchFolder folder("replacement_file_test");
  ASSERT_TRUE(folder.made());
  const std::string target = folder.path("file.bin");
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
}

// Whatever stands at the target, the new contents take its place: a link
// is replaced and not what it points to, a named pipe does not block, and
// the folder holds the target alone afterwards.
TEST(ReplacementFile, TakesThePlaceOfWhateverStandsAtTheTarget) {
  ScratchFolder folder("replacement_file_test");
  ASSERT_TRUE(folder.made());
  const std::string dir = folder.dir().string(), target = folder.path("file.png"),
                    pointedTo = folder.path("elsewhere");
  const struct {
    const char* what;
    void (*make)(const std::string& target, const std::string& pointedTo);
  } cases[] = {
      {"nothing", [](const std::string&, const std::string&) {}},
      {"a file", [](const std::string& t, const std::string&) { std::ofstream(t) << "earlier"; }},
      {"a link", [](const std::string& t, const std::string& p) {
         std::ofstream(p) << "pointed to";
         ASSERT_EQ(symlink(p.c_str(), t.c_str()), 0);
       }},
      {"a named pipe", [](const std::string& t, const std::string&) { ASSERT_EQ(mkfifo(t.c_str(), 0600), 0); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove(target);
    std::filesystem::remove(pointedTo);
    c.make(target, pointedTo);
    auto file = std::make_unique<ReplacementFile>();
    char reason[kReasonSize] = "";
    ASSERT_EQ(openReplacement(target.c_str(), *file, reason), 0) << reason;
    EXPECT_EQ(writeReplacement(*file, reinterpret_cast<const unsigned char*>("new"), 3), 0);
    ASSERT_EQ(finishReplacement(*file, reason), 0) << reason;
    EXPECT_TRUE(std::filesystem::is_regular_file(std::filesystem::symlink_status(target)));
    std::ifstream in(target, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "new");
    if (std::filesystem::exists(pointedTo)) {
      std::ifstream kept(pointedTo);
      EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), "pointed to");
      std::filesystem::remove(pointedTo);
    }
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir), {}), 1);
  }
}

}  // namespace
