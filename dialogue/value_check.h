#pragma once

#include "integration/abscissae.h"

// The checks of the integration run's answers, shared by the dialogue's
// questions and by the values of a run given on the command line. Each takes
// the word (NUL-terminated) and gives kValueAccepted with its decimal value
// unrounded (64-bit significand), or the reason for refusing it.

constexpr int kValueAccepted = 0;
constexpr int kValueNotNumber = 1;     // the number check refuses the word
constexpr int kValueBeyondFloat = 2;   // a number that has no float
constexpr int kValueNotAboveA = 3;     // an upper bound not greater than a
constexpr int kValueNotPositive = 4;   // a number of parts not greater than 0
constexpr int kValueNotWhole = 5;      // a number of parts with a fraction
constexpr int kValueTooManyParts = 6;  // a number of parts above kMostParts

// A bound a or a theoretical value: a number that has a float.
int checkFloatValue(const char* word, long double& value);
// The upper bound: as above, then greater than a, compared unrounded.
int checkUpperBound(const char* word, float a, long double& value);
// The number of parts: a whole number greater than 0 and at most
// kMostParts ("4", "+7.", "4.0"), in that order of checks.
int checkNumberOfParts(const char* word, long long& parts);

// The dialogue's message for a refusal above (code page 437, with the line
// feed the dialogue writes before it), or an empty text for one that the
// dialogue answers only by asking again (kValueAccepted, kValueNotNumber).
const char* valueRefusalMessage(int refusal);
