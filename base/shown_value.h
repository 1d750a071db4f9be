#pragma once

#include <string>
#include <string_view>

// A value the user gave, as a message echoes it on standard error or in a
// report line. Printable UTF-8 stands as it is; everything that could move the
// cursor, change the terminal or hide text is escaped: a control byte or a
// byte that is no part of valid UTF-8 as \xHH, a C1 control, a line or
// paragraph separator, an invisible or a bidirectional formatting character
// as \uHHHH. A value longer than most characters is cut there and ends in
// "…", so that the message around it always shows whole.
constexpr int kMostShownCharacters = 64;
std::string shownValue(std::string_view text, int most = kMostShownCharacters);
