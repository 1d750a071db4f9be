#pragma once

#include "picture/picture_texts.h"

// What the picture of a table of runs shows: one function on one interval
// for several numbers of parts, each row's results as the report printed
// them and, with the comparison, the same sums in plain float arithmetic.

struct ConvergenceRow {
  long long parts = 1;
  float eccesso = 0, difetto = 0, medio = 0;
  bool errorDefined = false;  // Medio's error against the theoretical value
  float error = 0;
  // The float arithmetic's, with the comparison; a walk that stalled has no
  // sums.
  bool floatStalled = false;
  float floatEccesso = 0, floatDifetto = 0, floatMedio = 0;
  bool floatErrorDefined = false;
  float floatError = 0;
};

constexpr int kMaxConvergenceRows = 64;

struct ConvergenceTable {
  const char* funzione = "";  // the expression text, lung characters, code page 437
  int lung = 0;
  float a = 0, b = 0;
  bool hasTheoretical = false;
  float intT = 0;
  bool comparison = false;
  int count = 0;  // rows, 1 to kMaxConvergenceRows, in the order given
  ConvergenceRow row[kMaxConvergenceRows];
  // The last row told as the picture of its run tells it: its caption, its
  // points and how many of them failed.
  PictureCaption last;
  long long lastPoints = 0, lastFailed = 0;
};
