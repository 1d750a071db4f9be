#include "editor/function_text.h"

#include <cstring>

namespace {

// What each element code stands for; Termina (24) is no text.
const char* const kElementText[] = {
    "",                                                              // no element 0
    "1",    "2",    "3",    "4",    "5", "6", "7",   "8", "9", "0",  // 1 to 10
    "x",    "+",    "-",    "*",    "/", "^",                        // 11 to 16
    "sen(", "cos(", "tan(", "rad(", "(", ")", "ln(",                 // 17 to 23
};
constexpr int kTextElements = sizeof kElementText / sizeof kElementText[0] - 1;

bool isBlank(char c) { return c == ' ' || c == '\t'; }

// UTF-8 continuation bytes do not start a character of their own.
bool continuesCharacter(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// The code of the element that text starts with, or 0. No element is the
// start of another, so the first match is the only one.
int elementAt(const char* text, int& length) {
  for (int code = 1; code <= kTextElements; ++code) {
    length = static_cast<int>(std::strlen(kElementText[code]));
    if (std::strncmp(text, kElementText[code], length) == 0) return code;
  }
  return 0;
}

int characterLength(const char* text) {
  int length = 1;
  while (continuesCharacter(text[length])) ++length;
  return length;
}

}  // namespace

int splitFunctionText(const char* text, FunctionElements& elements) {
  elements.count = 0;
  int offset = 0;
  int column = 1;
  while (text[offset] != '\0') {
    if (isBlank(text[offset])) {
      ++offset;
      ++column;
      continue;
    }
    if (elements.count == kMostTextElements) return kTextCut;
    int length = 0;
    const int code = elementAt(text + offset, length);
    if (code == 0) {
      elements.faultColumn = column;
      elements.faultOffset = offset;
      elements.faultLength = characterLength(text + offset);
      return kTextNoElement;
    }
    elements.code[elements.count] = code;
    elements.column[elements.count] = column;
    ++elements.count;
    offset += length;
    column += length;  // every element is plain ASCII
  }
  return kTextSplit;
}

const char* functionElementText(int code) {
  return code >= 1 && code <= kTextElements ? kElementText[code] : "";
}
