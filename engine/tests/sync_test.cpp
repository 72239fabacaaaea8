/*
 * Checks which steps the sync runs after an edit, in what order, and what they leave in the
 * document. The first tests pass in services that only log their names, so the choice and order of
 * steps can be read from a list. The later ones use the default services and check real positions,
 * sizes and shared records. The tests share one pattern: build a document, copy it as the state
 * before, edit through node_mut or the tree functions, then call sync_document_after_edit with
 * both.
 */
#include <gtest/gtest.h>

#include "engine/sync.h"
#include "engine/tests/engine_fixture.h"
#include "layout/auto_layout.h"
#include "model/component_index.h"
#include "text/text_measurer.h"

#include <cstdlib>

namespace brendosta::engine {
namespace {

// Every service writes its name into the log.
struct Recorder {
    // Calls in the order they were made. Where the layer matters its id follows a colon, as in
    // "layout:12".
    std::vector<std::string> calls;
    // The closures hold a pointer to this recorder, so it must outlive the services it hands out.
    SyncServices services() {
        SyncServices s;
        s.resource_scan = [this](Document&) { calls.push_back("scan"); };
        // Logs how many ids were passed, not which: "variables:1" means one layer.
        s.apply_bound_variables = [this](Document&, std::span<const NodeId> ids) {
            calls.push_back("variables:" + std::to_string(ids.size()));
        };
        s.resource_copy = [this](Document&, const Document&, std::span<const NodeId>) {
            calls.push_back("copy");
        };
        s.detach_edited_styles = [this](Document&, const Document&, std::span<const NodeId>) {
            calls.push_back("detach");
        };
        s.sync_text_style_links = [this](Document&, std::span<const NodeId>) {
            calls.push_back("text styles");
        };
        s.refit_groups_around = [this](Document&, NodeId, const model::Node*) { calls.push_back("refit"); };
        s.sync_instances_with_mains = [this](Document&, const Document&, std::span<const NodeId>,
                                             std::span<const NodeId>) { calls.push_back("instances"); };
        s.fit_group_to_children = [this](Document&, NodeId id) {
            calls.push_back("fit:" + std::to_string(id));
        };
        // Besides logging, this one really deletes, so a test can check that an emptied group has
        // left the tree. The other closures leave the document as it is.
        s.delete_node = [this](Document& d, NodeId id) {
            calls.push_back("delete:" + std::to_string(id));
            (void)model::delete_node(d, id);
        };
        // Only logs, so no size changes here; a parent frame that is laid out as well was reached
        // by the sync itself, not through a new size of its child.
        s.run_auto_layout = [this](Document&, NodeId id) { calls.push_back("layout:" + std::to_string(id)); };
        s.sync_comment_anchors = [this](Document&, const Document&) { calls.push_back("comments"); };
        return s;
    }
};

TEST(Sync, NothingTouchedNothingRuns) {
    Recorder r;
    Document doc = testing::doc_with_rects(2);
    // A copy taken with no edit after it: the sync has two equal documents and no touched layer to
    // work from.
    Document before = doc;
    sync_document_after_edit(doc, before, r.services());
    EXPECT_TRUE(r.calls.empty());
}

TEST(Sync, StepsRunInOrderOnAMovedLayer) {
    Recorder r;
    Document doc = testing::doc_with_rects(2);
    Document before = doc;
    NodeId a = model::node_by_id(doc, doc.pages[0])->children[0];
    model::node_mut(doc, a)->transform.e = 5;  // a pure move: no refit
    sync_document_after_edit(doc, before, r.services());
    // The whole log is compared, so this also shows what a move leaves out: no scan, refit, group
    // fit, deletion or layout.
    EXPECT_EQ(r.calls, (std::vector<std::string>{"variables:1", "copy", "detach", "text styles", "instances",
                                                 "comments"}));
    // The sync uses up the touched set, so the next edit starts with an empty one.
    EXPECT_TRUE(doc.touched.empty());
}

// Outer holds inner and keep, and inner holds only leaf. Deleting leaf empties inner, which must
// then go as well, and outer must be fitted to what is left, while keep stays.
TEST(Sync, EmptiedGroupsGoAndNestedGroupsFitDeepestFirst) {
    Recorder r;
    Document doc = testing::doc_with_rects(0);
    NodeId page = doc.pages[0];
    NodeId outer = *model::add_new_node(doc, page, model::Group{}, "outer", 0, 0, 10, 10);
    NodeId inner = *model::add_new_node(doc, outer, model::Group{}, "inner", 0, 0, 10, 10);
    NodeId keep = *model::add_new_node(doc, outer, model::Rectangle{}, "keep", 0, 0, 10, 10);
    NodeId leaf = *model::add_new_node(doc, inner, model::Rectangle{}, "leaf", 0, 0, 10, 10);
    // Adding the layers marks them as touched; without this the setup would count as part of the
    // edit.
    doc.touched.clear();
    Document before = doc;
    ASSERT_TRUE(model::delete_node(doc, leaf));
    sync_document_after_edit(doc, before, r.services());
    // Looks for the exact text anywhere in the log, whatever its position.
    auto has = [&](std::string call) {
        return std::find(r.calls.begin(), r.calls.end(), call) != r.calls.end();
    };
    EXPECT_TRUE(has("delete:" + std::to_string(inner)));
    EXPECT_TRUE(has("fit:" + std::to_string(outer)));
    EXPECT_FALSE(model::contains_node(doc, inner));
    EXPECT_TRUE(model::contains_node(doc, keep));
}

// The edit widens a rectangle two levels down. Inner must be laid out before outer, because outer
// places inner by the size that inner's own layout gives it.
TEST(Sync, AutoLayoutFramesAreLaidOutFromTheirChanges) {
    Recorder r;
    Document doc = testing::doc_with_rects(0);
    NodeId page = doc.pages[0];
    NodeId outer = *model::add_new_node(doc, page, model::Frame{}, "outer", 0, 0, 100, 100);
    NodeId inner = *model::add_new_node(doc, outer, model::Frame{}, "inner", 0, 0, 50, 50);
    NodeId child = *model::add_new_node(doc, inner, model::Rectangle{}, "c", 0, 0, 10, 10);
    model::node_mut(doc, outer)->layout = model::AutoLayout{};
    model::node_mut(doc, inner)->layout = model::AutoLayout{};
    doc.touched.clear();
    Document before = doc;
    model::node_mut(doc, child)->width = 20;
    sync_document_after_edit(doc, before, r.services());
    std::vector<std::string> layouts;
    // Keeps the layout calls only, in their order, so the comparison below also fails if a frame
    // is laid out twice.
    for (auto& c : r.calls)
        if (c.starts_with("layout:")) layouts.push_back(c);
    EXPECT_EQ(layouts, (std::vector<std::string>{"layout:" + std::to_string(inner),
                                                 "layout:" + std::to_string(outer)}));
}

// An inside stroke takes up padding only while one of its paints shows: showing or hiding the paint
// lays the frame out again.
TEST(Sync, ShowingOrHidingAnInsideStrokeLaysTheFrameOut) {
    // Both directions are tried, since hiding the paint gives the padding back just as showing it
    // takes the padding up.
    for (const bool shown_after : {true, false}) {
        Recorder r;
        Document doc = testing::doc_with_rects(0);
        NodeId frame = *model::add_new_node(doc, doc.pages[0], model::Frame{}, "f", 0, 0, 100, 100);
        (void)*model::add_new_node(doc, frame, model::Rectangle{}, "c", 0, 0, 10, 10);
        model::Node* f = model::node_mut(doc, frame);
        f->layout = model::AutoLayout{};
        f->stroke->weight = 4;
        f->strokes.push_back(model::Paint{model::SolidPaint{model::make_color(0, 0, 0, 1)}});
        // Starts as the opposite of the wanted end state, so the write after the copy is a real
        // change in both rounds.
        f->strokes.back().visible = !shown_after;
        doc.touched.clear();
        Document before = doc;
        // The node is fetched again instead of using f: copies of a document share their records,
        // and writing through the old pointer could change the copy in before too.
        model::node_mut(doc, frame)->strokes.back().visible = shown_after;
        sync_document_after_edit(doc, before, r.services());
        EXPECT_NE(std::find(r.calls.begin(), r.calls.end(), "layout:" + std::to_string(frame)), r.calls.end())
            << "shown after: " << shown_after;
    }
}

// A frame marked ready for dev gets a snapshot at the first change below it. Later changes must
// not replace it, and taking the mark away drops it.
TEST(Sync, DevReadyFrameKeepsItsFirstLook) {
    Document doc = testing::doc_with_rects(0);
    NodeId frame = *model::add_new_node(doc, doc.pages[0], model::Frame{}, "F", 0, 0, 100, 100);
    NodeId child = *model::add_new_node(doc, frame, model::Rectangle{}, "c", 0, 0, 10, 10);
    model::node_mut(doc, frame)->dev_status = model::DevStatus::readyForDev;
    doc.touched.clear();
    Document before = doc;
    // The edit is to the child, but the frame is the one that must be flagged as changed.
    model::node_mut(doc, child)->name = "renamed";
    sync_document_after_edit(doc, before);
    ASSERT_TRUE(model::node_by_id(doc, frame)->dev_changed);
    auto snap = doc.dev_snapshots.get(frame);
    ASSERT_TRUE(snap);
    // A fresh baseline, so the second sync sees only the second rename.
    Document second_before = doc;
    model::node_mut(doc, child)->name = "again";
    sync_document_after_edit(doc, second_before);
    EXPECT_EQ(doc.dev_snapshots.get(frame), snap);  // the first look stays
    Document third = doc;
    // Clearing the status is itself the edit, and the sync that follows must remove the stored
    // snapshot.
    model::node_mut(doc, frame)->dev_status = model::DevStatus::none;
    sync_document_after_edit(doc, third);
    EXPECT_FALSE(doc.dev_snapshots.get(frame));
}

}  // namespace
}  // namespace brendosta::engine

