// SVG bytes to a document: any input either fails cleanly or gives layers whose numbers are all finite,
// within the import's layer budget.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "fuzz/fuzz_check.h"
#include "model/document.h"
#include "model/node.h"
#include "model/tree.h"
#include "svg/import_layers.h"

using namespace brendosta;

namespace {

// One NaN or infinite entry is enough to reject the matrix, translation included.
bool finite_affine(const geom::Affine& m) {
    return std::isfinite(m.a) && std::isfinite(m.b) && std::isfinite(m.c) && std::isfinite(m.d) &&
           std::isfinite(m.e) && std::isfinite(m.f);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    // Each input gets a new document and page, so layers from an earlier run can't affect the
    // count or the checks.
    model::Document doc = model::new_document("d");
    const model::NodeId page = model::add_page(doc, "Page 1");
    auto result = svg::import_svg(doc, bytes, page, 0, 0, "Drawing");
    if (!result) return 0;
    const auto ids = model::node_and_descendants(doc, result->root_frame);
    // The list starts from the root frame and includes it, hence one more than the budget for
    // imported layers.
    FUZZ_CHECK(ids.size() <= svg::kMaxImportedLayers + 1, "the layer budget is kept");
    for (model::NodeId id : ids) {
        auto n = model::node_by_id(doc, id);
        // The lookup is checked before the fields are read through n.
        FUZZ_CHECK(n, "every listed layer exists");
        FUZZ_CHECK(finite_affine(n->transform), "transforms are finite");
        FUZZ_CHECK(std::isfinite(n->width) && std::isfinite(n->height), "sizes are finite");
        // Only finiteness is asked of opacity and the sizes; their ranges are not checked here.
        FUZZ_CHECK(std::isfinite(n->opacity), "opacity is finite");
    }
    return 0;
}
