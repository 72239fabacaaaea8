#pragma once
// The standard streams of a program that speaks a protocol on its standard output.

#include "platform/files.h"

namespace brendosta::platform {

// Keeps the current standard output for the caller alone and points descriptor 1 at standard error, so
// that anything else the process prints (a library's diagnostics, a stray print) lands on standard
// error instead of corrupting the protocol. Returns the descriptor that still reaches the original
// standard output.
OsResult<Fd> divert_stdout_to_stderr();

}  // namespace brendosta::platform
