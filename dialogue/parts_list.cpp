/*
 * Cuts a comma-separated text into entries, strips the blanks around each and has
 * checkNumberOfParts judge it, stopping at the first refusal.
 */
#include "dialogue/parts_list.h"

#include <cstring>

#include "dialogue/value_check.h"

namespace {

bool isBlank(char c) { return c == ' ' || c == '\t'; }

}  // namespace

int readPartsList(const char* text, PartsList& list, PartsRefusal& refused) {
  list.count = 0;
  refused = PartsRefusal{};
  const char* start = text;
  for (int entry = 1;; ++entry) {
    // Tested before the entry is looked at, so a 65th entry gives kPartsTooMany even when it is
    // empty or bad.
    if (list.count == kMostListEntries) return kPartsTooMany;
    const char* comma = std::strchr(start, ',');
    const char* end = comma ? comma : start + std::strlen(start);
    while (start < end && isBlank(*start)) ++start;
    while (end > start && isBlank(end[-1])) --end;
    const int length = static_cast<int>(end - start);

    char* word = list.word[list.count];
    word[0] = '\0';
    // An entry of 50 characters would leave no room for its NUL: the word stays empty and the
    // check gets that.
    if (length < kPartsWordSize) {
      std::memcpy(word, start, length);
      word[length] = '\0';
    }
    const int check = checkNumberOfParts(word, list.value[list.count]);
    if (check != kValueAccepted) {
      word[0] = '\0';
      refused = {entry, static_cast<int>(start - text), length, check};
      return kPartsRefused;
    }
    ++list.count;
    if (comma == nullptr) return kPartsRead;
    start = comma + 1;
  }
}
