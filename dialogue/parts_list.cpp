#include "dialogue/parts_list.h"

#include <cstdio>
#include <cstring>

#include "console/ctrl.h"
#include "console/number_reading.h"

namespace {

// The entry is quoted as given; one too long for the line is quoted cut,
// with an ellipsis.
void describe(char* problem, int position, const char* start, int length, const char* what) {
  constexpr int kQuoted = 24;
  const bool cut = length > kQuoted;
  std::snprintf(problem, kPartsProblemSize, "elenco di -n, voce %d '%.*s%s': %s", position,
                cut ? kQuoted : length, start, cut ? "..." : "", what);
}

bool isBlank(char c) { return c == ' ' || c == '\t'; }

}  // namespace

int readPartsList(const char* text, PartsList& list, char* problem) {
  list.count = 0;
  problem[0] = '\0';
  const char* start = text;
  for (int position = 1;; ++position) {
    const char* comma = std::strchr(start, ',');
    const char* end = comma ? comma : start + std::strlen(start);
    // Blanks around an entry ("10, 100") are no part of it.
    while (start < end && isBlank(*start)) ++start;
    while (end > start && isBlank(end[-1])) --end;
    const int length = static_cast<int>(end - start);
    int status = kPartsRead;
    const char* what = "";
    if (list.count == kMostParts) {
      std::snprintf(problem, kPartsProblemSize, "al massimo %d numeri di parti in un elenco",
                    kMostParts);
      return kPartsTooMany;
    }
    char* word = list.word[list.count];
    if (length == 0) {
      status = kPartsEmpty;
      what = "manca il numero";
    } else if (length >= kPartsWordSize) {
      status = kPartsTooLong;
      what = "troppo lungo";
    } else {
      std::memcpy(word, start, length);
      word[length] = '\0';
      if (ctrl(word) != 0) {
        status = kPartsNotANumber;
        what = "non è un numero";
      } else if (!(readDecimal(word) > 0)) {
        // The dialogue's own refusal of the same answer.
        status = kPartsNotAboveZero;
        what = "b deve essere maggiore di 0";
      }
    }
    if (status != kPartsRead) {
      word[0] = '\0';
      describe(problem, position, start, length, what);
      return status;
    }
    list.value[list.count++] = readDecimal(word);
    if (comma == nullptr) return kPartsRead;
    start = comma + 1;
  }
}
