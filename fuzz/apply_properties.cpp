// Property objects from automation clients written onto layers of every common kind: the applier either
// refuses the object or leaves every layer with a finite place and size, a width profile within its
// bounds, grid track lists no longer than the layout's count, and opacities within 0..1.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "base/unicode.h"
#include "engine/cmd/node/apply_properties.h"
#include "engine/cmd/node/property_language.h"
#include "fuzz/fuzz_check.h"
#include "json/text_reader.h"
#include "model/tree.h"

using namespace brendosta;

namespace {

model::Text text_body(std::string characters) {
    model::TextData data;
    data.characters = std::move(characters);
    return model::Text(std::move(data));
}

// Builds page > frame > group > rectangle, with text, star and ellipse directly in the frame, so
// both nested and sibling layers are covered. layers receives the ids of all but the page.
model::Document sample_document(std::vector<model::NodeId>& layers) {
    model::Document doc = model::new_document("Fuzz");
    model::NodeId page = model::add_page(doc, "Page");
    model::NodeId frame = *model::add_new_node(doc, page, model::Frame{}, "Frame", 0, 0, 200, 200);
    model::NodeId group = *model::add_new_node(doc, frame, model::Group{}, "Group", 10, 10, 50, 50);
    layers = {frame,
              group,
              *model::add_new_node(doc, group, model::Rectangle{}, "Rect", 0, 0, 20, 20),
              *model::add_new_node(doc, frame, text_body("Hello\nworld"), "Text", 0, 0, 80, 20),
              *model::add_new_node(doc, frame, model::Star{5, 0.4}, "Star", 0, 0, 30, 30),
              *model::add_new_node(doc, frame, model::Ellipse{}, "Ellipse", 0, 0, 30, 30)};
    return doc;
}

}  // namespace

// An input is one JSON object, tried on each layer in turn. Afterwards the value readers get the
// same object, even if every layer refused it; their results are dropped, so only a crash or a
// sanitizer report counts there.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    // Text that is not UTF-8, not JSON or not an object ends the run early, as the applier takes
    // only a parsed object.
    if (!base::is_valid_utf8(text)) return 0;
    auto tree = json::json_value_from_text(text);
    if (!tree || !tree->is_object()) return 0;

    std::vector<model::NodeId> layers;
    const model::Document original = sample_document(layers);
    for (model::NodeId id : layers) {
        // A fresh copy for each target, so one application cannot influence the next; the ids in
        // layers hold for the copy as well.
        model::Document doc = original;
        auto r = engine::apply_node_properties("node.set", doc, id, *tree);
        // A refusal is a valid outcome, and the document is not examined after it.
        if (!r) continue;
        // Looks at every layer, not just the target, since a change to one may also move or resize
        // its parent, children or siblings.
        for (model::NodeId other : layers) {
            model::NodeRecord n = model::node_by_id(doc, other);
            FUZZ_CHECK(n != nullptr, "no layer disappears");
            const auto& t = n->transform;
            FUZZ_CHECK(std::isfinite(t.a) && std::isfinite(t.b) && std::isfinite(t.c) && std::isfinite(t.d) &&
                           std::isfinite(t.e) && std::isfinite(t.f),
                       "a placed layer has a finite transform");
            // Finiteness is tested as well as the sign because infinity would pass the comparison
            // with 0.
            FUZZ_CHECK(std::isfinite(n->width) && std::isfinite(n->height) && n->width >= 0 && n->height >= 0,
                       "sizes are finite and not negative");
            // NaN fails both comparisons, so this needs no separate finiteness test.
            FUZZ_CHECK(n->opacity >= 0 && n->opacity <= 1, "opacity stays within 0..1");
            if (n->layout) {
                // A list may be shorter than the count but not longer.
                FUZZ_CHECK(n->layout->column_tracks.size() <= n->layout->grid_columns,
                           "column tracks fit the count");
                FUZZ_CHECK(n->layout->row_tracks.size() <= n->layout->grid_rows, "row tracks fit the count");
                FUZZ_CHECK(n->layout->grid_columns <= 1000 && n->layout->grid_rows <= 1000,
                           "at most 1000 tracks");
            }
            if (n->stroke->width_profile)
                FUZZ_CHECK(n->stroke->width_profile->points.size() <= model::kMaxWidthPoints,
                           "a width profile keeps at most 64 points");
        }
    }
    (void)engine::four_sides_value(*tree);
    (void)engine::width_profile_value(*tree);
    (void)engine::brush_property_value(*tree);
    return 0;
}
