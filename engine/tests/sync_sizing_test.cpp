// After an edit, children's sizing is corrected only where what it depends on changed: the result must
// equal correcting every child of every edited layer.

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <vector>

#include "engine/sync.h"
#include "layout/resize.h"
#include "model/document.h"
#include "model/tree.h"

namespace brendosta::engine {
namespace {

using model::Sizing;

// The tree the cases edit: row holds r1, r2 and inner, inner holds r3, and plain holds r4. Row and
// inner have auto layout and plain has none, so an edit can give or take away the layout that a
// child's fill or a frame's hug depends on.
struct Fixture {
    Document doc = model::new_document("Doc");
    NodeId page = 0, row = 0, inner = 0, plain = 0, r1 = 0, r2 = 0, r3 = 0, r4 = 0;

    Fixture() {
        page = model::add_page(doc, "Page 1");
        row = *model::add_new_node(doc, page, model::Frame{}, "row", 0, 0, 300, 100);
        plain = *model::add_new_node(doc, page, model::Frame{}, "plain", 400, 0, 100, 100);
        r1 = *model::add_new_node(doc, row, model::Rectangle{}, "r1", 0, 0, 10, 10);
        r2 = *model::add_new_node(doc, row, model::Rectangle{}, "r2", 0, 0, 10, 10);
        inner = *model::add_new_node(doc, row, model::Frame{}, "inner", 0, 0, 50, 50);
        r3 = *model::add_new_node(doc, inner, model::Rectangle{}, "r3", 0, 0, 10, 10);
        r4 = *model::add_new_node(doc, plain, model::Rectangle{}, "r4", 0, 0, 10, 10);
        model::node_mut(doc, row)->layout = model::AutoLayout{};
        model::node_mut(doc, inner)->layout = model::AutoLayout{};
        model::node_mut(doc, inner)->child_layout->sizing_h = Sizing::hug;
        model::node_mut(doc, r1)->child_layout->sizing_h = Sizing::fill;
        model::node_mut(doc, r3)->child_layout->sizing_v = Sizing::fill;
        // The ids are gathered first because correcting a layer may write to doc.nodes, which must
        // not change while it is being walked.
        std::vector<NodeId> ids;
        for (const auto& [id, rec] : doc.nodes)
            ids.push_back(id);
        // Settles the sizing once before the cases start, so that a difference found later comes
        // from the edit and not from the setup.
        for (NodeId id : ids)
            (void)layout::normalize_sizing(doc, id);
        doc.touched.clear();
    }
};

// The reference to compare against: the default services with one replaced. The sync stays the
// same, so a difference in the result comes from how sizing is corrected around a layer.
SyncServices full_pass_services() {
    SyncServices s = default_sync_services();
    // The earlier record passed as the third argument is ignored, so this version cannot use it to
    // leave a layer out.
    s.refit_groups_around = [](Document& d, NodeId id, const model::Node*) {
        (void)layout::normalize_sizing_around(d, id);
    };
    return s;
}

// Equal counts, together with each id of a being found in b, mean that both hold the same ids; the
// records are then compared whole. A failed ASSERT leaves only this helper, and the calling test
// goes on.
void expect_same_nodes(const Document& a, const Document& b) {
    ASSERT_EQ(a.nodes.size(), b.nodes.size());
    for (const auto& [id, rec] : a.nodes) {
        const model::Node* other = b.nodes.find(id);
        ASSERT_NE(other, nullptr) << id;
        EXPECT_TRUE(rec == *other) << "layer " << rec.name << " differs";
    }
}

TEST(SyncSizing, ChildrenCorrectedOnlyWhereNeededMatchesTheFullPass) {
    struct Case {
        const char* what;
        std::function<void(Fixture&, Document&)> edit;
        // Left empty, the case relies on the comparison of the two passes alone.
        std::optional<Sizing> r1_h;  // r1's horizontal sizing afterwards, where the edit decides it
    };
    // r1 starts out filling row's width. It becomes fixed when row loses its layout, hugs its
    // content or turns into a group, and stays filling when row only changes opacity or loses
    // another child.
    const Case cases[] = {
        {"layout removed", [](Fixture& f, Document& d) { model::node_mut(d, f.row)->layout = std::nullopt; },
         Sizing::fixed},
        {"parent hugs",
         [](Fixture& f, Document& d) { model::node_mut(d, f.row)->child_layout->sizing_h = Sizing::hug; },
         Sizing::fixed},
        {"parent becomes a group",
         [](Fixture& f, Document& d) { model::node_mut(d, f.row)->kind = model::Group{}; }, Sizing::fixed},
        {"parent's opacity", [](Fixture& f, Document& d) { model::node_mut(d, f.row)->opacity = 0.5; },
         Sizing::fill},
        {"inner loses its layout",
         [](Fixture& f, Document& d) { model::node_mut(d, f.inner)->layout = std::nullopt; }, std::nullopt},
        {"plain gains a layout",
         [](Fixture& f, Document& d) { model::node_mut(d, f.plain)->layout = model::AutoLayout{}; },
         std::nullopt},
        {"child asks to hug",
         [](Fixture& f, Document& d) { model::node_mut(d, f.r2)->child_layout->sizing_h = Sizing::hug; },
         std::nullopt},
        {"new child that fills",
         [](Fixture& f, Document& d) {
             // Plain has no auto layout, so this asks for a fill that the parent cannot give, on a
             // layer that is absent from the earlier document.
             NodeId n = *model::add_new_node(d, f.plain, model::Rectangle{}, "new", 0, 0, 5, 5);
             model::node_mut(d, n)->child_layout->sizing_v = Sizing::fill;
         },
         std::nullopt},
        {"child removed", [](Fixture& f, Document& d) { ASSERT_TRUE(model::delete_node(d, f.r2)); },
         Sizing::fill},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Fixture f;
        // Keeps the state before the edit; both passes are given this same baseline.
        const Document before = f.doc;
        Document fast = f.doc;
        c.edit(f, fast);
        // Copied after the edit rather than edited a second time, so both documents start with the
        // same ids and the same touched layers.
        Document full = fast;
        sync_document_after_edit(fast, before, default_sync_services());
        sync_document_after_edit(full, before, full_pass_services());
        expect_same_nodes(fast, full);
        if (c.r1_h) {
            EXPECT_EQ(model::node_by_id(fast, f.r1)->child_layout->sizing_h, *c.r1_h);
        }
    }
}

}  // namespace
}  // namespace brendosta::engine
