#pragma once

#include <future>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include "console/console.h"
#include "picture/picture.h"
#include "editor/function_entry.h"
#include "integration/classic_run.h"
#include "integration/exact_results.h"
#include "integration/point_run.h"

// The picture of one integration run, for a program started with --grafico
// FILE: the run's points collected as they are evaluated, what needs none
// of them made meanwhile on another thread (for the first picture of the
// process; the others find it made), and the picture written once the
// results are printed.

// Hands the blocks of a run to its PicturePoints in the order of their
// points, which the collector needs: each block is folded into its columns
// by the thread that evaluated it, and a block that comes before the ones
// ahead of it waits here, with its points, until they have come.
class PictureFeed final : public BlockObserver {
 public:
  explicit PictureFeed(PicturePoints& points) : points_(points) {}
  void blockEvaluated(const EvaluatedBlock& block) override;

 private:
  struct Waiting {
    PictureBlockColumns columns;
    std::vector<float> abscissae, values;
    std::vector<unsigned char> failed;
  };
  void add(const PictureBlockColumns& columns, const float* abscissae, const float* values,
           const unsigned char* failed, int count);

  PicturePoints& points_;
  std::mutex mutex_;
  long long next_ = 0;  // the index of the first point not yet added
  std::map<long long, Waiting> waiting_;  // by the index of their first point
};

struct RunPicture {
  std::unique_ptr<PicturePoints> points;
  std::unique_ptr<PictureFeed> feed;
  std::future<void> started;  // the making of the start

  RunPicture() = default;
  RunPicture(const RunPicture&) = delete;
  RunPicture& operator=(const RunPicture&) = delete;
  ~RunPicture();  // waits for the start
};

// Begins the picture of a run on [a, b] when file names one. Gives the
// observer that the evaluation feeds, or nullptr when there is no picture.
BlockObserver* beginRunPicture(RunPicture& picture, const char* file, float a, float b);

// What the caption of a run's picture tells.
struct RunCaption {
  const FunctionEntry* entry = nullptr;
  float a = 0, b = 0;
  const char* parts = "";  // the number of parts as typed
  RunResults results;
  bool theoreticalValueKnown = false;
  float intT = 0;
  const ClassicResults* classic = nullptr;  // the comparison, when asked for
};

// After the result lines of a run begun with beginRunPicture: writes the
// picture to file and tells it on console, after the line ends in before,
// as "Grafico salvato in FILE" or "Grafico non salvato: " and the reason,
// with no line end. Does nothing when the run has no picture.
void endRunPicture(Console& console, RunPicture& picture, const char* file, const RunCaption& caption,
                   const char* before = "\n\n");
