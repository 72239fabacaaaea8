#pragma once
// The nesting bound of value-tree and buffered readers: each container a reader enters takes a level on
// this thread; the 128th level fails with "recursion limit exceeded" as an ordinary reading error. (The
// text reader counts its own levels; this bound covers the sources that arrive already parsed.)

#include <cstddef>

#include "json/errors.h"

namespace brendosta::json {

class NestingGuard {
  public:
    NestingGuard();
    ~NestingGuard();
    NestingGuard(const NestingGuard&) = delete;
    NestingGuard& operator=(const NestingGuard&) = delete;

    // False when this level is past the bound; the caller fails with error().
    bool ok() const { return ok_; }
    static CodecFailure error();
    // Levels still free on this thread (for conversions that walk a subtree themselves).
    static std::size_t remaining();

  private:
    bool ok_;
};

}  // namespace brendosta::json
