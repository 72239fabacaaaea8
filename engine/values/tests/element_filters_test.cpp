/*
 * Checks the small filters and lookups that choose layers, keys, records, hits and vertices from a
 * document. Each test builds a little document, or plain lists, and compares the whole result, so
 * the order of the output is checked along with its content. Many of the cases sit just beside a
 * rule: a layer on the boundary, a key that looks like another, a record whose local copy is gone,
 * two hits at equal distance. The comment frame test differs in that it compares two ways of
 * computing one answer over a grid of points.
 */
#include <limits>

#include <gtest/gtest.h>

#include "engine/tests/engine_fixture.h"
#include "engine/values/element_filters.h"
#include "model/comment_anchors.h"
#include "model/tree.h"

namespace brendosta::engine {
namespace {

TEST(ElementFilters, TopmostLayers) {
    model::Document doc = model::new_document("D");
    const model::NodeId page = model::add_page(doc, "P");
    const model::NodeId frame = *model::add_new_node(doc, page, model::Frame{}, "F", 0, 0, 10, 10);
    const model::NodeId inner = *model::add_new_node(doc, frame, model::Frame{}, "G", 0, 0, 10, 10);
    const model::NodeId deep = *model::add_new_node(doc, inner, model::Rectangle{}, "R", 0, 0, 1, 1);
    const model::NodeId other = *model::add_new_node(doc, page, model::Rectangle{}, "S", 0, 0, 1, 1);
    // `deep` is dropped although `frame` is not its direct parent: it lies inside `inner`, which
    // lies inside `frame`, and any selected ancestor is enough. It also comes before that ancestor
    // in the list, so the outcome cannot depend on the order. The layers that remain keep their
    // given order.
    const model::NodeId ids[] = {deep, other, frame};
    EXPECT_EQ(topmost_layers(doc, ids), (std::vector<model::NodeId>{other, frame}));
    const model::NodeId siblings[] = {other, frame};
    EXPECT_EQ(topmost_layers(doc, siblings), (std::vector<model::NodeId>{other, frame}));
}

TEST(ElementFilters, SiblingsInsideBounds) {
    model::Document doc = model::new_document("D");
    const model::NodeId page = model::add_page(doc, "P");
    // All layers share the same vertical position and height, well within the bounds, so only `x`,
    // `w`, the kind and the flags decide.
    auto add = [&](model::NodeKind kind, double x, double w) {
        return *model::add_new_node(doc, page, std::move(kind), "L", x, 10, w, 10);
    };
    // This one starts exactly on the left edge and counts as inside, whereas the next one ends at
    // 90 + 10 = 100, exactly on the right edge, and does not.
    const model::NodeId inside = add(model::Rectangle{}, 0, 10);
    const model::NodeId right_edge = add(model::Rectangle{}, 90, 10);  // right edge on the bounds' edge
    const model::NodeId hidden = add(model::Rectangle{}, 10, 10);
    const model::NodeId locked = add(model::Rectangle{}, 10, 10);
    const model::NodeId section = add(model::Section{}, 10, 10);
    const model::NodeId frame = add(model::Frame{}, 0, 100);
    model::node_mut(doc, hidden)->visible = false;
    model::node_mut(doc, locked)->locked = true;
    const std::vector<model::NodeId> kids = model::node_by_id(doc, page)->children;
    const geom::Rect bounds{0, 0, 100, 100};
    // The frame is itself in the list of children and must not be returned as its own content.
    EXPECT_EQ(siblings_inside_bounds(doc, kids, frame, bounds), (std::vector<model::NodeId>{inside}));
    // The same layer turned into a section now also takes in the other section, which a plain
    // frame leaves out.
    model::node_mut(doc, frame)->kind = model::Section{};
    EXPECT_EQ(siblings_inside_bounds(doc, kids, frame, bounds),
              (std::vector<model::NodeId>{inside, section}));
    (void)right_edge;
}

TEST(ElementFilters, KeysAndTexts) {
    const std::vector<std::string> keys = {"fills", "name", "position", "visible", "size"};
    // With the flag set, `name`, `position` and `visible` are dropped on top of the listed
    // `fills`, leaving only `size`.
    EXPECT_EQ(propagated_property_keys(keys, {"fills"}, true), (std::vector<std::string>{"size"}));
    // Without the flag, names and visibility pass through, and the listed `position` is dropped.
    EXPECT_EQ(propagated_property_keys(keys, {"position"}, false),
              (std::vector<std::string>{"fills", "name", "visible", "size"}));

    // `componentProperties/fill` ends in a fill key but is not a fill binding. Like the layout
    // grid entry, it is not reported under `other` either.
    const std::map<std::string, std::string> bound = {{"componentProperties/fill", "A"},
                                                      {"fill", "B"},
                                                      {"fills/1/color", "C"},
                                                      {"layoutGrids/0/size", "D"},
                                                      {"width", "E"}};
    EXPECT_EQ(bound_entries_of_group(bound, "fills"),
              (std::vector<std::pair<std::string, std::string>>{{"fill", "B"}, {"fills/1/color", "C"}}));
    EXPECT_TRUE(bound_entries_of_group(bound, "other").empty());

    EXPECT_EQ(variant_property_text({{"Size", "L"}}, "Size"), "Size=L");
    EXPECT_EQ(variant_property_text({{"Size", "L"}}, "State"), std::nullopt);
    // The split is at the first `=`, so the value may contain more of them.
    auto kv = split_key_value("a=b=c");
    ASSERT_TRUE(kv);
    EXPECT_EQ(kv->first, "a");
    EXPECT_EQ(kv->second, "b=c");
    EXPECT_EQ(split_key_value("abc"), std::nullopt);
}

TEST(ElementFilters, ImportRecords) {
    model::Document doc = model::new_document("D");
    model::Style style;
    style.id = "S:1";
    doc.styles.push_back(style);
    model::LibraryManifest manifest;
    model::LibraryStyle library_style;
    library_style.id = "K";
    library_style.version = 3;
    manifest.styles.push_back(library_style);
    // The fields are the library, the key in that library, the local id and the imported version.
    // The manifest offers version 3, so the record at 2 has an update and the one at 3 has none.
    const model::ImportedRecord older{"L", "K", "S:1", 2};
    const model::ImportedRecord same{"L", "K", "S:1", 3};
    EXPECT_TRUE(import_record_has_update(older, "L", doc, AssetKind::styles, manifest));
    EXPECT_FALSE(import_record_has_update(same, "L", doc, AssetKind::styles, manifest));
    EXPECT_FALSE(import_record_has_update(older, "M", doc, AssetKind::styles, manifest));
    // An older version is not enough: without a local style `S:9` there is nothing to update.
    EXPECT_FALSE(import_record_has_update(model::ImportedRecord{"L", "K", "S:9", 1}, "L", doc,
                                          AssetKind::styles, manifest));

    EXPECT_TRUE(import_record_still_valid(older, doc, AssetKind::styles));
    // Once the document itself holds a record for this import, the older one is no longer valid.
    // The asset kind matters too: `S:1` is a style, so the record fails when checked as a
    // variable.
    model::libraries_mut(doc).styles.push_back(same);
    EXPECT_FALSE(import_record_still_valid(older, doc, AssetKind::styles));
    EXPECT_FALSE(import_record_still_valid(older, doc, AssetKind::variables));
}

TEST(ElementFilters, LibraryVariableNotImported) {
    model::Document doc = model::new_document("D");
    model::LibraryVariable v;
    v.id = "LV1";
    v.collection = "LC1";
    const std::set<std::string, std::less<>> collections = {"LC1"};
    EXPECT_TRUE(library_variable_not_imported(v, collections, "L", doc));
    // A variable whose collection is not in the given set is left out, whether or not it was
    // imported.
    EXPECT_FALSE(library_variable_not_imported(v, {"LC2"}, "L", doc));
    // Imported, but the local copy is gone: it may come again.
    model::libraries_mut(doc).variables.push_back(model::ImportedRecord{"L", "LV1", "VariableID:1", 1});
    EXPECT_TRUE(library_variable_not_imported(v, collections, "L", doc));
    model::Variable local;
    local.id = "VariableID:1";
    // With both the record and the local variable present, the import is complete and the variable
    // is no longer offered.
    doc.variables.variables.push_back(local);
    EXPECT_FALSE(library_variable_not_imported(v, collections, "L", doc));
    EXPECT_TRUE(library_variable_not_imported(v, collections, "M", doc));  // another library's record
}

TEST(ElementFilters, NearestOtherHit) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const HitCandidate none{0, 2, std::numeric_limits<double>::infinity()};
    // Candidates 2 and 3 tie at distance 3, candidate 4 has no usable distance, and candidate 5 is
    // the nearest at -0.0.
    const HitCandidate c[] = {{1, 0, 5}, {2, 0, 3}, {3, 0, 3}, {4, 0, nan}, {5, 1, -0.0}};
    // `first(4)` leaves candidate 5 out, so the tie decides: the earlier entry wins, and NaN must
    // not win over a real distance.
    EXPECT_EQ(nearest_other_hit(std::span(c).first(4), none, none).id, 2u);  // earliest of equal
    EXPECT_EQ(nearest_other_hit(c, none, none).id, 5u);
    // The last argument is the hit to skip. Skipping 5 brings back 2, while skipping 2 leaves 5 in
    // front.
    EXPECT_EQ(nearest_other_hit(c, none, HitCandidate{5, 1, -0.0}).id, 2u);
    EXPECT_EQ(nearest_other_hit(c, none, HitCandidate{2, 0, 3}).id, 5u);
    // -0 orders before +0.
    const HitCandidate zeros[] = {{1, 0, 0.0}, {2, 0, -0.0}};
    EXPECT_EQ(nearest_other_hit(zeros, none, none).id, 2u);
}

// Frames measured once per page find what the walk per thread finds: overlapping frames (topmost wins),
// a hidden one, a plain rectangle, a rotated frame, pinned and unpinned threads, points on edges.
TEST(ElementFilters, CommentFramesMatchTheWalkPerThread) {
    model::Document doc = model::new_document("Doc");
    const NodeId page = model::add_page(doc, "Page 1");
    const NodeId low = *model::add_new_node(doc, page, model::Frame{}, "Low", 0, 0, 100, 100);
    const NodeId high = *model::add_new_node(doc, page, model::Frame{}, "High", 50, 50, 100, 100);
    const NodeId hidden = *model::add_new_node(doc, page, model::Frame{}, "Hidden", 120, 0, 60, 60);
    model::node_mut(doc, hidden)->visible = false;
    (void)model::add_new_node(doc, page, model::Rectangle{}, "Rect", 0, 150, 40, 40);
    const NodeId turned = *model::add_new_node(doc, page, model::Frame{}, "Turned", 200, 200, 80, 40);
    model::node_mut(doc, turned)->transform =
        geom::Affine::rotate(0.5) * model::node_by_id(doc, turned)->transform;
    const NodeId inner = *model::add_new_node(doc, low, model::Rectangle{}, "Inner", 10, 10, 5, 5);
    // Created after the last change to the document, because the frames are measured once and then
    // reused for all threads below.
    CommentFrames frames(doc);
    std::size_t found = 0;
    // Both coordinates run from -10 to 290 in steps of 12.5, which makes 25 by 25, or 625,
    // threads.
    for (double x = -10; x <= 300; x += 12.5)
        for (double y = -10; y <= 300; y += 12.5) {
            model::Comment thread;
            thread.page = page;
            thread.x = x;
            thread.y = y;
            // Pins some of the threads to `inner`. At x = -10 and y = 40 the sum is 30, which
            // divides by 3, so that thread is pinned.
            if (static_cast<int>(x + y) % 3 == 0) thread.anchor = inner;
            const auto want = model::comment_thread_frame(doc, thread);
            found += want ? 1 : 0;
            EXPECT_EQ(frames.frame_of(thread), want) << x << "," << y;
        }
    // Guards against an empty success: if both ways found no frame anywhere, each comparison above
    // would still pass.
    EXPECT_GT(found, 10u);
    (void)high;
}

TEST(ElementFilters, CommentSearchAndModes) {
    model::Document doc = testing::doc_with_rects(2);
    model::Comment thread;
    thread.page = doc.pages.front();
    thread.message.author = "Ann";
    thread.message.text = "Fix the Header";
    model::Message reply;
    reply.author = "Bob";
    reply.text = "done";
    thread.replies.push_back(reply);
    // An empty search matches every thread. Otherwise case is ignored, and replies count as well:
    // "bob" occurs only as the author of the reply.
    EXPECT_TRUE(comment_matches_search(doc, thread, ""));
    EXPECT_TRUE(comment_matches_search(doc, thread, "header"));
    EXPECT_TRUE(comment_matches_search(doc, thread, "bob"));
    EXPECT_FALSE(comment_matches_search(doc, thread, "footer"));

    const std::vector<model::NodeId> kids = model::node_by_id(doc, doc.pages.front())->children;
    (*model::node_mut(doc, kids[1])->var_modes)["C1"] = "M2";
    // Only the second child sets a mode for `C1`, so it is the owner; for `C2` no layer does, and
    // the result is empty.
    EXPECT_EQ(nearest_mode_owner(doc, kids, "C1"), kids[1]);
    EXPECT_EQ(nearest_mode_owner(doc, kids, "C2"), std::nullopt);
}

TEST(ElementFilters, LibraryListEntries) {
    model::Document doc = model::new_document("D");
    const model::NodeId page = model::add_page(doc, "P");
    const model::NodeId button = *model::add_new_node(doc, page, model::Component{}, "Button", 0, 0, 10, 10);
    model::Style style;
    style.id = "S:1";
    style.name = "Brand/Blue";
    doc.styles.push_back(style);
    model::Collection collection;
    collection.id = "VariableCollectionId:1";
    collection.name = "Theme";
    doc.variables.collections.push_back(collection);

    const model::NodeId marked_ids[] = {button};
    EXPECT_EQ(library_component_entry(button, doc, marked_ids),
              (json::Json{{"id", json::json_uint(button)}, {"name", "Button"}, {"selected", true}}));
    // An empty list of marks still yields the entry, only with `selected` false; a missing entry
    // means that the id has no node.
    EXPECT_EQ(library_component_entry(button, doc, {}),
              (json::Json{{"id", json::json_uint(button)}, {"name", "Button"}, {"selected", false}}));
    EXPECT_EQ(library_component_entry(button + 100, doc, marked_ids), std::nullopt);

    const std::string marked[] = {"S:1"};
    const json::Json style_entry{{"id", "S:1"}, {"name", "Brand/Blue"}, {"selected", true}};
    EXPECT_EQ(library_style_entry("S:1", doc, marked), style_entry);
    // The marks hold ids, so `selected` is true here only because the style found by name is
    // compared by its own id.
    EXPECT_EQ(library_style_entry("Brand/Blue", doc, marked), style_entry);  // found by its name
    EXPECT_EQ(library_style_entry("S:2", doc, marked), std::nullopt);
    EXPECT_EQ(library_collection_entry("Theme", doc, {}),
              (json::Json{{"id", "VariableCollectionId:1"}, {"name", "Theme"}, {"selected", false}}));
    EXPECT_EQ(library_collection_entry("Other", doc, {}), std::nullopt);
}

TEST(ElementFilters, KeyTranslation) {
    const KeyTranslation map = {{"old-a", "new-a"}, {"old-b", "new-b"}};
    // Translation runs one way, from old key to new. A key that is already new is not found, so
    // translating twice gives nothing instead of the same key.
    EXPECT_EQ(translated_key("old-a", map), "new-a");
    EXPECT_EQ(translated_key("new-a", map), std::nullopt);
    // The pairs hold the new key first and the old key second, the reverse of the map above.
    const std::vector<std::pair<std::string, std::string>> pairs = {{"new-a", "old-a"}, {"new-x", "old-a"}};
    EXPECT_EQ(translated_key("old-a", pairs), "new-a");  // the first pair counts
    EXPECT_EQ(translated_key("new-a", pairs), std::nullopt);

    model::ImportedRecord record{"L", "old-b", "S:1", 4};
    // The member pointer names the field to translate; the other fields are copied as they are. A
    // key without a translation gives no record at all, not an unchanged one.
    auto moved = with_translated_key(record, &model::ImportedRecord::key, map);
    ASSERT_TRUE(moved);
    EXPECT_EQ(*moved, (model::ImportedRecord{"L", "new-b", "S:1", 4}));
    record.key = "unknown";
    EXPECT_EQ(with_translated_key(record, &model::ImportedRecord::key, map), std::nullopt);

    model::LibraryManifest library;
    library.collections.push_back(model::LibraryCollection{"new-a", "A", 1, true});
    // `new-b` is listed in the library, but its last field is false, so translating `old-b`
    // succeeds and the result is still refused. `old-c` already fails at the translation.
    library.collections.push_back(model::LibraryCollection{"new-b", "B", 1, false});
    EXPECT_EQ(translated_collection_key("old-a", map, library), "new-a");
    EXPECT_EQ(translated_collection_key("old-b", map, library), std::nullopt);  // not published there
    EXPECT_EQ(translated_collection_key("old-c", map, library), std::nullopt);
}

TEST(ElementFilters, AffectedVerticesOfLayer) {
    model::Document doc = model::new_document("D");
    const model::NodeId page = model::add_page(doc, "P");
    model::Vector vector;
    for (int i = 0; i < 5; ++i)
        vector.network.vertices.push_back(model::Vertex{.x = double(i), .y = 0});
    // Segment 0 joins vertices 3 and 4, and segment 1 joins 0 and 1. Having them out of vertex
    // order shows that the result is sorted.
    vector.network.segments.push_back(model::Segment{.a = 3, .b = 4});
    vector.network.segments.push_back(model::Segment{.a = 0, .b = 1});
    const model::NodeId v = *model::add_new_node(doc, page, vector, "V", 0, 0, 10, 10);
    const model::NodeId rect = *model::add_new_node(doc, page, model::Rectangle{}, "R", 0, 0, 10, 10);

    // The selected vertices are 4 and 2, and segment 0 adds 3 and 4. Vertex 4 comes from both
    // sides but is listed once, giving 2, 3, 4.
    LayerSelection entry{{4, 2}, {0, 9}, v};  // segment 9 does not exist
    EXPECT_EQ(affected_vertices_of_layer(entry, doc), (AffectedVertices{v, {2, 3, 4}}));
    entry.selected_segments = {1};
    EXPECT_EQ(affected_vertices_of_layer(entry, doc), (AffectedVertices{v, {0, 1, 2, 4}}));
    // An empty selection, a layer that is not a vector and an id without a node all give no
    // result, so a caller never gets an empty vertex set for these.
    EXPECT_EQ(affected_vertices_of_layer(LayerSelection{{}, {}, v}, doc), std::nullopt);
    EXPECT_EQ(affected_vertices_of_layer(LayerSelection{{1}, {}, rect}, doc), std::nullopt);
    EXPECT_EQ(affected_vertices_of_layer(LayerSelection{{1}, {}, v + 100}, doc), std::nullopt);
}

}  // namespace
}  // namespace brendosta::engine
