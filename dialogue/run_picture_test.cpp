#include "dialogue/run_picture.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "picture/picture_frame.h"
#include "testing/png_pixels.h"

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

// The name of a saved picture is told whole, what could drive the terminal
// escaped.
TEST(RunPicture, TheSavedNameIsShownWholeAndEscaped) {
  Folder folder;
  const Points p = runPoints(5);
  const std::string longName(200, 'n');
  EXPECT_EQ(drawRun(p, {0}, 1, folder.path("\x1b]0;x\a.svg")),
            "\n\nGrafico salvato in " + folder.path("\\x1B]0;x\\x07.svg"));
  const std::string longFile = longName + ".svg";
  EXPECT_EQ(drawRun(p, {0}, 1, folder.path(longFile.c_str())), "\n\nGrafico salvato in " + folder.path(longFile.c_str()));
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

// The pixel at column x of row y of a PNG, as red, green and blue from 0 to
// 1.
// x^2 on [0, 1] in 4 parts: at the pixel columns between two of the run's
// points the graph is at f of the column's centre, as the evaluator gives
// it, not on the chord between the points, which lies several pixels
// above; and each of the run's points is marked.
TEST(RunPicture, TheGraphFollowsFBetweenTheRunsPoints) {
  Folder folder;
  const std::string file = folder.path("x2.png");
  RunPicture picture;
  BlockObserver* observer = beginRunPicture(picture, file.c_str(), 0, 1);
  const float xs[] = {0, 0.25f, 0.5f, 0.75f, 1}, values[] = {0, 0.0625f, 0.25f, 0.5625f, 1};
  const unsigned char failed[5] = {};
  observer->blockEvaluated({0, 5, xs, values, failed, 0});
  FunctionEntry entry;
  std::memcpy(entry.funzione, "x^2", 3);
  entry.lung = 3;
  RunCaption caption;
  caption.entry = &entry;
  caption.b = 1;
  caption.parts = "4";
  RecordingConsole console;
  endRunPicture(console, picture, file.c_str(), caption);
  ASSERT_EQ(console.written, "\n\nGrafico salvato in " + file);

  // The frame the picture has: the run's points and the curve of x^2.
  auto points = std::make_unique<PicturePoints>();
  startPicturePoints(*points, 0, 1, kPictureColumns);
  points->count = 5;
  std::copy(xs, xs + 5, points->x);
  std::copy(values, values + 5, points->value);
  std::fill(points->failed, points->failed + 5, 0);
  placeCurveAbscissae(0, 1, kPictureColumns, points->curve.x);
  points->curve.count = kPictureColumns;
  for (int c = 0; c < kPictureColumns; ++c) {
    points->curve.value[c] = points->curve.x[c] * points->curve.x[c];
    points->curve.failed[c] = 0;
  }
  PictureFrame frame;
  framePicture(*points, frame);

  const PngPixels png(file);
  ASSERT_TRUE(png.ok());
  auto darkest = [&](int x) {  // the row of the graph in pixel column x
    int row = 0;
    double least = 3;
    for (int y = static_cast<int>(frame.top) + 2; y < frame.bottom - 2; ++y) {
      const Rgb c = png.at(x, y);
      if (c.r + c.g + c.b < least) {
        least = c.r + c.g + c.b;
        row = y;
      }
    }
    return row + 0.5;
  };
  for (int column : {125, 375, 625, 875}) {
    SCOPED_TRACE(column);
    const double x = (column + 0.5) / kPictureColumns;
    const int pixel = static_cast<int>(pictureX(frame, x));
    const double onF = pictureY(frame, x * x);
    const int k = column / 250;  // the run's points k and k + 1 stand either side
    const double chord = pictureY(frame, values[k] + (x - xs[k]) / 0.25 * (values[k + 1] - values[k]));
    ASSERT_GT(std::fabs(chord - onF), 5);
    EXPECT_NEAR(darkest(pixel), onF, 1.5);
  }
  // A dot at each point: dark two pixels under the line there, which the
  // line alone, 2 pixels wide, leaves light.
  for (int k = 1; k < 4; ++k) {
    const int x = static_cast<int>(pictureX(frame, xs[k])), y = static_cast<int>(pictureY(frame, values[k]));
    const Rgb below = png.at(x, y + 2);
    EXPECT_LT(below.r + below.g + below.b, 0.9) << k;
  }
}

// A table's picture: written where the file is named, told as a run's,
// and nothing without a file.
TEST(RunPicture, ATablesPictureIsWrittenAndTold) {
  Folder folder;
  FunctionEntry entry;
  std::memcpy(entry.funzione, "x", 1);
  entry.lung = 1;
  PartsRow rows[2];
  const char* words[] = {"10", "100"};
  for (int k = 0; k < 2; ++k) {
    rows[k].parts = words[k];
    rows[k].abscissae = k == 0 ? 11 : 101;
    rows[k].results.eccesso = k == 0 ? 0.55f : 0.505f;
    rows[k].results.difetto = k == 0 ? 0.45f : 0.495f;
    rows[k].results.medio = 0.5f;
  }
  TableCaption table;
  table.entry = &entry;
  table.b = 1;
  table.rows = rows;
  table.count = 2;
  const std::string file = folder.path("t.pdf");
  RecordingConsole console;
  writeTablePicture(console, file.c_str(), table, "");
  EXPECT_EQ(console.written, "Grafico salvato in " + file);
  EXPECT_EQ(contents(file).substr(0, 5), "%PDF-");

  RecordingConsole missing;
  writeTablePicture(missing, folder.path("missing/t.svg").c_str(), table, "\n");
  EXPECT_EQ(missing.written, "\nGrafico non salvato: la cartella non esiste");
  RecordingConsole none;
  writeTablePicture(none, nullptr, table, "\n");
  EXPECT_EQ(none.written, "");
}

}  // namespace
