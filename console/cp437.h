#pragma once

#include <string>

// Appends the UTF-8 form of one code-page-437 character to out.
void appendCp437AsUtf8(unsigned char c, std::string& out);
