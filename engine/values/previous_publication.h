#pragma once
// The previous publication of a library: its manifest and the document it was published from. Both the
// component entries and the style, collection and variable entries of a new publication compare with it.

#include "model/document.h"

namespace brendosta::engine {

struct PreviousPublication {
    const model::LibraryManifest* manifest = nullptr;
    const model::Document* document = nullptr;
};

}  // namespace brendosta::engine
