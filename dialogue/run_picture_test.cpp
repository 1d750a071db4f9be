#include "dialogue/run_picture.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace {

// Records what is written; reads nothing.
class RecordingConsole final : public Console {
 public:
  void clearScreen() override {}
  void writeText(const char* text) override { written += text; }
  void writeChar(char c) override { written += c; }
  void readWord(char* input) override { input[0] = '\0'; }
  void waitKey() override {}
  std::string written;
};

class Folder {
 public:
  Folder() {
    char name[] = "/tmp/run_picture_test.XXXXXX";
    if (mkdtemp(name)) dir_ = name;
  }
  ~Folder() {
    if (!dir_.empty()) std::filesystem::remove_all(dir_);
  }
  std::string path(const char* name) const { return dir_ + "/" + name; }

 private:
  std::string dir_;
};

std::string contents(const std::string& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// The points of a run on [-1, 1] with some failures, as the evaluation
// gives them.
struct Points {
  std::vector<float> x, value;
  std::vector<unsigned char> failed;
};

Points runPoints(long long count) {
  Points p;
  for (long long k = 0; k < count; ++k) {
    p.x.push_back(static_cast<float>(-1 + 2.0 * k / (count - 1)));
    const bool fails = k % 997 == 13;
    p.failed.push_back(fails);
    p.value.push_back(fails ? 0 : static_cast<float>(std::sin(7 * p.x.back()) + 2));
  }
  return p;
}

// Draws the picture of p to file, its blocks handed over in the order of
// starts, by threads threads at once; gives what the console was told.
std::string drawRun(const Points& p, std::vector<long long> starts, int threads, const std::string& file) {
  RunPicture picture;
  BlockObserver* observer = beginRunPicture(picture, file.c_str(), -1, 1);
  const long long count = static_cast<long long>(p.x.size());
  auto deliver = [&](int from) {
    for (std::size_t k = from; k < starts.size(); k += threads) {
      const long long first = starts[k];
      const int n = static_cast<int>(std::min<long long>(kRunBlock, count - first));
      const int failures = static_cast<int>(std::count(p.failed.begin() + first, p.failed.begin() + first + n, 1));
      observer->blockEvaluated({first, n, p.x.data() + first, p.value.data() + first, p.failed.data() + first, failures});
    }
  };
  std::vector<std::thread> others;
  for (int t = 1; t < threads; ++t) others.emplace_back(deliver, t);
  deliver(0);
  for (std::thread& other : others) other.join();

  FunctionEntry entry;
  std::memcpy(entry.funzione, "sen(7*x)+2", 10);
  entry.lung = 10;
  RunCaption caption;
  caption.entry = &entry;
  caption.a = -1;
  caption.b = 1;
  RecordingConsole console;
  endRunPicture(console, picture, file.c_str(), caption);
  return console.written;
}

// Blocks come from the run's threads in any order: the picture is the one
// the blocks in the order of their points make, for a run of every point
// and one of columns.
TEST(RunPicture, BlocksFromSeveralThreadsInAnyOrderMakeThePictureOfTheBlocksInOrder) {
  Folder folder;
  for (long long count : {300LL, 7LL * kRunBlock + 5}) {
    SCOPED_TRACE(count);
    const Points p = runPoints(count);
    std::vector<long long> starts;
    for (long long first = 0; first < count; first += kRunBlock) starts.push_back(first);
    const std::string inOrder = folder.path("in_order.png"), atOnce = folder.path("at_once.png");
    EXPECT_EQ(drawRun(p, starts, 1, inOrder), "\n\nGrafico salvato in " + inOrder);
    std::shuffle(starts.begin(), starts.end(), std::mt19937(7));
    EXPECT_EQ(drawRun(p, starts, 3, atOnce), "\n\nGrafico salvato in " + atOnce);
    EXPECT_FALSE(contents(inOrder).empty());
    EXPECT_TRUE(contents(atOnce) == contents(inOrder));
  }
}

TEST(RunPicture, APictureNotWrittenSaysWhy) {
  Folder folder;
  const Points p = runPoints(5);
  EXPECT_EQ(drawRun(p, {0}, 1, folder.path("missing/p.svg")), "\n\nGrafico non salvato: la cartella non esiste");
}

TEST(RunPicture, NoFileNoPicture) {
  RunPicture picture;
  EXPECT_EQ(beginRunPicture(picture, nullptr, 0, 1), nullptr);
  RecordingConsole console;
  endRunPicture(console, picture, nullptr, RunCaption());
  EXPECT_EQ(console.written, "");
}

}  // namespace