namespace brendosta::engine {
namespace {

// The default services lay auto-layout frames out for real.
TEST(Sync, DefaultServicesRunAutoLayout) {
    Document doc = testing::doc_with_rects(0);
    NodeId frame = *model::add_new_node(doc, doc.pages[0], model::Frame{}, "Row", 0, 0, 200, 50);
    model::node_mut(doc, frame)->layout = model::AutoLayout{};
    doc.touched.clear();
    // The rectangles go into this copy while doc stays as the state before, so both count as new
    // to the sync.
    Document settled = doc;
    NodeId a = *model::add_new_node(settled, frame, model::Rectangle{}, "a", 0, 0, 10, 10);
    NodeId b = *model::add_new_node(settled, frame, model::Rectangle{}, "b", 0, 0, 10, 10);
    sync_document_after_edit(settled, doc);
    EXPECT_EQ(model::node_by_id(settled, b)->transform.e, 30);  // padding 10, a 10, gap 10
    Document before = settled;
    // Only a is edited, yet b has to move: padding 10, a 30 and gap 10 put it at 50.
    model::node_mut(settled, a)->width = 30;
    sync_document_after_edit(settled, before);
    EXPECT_EQ(model::node_by_id(settled, b)->transform.e, 50);
    EXPECT_TRUE(settled.touched.empty());
}

}  // namespace
}  // namespace brendosta::engine

