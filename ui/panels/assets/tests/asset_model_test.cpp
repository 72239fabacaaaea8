/*
 * Checks the assets panel's model: how components are filtered, grouped and kept as a listing,
 * which commands a placement or drop turns into, and the arithmetic of the tile grid and
 * thumbnails. The documents are built in memory and most results are compared as plain values. The
 * last part draws the grid in a headless interface, to show that the row arithmetic and the click
 * handling hold there too. It relies on the same tile sizes that the geometry test states.
 */
#include "ui/panels/assets/asset_model.h"

#include <gtest/gtest.h>

#include <functional>

#include "model/tree.h"

namespace brendosta::ui {
namespace {

using json::Json;

// Flattens the folders into one list in their order: a component reads "path:name", without the
// prefix in the root folder, and a hidden one ends in "*".
std::vector<std::string> listed(const std::vector<AssetFolder>& folders) {
    std::vector<std::string> out;
    for (const AssetFolder& f : folders)
        for (const AssetComponent& c : f.components)
            out.push_back((f.path.empty() ? "" : f.path + ":") + c.display_name + (c.hidden ? "*" : ""));
    return out;
}

TEST(AssetListing, FilterFoldersHiddenNamesAndSets) {
    model::Document doc = model::new_document("D");
    const NodeId page = model::add_page(doc, "Page 1");
    model::add_new_node(doc, page, model::Component{}, "Icons / Star", 0, 0, 1, 1);
    model::add_new_node(doc, page, model::Component{}, "icons/arrow", 0, 0, 1, 1);
    model::add_new_node(doc, page, model::Component{}, "_Private", 0, 0, 1, 1);
    model::add_new_node(doc, page, model::Component{}, ".dot", 0, 0, 1, 1);
    const NodeId set = *model::add_new_node(doc, page, model::ComponentSet{}, "Button", 0, 0, 1, 1);
    model::add_new_node(doc, set, model::Component{}, "Size=Small", 0, 0, 1, 1);
    model::add_new_node(doc, page, model::Rectangle{}, "Star rectangle", 0, 0, 1, 1);

    // A filter of blanks counts as no filter. Names starting with "_" or "." are marked hidden but
    // still listed, the set stands for its variant, and the rectangle is left out. "_Private"
    // comes before "Button" because the order goes by lower case: "_" sorts before "b" but after
    // "B".
    const auto all = listed(local_component_folders(doc, asset_filter("   ")));
    EXPECT_EQ(all, (std::vector<std::string>{".dot*", "_Private*", "Button", "icons:arrow", "Icons:Star"}));
    EXPECT_EQ(local_component_folders(doc, asset_filter("STAR")),
              local_component_folders(doc, asset_filter("star")));
    // Blanks around the filter are dropped as well; the rectangle named "Star rectangle" still
    // does not match, as it is no component.
    EXPECT_EQ(listed(local_component_folders(doc, asset_filter(" STAR "))),
              (std::vector<std::string>{"Icons:Star"}));
    EXPECT_TRUE(local_component_folders(doc, "nothing").empty());
}

// The listing is kept while nothing it shows changed and follows every change that matters.
TEST(AssetListing, TheKeptListingFollowsTheDocumentFilterAndLinkedLibraries) {
    model::Document doc = model::new_document("D");
    const NodeId page = model::add_page(doc, "Page 1");
    const NodeId star = *model::add_new_node(doc, page, model::Component{}, "Star", 0, 0, 1, 1);
    model::libraries_mut(doc).enabled.push_back({"lib:a", "Kit", "/kit.pelto", 1});
    // Builds a new library object on each call, with the same id and one component, so a replaced
    // entry differs in identity as well as in its component's name.
    auto kit = [](const char* name) {
        auto lib = std::make_shared<model::PublishedLibrary>();
        lib->manifest.id = "lib:a";
        lib->manifest.components = {{1, name, false, 1, true}};
        return engine::SharedLibrary(lib);
    };
    engine::LibraryCache cache;
    cache.entries["/kit.pelto"].result = kit("Button");
    auto snapshot = std::make_shared<const model::Document>(doc);
    AssetListingMemo memo;
    const auto first = asset_listing(memo, snapshot, cache, "");
    ASSERT_EQ(listed(first->local), (std::vector<std::string>{"Star"}));
    ASSERT_EQ(first->sections.size(), 1u);
    EXPECT_EQ(listed(first->sections[0].folders), (std::vector<std::string>{"Button"}));
    // Compares the listing handed back with the first one, not their contents; a rebuilt listing
    // would fail here even if it read the same.
    EXPECT_EQ(asset_listing(memo, snapshot, cache, ""), first) << "nothing changed: the same listing";
    // The cache's other entries and an equal copy of this one's library do not count.
    cache.entries["/other.pelto"].result = std::string("gone");
    EXPECT_EQ(asset_listing(memo, snapshot, cache, ""), first);

    struct Case {
        const char* name;
        std::function<void()> change;
        std::vector<std::string> local, library;
    };
    // The cases run in order on shared state, so each starts from what the one before left: "Moon"
    // is expected in all of them after the first has renamed the component.
    const Case cases[] = {
        {"a renamed component",
         [&] {
             model::Document next = *snapshot;
             // Edits a copy and then replaces the snapshot, since the memo is given documents that
             // do not change once they are shared.
             model::node_mut(next, star)->name = "Moon";
             snapshot = std::make_shared<const model::Document>(std::move(next));
         },
         {"Moon"},
         {"Button"}},
        {"the library read again",
         [&] { cache.entries["/kit.pelto"].result = kit("Badge"); },
         {"Moon"},
         {"Badge"}},
        {"the library now failing",
         [&] { cache.entries["/kit.pelto"].result = std::string("unreadable"); },
         {"Moon"},
         {}},
        {"the entry gone", [&] { cache.entries.erase("/kit.pelto"); }, {"Moon"}, {}},
    };
    auto before = first;
    for (const Case& c : cases) {
        c.change();
        const auto now = asset_listing(memo, snapshot, cache, "");
        EXPECT_NE(now, before) << c.name;
        EXPECT_EQ(listed(now->local), c.local) << c.name;
        // The section of a linked library stays when its library fails or its cache entry is
        // missing; it just has no folders.
        ASSERT_EQ(now->sections.size(), 1u) << c.name;
        EXPECT_EQ(listed(now->sections[0].folders), c.library) << c.name;
        // Moves the reference on, so each change has to give a new listing compared with the
        // previous step and not just with the first.
        before = now;
    }
    // The last case erased the entry, so it is put back to give the filter a library to search.
    cache.entries["/kit.pelto"].result = kit("Badge");
    const auto all = asset_listing(memo, snapshot, cache, "");
    // "moo" matches "Moon" but not "Badge". With the filter set, the library without a match loses
    // its section.
    const auto filtered = asset_listing(memo, snapshot, cache, asset_filter("moo"));
    EXPECT_NE(filtered, all);
    EXPECT_EQ(listed(filtered->local), (std::vector<std::string>{"Moon"}));
    EXPECT_TRUE(filtered->sections.empty()) << "no match in the library";
}

TEST(AssetListing, GroupingSortsLowerCasedAndKeysFolders) {
    AssetComponent b{"b", "f/b", 2}, a{"A", "F/A", 1}, c{"c", "c", 3};
    // The input is deliberately out of order. The root folder comes first, folder keys are the
    // given prefix, a slash and the path, and "A" is sorted before "b" within "f".
    const auto folders = group_asset_components("lib", {{b, "f"}, {c, ""}, {a, "f"}});
    ASSERT_EQ(folders.size(), 2u);
    EXPECT_EQ(folders[0].key, "lib/");
    EXPECT_EQ(folders[1].key, "lib/f");
    ASSERT_EQ(folders[1].components.size(), 2u);
    EXPECT_EQ(folders[1].components[0].display_name, "A");
    EXPECT_EQ(library_state_note(other_library_message("Brand")),
              "Can't read this library: The file now holds another library (\"Brand\")");
}

TEST(AssetActions, PlacingDroppingAndStyles) {
    // The view shows page point (0, 0) at zoom 2 in the middle of an 800 by 600 canvas placed at
    // (100, 50), so the middle is at screen (500, 350). A point 200 further right is 200 / 2 = 100
    // page units away.
    const CanvasView view{0, 0, 2, 100, 50, 800, 600};
    EXPECT_EQ(canvas_page_point(view, 500, 350), (std::pair<double, double>{0, 0}));
    EXPECT_EQ(canvas_page_point(view, 700, 350), (std::pair<double, double>{100, 0}));
    // The canvas's left and top edges belong to it, and one point further left does not.
    EXPECT_TRUE(on_canvas(view, 100, 50));
    EXPECT_FALSE(on_canvas(view, 99, 50));

    const AssetRef lib{"L1", 7};
    EXPECT_TRUE(json::json_value_eq(place_asset_command(lib, 0, 0).params,
                                    Json{{"library", "L1"}, {"component", 7u}, {"x", 0.0}, {"y", 0.0}}));
    // A reference without a library means a component of the open document, which is placed by
    // another command than a library's component.
    EXPECT_EQ(place_asset_command({std::nullopt, 7}, 1, 2).id, "instance.place");
    // JSON has no NaN, so the coordinate becomes null.
    EXPECT_TRUE(place_asset_command(lib, NAN, 1).params["x"].is_null());
    EXPECT_FALSE(drop_command(DropKind::nothing, lib, {1, 2}));
    EXPECT_EQ(drop_command(DropKind::swap, lib, {1, 2})->id, "library.swapAt");
    EXPECT_EQ(drop_command(DropKind::place, {std::nullopt, 7}, {1, 2})->id, "instance.place");

    EXPECT_TRUE(json::json_value_eq(hide_when_publishing_command(4, true).params,
                                    Json{{"ids", Json::array({4u})}, {"on", true}}));
}

TEST(AssetGrid, GeometryRowsAndRequests) {
    // Two tiles share a row with margins of 16 and a gap of 8: (300 - 32 - 8) / 2 = 130. At 100
    // the same sum gives 30, but the tile stays 40 wide. A row is 30 higher than its tile is wide.
    EXPECT_EQ(asset_tile_width(100), 40);
    EXPECT_EQ(asset_row_pitch(100), 70);
    EXPECT_EQ(asset_tile_width(300), 130);
    EXPECT_EQ(asset_row_pitch(300), 160);
    EXPECT_EQ(asset_grid_rows(5), 3u);
    EXPECT_EQ(asset_grid_rows(0), 0u);
    // A block of 10 rows of 70 at y 100, clipped to 240 … 380: rows 2 to 4 painted, 1 to 5 asked for.
    const auto visible = asset_visible_rows(240, 380, 100, 70, 10);
    // The second number is the end and not a painted row: row 2 starts at 100 + 2 * 70 = 240 and
    // row 4 at 380, where the clip stops. The request adds one row on both sides.
    EXPECT_EQ(visible, (std::pair<std::size_t, std::size_t>{2, 4}));
    EXPECT_EQ(asset_request_rows(visible, 10), (std::pair<std::size_t, std::size_t>{1, 5}));
    // The block lies wholly below the clip, yet its first row is asked for, so its thumbnails can
    // be under way before it scrolls into view.
    EXPECT_EQ(asset_request_rows(asset_visible_rows(0, 50, 100, 70, 10), 10),
              (std::pair<std::size_t, std::size_t>{0, 1}));
}

TEST(AssetThumbnails, ScaleAndBound) {
    // The scale is the size divided by the layer's side, at most 2: 100 / 10 would be 10 and is
    // cut to 2, while 100 / 400 gives 0.25. A side of zero or infinity has no scale.
    EXPECT_EQ(thumbnail_scale(100, 10), 2.0);
    EXPECT_EQ(thumbnail_scale(100, 400), 0.25);
    EXPECT_FALSE(thumbnail_scale(100, 0));
    EXPECT_FALSE(thumbnail_scale(100, INFINITY));
    // The tile for a width of 300 is 130 points wide, which is 260 pixels at two pixels a point.
    EXPECT_EQ(thumbnail_pixel_size(300, 2), 260);

    // At most 600 kept: the least recently used go first.
    ThumbnailCache<int> bounded;
    for (NodeId id = 0; id < 600; ++id)
        bounded.put({std::nullopt, id}, 1);
    // The lookup counts as a use, so id 1 becomes the oldest entry and has to make room for id
    // 600.
    bounded.find({std::nullopt, 0});
    bounded.put({std::nullopt, 600}, 1);
    EXPECT_EQ(bounded.size(), 600u);
    EXPECT_TRUE(bounded.contains({std::nullopt, 0}));
    EXPECT_FALSE(bounded.contains({std::nullopt, 1}));
}

TEST(AssetThumbnails, ASetShowsItsDefaultVariant) {
    model::Document doc = model::new_document("D");
    const NodeId set =
        *model::add_new_node(doc, model::add_page(doc, "Page 1"), model::ComponentSet{}, "S", 0, 0, 200, 100);
    EXPECT_EQ(thumbnail_layer(doc, set), set);  // no variants
    model::add_new_node(doc, set, model::Component{}, "V=2", 100, 0, 50, 50);
    // Added second but still chosen, so the default variant does not follow the order in which the
    // variants were added.
    const NodeId first = *model::add_new_node(doc, set, model::Component{}, "V=1", 0, 0, 50, 50);
    EXPECT_EQ(thumbnail_layer(doc, set), first);
}

}  // namespace
}  // namespace brendosta::ui

