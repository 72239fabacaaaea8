// The synchronisation passes by steps that provably do nothing: the binding and style scope when the
// document has neither variables nor styles, the instance step's lists when nothing is an instance or a
// copy. Over random documents and edits its result must equal that of the same steps called through
// services it does not recognise, which work everything out. The instance rules a command's result is
// judged by are likewise passed by when the document before has no instance.

#include <random>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/components/instance_links.h"
#include "engine/components/instance_sync.h"
#include "engine/instance_rules.h"
#include "engine/sync.h"
#include "engine/sync/styles_and_variables.h"
#include "engine/tests/variable_fixture.h"
#include "layout/resize.h"
#include "model/component_index.h"
#include "model/tree.h"

namespace brendosta::engine {
namespace {

using testing::solid;

// The default services with the fused binding step and the instance step wrapped, so that neither is
// taken for the stock one.
SyncServices unrecognised_services() {
    SyncServices s = default_sync_services();
    s.apply_variables_and_styles = [](Document& d, const Document& prev, std::span<const NodeId> ids,
                                      RepaintableLayers* repaintable) {
        apply_variables_and_copy_styles(d, prev, ids, repaintable);
    };
    const layout::TextMeasure* measure = s.text_measure;
    s.sync_instances_with_mains = [measure](Document& d, const Document& prev,
                                            std::span<const NodeId> present,
                                            std::span<const NodeId> changed) {
        if (auto refusal = sync_instances(d, prev, present, changed, measure, nullptr))
            d.sync_refusal = std::move(refusal);
    };
    return s;
}

struct Dice {
    std::mt19937 rng;
    std::size_t pick(std::size_t n) { return std::uniform_int_distribution<std::size_t>(0, n - 1)(rng); }
    bool chance(int percent) { return static_cast<int>(pick(100)) < percent; }
    float unit() { return static_cast<float>(pick(5)) / 4.0f; }
};

void lay_out(model::Node& f, Dice& dice) {
    model::AutoLayout al;
    al.mode = dice.chance(50) ? model::LayoutMode::horizontal : model::LayoutMode::vertical;
    al.padding = {4, 4, 4, 4};
    f.layout = al;
    f.child_layout->sizing_h = model::Sizing::hug;
    f.child_layout->sizing_v = dice.chance(50) ? model::Sizing::hug : model::Sizing::fixed;
}

// Frames (some laid out, some ready for development), groups, rectangles and texts; variables and styles
// in some documents only, bindings and style links (some naming nothing) on some layers, and a main
// component with instances in some.
struct RandomDoc {
    testing::VarDoc v;
    std::vector<NodeId> layers;
    std::vector<NodeId> frames;
    std::optional<NodeId> main;

