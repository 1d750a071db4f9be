#pragma once

#include "console/console.h"
#include "dialogue/state.h"

struct PicturePoints;

// Option 2 of the main menu: asks for [a, b], the number of parts and the
// theoretical value, prints the report and waits for a key.
void integrationRun(Console& console, DialogueState& s);

// The report of a run whose answers are in s (the function, a, b, the step h
// and, when theoreticalValueKnown, intT), on a cleared screen: the heading,
// f evaluated at every abscissa (with a message for each point that fails)
// and the results; or, after the heading, the message for a step that never
// reaches b. With s.picture, a run that prints results also writes its
// picture and tells in one more line whether it could; parts is the number
// of parts as typed, for the picture's caption. Sets som, prim, ulti and y.
void integrationReport(Console& console, DialogueState& s, bool theoreticalValueKnown,
                       const char* parts = "");

// The pieces of the report, for runs that are not the dialogue's. In order:

// How many abscissae the walk from s.a by s.h takes up to s.b, or a
// negative count for a step that never reaches b, which kStepStuckMessage
// tells.
long long abscissaeOfRun(const DialogueState& s);
extern const char kStepStuckMessage[];

// The report's first lines: the interval and f(x) as the program prints it.
void writeIntegralTitle(Console& console, const DialogueState& s);

// The heading: the bounds, the function and the step, without clearing.
void writeReportHeading(Console& console, const DialogueState& s);

// The evaluation loop: f at every abscissa, into s.som, s.prim, s.ulti and
// s.y; the message of each point that fails is written on console, with its
// key wait, or, when failedPoints is given, the point is only counted there.
// total is abscissaeOfRun's count, not negative. picture, when given,
// receives every point as the sums take it. Gives how many abscissae were
// evaluated.
long long evaluateRun(Console& console, DialogueState& s, long long total,
                      long long* failedPoints = nullptr, PicturePoints* picture = nullptr);

// The result lines from s.som, s.prim, s.ulti and s.h (and s.intT when
// theoreticalValueKnown), each starting with its empty line; no line end
// after the last.
void writeReportResults(Console& console, const DialogueState& s, bool theoreticalValueKnown);
