/*
 * Checks page bookkeeping, lookups by style or key, sharing between document copies, and colour
 * profile changes. Copying a document shares its collections and its cell of lazily computed
 * values. A write through node_mut then gives the written document its own record, notes the id in
 * touched and drops the lazy values, while the other copy keeps what it had. Many tests therefore
 * clear touched or take a copy first, and compare against it after the edit.
 */
#include <atomic>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "model/document.h"
#include "model/tree.h"

namespace brendosta::model {
namespace {

// Takes channels from 0 to 255 and divides in float, since the results are compared with exact
// equality. 245 becomes about 0.9608; alpha is fixed at 1.
Color rgb255(int r, int g, int b) {
    return Color{static_cast<float>(r) / 255.0f, static_cast<float>(g) / 255.0f,
                 static_cast<float>(b) / 255.0f, 1};
}

TEST(DocumentPages, AddPageDefaults) {
    Document doc = new_document("f");
    // Fills the lazy value beforehand, so that the last check can tell that adding a page dropped
    // it.
    doc.lazy.get<kMaxEffectReach>([] { return 5.0; });
    const NodeId id = add_page(doc, "Cover");
    const Node& n = *doc.nodes.find(id);
    EXPECT_EQ(n.name, "Cover");
    EXPECT_EQ(n.width, 0.0);
    const Page& page = std::get<Page>(n.kind);
    EXPECT_EQ(page.background, rgb255(245, 245, 245));
    EXPECT_EQ(page.prototype->device, "None");
    EXPECT_EQ(page.prototype->background, rgb255(30, 30, 30));
    EXPECT_EQ(page.prototype->custom_size, (geom::Vec2{1280, 720}));
    EXPECT_EQ(doc.pages, (std::vector<NodeId>{id}));
    // Adding a page lists it but does not select it.
    EXPECT_FALSE(doc.current_page);
    EXPECT_TRUE(doc.touched.contains(id));
    EXPECT_FALSE(doc.lazy.computed<kMaxEffectReach>());
}

TEST(DocumentPages, LibraryComponentsPageIsHiddenAndMadeOnce) {
    Document doc = new_document("f");
    add_page(doc, "Page 1");
    EXPECT_FALSE(existing_library_components_page(doc));
    // Shares the libraries record with doc at this point, when no store page is set yet.
    const Document before = doc;

    const NodeId store = library_components_page(doc);
    EXPECT_EQ(doc.nodes.find(store)->name, "Library components");
    // The store page exists among the nodes but is left out of doc.pages, so the count stays at 1.
    EXPECT_EQ(doc.pages.size(), 1u);
    EXPECT_EQ(doc.libraries->store, store);
    EXPECT_EQ(library_components_page(doc), store);
    EXPECT_EQ(existing_library_components_page(doc), store);
    EXPECT_FALSE(before.libraries->store);  // the shared record was copied

    auto frame = add_new_node(doc, store, Frame{}, "Button", 0, 0, 10, 10);
    // Two levels below the store page, so the lookup has to climb through the frame to find it.
    auto inner = add_new_node(doc, *frame, Rectangle{}, "Bg", 0, 0, 10, 10);
    EXPECT_TRUE(in_library_components_page(doc, *inner));
    EXPECT_FALSE(in_library_components_page(doc, doc.pages[0]));

    // A store page that turned into a listed page no longer counts.
    doc.pages.push_back(store);
    // libraries->store still names the page; being listed in doc.pages is enough to disqualify it.
    EXPECT_FALSE(existing_library_components_page(doc));
    EXPECT_FALSE(in_library_components_page(doc, *inner));
}

// A divider is told by both its name and its lack of layers: "---" without children is one, an
// empty name is not, and a page holding a frame counts as content even though its name starts with
// a dash.
TEST(DocumentPages, DividersAndContent) {
    Document doc = new_document("f");
    const NodeId divider = add_page(doc, "---");
    EXPECT_TRUE(is_divider_page(doc, divider));
    EXPECT_FALSE(has_content_page(doc));
    const NodeId empty_name = add_page(doc, "");
    EXPECT_FALSE(is_divider_page(doc, empty_name));
    EXPECT_TRUE(has_content_page(doc));

    Document with_child = new_document("f");
    const NodeId p = add_page(with_child, "-notes");
    ASSERT_TRUE(add_new_node(with_child, p, Frame{}, "F", 0, 0, 1, 1));
    EXPECT_FALSE(is_divider_page(with_child, p));
    EXPECT_TRUE(has_content_page(with_child));
    with_child.pages.push_back(999);  // a missing id counts as content too
    EXPECT_TRUE(has_content_page(with_child));
}

TEST(DocumentPages, StyleByIdOrName) {
    Document doc = new_document("f");
    Style a;
    a.id = "S:1";
    a.name = "Brand";
    Style b;
    b.id = "S:2";
    // "S:1" is now the id of one style and the name of another; the lookup must return the one
    // whose id matches. Names are compared case-sensitively, so "brand" finds nothing.
    b.name = "S:1";
    doc.styles = {a, b};
    EXPECT_EQ(style_by_id_or_name(doc, "S:1")->id, "S:1");
    EXPECT_EQ(style_by_id_or_name(doc, "Brand")->id, "S:1");
    EXPECT_EQ(style_by_id_or_name(doc, "S:2")->id, "S:2");
    EXPECT_EQ(style_by_id_or_name(doc, "brand"), nullptr);
}

TEST(DocumentPages, UsesGamepad) {
    Document doc = new_document("f");
    const NodeId page = add_page(doc, "P");
    auto frame = add_new_node(doc, page, Frame{}, "F", 0, 0, 1, 1);
    EXPECT_FALSE(uses_gamepad(doc));
    Interaction key;
    key.trigger = KeyPress{"A"};
    node_mut(doc, *frame)->interactions.push_back(key);
    EXPECT_FALSE(uses_gamepad(doc));
    Interaction pad;
    pad.trigger = KeyPress{"Gamepad A"};
    // Stops here if the key name is not recognised, so a failure below points at the search
    // through the interactions and not at the name.
    ASSERT_TRUE(is_gamepad_key("Gamepad A"));
    node_mut(doc, *frame)->interactions.push_back(pad);
    EXPECT_TRUE(uses_gamepad(doc));
}

TEST(DocumentCopy, CopiesShareEveryCollectionUntilWritten) {
    Document doc = new_document("f");
    const NodeId page = add_page(doc, "P");
    auto a = add_new_node(doc, page, Frame{}, "A", 0, 0, 10, 10);
    auto b = add_new_node(doc, page, Frame{}, "B", 0, 0, 10, 10);
    doc.styles.push_back(Style{});
    doc.comments.push_back(Comment{});
    // Adding the page and frames recorded their ids. Left in place, they would be copied along and
    // blur which document the later write touched.
    doc.touched.clear();

    Document copy = doc;
    // same_as asks whether the storage is shared, which is stricter than equal values.
    EXPECT_TRUE(copy.nodes.same_as(doc.nodes));
    EXPECT_TRUE(copy.styles.same_as(doc.styles));
    EXPECT_TRUE(copy.comments.same_as(doc.comments));
    EXPECT_EQ(copy.libraries, doc.libraries);

    node_mut(copy, *a)->name = "A2";
    copy.styles.mutate_nth(0)->name = "changed";
    EXPECT_EQ(doc.nodes.find(*a)->name, "A");
    EXPECT_EQ(doc.styles.front().name, "");
    EXPECT_EQ(copy.nodes.get(*b), doc.nodes.get(*b));  // the untouched record is still shared
    EXPECT_NE(copy.nodes.get(*a), doc.nodes.get(*a));
    EXPECT_TRUE(copy.comments.same_as(doc.comments));
    EXPECT_TRUE(doc.touched.empty());
    // Only the written copy records the edit; the source's set stays empty.
    EXPECT_EQ(copy.touched.to_vector(), (std::vector<NodeId>{*a}));
    EXPECT_FALSE(same_saved_content(copy, doc));
    node_mut(copy, *a)->name = "A";
    copy.styles.mutate_nth(0)->name = "";
    // copy.touched still holds the frame's id while doc.touched is empty, so the set of touched
    // ids takes no part in this comparison.
    EXPECT_TRUE(same_saved_content(copy, doc));  // equal values, no longer shared
    // Even an empty snapshot counts as saved content.
    copy.dev_snapshots.insert_or_assign(*a, std::make_shared<DevSnapshot>());
    EXPECT_FALSE(same_saved_content(copy, doc));
}

TEST(DocumentCopy, LazyValuesAreCarriedAndResetPerCopy) {
    Document doc = new_document("f");
    const NodeId page = add_page(doc, "P");
    // Counts how often a callback really runs. Each callback returns a different number, so the
    // value read also tells which one filled the cell.
    int runs = 0;
    EXPECT_EQ(doc.lazy.get<kMaxEffectReach>([&] { return ++runs, 7.0; }), 7.0);
    EXPECT_EQ(doc.lazy.get<kMaxEffectReach>([&] { return ++runs, 8.0; }), 7.0);
    Document copy = doc;
    EXPECT_TRUE(copy.lazy.computed<kMaxEffectReach>());
    EXPECT_EQ(copy.lazy.get<kMaxEffectReach>([&] { return ++runs, 9.0; }), 7.0);
    EXPECT_EQ(runs, 1);

    // Called for its side effect: the copy lets go of the shared cell and does not clear it, so
    // doc keeps its 7.
    node_mut(copy, page);
    EXPECT_FALSE(copy.lazy.computed<kMaxEffectReach>());
    EXPECT_TRUE(doc.lazy.computed<kMaxEffectReach>());
    EXPECT_FALSE(node_mut(copy, 12345));  // a missing id resets nothing
}

// A write keeps an empty cell only while nobody else holds it: a copy that has not computed anything
// yet still must not hand its values to the written document.
TEST(DocumentCopy, WriteSeparatesAnUnfilledSharedCell) {
    Document doc = new_document("f");
    const NodeId page = add_page(doc, "P");
    node_mut(doc, page);  // alone and empty: kept
    const Document copy = doc;
    // The cell is empty but held by copy as well, so this write must give doc a new one. If both
    // stayed on one cell, the 3 computed next through copy would show up as doc's value.
    node_mut(doc, page);
    EXPECT_EQ(copy.lazy.get<kMaxEffectReach>([] { return 3.0; }), 3.0);
    EXPECT_FALSE(doc.lazy.computed<kMaxEffectReach>());
    EXPECT_EQ(doc.lazy.get<kMaxEffectReach>([] { return 5.0; }), 5.0);
    EXPECT_EQ(copy.lazy.get<kMaxEffectReach>([] { return 9.0; }), 3.0);
    node_mut(doc, page);  // alone but filled: a fresh cell
    EXPECT_FALSE(doc.lazy.computed<kMaxEffectReach>());
}

TEST(DocumentCopy, LazyValueIsComputedOnceAcrossThreads) {
    Document doc = new_document("f");
    std::atomic<int> runs{0};
    std::vector<std::thread> threads;
    // Sized up front so that each thread writes its own element without a lock. vector<bool> would
    // not do, as it packs neighbouring elements into shared words.
    std::vector<int> seen(8);
    for (int t = 0; t < 8; ++t)
        threads.emplace_back([&, t] {
            const Document mine = doc;  // each reader its own copy, sharing the cell
            seen[t] = mine.lazy.get<kHasMasks>([&] { return ++runs, true; }) ? 1 : 0;
        });
    // Joining comes before the results are read and before the locals captured by reference go out
    // of scope.
    for (auto& th : threads)
        th.join();
    EXPECT_EQ(runs.load(), 1);
    for (int s : seen)
        EXPECT_EQ(s, 1);
    // The value computed through a thread's copy is visible in the source, as they share one cell.
    EXPECT_TRUE(doc.lazy.computed<kHasMasks>());
}

TEST(DocumentColour, SameProfileChangesNothing) {
    Document doc = new_document("f");
    add_page(doc, "P");
    doc.touched.clear();
    const Document before = doc;
    // Conversion is requested, but the document already has this profile, so nothing is written
    // and the nodes stay shared.
    EXPECT_FALSE(set_color_profile(doc, ColorProfile::srgb, true));
    EXPECT_TRUE(doc.touched.empty());
    EXPECT_TRUE(doc.nodes.same_as(before.nodes));
}

TEST(DocumentColour, ConvertsEveryColourAndOnlyTouchesNodesWithColours) {
    Document doc = new_document("f");
    const NodeId page = add_page(doc, "P");
    auto frame = add_new_node(doc, page, Frame{}, "F", 0, 0, 10, 10);
    // Carries no colour; it is the control that must be neither touched nor copied.
    auto group = add_new_node(doc, *frame, Group{}, "G", 0, 0, 10, 10);
    const Color red{1, 0, 0, 1};
    {
        // The pointer is confined to this block. Once the record is shared with before, a write
        // through it would change both documents.
        Node* n = node_mut(doc, *frame);
        n->fills = {paint_solid(red)};
        Effect shadow{DropShadow{}};
        std::get<DropShadow>(shadow.kind).color = red;
        n->effects = {shadow};
        Interaction overlay;
        OpenOverlay open;
        open.background = red;
        overlay.actions = {Action{open}};
        n->interactions = {overlay};
    }
    doc.document_colors = {red};
    Style paint_style;
    paint_style.kind = StylePaint{{paint_solid(red)}};
    doc.styles = {paint_style};
    Variable v;
    v.values["m"] = ColorValue{red};
    doc.variables.variables = {v};
    // From here on, touched names only the nodes that the conversion wrote to.
    doc.touched.clear();
    const Document before = doc;

    const auto m = profile_conversion_matrix(ColorProfile::srgb, ColorProfile::displayP3);
    const Color want = convert_color_profile(m, red);
    // If red mapped onto itself, the equality checks below would pass without any conversion.
    ASSERT_NE(want, red);

    EXPECT_TRUE(set_color_profile(doc, ColorProfile::displayP3, true));
    EXPECT_EQ(doc.color_profile, ColorProfile::displayP3);
    const Node& f = *doc.nodes.find(*frame);
    EXPECT_EQ(paint_get<SolidPaint>(f.fills[0].kind).color, want);
    EXPECT_EQ(std::get<DropShadow>(f.effects[0].kind).color, want);
    EXPECT_EQ(std::get<OpenOverlay>(f.interactions[0].actions[0].kind).background, want);
    EXPECT_EQ(doc.document_colors[0], want);
    EXPECT_EQ(paint_get<SolidPaint>(std::get<StylePaint>(doc.styles.front().kind).paints[0].kind).color,
              want);
    EXPECT_EQ(std::get<ColorValue>(doc.variables.variables.front().values.at("m")).value, want);
    EXPECT_TRUE(doc.touched.contains(*frame));
    EXPECT_TRUE(doc.touched.contains(page));  // page colours
    EXPECT_FALSE(doc.touched.contains(*group));
    EXPECT_EQ(doc.nodes.get(*group), before.nodes.get(*group));

    // The earlier version keeps its colours.
    EXPECT_EQ(paint_get<SolidPaint>(before.nodes.find(*frame)->fills[0].kind).color, red);
    EXPECT_EQ(before.document_colors[0], red);

    // Without conversion only the profile changes.
    Document relabel = before;
    // The result is true because the profile changed, even though no colour was rewritten.
    EXPECT_TRUE(set_color_profile(relabel, ColorProfile::displayP3, false));
    EXPECT_TRUE(relabel.nodes.same_as(before.nodes));

    // Works on a copy: doc keeps its Display P3 profile. A document already in sRGB comes back
    // with its nodes still shared.
    const Document srgb = document_in_srgb(doc);
    EXPECT_EQ(srgb.color_profile, ColorProfile::srgb);
    EXPECT_EQ(doc.color_profile, ColorProfile::displayP3);
    EXPECT_TRUE(document_in_srgb(before).nodes.same_as(before.nodes));
}

}  // namespace
}  // namespace brendosta::model