namespace brendosta::engine {
namespace {

// The services the engine runs with measure text through the text layout: a hugging frame takes the
// width of its text once the text changes.
TEST(SyncDefaults, AutoLayoutMeasuresTextThroughTheTextLayout) {
    ::setenv("BRENDOSTA_NO_SYSTEM_FONTS", "1", 1);
    Document doc = testing::doc_with_rects(0);
    const NodeId page = doc.pages[0];
    const NodeId frame = *model::add_new_node(doc, page, model::Frame{}, "row", 0, 0, 10, 10);
    model::TextData data;
    data.characters = "a";
    data.style.font_size = 20;
    // Starts with a size of 5 by 5 that does not come from its text, so a width left unmeasured
    // would show.
    const NodeId text = *model::add_new_node(doc, frame, model::Text{data}, "label", 0, 0, 5, 5);
    model::node_mut(doc, frame)->layout = model::AutoLayout{};
    model::node_mut(doc, frame)->child_layout->sizing_h = model::Sizing::hug;
    doc.touched.clear();
    const Document before = doc;
    // Only the characters are edited; the widths of the label and of the frame must follow from
    // the sync.
    auto& body = std::get<model::Text>(model::node_mut(doc, text)->kind);
    (*body).characters = "a much longer label";
    sync_document_after_edit(doc, before);

    // Measures the finished text once more, apart from the sync, to get the width to expect.
    const text::LayoutTextMeasure measure;
    const auto natural = measure.measure_natural_size(doc, text);
    ASSERT_TRUE(natural);
    // Rules out a pass by accident: the frame started 10 wide and the label 5, so a width above
    // 100 must come from the longer text.
    EXPECT_GT(natural->width, 100);
    EXPECT_EQ(doc.nodes.find(text)->width, natural->width);
    // At least the text's width, not exactly it, because the frame's padding is added around the
    // text.
    EXPECT_GE(doc.nodes.find(frame)->width, natural->width);
}

}  // namespace
}  // namespace brendosta::engine

