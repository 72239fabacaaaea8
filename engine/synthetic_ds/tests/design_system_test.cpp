/*
 * Checks the generated design system and the screens that use it by building real documents and
 * reading layers back from them. Most expected numbers follow from the options: variant counts are
 * products of the property values, and positions come from a fixed grid, so a change to the grid
 * or the order of properties shifts many of them at once. The last two tests work differently:
 * they build the same content in two ways and require equal results, which guards the faster paths
 * against drifting from the plain ones. The ids in the results are only meaningful in a document
 * built with the same options.
 */
#include <gtest/gtest.h>

#include "engine/new_file.h"
#include "engine/synthetic_ds/design_documents.h"
#include "engine/synthetic_ds/design_system.h"
#include "model/tree.h"

namespace brendosta::synthetic_ds {
namespace {

// The id must be in the document, as the lookup is dereferenced unchecked. The reference points
// into the document, which has to outlive it.
const model::Node& node(const model::Document& doc, NodeId id) {
    return *doc.nodes.find(id);
}
double x_of(const model::Document& doc, NodeId id) {
    return node(doc, id).transform.e;
}
double y_of(const model::Document& doc, NodeId id) {
    return node(doc, id).transform.f;
}

struct Built {
    model::Document doc;
    NodeId page = 0;
    SyntheticDesignSystem ds;
};

// Uses EXPECT because ASSERT cannot be used in a function that returns a value. After a failed
// build the ids in `ds` stay 0, so lookups made with them by the caller have nothing to find.
Built build(const SyntheticOptions& o) {
    Built b{engine::new_file_document(std::string("t")), 0, {}};
    b.page = b.doc.pages.front();
    auto ds = build_synthetic_design_system(b.doc, b.page, o);
    EXPECT_TRUE(ds) << (ds ? "" : ds.error());
    if (ds) b.ds = *ds;
    return b;
}

// In order: icons, sizes, states, types, themes. These are the upper limits of the last four, so
// every variant of every set is made.
const SyntheticOptions kPerfOptions{160, 3, 4, 3, 2};

TEST(SyntheticDesignSystem, PerfOptionsLayOutEverySet) {
    const Built b = build(kPerfOptions);
    const model::Document& d = b.doc;
    ASSERT_EQ(b.ds.icons.size(), 160u);
    // Icons stand 16 to a row, 40 apart, so the last of 160 is in the tenth row at 9 * 40 = 360.
    EXPECT_EQ(y_of(d, b.ds.icons.back()), 360);  // ten rows
    // The names repeat after 16 icons and the number goes up: index 17 is the second name in its
    // second round.
    EXPECT_EQ(node(d, b.ds.icons[17]).name, "Icon/Check 2");
    struct Row {
        NodeId set;
        double y, w, h;
        std::size_t variants;
    };
    // Variants step by 220 across and 160 down inside a margin of 20. The 72 buttons (3 sizes * 4
    // states * 3 types * 2 themes) fill 6 rows of 12, so the set is 20 + 12 * 220 = 2660 wide and
    // 20 + 6 * 160 = 980 high. Cards wrap after 6 and navigation after 2. The input set starts 100
    // below the buttons: 480 + 980 + 100 = 1560.
    const Row rows[] = {{b.ds.button_set, 480, 2660, 980, 72},
                        {b.ds.input_set, 1560, 2660, 660, 48},
                        {b.ds.badge_set, 2320, 1780, 180, 8},
                        {b.ds.card_set, 2600, 1340, 340, 12},
                        {b.ds.nav_set, 3080, 460, 340, 4}};
    for (const Row& r : rows) {
        const model::Node& set = node(d, r.set);
        SCOPED_TRACE(set.name);
        EXPECT_TRUE(model::is_kind<model::ComponentSet>(set.kind));
        EXPECT_EQ(x_of(d, r.set), 0);
        EXPECT_EQ(y_of(d, r.set), r.y);
        EXPECT_EQ(set.children.size(), r.variants);
        EXPECT_EQ(set.width, r.w);
        EXPECT_EQ(set.height, r.h);
        EXPECT_TRUE(set.fills.empty());
    }
    // 160 icons and 72 + 48 + 8 + 12 + 4 variants.
    EXPECT_EQ(b.ds.component_count, 304u);

    const std::vector<NodeId> buttons = node(d, b.ds.button_set).children;
    EXPECT_EQ(node(d, buttons[0]).name, "Size=Small, State=Default, Type=Primary, Theme=Light");
    // Index 11 closes the first row at 20 + 11 * 220 = 2440; index 12 starts the second at 20 +
    // 160 = 180.
    EXPECT_EQ(x_of(d, buttons[11]), 2440);
    EXPECT_EQ(x_of(d, buttons[12]), 20);
    EXPECT_EQ(y_of(d, buttons[12]), 180);
    // Every second variant is dark.
    EXPECT_TRUE(node(d, buttons[0]).var_modes->empty());
    // Theme is the last property and so varies fastest, which puts the dark variants at the odd
    // indices.
    EXPECT_EQ(node(d, buttons[1]).var_modes->at("ds:theme"), "ds:dark");

    const auto secondary = find_secondary_variant(d, buttons);
    ASSERT_TRUE(secondary);
    EXPECT_EQ(node(d, *secondary).name, "Size=Small, State=Default, Type=Secondary, Theme=Light");
    const model::Node& sec = node(d, *secondary);
    EXPECT_EQ(sec.strokes.size(), 1u);
    EXPECT_EQ(sec.bound->at("fill"), "ds:surface");
    EXPECT_EQ(sec.bound->at("stroke"), "ds:border");
    // Types change every two variants because of the two themes: 0 and 1 are Primary, 2 and 3
    // Secondary, 4 and 5 Ghost.
    const model::Node& ghost = node(d, buttons[4]);
    EXPECT_NE(ghost.name.find("Type=Ghost"), std::string::npos);
    EXPECT_TRUE(ghost.fills.empty());
    // With no fill, the ghost must not carry a fill binding either; the corner radius is the only
    // one left.
    EXPECT_EQ(ghost.bound->size(), 1u);
    EXPECT_EQ(ghost.bound->count("cornerRadius"), 1u);

    // The last combination takes the last value of each property, and as the twelfth card it ends
    // the second row: x = 20 + 5 * 220 = 1120.
    const auto& cards = node(d, b.ds.card_set).children;
    EXPECT_EQ(node(d, cards.back()).name, "Size=Large, Type=Outlined, Theme=Dark");
    EXPECT_EQ(x_of(d, cards.back()), 1120);
    EXPECT_EQ(y_of(d, cards.back()), 180);
    std::vector<std::string> names;
    for (NodeId c : node(d, cards[0]).children)
        names.push_back(node(d, c).name);
    EXPECT_EQ(names, (std::vector<std::string>{"Title", "Body", "Actions", "Footer button"}));

    const auto& navs = node(d, b.ds.nav_set).children;
    ASSERT_EQ(navs.size(), 4u);
    EXPECT_EQ(node(d, navs[3]).name, "Type=Side, Theme=Dark");
    EXPECT_EQ(x_of(d, navs[3]), 240);
    EXPECT_EQ(y_of(d, navs[3]), 180);
    // Index 2 is the first variant of the second type, Side, whose items run downwards.
    EXPECT_EQ(node(d, navs[2]).layout->mode, model::LayoutMode::vertical);
    names.clear();
    for (NodeId c : node(d, navs[0]).children)
        names.push_back(node(d, c).name);
    EXPECT_EQ(names, (std::vector<std::string>{"Logo", "Item 1", "Item 2", "Item 3", "Profile"}));
    const model::Node& logo = node(d, node(d, navs[0]).children[0]);
    EXPECT_EQ(std::get<model::Instance>(logo.kind).component, b.ds.icons[2]);

    const auto& badges = node(d, b.ds.badge_set).children;
    EXPECT_EQ(node(d, badges[0]).name, "Type=Info, Theme=Light");
}

// Zeros are raised to the minimums rather than refused, so each set still has a variant to
// instance.
TEST(SyntheticDesignSystem, ZeroOptionsMakeOneVariantEachAndTwoIcons) {
    const Built b = build({0, 0, 0, 0, 0});
    const model::Document& d = b.doc;
    ASSERT_EQ(b.ds.icons.size(), 2u);
    EXPECT_EQ(node(d, b.ds.icons[0]).name, "Icon/Arrow 1");
    EXPECT_EQ(x_of(d, b.ds.icons[1]), 40);
    // The glyph inside the icon alternates between a rectangle and an ellipse.
    EXPECT_TRUE(model::is_kind<model::Rectangle>(node(d, node(d, b.ds.icons[0]).children[0]).kind));
    EXPECT_TRUE(model::is_kind<model::Ellipse>(node(d, node(d, b.ds.icons[1]).children[0]).kind));
    EXPECT_EQ(node(d, node(d, b.ds.button_set).children.at(0)).name,
              "Size=Small, State=Default, Type=Primary, Theme=Light");
    EXPECT_EQ(node(d, node(d, b.ds.input_set).children.at(0)).name,
              "Size=Small, State=Default, Type=Text, Theme=Light");
    EXPECT_EQ(node(d, b.ds.badge_set).children.size(), 1u);
    // One size and one theme leave the card's two types side by side.
    EXPECT_EQ(node(d, b.ds.card_set).width, 460);
    EXPECT_EQ(node(d, b.ds.card_set).height, 180);
    // In the order icons, button, input, badge, cards, navigation: cards and navigation keep their
    // two types whatever the options are.
    EXPECT_EQ(b.ds.component_count, 2u + 1 + 1 + 1 + 2 + 2);
    // Only a primary button exists: the navigation's items use it.
    const model::Node& item = node(d, node(d, node(d, b.ds.nav_set).children[0]).children[1]);
    EXPECT_EQ(std::get<model::Instance>(item.kind).component, node(d, b.ds.button_set).children[0]);
    // With the light theme alone, no layer anywhere may choose a variable mode.
    for (auto it = d.nodes.begin(); it != d.nodes.end(); ++it)
        EXPECT_TRUE(it.value().var_modes->empty()) << it.value().name;
}

TEST(SyntheticDesignSystem, OneThemeKeepsSixCardsInOneRow) {
    // Three sizes by two types make 6 cards, exactly one row: 20 + 6 * 220 = 1340. A second theme
    // would wrap them into two rows.
    const Built b = build({2, 3, 1, 1, 1});
    EXPECT_EQ(node(b.doc, b.ds.card_set).children.size(), 6u);
    EXPECT_EQ(node(b.doc, b.ds.card_set).width, 1340);
    EXPECT_EQ(node(b.doc, b.ds.card_set).height, 180);
}

TEST(SyntheticDesignSystem, IconRowsMoveTheButtonSet) {
    // The id comes from a second build and is looked up in the first, which works because equal
    // options give equal ids. One row of icons puts the set at 40 + 80 = 120.
    EXPECT_EQ(y_of(build({16, 1, 1, 1, 1}).doc, build({16, 1, 1, 1, 1}).ds.button_set), 120);
    // The seventeenth icon opens a second row, and the button set moves down by that row's 40.
    const Built b = build({17, 1, 1, 1, 1});
    EXPECT_EQ(y_of(b.doc, b.ds.button_set), 160);
    EXPECT_EQ(node(b.doc, b.ds.icons[16]).name, "Icon/Arrow 2");
    EXPECT_EQ(y_of(b.doc, b.ds.icons[16]), 40);
}

TEST(SyntheticDesignSystem, TokensAndStyles) {
    EXPECT_EQ(token_id("On surface"), "ds:on-surface");
    const Built b = build({2, 1, 1, 1, 1});
    ASSERT_EQ(b.doc.variables.variables.size(), 10u);
    EXPECT_EQ(b.doc.variables.variables.front().id, "ds:surface");
    EXPECT_EQ(b.doc.styles.size(), 10u);
    // Follows the Label of the small button, whose text style must both be referenced and have its
    // font values written into the text.
    const model::Node& label = node(b.doc, *find_by_name_path(b.doc, node(b.doc, b.ds.button_set).children[0],
                                                              std::vector<std::string_view>{"Label"}));
    const auto& text = std::get<model::Text>(label.kind);
    EXPECT_EQ(text->style.font_size, 11);
    EXPECT_EQ(text->style.font_style, "Medium");
    EXPECT_EQ(label.styles->text, "ds:text:Label/S");
}

TEST(DesignSystemLookups, NamePathAndFillBinding) {
    model::Document doc = engine::new_file_document(std::string("t"));
    const NodeId page = doc.pages.front();
    const NodeId a = *add_layer(doc, page, model::Frame{}, "A", 0, 0, 10, 10);
    const NodeId l1 = *add_layer(doc, a, model::Frame{}, "Label", 0, 0, 10, 10);
    (void)*add_layer(doc, a, model::Frame{}, "Label", 0, 0, 10, 10);
    const std::vector<std::string_view> label = {"Label"};
    // Two children share the name; the first in child order is found.
    EXPECT_EQ(find_by_name_path(doc, a, label), l1);
    // An empty path returns the starting id without looking it up, even when no such layer exists.
    EXPECT_EQ(find_by_name_path(doc, 999999, {}), 999999u);
    // Names are matched with regard to case.
    EXPECT_EQ(find_by_name_path(doc, a, std::vector<std::string_view>{"label"}), std::nullopt);

    // The layer is a plain frame and the values are empty; the override is recorded all the same.
    set_instance_props(doc, a, {}, true);
    EXPECT_EQ(node(doc, a).overrides->count("props"), 1u);

    std::map<std::string, std::string> bound = {{"stroke", "ds:border"}};
    // Without a fill the map is left as it was; with one, the entry is returned and taken out, and
    // the stroke stays.
    EXPECT_EQ(take_fill_binding(bound), std::nullopt);
    EXPECT_EQ(bound.size(), 1u);
    bound["fill"] = "ds:icon";
    EXPECT_EQ(take_fill_binding(bound), (std::pair<std::string, std::string>{"fill", "ds:icon"}));
    EXPECT_EQ(bound.size(), 1u);
}

TEST(DesignSystemDocuments, InUseScreensFollowTheirIndex) {
    // Screens hold 25 instances each, so 126 fill five and put a single one on a sixth.
    auto built = build_design_system_in_use_document(kPerfOptions, 126);
    ASSERT_TRUE(built) << built.error();
    const model::Document& d = built->document;
    ASSERT_EQ(built->instances.size(), 126u);
    EXPECT_EQ(node(d, d.pages.front()).name, "Components");
    EXPECT_EQ(d.current_page, d.pages.front());
    ASSERT_EQ(d.pages.size(), 2u);
    EXPECT_EQ(node(d, d.pages[1]).name, "Screens 1");

    const auto& in = built->instances;
    const model::Node& b0 = node(d, in[0]);
    EXPECT_EQ(b0.name, "Button 0");
    EXPECT_EQ(b0.overrides->count("name"), 1u);
    EXPECT_EQ(x_of(d, in[0]), 20);
    const auto& b0i = std::get<model::Instance>(b0.kind);
    EXPECT_EQ(node(d, b0i.component).name, "Size=Small, State=Default, Type=Primary, Theme=Light");
    EXPECT_EQ(b0i.props.at("Label").get(), "Button 0");
    EXPECT_EQ(b0i.props.at("Show icon").get(), false);

    const model::Node& nav = node(d, in[7]);
    EXPECT_NE(node(d, std::get<model::Instance>(nav.kind).component).name.find("Type=Side"),
              std::string::npos);
    EXPECT_EQ(x_of(d, in[7]), 540);
    EXPECT_EQ(y_of(d, in[7]), 200);
    // The instance at index 9 is an icon and picks its main by the same index.
    EXPECT_EQ(std::get<model::Instance>(node(d, in[9]).kind).component, built->ds.icons[9]);

    // The odd button swaps its nested icon; the override is on the nested instance.
    const auto icon1 = find_by_name_path(d, in[1], std::vector<std::string_view>{"Icon"});
    ASSERT_TRUE(icon1);
    EXPECT_EQ(std::get<model::Instance>(node(d, *icon1).kind).component, built->ds.icons[4]);
    EXPECT_EQ(node(d, *icon1).overrides->count("component"), 1u);
    EXPECT_EQ(node(d, in[1]).overrides->count("component"), 0u);

    // Index 25 is the first instance of the second screen. Screens with an even number are dark,
    // so the one holding index 50, the third, sets no mode.
    const NodeId screen2 = *node(d, in[25]).parent;
    EXPECT_EQ(node(d, screen2).name, "Screen 2");
    EXPECT_EQ(x_of(d, screen2), 1400);
    EXPECT_EQ(node(d, screen2).var_modes->at("ds:theme"), "ds:dark");
    EXPECT_TRUE(node(d, *node(d, in[50]).parent).var_modes->empty());
    const NodeId screen6 = *node(d, in[125]).parent;
    // Five screens make a row, 1400 apart; the sixth goes back to x 0 in the next row, 1000 lower.
    EXPECT_EQ(x_of(d, screen6), 0);
    EXPECT_EQ(y_of(d, screen6), 1000);
    // The badge text wraps: index 108 shows 8, which lets badges repeat and be copied.
    EXPECT_EQ(std::get<model::Instance>(node(d, in[108]).kind).props.at("Text").get(), "8");
}

TEST(DesignSystemDocuments, DarkScreensFollowTheNumberAcrossPages) {
    model::Document doc = engine::new_file_document(std::string("t"));
    auto ds = build_synthetic_design_system(doc, doc.pages.front(), {2, 1, 1, 1, 1});
    ASSERT_TRUE(ds) << ds.error();
    // A page takes 20 screens, or 500 instances, so 526 need the library page and two more: index
    // 500 opens screen 21 and index 525 screen 22.
    auto in = build_synthetic_screens(doc, *ds, 526);
    ASSERT_TRUE(in) << in.error();
    ASSERT_EQ(in->size(), 526u);
    ASSERT_EQ(doc.pages.size(), 3u);
    EXPECT_EQ(node(doc, doc.pages[2]).name, "Screens 2");
    const NodeId s21 = *node(doc, (*in)[500]).parent;
    const NodeId s22 = *node(doc, (*in)[525]).parent;
    EXPECT_EQ(node(doc, s21).name, "Screen 21");
    EXPECT_EQ(*node(doc, s21).parent, doc.pages[2]);
    // Positions start again at the origin on each page, while the screen numbers run on.
    EXPECT_EQ(x_of(doc, s21), 0);
    EXPECT_EQ(y_of(doc, s21), 0);
    EXPECT_TRUE(node(doc, s21).var_modes->empty());
    EXPECT_EQ(node(doc, s22).var_modes->at("ds:theme"), "ds:dark");
    // Asking for no instances is a success with an empty list, not an error.
    EXPECT_TRUE(build_synthetic_screens(doc, *ds, 0)->empty());
}

TEST(DesignSystemDocuments, LibraryAloneHasOneCurrentPage) {
    auto built = build_design_system_document({2, 1, 1, 1, 1});
    ASSERT_TRUE(built) << built.error();
    EXPECT_EQ(built->document.pages.size(), 1u);
    EXPECT_EQ(node(built->document, built->document.pages.front()).name, "Components");
}

// Only the layers edited after their instance's refresh are synced at the end; the document must be the
// one a sync of every layer leaves (every kind of instance, its overrides and a second screen).
TEST(DesignSystemDocuments, StagedSyncBuildsTheDocumentTheWholeSyncBuilds) {
    // 10 stays on one screen, 31 reaches a second, which is dark, and 77 a fourth.
    for (std::uint64_t n : {10u, 31u, 77u}) {
        auto staged = build_design_system_in_use_document(kPerfOptions, n, SyncScope::staged);
        auto whole = build_design_system_in_use_document(kPerfOptions, n, SyncScope::whole);
        ASSERT_TRUE(staged) << staged.error();
        ASSERT_TRUE(whole) << whole.error();
        EXPECT_TRUE(model::same_saved_content(staged->document, whole->document)) << n;
        EXPECT_EQ(staged->instances, whole->instances);
    }
}

// Copying instances the screens already built must leave the screens the rebuilds leave: the same
// layers, touched ids, id counter and edited layers, and after either closing sync the same document.
// Badges repeat from the 109th instance; with four icons inputs, cards and buttons repeat within the
// first screens, so their copies take other texts; with two, buttons repeat within the first screen,
// with the icon as a property value and as a swapped layer, shown and hidden.
TEST(DesignSystemDocuments, CopiedInstancesBuildTheScreensRebuildsBuild) {
    const std::pair<SyntheticOptions, std::uint64_t> cases[] = {
        {kPerfOptions, 31}, {kPerfOptions, 126}, {{4, 3, 4, 3, 2}, 126}, {{2, 3, 4, 3, 2}, 66}};
    for (const auto& [options, n] : cases) {
        SCOPED_TRACE(::testing::Message() << options.icons << " icons, " << n);
        auto base = build_design_system_document(options);
        ASSERT_TRUE(base) << base.error();
        // Both start as copies of one library, so their id counters agree and the ids can be
        // compared directly.
        model::Document copied = base->document;
        model::Document rebuilt = base->document;
        std::vector<NodeId> copied_edits, rebuilt_edits;
        auto a = build_synthetic_screens(copied, base->ds, n, &copied_edits, InstancePlacement::copied);
        auto b = build_synthetic_screens(rebuilt, base->ds, n, &rebuilt_edits, InstancePlacement::rebuilt);
        ASSERT_TRUE(a) << a.error();
        ASSERT_TRUE(b) << b.error();
        EXPECT_EQ(*a, *b);
        EXPECT_TRUE(model::same_saved_content(copied, rebuilt));
        // The counter and touched set are compared before any sync, since they decide which ids
        // later layers get and which layers the next sync works on.
        EXPECT_EQ(copied.next_id, rebuilt.next_id);
        EXPECT_EQ(std::vector<NodeId>(copied.touched.begin(), copied.touched.end()),
                  std::vector<NodeId>(rebuilt.touched.begin(), rebuilt.touched.end()));
        EXPECT_EQ(copied_edits, rebuilt_edits);
        // Repeats the comparison on whole documents, so a difference that appears only after the
        // closing sync is caught for either scope.
        for (SyncScope scope : {SyncScope::staged, SyncScope::whole}) {
            auto x = build_design_system_in_use_document(options, n, scope, InstancePlacement::copied);
            auto y = build_design_system_in_use_document(options, n, scope, InstancePlacement::rebuilt);
            ASSERT_TRUE(x) << x.error();
            ASSERT_TRUE(y) << y.error();
            EXPECT_TRUE(model::same_saved_content(x->document, y->document));
        }
    }
}

}  // namespace
}  // namespace brendosta::synthetic_ds
