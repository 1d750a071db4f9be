#include "console/io_fault.h"

#include <unistd.h>

#include <string>

#include "base/error_reason.h"

namespace {

void report(const char* what, int error) {
  std::string line = std::string("newton: ") + what + ": " + errorReason(error) + "\n";
  // Written at once and whole; with standard error gone too, the exit status
  // is all that is left.
  ssize_t written = ::write(STDERR_FILENO, line.data(), line.size());
  (void)written;
}

}  // namespace

void reportInputFault(int error) { report("errore di lettura dallo standard input", error); }

void reportOutputFault(int error) { report("errore di scrittura sullo standard output", error); }
