#pragma once

// The one line on standard error that tells why reading standard input or
// writing standard output failed: "newton: ", what failed, ": " and the
// reason in Italian. The program then ends with status 1, so that a failure
// is never reported as success.

// Reading standard input failed with error (an errno value).
void reportInputFault(int error);
// Writing standard output failed with error (an errno value).
void reportOutputFault(int error);