#include "ui/panels/assets/asset_draw.h"
#include "ui/testing/headless_ui.h"

namespace brendosta::ui {
namespace {

TEST(AssetGridDrawn, PaintedRowsAskForThumbnailsAndAClickPlaces) {
    AssetFolder folder{"/", "", {}};
    for (NodeId id = 1; id <= 9; ++id)
        folder.components.push_back({"C" + std::to_string(id), "C" + std::to_string(id), id, id == 2, false});
    testing::HeadlessUi ui(300, 400);
    std::vector<ThumbnailKey> requests;
    std::optional<AssetTileAction> action;
    const std::set<std::string, std::less<>> collapsed;
    // Rows are 160 apart; a clip of the first 150 points paints row 0 and asks for rows 0 and 1.
    const ui_support::Rect clip{0, 0, 300, 150};
    const auto draw = [&](ui_support::Ui& u) {
        asset_component_grid(u, clip, 300, std::nullopt, {folder}, false, collapsed, requests, action);
    };
    ui.frame(draw);
    std::vector<NodeId> asked;
    for (const ThumbnailKey& k : requests)
        asked.push_back(k.id);
    EXPECT_EQ(asked, (std::vector<NodeId>{1, 2, 3, 4}));
    std::size_t names = 0;
    // The tile names are the texts that start with "C", so counting them gives the number of tiles
    // painted.
    for (const ui_support::PaintShape* g : ui.painter.of_kind(ui_support::PaintShape::Kind::galley))
        names += g->text.rfind("C", 0) == 0;
    EXPECT_EQ(names, 2u);  // only the painted row

    // Margin, first tile and gap put the second tile's left edge at 154; the click lands 20 inside
    // it.
    ui.click(16 + 130 + 8 + 20, 20);  // the second tile
    // A click may take more than one frame to arrive, so up to three frames are drawn until the
    // action appears. The requests are cleared so they do not add up over the frames.
    for (int i = 0; i < 3 && !action; ++i) {
        requests.clear();
        ui.frame(draw);
    }
    ASSERT_TRUE(action);
    EXPECT_EQ(action->kind, AssetTileAction::Kind::place);
    EXPECT_EQ(action->ref, (AssetRef{std::nullopt, 2}));
}

}  // namespace
}  // namespace brendosta::ui
