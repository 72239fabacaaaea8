/*
 * Counts live guards per thread; each must be destroyed on the thread that made it.
 */
#include "json/nesting.h"

namespace brendosta::json {

namespace {
thread_local std::size_t t_depth = 0;
}

NestingGuard::NestingGuard() : ok_(++t_depth < kMaxNesting) {}

NestingGuard::~NestingGuard() {
    // Unconditional, because a refused guard was counted too.
    --t_depth;
}

CodecFailure NestingGuard::error() {
    return CodecFailure(CodecError{std::string(kRecursionLimit)});
}

std::size_t NestingGuard::remaining() {
    return t_depth >= kMaxNesting ? 0 : kMaxNesting - t_depth;
}

}  // namespace brendosta::json
