#pragma once

// Character classes shared by the number check, the number readings, the
// insertion rules and the evaluator.

constexpr bool isDigit(char c) { return c >= '0' && c <= '9'; }
