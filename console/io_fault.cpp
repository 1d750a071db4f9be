#include "console/io_fault.h"

#include <unistd.h>

#include <cerrno>
#include <string>

namespace {

// The reason of a failed read or write, in the program's language; the C
// library's own texts are English in the C locale the program keeps.
std::string reasonOf(int error) {
  switch (error) {
    case EBADF: return "il canale è chiuso o non aperto per questo uso";
    case EISDIR: return "è una directory";
    case ENOSPC: return "spazio esaurito sul dispositivo";
    case EDQUOT: return "quota del disco esaurita";
    case EFBIG: return "file troppo grande";
    case EIO: return "errore di ingresso/uscita";
    case EINVAL: return "il canale non si presta all'operazione";
    case ENXIO: return "il dispositivo non esiste più";
    default: return "errore di sistema " + std::to_string(error);
  }
}

void report(const char* what, int error) {
  std::string line = std::string("newton: ") + what + ": " + reasonOf(error) + "\n";
  // Written at once and whole; with standard error gone too, the exit status
  // is all that is left.
  ssize_t written = ::write(STDERR_FILENO, line.data(), line.size());
  (void)written;
}

}  // namespace

void reportInputFault(int error) { report("errore di lettura dallo standard input", error); }

void reportOutputFault(int error) { report("errore di scrittura sullo standard output", error); }
