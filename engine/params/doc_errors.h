#pragma once
// A failed edit of the layer tree as a command's error: a missing layer stays a missing layer, every
// other refusal becomes a plain message with its own text.

#include "engine/errors.h"
#include "model/tree.h"

namespace brendosta::engine {

EngineError engine_error_from_doc(const model::DocError& error);

// GCC 12 reports the error variant of the result as maybe uninitialised in callers of this template;
// it is always constructed first (a known false positive of that compiler).
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
template <class T>
EngineResult<T> from_doc(model::DocResult<T> r) {
    if (!r) return tl::unexpected(engine_error_from_doc(r.error()));
    if constexpr (std::is_void_v<T>)
        return {};
    else
        return std::move(*r);
}
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif

}  // namespace brendosta::engine
