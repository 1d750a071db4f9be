#pragma once

#include <future>
#include <memory>

#include "console/console.h"
#include "dialogue/picture.h"
#include "dialogue/second_opinion.h"
#include "dialogue/state.h"

// The picture of one integration run, for a program started with --grafico
// FILE: the run's points collected as its sums take them, what needs none
// of them made meanwhile on another thread (for the first picture of the
// process; the others find it made), and the picture written once the
// results are printed.
struct RunPicture {
  std::unique_ptr<PicturePoints> points;
  std::future<void> started;  // the making of the start

  RunPicture() = default;
  RunPicture(const RunPicture&) = delete;
  RunPicture& operator=(const RunPicture&) = delete;
  ~RunPicture();  // waits for the start
};

// Begins the picture of the run in s (its a, b and h set, its walk known to
// reach b) when s.picture names a file. Gives the collector that the
// evaluation fills, or nullptr when there is no picture.
PicturePoints* beginRunPicture(RunPicture& picture, const DialogueState& s);

// After the result lines of a run begun with beginRunPicture: writes the
// picture to s.picture and tells it on console, after the line ends in
// before, as "Grafico salvato in FILE" or "Grafico non salvato: " and the
// reason, with no line end. parts is the number of parts as typed; second,
// when given, the run's second opinion, which the caption shows beside the
// results. Does nothing when the run has no picture.
void endRunPicture(Console& console, RunPicture& picture, const DialogueState& s, const char* parts,
                   bool theoreticalValueKnown, const char* before = "\n\n",
                   const SecondOpinion* second = nullptr);
