/*
 * Turns an errno value into Italian text in two steps: fixed phrases are tried first, and a null
 * from them leads to a text built from the number and the system's own description.
 */
#include "base/error_reason.h"

#include <cerrno>
#include <cstring>

namespace {

// The C library's texts are English in the C locale the program keeps.
const char* reasonInWords(int error) {
  switch (error) {
    case EACCES: return "permesso negato";
    case EPERM: return "operazione non permessa";
    case ENOENT: return "il file o la cartella non esiste";
    case ENOTDIR: return "un elemento del percorso non è una cartella";
    case EISDIR: return "è una cartella";
    case ELOOP: return "troppi collegamenti simbolici nel percorso";
    case ENAMETOOLONG: return "nome troppo lungo";
    case EEXIST: return "il file esiste già";
    case EBUSY: return "il file è in uso";
    case EROFS: return "il file system è di sola lettura";
    case ENOSPC: return "spazio esaurito sul dispositivo";
    case EDQUOT: return "quota del disco esaurita";
    case EFBIG: return "file troppo grande";
    case EPIPE: return "nessuno legge più l'uscita (la pipe è chiusa)";
    case EIO: return "errore di ingresso/uscita";
    case EBADF: return "il canale è chiuso o non aperto per questo uso";
    case EINVAL: return "il canale non si presta all'operazione";
    case ENXIO: return "il dispositivo non esiste più";
    // Null means "no phrase here" and selects the numbered form in errorReason, so a new case
    // needs no change there.
    default: return nullptr;
  }
}

}  // namespace

std::string errorReason(int error) {
  if (const char* words = reasonInWords(error)) return words;
  // strerror may reuse its buffer on a later call; the concatenation copies the text before
  // returning.
  return "errore di sistema " + std::to_string(error) + " (" + std::strerror(error) + ")";
}
