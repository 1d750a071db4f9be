#pragma once

#include <string>

// Appends the UTF-8 form of one code-page-437 character to out.
void appendCp437AsUtf8(unsigned char c, std::string& out);

// Appends text, UTF-8, to out in code page 437: each character that the code
// page has becomes its byte, and every other one, a control character or a
// byte that is not UTF-8 a '?', so that the text shows as one line.
void appendUtf8AsCp437(const char* text, std::string& out);
