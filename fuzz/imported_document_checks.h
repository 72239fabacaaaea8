#pragma once
// What every imported document must hold whatever the input: finite placements and sizes, and a native
// file that can be written from it.

#include <cmath>
#include <optional>

#include "format/native_archive.h"
#include "fuzz/fuzz_check.h"
#include "model/document.h"

namespace brendosta::fuzz {

inline void check_imported_document(const model::Document& doc) {
    for (const auto& [id, node] : doc.nodes) {
        const geom::Affine& t = node.transform;
        FUZZ_CHECK(std::isfinite(t.a) && std::isfinite(t.b) && std::isfinite(t.c) && std::isfinite(t.d) &&
                       std::isfinite(t.e) && std::isfinite(t.f),
                   "every layer's transform is finite");
        FUZZ_CHECK(std::isfinite(node.width) && std::isfinite(node.height), "every layer's size is finite");
    }
    auto saved = format::write_native_document(doc, std::nullopt);
    FUZZ_CHECK(saved.has_value(), "the imported document saves");
}

}  // namespace brendosta::fuzz
