// Width-profile points and collection references from command parameters: a point that reads has a
// finite position and an offset within -1..1, a profile comes out sorted, and a reference either names a
// collection that has its text as id or name or fails with the invalid-parameters error.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "base/unicode.h"
#include "engine/params/list_params.h"
#include "fuzz/fuzz_check.h"
#include "json/text_reader.h"

using namespace brendosta;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    if (!base::is_valid_utf8(text)) return 0;
    auto tree = json::json_value_from_text(text);
    if (!tree) return 0;

    if (auto p = engine::width_point_from_value(*tree)) {
        FUZZ_CHECK(std::isfinite(p->t), "a position is finite");
        FUZZ_CHECK(p->bias >= -1 && p->bias <= 1, "an offset lies within -1..1");
    }
    if (auto points = engine::width_points_from_array(*tree)) {
        for (std::size_t i = 1; i < points->size(); ++i)
            FUZZ_CHECK((*points)[i - 1].t <= (*points)[i].t, "a profile is sorted by position");
    }

    model::Variables vars;
    vars.collections.push_back(model::Collection{"VariableCollectionId:1", "Brand", {}, {}});
    vars.collections.push_back(model::Collection{"VariableCollectionId:2", "Sizes", {}, {}});
    auto one = engine::collection_from_reference(vars, *tree);
    if (one) {
        FUZZ_CHECK(tree->is_string(), "only a text names a collection");
        const auto& t = tree->get_ref<const std::string&>();
        FUZZ_CHECK((*one)->id == t || (*one)->name == t, "the collection has the text as id or name");
    } else {
        FUZZ_CHECK(one.error().is<engine::InvalidParams>(), "a bad reference is an invalid parameter");
    }
    (void)engine::collections_from_references(vars, *tree);
    return 0;
}