namespace brendosta::engine {
namespace {

// Rows an edit adds to an auto layout frame (a redrawn widget's) are laid out in their own records:
// nothing the sync holds makes the layout copy them. The component index it leaves is the one built
// from scratch, before and after a later edit that copies a layer.
TEST(SyncDefaults, NewRowsAreLaidOutInTheirOwnRecords) {
    ::setenv("BRENDOSTA_NO_SYSTEM_FONTS", "1", 1);
    Document doc = testing::doc_with_rects(0);
    const NodeId frame = *model::add_new_node(doc, doc.pages[0], model::Frame{}, "List", 0, 0, 200, 50);
    model::node_mut(doc, frame)->layout = model::AutoLayout{};
    const NodeId kept = *model::add_new_node(doc, frame, model::Rectangle{}, "kept", 0, 0, 10, 10);
    // Settles the frame and its first row against an empty document, which also leaves a component
    // index that matches the nodes.
    sync_document_after_edit(doc, testing::doc_with_rects(0));
    ASSERT_TRUE(doc.component_index.indexed.same_as(doc.nodes));

    const Document before = doc;
    std::vector<NodeId> rows;
    for (int i = 0; i < 3; ++i)
        rows.push_back(*model::add_new_node(doc, frame, model::Rectangle{}, "row", 0, 0, 10, 10));
    model::TextData label;
    label.characters = "a label";
    label.style.font_size = 12;
    rows.push_back(*model::add_new_node(doc, frame, model::Text{label}, "label", 0, 0, 5, 5));
    // Addresses are noted after the last row is added and before the sync, so a record that was
    // copied on the way shows up as a different pointer.
    std::vector<const model::Node*> records;
    for (const NodeId id : rows)
        records.push_back(doc.nodes.find(id));
    sync_document_after_edit(doc, before);

    EXPECT_EQ(model::node_by_id(doc, rows[0])->transform.e, 30);  // padding 10, kept 10, gap 10
    // The label was added 5 wide, so a greater width means that its text was measured.
    EXPECT_GT(model::node_by_id(doc, rows[3])->width, 5);         // measured
    for (std::size_t i = 0; i < rows.size(); ++i)
        EXPECT_EQ(doc.nodes.find(rows[i]), records[i]) << "row " << i;
    // The first row does not move when others follow it, so its record is still the one shared
    // with before.
    EXPECT_EQ(doc.nodes.find(kept), before.nodes.find(kept));
    EXPECT_TRUE(doc.component_index.indexed.same_as(doc.nodes));
    // The index kept up by the sync must have the same entries as one built from nothing.
    EXPECT_TRUE(model::same_index_entries(doc.component_index, model::build_component_index(doc)));

    // Holding this copy means the next edit writes to a document whose records are shared.
    const Document plain = doc;
    // Setting source makes rows[1] count as a copy of rows[0], which the index must pick up.
    model::node_mut(doc, rows[1])->source = rows[0];
    sync_document_after_edit(doc, plain);
    EXPECT_TRUE(doc.component_index.indexed.same_as(doc.nodes));
    EXPECT_TRUE(model::same_index_entries(doc.component_index, model::build_component_index(doc)));
    // Without an entry here the comparison above could pass on an index that had missed the copy.
    EXPECT_FALSE(doc.component_index.by_source.empty());
}

}  // namespace
}  // namespace brendosta::engine

