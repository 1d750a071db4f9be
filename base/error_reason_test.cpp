#include "base/error_reason.h"

#include <gtest/gtest.h>

#include <cerrno>

// Every error a user meets has its reason in Italian words; any other keeps
// its number and the system's text.
TEST(ErrorReason, WordsForTheErrorsAUserMeetsAndTheNumberForTheRest) {
  for (int error : {ELOOP, EBUSY, EEXIST, EACCES, EPERM, EROFS, ENOSPC, EDQUOT, EFBIG, ENOENT, ENOTDIR, EISDIR,
                    ENAMETOOLONG, EPIPE, EIO}) {
    const std::string reason = errorReason(error);
    EXPECT_EQ(reason.find("errore di sistema"), std::string::npos) << error << ": " << reason;
    EXPECT_FALSE(reason.empty());
  }
  EXPECT_EQ(errorReason(EPIPE), "nessuno legge più l'uscita (la pipe è chiusa)");
  EXPECT_EQ(errorReason(EPROTO), "errore di sistema " + std::to_string(EPROTO) + " (Protocol error)");
}
