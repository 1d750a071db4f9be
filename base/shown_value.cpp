#include "base/shown_value.h"

#include <cstdio>

namespace {

// The code point of the UTF-8 sequence at text[at], and its length; length
// 0 where the bytes there are not valid UTF-8 (an overlong form, a
// surrogate, a point beyond U+10FFFF, a sequence cut short).
char32_t decode(std::string_view text, std::size_t at, int& length) {
  const unsigned char first = static_cast<unsigned char>(text[at]);
  length = 0;
  if (first < 0x80) {
    length = 1;
    return first;
  }
  int extra;
  char32_t point;
  if (first >= 0xC2 && first <= 0xDF) {
    extra = 1;
    point = first & 0x1F;
  } else if (first >= 0xE0 && first <= 0xEF) {
    extra = 2;
    point = first & 0x0F;
  } else if (first >= 0xF0 && first <= 0xF4) {
    extra = 3;
    point = first & 0x07;
  } else {
    return 0;
  }
  if (at + extra >= text.size()) return 0;
  for (int k = 1; k <= extra; ++k) {
    const unsigned char next = static_cast<unsigned char>(text[at + k]);
    if ((next & 0xC0) != 0x80) return 0;
    point = point << 6 | (next & 0x3F);
  }
  const char32_t smallest[] = {0, 0x80, 0x800, 0x10000};
  if (point < smallest[extra] || point > 0x10FFFF || (point >= 0xD800 && point <= 0xDFFF)) return 0;
  length = 1 + extra;
  return point;
}

// Characters that a terminal does not simply show: controls, and those that
// change the direction of the text, join or hide what stands around them.
bool isHidden(char32_t point) {
  return point < 0x20 || point == 0x7F || (point >= 0x80 && point <= 0x9F) || point == 0xAD ||
         point == 0x061C || (point >= 0x200B && point <= 0x200F) || (point >= 0x2028 && point <= 0x202E) ||
         (point >= 0x2060 && point <= 0x2069) || point == 0xFEFF;
}

void appendEscape(std::string& out, const char* format, unsigned value) {
  char escape[12];
  std::snprintf(escape, sizeof escape, format, value);
  out += escape;
}

}  // namespace

std::string shownValue(std::string_view text, int most) {
  std::string shown;
  int characters = 0;
  for (std::size_t at = 0; at < text.size();) {
    if (characters == most) {
      shown += "…";
      break;
    }
    int length;
    const char32_t point = decode(text, at, length);
    if (length == 0) {
      appendEscape(shown, "\\x%02X", static_cast<unsigned char>(text[at]));
      at += 1;
    } else if (isHidden(point)) {
      appendEscape(shown, point < 0x80 ? "\\x%02X" : "\\u%04X", static_cast<unsigned>(point));
      at += length;
    } else {
      shown.append(text.substr(at, length));
      at += length;
    }
    ++characters;
  }
  return shown;
}