namespace brendosta::engine {
namespace {

// Frames under one auto layout frame, the first losing a run of its rows, the others a row resized each:
// the sync lays out every frame the edit reaches, so that laying each out once more, the deepest first,
// moves and sizes nothing.
TEST(SyncDefaults, EveryFrameAnEditReachesIsLaidOut) {
    // Three inner frames of six rows each stand in one outer frame, and all four hug their
    // content, so a change in a row can travel up through its frame to the outer one.
    Document doc = testing::doc_with_rects(0);
    const NodeId outer = *model::add_new_node(doc, doc.pages[0], model::Frame{}, "Outer", 0, 0, 300, 300);
    std::vector<NodeId> frames;
    std::vector<std::vector<NodeId>> rows(3);
    for (int f = 0; f < 3; ++f) {
        frames.push_back(*model::add_new_node(doc, outer, model::Frame{}, "Inner", 0, 0, 50, 50));
        for (int i = 0; i < 6; ++i)
            rows[f].push_back(*model::add_new_node(doc, frames[f], model::Rectangle{}, "row", 0, 0, 10, 10));
    }
    for (NodeId id : {outer, frames[0], frames[1], frames[2]}) {
        model::Node* n = model::node_mut(doc, id);
        n->layout = model::AutoLayout{};
        n->child_layout->sizing_h = model::Sizing::hug;
        n->child_layout->sizing_v = model::Sizing::hug;
    }
    // Outer stacks the inner frames downwards while they keep the default direction, in which rows
    // stand side by side.
    model::node_mut(doc, outer)->layout->mode = model::LayoutMode::vertical;
    sync_document_after_edit(doc, testing::doc_with_rects(0));

    const Document before = doc;
    // Six rows of 10 with five gaps of 10 take 110; without rows 1 to 3 the remaining three take
    // 50.
    for (int i = 1; i < 4; ++i)
        ASSERT_TRUE(model::delete_node(doc, rows[0][i]));
    // One wider row in each of the other frames: their content grows from 110 to 125 and to 135.
    model::node_mut(doc, rows[1][2])->width = 25;
    model::node_mut(doc, rows[2][4])->width = 35;
    sync_document_after_edit(doc, before);

    // The second layout works on a copy, so the synced result stays as it was for the comparison.
    Document again = doc;
    const text::LayoutTextMeasure measure;
    // Outer comes last, since it is placed and sized from what the inner frames come out as.
    for (NodeId id : {frames[0], frames[1], frames[2], outer})
        layout::run_auto_layout(again, id, measure);
    for (const auto& [id, n] : again.nodes) {
        // Looked up by id in the synced document; a frame the sync had skipped would differ here
        // in place or size.
        const model::Node* synced = doc.nodes.find(id);
        ASSERT_NE(synced, nullptr) << id;
        EXPECT_EQ(synced->transform, n.transform) << "layer " << id << " was not placed";
        EXPECT_EQ(synced->width, n.width) << "layer " << id;
        EXPECT_EQ(synced->height, n.height) << "layer " << id;
    }
    // The edit reached every inner frame: each changed its width.
    for (NodeId f : frames)
        EXPECT_NE(doc.nodes.find(f)->width, before.nodes.find(f)->width) << "frame " << f;
}

}  // namespace
}  // namespace brendosta::engine