    explicit RandomDoc(Dice& dice) {
        model::Document& doc = v.doc;
        if (dice.chance(50)) doc.variables = {};
        if (dice.chance(40))
            doc.styles.push_back(
                model::Style{"S:1", "Fill", "", model::StylePaint{{solid({0, 0, 1, 1})}}, {}});
        frames.push_back(v.page);
        if (dice.chance(50)) {
            main = v.add(model::Component{}, v.page, "Card");
            if (dice.chance(50)) lay_out(v.mut(*main), dice);
            frames.push_back(*main);
        }
        for (std::size_t k = 0, count = 3 + dice.pick(12); k < count; ++k) {
            const NodeId parent = frames[dice.pick(frames.size())];
            NodeId id = 0;
            switch (dice.pick(5)) {
                case 0:
                    id = v.add(model::Frame{}, parent, "F");
                    if (dice.chance(50)) lay_out(v.mut(id), dice);
                    frames.push_back(id);
                    break;
                case 1:
                    id = v.add(model::Group{}, parent, "G");
                    for (int r = 0; r < 2; ++r)
                        layers.push_back(v.add(model::Rectangle{}, id, "GR"));
                    break;
                case 2:
                    id = v.add(model::Text{}, parent, "T");
                    break;
                default:
                    id = v.add(model::Rectangle{}, parent, "R");
                    break;
            }
            model::Node& n = v.mut(id);
            n.width = 10 + static_cast<double>(dice.pick(50));
            n.height = 10 + static_cast<double>(dice.pick(50));
            n.fills = {solid({dice.unit(), 0, dice.unit(), 1})};
            if (dice.chance(20)) n.bound->insert_or_assign("fills/0/color", "VariableID:1");
            if (dice.chance(15)) n.styles->fill = dice.chance(70) ? "S:1" : "S:9";
            if (dice.chance(15)) n.dev_status = model::DevStatus::readyForDev;
            layers.push_back(id);
        }
        if (main) {
            for (std::size_t k = 0, n = 1 + dice.pick(3); k < n; ++k) {
                const NodeId holder = frames[dice.pick(frames.size())];
                if (holder == *main || model::is_same_or_ancestor(doc, *main, holder)) continue;
                if (auto inst = create_instance(doc, *main, holder, 0, 300.0 * static_cast<double>(k + 1)))
                    layers.push_back(*inst);
            }
        }
        // Settled, as a full synchronisation leaves it.
        const model::Document unsettled = doc;
        for (const auto& [id, rec] : doc.nodes)
            doc.touched.insert(id);
        sync_document_after_edit(doc, unsettled);
        doc.touched.clear();
    }
};

// One to three edits of the kinds commands make: sizes and fills, a binding or style link added, a layer
// deleted, every instance deleted, a layer made a copy of another, a variable or style added or all
// variables removed.
void random_edits(Dice& dice, RandomDoc& d) {
    model::Document& doc = d.v.doc;
    for (std::size_t e = 0, n = 1 + dice.pick(3); e < n; ++e) {
        const NodeId id = d.layers[dice.pick(d.layers.size())];
        model::Node* w = doc.nodes.contains(id) ? model::node_mut(doc, id) : nullptr;
        switch (dice.pick(10)) {
            case 0:
            case 1:
                if (w) w->width += 7;
                break;
            case 2:
                if (w) w->fills = {solid({dice.unit(), dice.unit(), 0, 1})};
                break;
            case 3:
                if (w)
                    w->bound->insert_or_assign("fills/0/color",
                                               dice.chance(50) ? "VariableID:1" : "VariableID:7");
                break;
            case 4:
                if (w) w->styles->fill = "S:1";
                break;
            case 5:
                if (w) (void)model::delete_node(doc, id);
                break;
            case 6: {
                std::vector<NodeId> instances;
                for (const auto& [i, rec] : doc.nodes)
                    if (model::is_kind<model::Instance>(rec.kind)) instances.push_back(i);
                for (NodeId i : instances)
                    if (doc.nodes.contains(i)) (void)model::delete_node(doc, i);
                break;
            }
            case 7:
                // A copy of another layer without an instance around it.
                if (w) w->source = d.layers[dice.pick(d.layers.size())];
                break;
            case 8:
                if (dice.chance(50))
                    doc.variables = {};
                else
                    doc.variables.variables.push_back(
                        testing::variable("VariableID:7", model::VariableType::color,
                                          model::ColorValue{{1, 0, 0, 1}}, model::ColorValue{{0, 1, 0, 1}}));
                break;
            default:
                doc.styles.push_back(
                    model::Style{"S:9", "Other", "", model::StylePaint{{solid({1, 1, 0, 1})}}, {}});
                break;
        }
    }
}

TEST(SyncSkips, SameDocumentAsTheStepsWorkedOutInFull) {
    Dice dice{std::mt19937(6868)};
    const SyncServices plain = unrecognised_services();
    std::size_t nothing_bound = 0, nothing_copied = 0, with_copies = 0, present_handed_on = 0;
    for (int round = 0; round < 300; ++round) {
        SCOPED_TRACE(round);
        RandomDoc d(dice);
        const model::Document before = d.v.doc;
        random_edits(dice, d);
        const model::Document& edited = d.v.doc;
        if (edited.variables.variables.empty() && edited.variables.collections.empty() &&
            edited.styles.empty() && edited.variables == before.variables && edited.styles == before.styles)
            ++nothing_bound;

        model::Document fast = edited;
        sync_document_after_edit(fast, before);
        model::Document full = edited;
        sync_document_after_edit(full, before, plain);

        if (model::build_component_index(fast).by_main.empty() &&
            model::build_component_index(fast).by_source.empty())
            ++nothing_copied;
        else
            ++with_copies;
        EXPECT_EQ(fast.sync_refusal, full.sync_refusal);
        EXPECT_TRUE(fast.touched.empty());
        EXPECT_TRUE(model::same_saved_content(fast, full));
        for (const auto& [id, n] : full.nodes) {
            const model::Node* other = fast.nodes.find(id);
            ASSERT_NE(other, nullptr) << id;
            EXPECT_TRUE(*other == n) << "layer " << id << " differs";
        }
        EXPECT_EQ(fast.nodes.size(), full.nodes.size());
        EXPECT_TRUE(model::same_index_entries(fast.component_index, full.component_index));
        EXPECT_TRUE(model::same_index_entries(fast.component_index, model::build_component_index(fast)));

        // The binding and style step alone: the same changed and repainted layers.
        model::Document fast_step = edited;
        ChangeSet fast_changes;
        std::vector<NodeId> fast_repainted;
        std::vector<NodeId> handed_on;
        const bool handed = sync_styles_and_variables(before, fast_step, fast_changes,
                                                      default_sync_services(), &fast_repainted, &handed_on);
        model::Document full_step = edited;
        ChangeSet full_changes;
        std::vector<NodeId> full_repainted;
        sync_styles_and_variables(before, full_step, full_changes, plain, &full_repainted);
        EXPECT_EQ(fast_changes, full_changes);
        EXPECT_EQ(fast_repainted, full_repainted);
        EXPECT_TRUE(fast_step.nodes == full_step.nodes);
        // The layers present it hands on are those the synchronisation would look up again.
        if (handed) {
            ++present_handed_on;
            std::vector<NodeId> present;
            for (NodeId id : fast_changes)
                if (fast_step.nodes.contains(id)) present.push_back(id);
            EXPECT_TRUE(fast_step.touched.empty());
            EXPECT_EQ(handed_on, present);
        }
    }
    // Both skips were taken often, and documents with copies were met too.
    EXPECT_GT(nothing_bound, 50u);
    EXPECT_GT(nothing_copied, 50u);
    EXPECT_GT(with_copies, 50u);
    EXPECT_GT(present_handed_on, 50u);
}

// The instance rules one by one over every touched layer, as the dispatcher judged before the skip.
std::optional<std::string> instance_rules_in_full(const model::Document& before, const model::Document& after,
                                                  std::span<const NodeId> exempt) {
    if (auto refusal = structure_change_in_instance(before, after, exempt)) return refusal;
    for (NodeId id : after.touched) {
        if (!exempt.empty() && in_exempt_subtree(before, after, id, exempt)) continue;
        if (auto locked = locked_instance_change(before, after, id)) return std::string(*locked);
    }
    return std::nullopt;
}

TEST(SyncSkips, InstanceRulesPassedByOnlyWhereTheyFindNothing) {
    Dice dice{std::mt19937(6869)};
    std::size_t skipped = 0, refused = 0, refused_with_stale_index = 0;
    for (int round = 0; round < 300; ++round) {
        SCOPED_TRACE(round);
        RandomDoc d(dice);
        model::Document before = d.v.doc;
        // An index never brought up to date (a document as opened) says nothing about its layers.
        const bool stale = dice.chance(30);
        if (stale) before.component_index = model::ComponentIndex{};
        model::Document& doc = d.v.doc;
        doc.component_index = before.component_index;
        std::vector<NodeId> all;
        for (const auto& [id, rec] : doc.nodes)
            if (!model::is_kind<model::Page>(rec.kind)) all.push_back(id);
        // Edits anywhere, inside instances too: moves, sizes, deletions, a layer made a copy.
        for (std::size_t e = 0, n = 1 + dice.pick(3); e < n && !all.empty(); ++e) {
            const NodeId id = all[dice.pick(all.size())];
            if (!doc.nodes.contains(id)) continue;
            switch (dice.pick(4)) {
                case 0:
                    model::node_mut(doc, id)->transform.e += 5;
                    break;
                case 1:
                    model::node_mut(doc, id)->width += 3;
                    break;
                case 2:
                    (void)model::delete_node(doc, id);
                    break;
                default:
                    model::node_mut(doc, id)->source = all[dice.pick(all.size())];
                    break;
            }
        }
        std::vector<NodeId> exempt;
        if (dice.chance(20) && !all.empty()) exempt.push_back(all[dice.pick(all.size())]);
        const model::ComponentIndex& index = before.component_index;
        if (index.indexed.same_as(before.nodes) && index.by_main.empty()) ++skipped;
        const auto fast = instance_rule_refusal(before, doc, exempt);
        const auto full = instance_rules_in_full(before, doc, exempt);
        ASSERT_EQ(fast.has_value(), full.has_value());
        if (!full) continue;
        ++refused;
        if (stale) ++refused_with_stale_index;
        EXPECT_TRUE(fast->starts_with(*full)) << *fast << " / " << *full;
    }
    // The skip was taken often, and refusals were met, with the index as opened too.
    EXPECT_GT(skipped, 50u);
    EXPECT_GT(refused, 20u);
    EXPECT_GT(refused_with_stale_index, 5u);
}

}  // namespace
}  // namespace brendosta::engine
