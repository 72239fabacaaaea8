// The synchronisation after an edit looks only at what the edit can reach, and skips steps that cannot
// apply to a layer. Over random documents its result must equal that of a synchronisation told that every
// layer changed, and every bound colour and opacity must show its variable as resolved from scratch.

#include <algorithm>
#include <random>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/sync.h"
#include "engine/sync/style_apply.h"
#include "engine/sync/styles_and_variables.h"
#include "engine/sync/variable_apply.h"
#include "engine/tests/variable_fixture.h"
#include "model/tree.h"

namespace brendosta::engine {
namespace {

using testing::kCollection;
using testing::kDark;
using testing::kLight;
using testing::solid;
using testing::VarDoc;

model::Color random_color(std::mt19937& rng) {
    std::uniform_int_distribution<int> c(0, 4);
    return model::Color{c(rng) / 4.0f, c(rng) / 4.0f, c(rng) / 4.0f, 1};
}

struct RandomDoc {
    VarDoc v;
    std::vector<NodeId> frames;
    std::vector<NodeId> rects;

    // `mixed` adds layers that bound variables and styles can change in more than paint: texts, layers
    // with a bound corner radius, effect and text style links, layers bound to nothing.
    explicit RandomDoc(std::mt19937& rng, bool mixed = false) {
        auto chance = [&](int percent) { return std::uniform_int_distribution<int>(0, 99)(rng) < percent; };
        auto pick = [&](const std::vector<NodeId>& ids) {
            return ids[std::uniform_int_distribution<std::size_t>(0, ids.size() - 1)(rng)];
        };
        // A second colour that follows the first in Dark.
        model::Variable follow =
            testing::variable("VariableID:5", model::VariableType::color, model::ColorValue{{0, 1, 0, 1}},
                              model::AliasValue{"VariableID:1"});
        v.doc.variables.variables.push_back(follow);
        for (int s = 1; s <= 3; ++s)
            v.doc.styles.push_back(model::Style{"S:" + std::to_string(s),
                                                "Fill " + std::to_string(s),
                                                "",
                                                model::StylePaint{{solid(random_color(rng))}},
                                                {}});
        std::vector<NodeId> parents{v.page};
        const int frame_count = std::uniform_int_distribution<int>(1, 6)(rng);
        for (int i = 0; i < frame_count; ++i) {
            const NodeId f = v.add(model::Frame{}, pick(parents), "frame");
            if (chance(40))
                v.mut(f).var_modes = model::ChosenModes{{kCollection, chance(50) ? kDark : kLight}};
            if (chance(30)) v.mut(f).dev_status = model::DevStatus::readyForDev;
            frames.push_back(f);
            parents.push_back(f);
        }
        const int rect_count = std::uniform_int_distribution<int>(5, 80)(rng);
        for (int i = 0; i < rect_count; ++i) {
            const NodeId r = v.add(model::Rectangle{}, pick(parents), "r");
            model::Node& n = v.mut(r);
            n.fills = {solid(random_color(rng))};
            if (chance(40)) n.strokes = {solid(random_color(rng))};
            if (chance(60))
                n.bound->insert_or_assign("fills/0/color", chance(70) ? "VariableID:1" : "VariableID:5");
            if (!n.strokes.empty() && chance(40))
                n.bound->insert_or_assign("strokes/0/color", "VariableID:1");
            if (chance(40)) n.bound->insert_or_assign("opacity", "VariableID:2");
            // A fill style only where no binding writes the fill: the two on one list do not settle.
            if (!n.bound->contains("fills/0/color") && chance(40))
                n.styles->fill = "S:" + std::to_string(std::uniform_int_distribution<int>(1, 3)(rng));
            if (chance(10)) n.dev_status = model::DevStatus::readyForDev;
            v.doc.touched.clear();
            rects.push_back(r);
        }
        if (mixed) {
            const int count = std::uniform_int_distribution<int>(3, 20)(rng);
            for (int i = 0; i < count; ++i) {
                const int shape = std::uniform_int_distribution<int>(0, 4)(rng);
                const NodeId r = v.add(shape == 0 ? model::NodeKind{model::Text{}} : model::Rectangle{},
                                       pick(parents), "m");
                model::Node& n = v.mut(r);
                n.fills = {solid(random_color(rng))};
                if (shape != 4) n.bound->insert_or_assign("fills/0/color", "VariableID:1");
                if (shape == 1) n.bound->insert_or_assign("cornerRadius", "VariableID:2");
                if (shape == 2) n.styles->effect = "S:9";
                if (shape == 3) n.styles->text = "S:9";
                if (shape == 4 || chance(30))
                    n.styles->stroke = "S:" + std::to_string(std::uniform_int_distribution<int>(1, 3)(rng));
                if (chance(30)) n.bound->insert_or_assign("opacity", "VariableID:2");
                v.doc.touched.clear();
                rects.push_back(r);
            }
        }
        // Settled: the document as a full synchronisation leaves it.
        const model::Document unsettled = v.doc;
        for (const auto& [id, rec] : v.doc.nodes)
            v.doc.touched.insert(id);
        sync_document_after_edit(v.doc, unsettled);
    }
};

// One random edit of the kinds a command makes: a variable's value, a mode chosen on a frame, a layer's
// fill edited directly, a binding added.
void random_edit(std::mt19937& rng, RandomDoc& d) {
    model::Document& doc = d.v.doc;
    auto chance = [&](int percent) { return std::uniform_int_distribution<int>(0, 99)(rng) < percent; };
    const int kind = std::uniform_int_distribution<int>(0, 3)(rng);
    const NodeId rect = d.rects[std::uniform_int_distribution<std::size_t>(0, d.rects.size() - 1)(rng)];
    switch (kind) {
        case 0: {
            const char* mode = chance(50) ? kLight : kDark;
            if (chance(60))
                doc.variables.variables.mutate("VariableID:1")->values[mode] =
                    model::ColorValue{random_color(rng)};
            else
                doc.variables.variables.mutate("VariableID:2")->values[mode] =
                    model::NumberValue{static_cast<double>(std::uniform_int_distribution<int>(0, 150)(rng))};
            break;
        }
        case 1: {
            const NodeId f =
                d.frames[std::uniform_int_distribution<std::size_t>(0, d.frames.size() - 1)(rng)];
            model::Node* n = model::node_mut(doc, f);
            if (chance(25))
                n->var_modes->clear();
            else
                n->var_modes = model::ChosenModes{{kCollection, chance(50) ? kDark : kLight}};
            break;
        }
        case 2:
            model::node_mut(doc, rect)->fills = {solid(random_color(rng))};
            break;
        default: {
            model::Node* n = model::node_mut(doc, rect);
            n->bound->insert_or_assign(n->styles->fill ? "strokes/0/color" : "fills/0/color", "VariableID:5");
            if (n->strokes.empty()) n->strokes = {solid(random_color(rng))};
            break;
        }
    }
}

// Every colour and opacity binding of the layers shows its variable in the layer's modes.
void expect_bindings_shown(const model::Document& doc) {
    for (const auto& [id, n] : doc.nodes) {
        const model::ChosenModes modes = model::modes_at_node(doc, id);
        for (const auto& [key, var] : *n.bound) {
            auto value = model::resolve_variable(doc.variables, var, modes);
            ASSERT_TRUE(value.has_value()) << key;
            if (key == "opacity") {
                const double v = std::get<model::NumberValue>(*value).value;
                EXPECT_FLOAT_EQ(n.opacity, static_cast<float>(std::clamp(v / 100, 0.0, 1.0))) << id;
                continue;
            }
            const auto& list = key.starts_with("fills") ? n.fills : n.strokes;
            ASSERT_FALSE(list.empty()) << id << " " << key;
            const auto* paint = model::paint_if<model::SolidPaint>(&list[0].kind);
            ASSERT_NE(paint, nullptr) << id;
            EXPECT_EQ(*paint, model::SolidPaint{std::get<model::ColorValue>(*value).value})
                << id << " " << key;
        }
    }
}

TEST(SyncScopeEquivalence, MatchesASynchronisationOfEveryLayerOverRandomDocuments) {
    for (unsigned seed = 1; seed <= 120; ++seed) {
        SCOPED_TRACE(seed);
        std::mt19937 rng(seed);
        RandomDoc d(rng);
        const model::Document before = d.v.doc;
        const int edits = std::uniform_int_distribution<int>(1, 3)(rng);
        for (int e = 0; e < edits; ++e)
            random_edit(rng, d);

        model::Document full = d.v.doc;
        for (const auto& [id, rec] : full.nodes)
            full.touched.insert(id);
        sync_document_after_edit(full, before);

        model::Document incremental = d.v.doc;
        sync_document_after_edit(incremental, before);

        // The binding and style steps one after the other, each over the whole scope.
        SyncServices apart = default_sync_services();
        apart.apply_variables_and_styles = nullptr;
        apart.apply_variables_and_styles_bound_to = nullptr;
        apart.apply_bound_variables = [](model::Document& doc, std::span<const NodeId> ids) {
            apply_bound_variables(doc, ids);
        };
        apart.resource_copy = [](model::Document& doc, const model::Document& prev,
                                 std::span<const NodeId> ids) { document_resource_copy(doc, prev, ids); };
        model::Document unfused = d.v.doc;
        sync_document_after_edit(unfused, before, apart);
        EXPECT_TRUE(incremental.nodes == unfused.nodes);

        EXPECT_TRUE(incremental.nodes == full.nodes);
        for (const auto& [id, n] : full.nodes) {
            const model::Node* other = incremental.nodes.find(id);
            ASSERT_NE(other, nullptr);
            EXPECT_TRUE(*other == n) << "layer " << id << " differs";
        }
        std::vector<NodeId> snapshots_full, snapshots_incremental;
        for (const auto& [id, snap] : full.dev_snapshots)
            snapshots_full.push_back(id);
        for (const auto& [id, snap] : incremental.dev_snapshots)
            snapshots_incremental.push_back(id);
        EXPECT_EQ(snapshots_incremental, snapshots_full);
        expect_bindings_shown(incremental);
    }
}

// With styles bound to variables, a chain of edits (variables changed, styles linked and unlinked, layers
// deleted, bindings added) with undos between them: each synchronisation, which finds the users of the
// changed styles and the bound layers through the index of the layers, must equal one of every layer.
TEST(SyncScopeEquivalence, BoundStylesReachTheirUsersThroughAChainOfEditsAndUndos) {
    std::size_t restyled = 0;
    for (unsigned seed = 1; seed <= 60; ++seed) {
        SCOPED_TRACE(seed);
        std::mt19937 rng(seed);
        auto chance = [&](int percent) { return std::uniform_int_distribution<int>(0, 99)(rng) < percent; };
        RandomDoc d(rng, true);
        model::Document& doc = d.v.doc;
        {
            const model::Document unbound = doc;
            doc.styles.mutate("S:2")->bound = {{"fills/0/color", "VariableID:1"}};
            doc.styles.mutate("S:3")->bound = {{"fills/0/color", "VariableID:5"}};
            for (const auto& [id, rec] : doc.nodes)
                doc.touched.insert(id);
            sync_document_after_edit(doc, unbound);
        }
        std::vector<model::Document> history{doc};
        for (int step = 0; step < 10; ++step) {
            SCOPED_TRACE(step);
            if (history.size() > 1 && chance(20)) {
                doc = history[std::uniform_int_distribution<std::size_t>(0, history.size() - 1)(rng)];
                continue;
            }
            const model::Document before = doc;
            const NodeId rect =
                d.rects[std::uniform_int_distribution<std::size_t>(0, d.rects.size() - 1)(rng)];
            // A layer deleted earlier may be back after an undo, or gone.
            model::Node* n = doc.nodes.contains(rect) ? model::node_mut(doc, rect) : nullptr;
            const int kind = std::uniform_int_distribution<int>(0, 5)(rng);
            if (kind == 4 && n != nullptr && !n->bound->contains("fills/0/color"))
                n->styles->fill = "S:" + std::to_string(std::uniform_int_distribution<int>(1, 3)(rng));
            else if (kind == 5 && n != nullptr && chance(50))
                n->styles->fill.reset();
            else if (kind == 5 && n != nullptr && d.rects.size() > 1) {
                ASSERT_TRUE(model::delete_node(doc, rect));
                d.rects.erase(std::find(d.rects.begin(), d.rects.end(), rect));
            } else if (n != nullptr)
                random_edit(rng, d);

            model::Document full = doc;
            for (const auto& [id, rec] : full.nodes)
                full.touched.insert(id);
            sync_document_after_edit(full, before);
            sync_document_after_edit(doc, before);
            EXPECT_TRUE(doc.nodes == full.nodes);
            for (const auto& [id, rec] : full.nodes) {
                const model::Node* other = doc.nodes.find(id);
                ASSERT_NE(other, nullptr);
                EXPECT_TRUE(*other == rec) << "layer " << id << " differs";
                const model::Node* old = before.nodes.find(id);
                if (rec.styles->fill && *rec.styles->fill != "S:1" && old != nullptr &&
                    !(old->fills == rec.fills))
                    ++restyled;
            }
            history.push_back(doc);
        }
    }
    // Users of the bound styles were repainted by variable changes.
    EXPECT_GT(restyled, 50u);
}

// Layers linking fill styles, some binding a paint colour of their own: after a variable change the
// synchronisation, which reads the style links again only where the binding step may have written, must
// leave the layers as one reading every layer does. A link whose list the layer's own binding repainted
// goes; one whose list the style step wrote stays.
TEST(SyncScopeEquivalence, StyleLinksAfterAVariableChangeMatchThoseOfEveryLayerRead) {
    constexpr model::Color kGreen{0, 1, 0, 1};
    VarDoc d;
    d.doc.styles.push_back(model::Style{
        "S:1", "Ink", "", model::StylePaint{{solid(testing::kRed)}}, {{"fills/0/color", "VariableID:1"}}});
    d.doc.styles.push_back(model::Style{"S:2", "Plain", "", model::StylePaint{{solid(testing::kRed)}}, {}});
    struct Layer {
        const char* style;
        const char* own_binding;  // to VariableID:1, or none
        bool links_after;
    };
    const Layer layers[] = {
        {"S:1", nullptr, true},          {"S:1", "strokes/0/color", true}, {"S:2", nullptr, true},
        {"S:2", "fills/0/color", false}, {"S:2", "strokes/0/color", true},
    };
    std::vector<NodeId> ids;
    for (const Layer& l : layers) {
        const NodeId id = d.add(model::Rectangle{});
        model::Node& n = d.mut(id);
        n.fills = {solid(testing::kRed)};
        n.strokes = {solid(testing::kRed)};
        n.styles->fill = l.style;
        if (l.own_binding != nullptr) d.bind(id, l.own_binding, "VariableID:1");
        ids.push_back(id);
    }
    const model::Document before = d.doc;
    d.doc.variables.variables.mutate("VariableID:1")->values[kLight] = model::ColorValue{kGreen};
    model::Document full = d.doc;
    for (const auto& [id, rec] : full.nodes)
        full.touched.insert(id);
    sync_document_after_edit(full, before);
    sync_document_after_edit(d.doc, before);
    for (std::size_t i = 0; i < ids.size(); ++i) {
        SCOPED_TRACE(i);
        const model::Node& n = d.node(ids[i]);
        EXPECT_TRUE(n == *full.nodes.find(ids[i]));
        EXPECT_EQ(n.styles->fill.has_value(), layers[i].links_after);
    }
    // The variable reached the layers through the style and through their own bindings.
    EXPECT_EQ(model::paint_get<model::SolidPaint>(d.node(ids[0]).fills[0].kind).color, kGreen);
    EXPECT_EQ(model::paint_get<model::SolidPaint>(d.node(ids[3]).fills[0].kind).color, kGreen);
}

// The fused binding and style steps tell which layers they could only repaint; the layers the step
// hands on as repainted, and those it counts as changed, must be those that reading every touched layer
// again finds.
TEST(SyncScopeEquivalence, RepaintedLayersMatchThoseFoundByReadingEveryTouchedLayer) {
    SyncServices apart = default_sync_services();
    apart.apply_variables_and_styles = nullptr;
    apart.apply_variables_and_styles_bound_to = nullptr;
    std::size_t repainted_seen = 0, changed_seen = 0;
    for (unsigned seed = 1; seed <= 150; ++seed) {
        SCOPED_TRACE(seed);
        std::mt19937 rng(seed);
        RandomDoc d(rng, true);
        const model::Document before = d.v.doc;
        const int edits = std::uniform_int_distribution<int>(1, 3)(rng);
        for (int e = 0; e < edits; ++e)
            random_edit(rng, d);

        model::Document fused = d.v.doc;
        ChangeSet fused_changes;
        std::vector<NodeId> fused_repainted;
        sync_styles_and_variables(before, fused, fused_changes, default_sync_services(), &fused_repainted);

        model::Document read = d.v.doc;
        ChangeSet read_changes;
        std::vector<NodeId> read_repainted;
        sync_styles_and_variables(before, read, read_changes, apart, &read_repainted);

        EXPECT_EQ(fused_repainted, read_repainted);
        EXPECT_EQ(fused_changes, read_changes);
        EXPECT_TRUE(fused.nodes == read.nodes);
        repainted_seen += read_repainted.size();
        changed_seen += read_changes.size();
    }
    // Both kinds of layer were met.
    EXPECT_GT(repainted_seen, 100u);
    EXPECT_GT(changed_seen, 100u);
}

// The binding step finds the layers bound to the changed variables as it reads every layer; it must
// write and report what the step over a scope found first (the listed layers joined by the bound ones)
// writes and reports. The documents hold writers that may replace other layers (corner radii, variant
// properties), after which the records read ahead are looked up again.
TEST(SyncScopeEquivalence, BoundLayersFoundAsTheyAreReadMatchAScopeFoundFirst) {
    const std::vector<std::string> texts = {"VariableID:1", "vVariableID:2", "VariableID:3", "VariableID:5",
                                            "VariableID:9"};
    std::size_t visited = 0;
    for (unsigned seed = 1; seed <= 150; ++seed) {
        SCOPED_TRACE(seed);
        std::mt19937 rng(seed);
        auto chance = [&](int percent) { return std::uniform_int_distribution<int>(0, 99)(rng) < percent; };
        RandomDoc d(rng, true);
        model::Document& doc = d.v.doc;
        if (chance(50)) {
            // Instances whose variant follows a text variable: a variant swap replaces the instance's layers.
            const NodeId set = d.v.add(model::ComponentSet{});
            const NodeId large = d.v.add(model::Component{}, set, "Size=Large");
            d.v.add(model::Component{}, set, "Size=Small");
            d.v.add(model::Rectangle{}, large, "inside");
            for (int i = 0; i < 3; ++i) {
                const NodeId inst = d.v.add(model::Instance{large, {}});
                d.v.bind(inst, "componentProperties/Size", "VariableID:3");
                d.v.bind(inst, "fills/0/color", "VariableID:1");
                d.rects.push_back(inst);
            }
        }
        const model::Document before = doc;
        const int edits = std::uniform_int_distribution<int>(1, 3)(rng);
        for (int e = 0; e < edits; ++e)
            random_edit(rng, d);
        if (chance(40))
            doc.variables.variables.mutate("VariableID:3")->values[testing::kLight] =
                model::StringValue{"Small"};
        doc.touched.clear();
        VariableRefs refs;
        for (const std::string& text : texts)
            if (chance(40)) refs.insert(text);
        std::vector<NodeId> listed;
        for (const auto& [id, rec] : doc.nodes)
            if (chance(15)) listed.push_back(id);
        if (chance(50)) listed.push_back(doc.next_id + 100);  // no such layer
        std::shuffle(listed.begin(), listed.end(), rng);

        model::Document walked = doc;
        RepaintableLayers walked_told;
        apply_variables_and_copy_styles(walked, before, listed, &walked_told, &refs);

        model::Document found_first = doc;
        const std::vector<NodeId> scope = join_layers_bound_to(found_first, listed, refs);
        RepaintableLayers first_told;
        apply_variables_and_copy_styles(found_first, before, scope, &first_told);

        EXPECT_TRUE(walked.nodes == found_first.nodes);
        EXPECT_EQ(walked.touched.to_vector(), found_first.touched.to_vector());
        EXPECT_EQ(walked_told.ids, first_told.ids);
        EXPECT_EQ(walked_told.linked, first_told.linked);
        visited += scope.size();
    }
    EXPECT_GT(visited, 1000u);
}

}  // namespace
}  // namespace brendosta::engine
