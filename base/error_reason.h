#pragma once

#include <string>

// Why a system call failed, in Italian (UTF-8), for the messages the program
// writes: the errors a user meets in words of their own, any other as the
// system's number and its own text ("errore di sistema 71 (Protocol
// error)"), so that no reason is left unsaid.
std::string errorReason(int error);
