// Every template built for real, through its commands, and checked against what it promises.

#include <cmath>
#include <set>

#include <gtest/gtest.h>

#include "engine/templates/tests/template_fixture.h"
#include "model/colour.h"

namespace brendosta::engine::testing {
namespace {

// Reads the first fill alone and drops its alpha. An empty list or another kind of paint comes
// back as words, so a failed comparison prints the reason instead of a colour.
std::string hex_of(const model::Node& n) {
    if (n.fills.empty()) return "none";
    const auto* solid = model::paint_if<model::SolidPaint>(&n.fills[0].kind);
    if (!solid) return "not solid";
    // Rounds to the nearest byte with halves going up, so 0.5 gives 127.5, then 128, and prints as
    // 80. The result is seven characters, which with the terminator fills `out` exactly.
    auto byte = [](float v) { return static_cast<int>(std::lround(v * 255)); };
    char out[8];
    std::snprintf(out, sizeof out, "#%02X%02X%02X", byte(solid->color.r), byte(solid->color.g),
                  byte(solid->color.b));
    return out;
}

// Walks all pages, so a main component on one page and its instances on another land in their own
// totals. Page nodes are left out because `descendants` skips its root; layers nested inside
// instances are included.
std::size_t count_kind(const model::Document& doc, std::size_t kind_index) {
    std::size_t n = 0;
    for (NodeId p : doc.pages)
        for (NodeId id : descendants(doc, p))
            n += node_of(doc, id).kind.index() == kind_index;
    return n;
}

// Takes the index from a real value of the kind, so the constants below follow the variant's order
// if alternatives are added or moved.
std::size_t kind_index_of(model::NodeKind kind) {
    return kind.index();
}

const std::size_t kComponent = kind_index_of(model::Component{});
const std::size_t kInstance = kind_index_of(model::Instance{});
const std::size_t kComponentSet = kind_index_of(model::ComponentSet{});

// Sums over layers on all pages; an interaction held by a page node itself would not be counted,
// since `descendants` leaves the root out.
std::size_t interactions(const model::Document& doc) {
    std::size_t n = 0;
    for (NodeId p : doc.pages)
        for (NodeId id : descendants(doc, p))
            n += node_of(doc, id).interactions.size();
    return n;
}

// The parameters of the first node.create that made a layer of that name.
Json created(std::string_view template_id, std::string_view name, std::size_t nth = 0) {
    // A layer matches by its name or by its text, which finds text layers created without a name.
    // `nth` is tested last and drops only on a match, so it counts matches, not journal entries:
    // nth = 4 returns the fifth.
    for (const JournalEntry& e : journal_of(template_id))
        if (e.command == "node.create" &&
            (e.params->value("name", std::string()) == name ||
             e.params->value("text", std::string()) == name) &&
            nth-- == 0)
            return *e.params;
    ADD_FAILURE() << "no layer " << name;
    return Json();
}

// The parameter is a template id, handed to both `built` and `find_template`; a misspelt id fails
// in `built` before the other checks mean anything.
class EveryTemplate : public ::testing::TestWithParam<std::string_view> {};

TEST_P(EveryTemplate, BuildsWithItsPagesOnTheBackgroundAndTheFirstPageCurrent) {
    const model::Document doc = built(GetParam());
    // Has to stop the test here: `front()` below is undefined on an empty list.
    ASSERT_FALSE(doc.pages.empty());
    EXPECT_EQ(doc.name, find_template(GetParam())->name);
    EXPECT_EQ(doc.current_page, doc.pages.front());
    EXPECT_TRUE(doc.touched.empty());
    for (NodeId p : doc.pages) {
        // `std::get` throws if an entry in `pages` is not a page node, which fails the test as
        // well.
        const auto& page = std::get<model::Page>(node_of(doc, p).kind);
        // Exact float comparison works because `built` passes this same grey to `build_template`,
        // and 0.5 has an exact binary form.
        EXPECT_EQ(page.background, (model::Color{0.5f, 0.5f, 0.5f, 1}));
        EXPECT_FALSE(node_of(doc, p).children.empty()) << node_of(doc, p).name;
    }
}

// Ids are listed by hand, so a new template is checked here only once its id is added.
INSTANTIATE_TEST_SUITE_P(Templates, EveryTemplate,
                         ::testing::Values("mobile-app", "landing-page", "dashboard", "design-system",
                                           "wireframe-kit", "social-posts", "slides", "icon-set"),
                         [](const auto& info) {
                             // Test names may hold only letters, digits and underscores, so
                             // "mobile-app" becomes "mobile_app". The ids must stay distinct after
                             // this change.
                             std::string n(info.param);
                             for (char& c : n)
                                 if (c == '-') c = '_';
                             return n;
                         });

TEST(Templates, BuildFailuresComeBackUnchanged) {
    // A table whose style command refuses every call: the build ends at the first command.
    std::vector<CommandRecord> rows = build_command_list();
    // Goes in after the regular commands, so the test depends on the registry choosing this row
    // for style.create. It also needs each builder to reach that command before anything else
    // fails.
    rows.push_back({"style.create", "Create style", "{}",
                    [](Session&, const Json&) -> CommandResult { return fail(Message{"refused"}); }, true});
    // Declared outside the loop because `build_template` gets its address on each pass.
    CommandRegistry registry(rows);
    for (const TemplateInfo& row : template_registry()) {
        // Calls `build_template` directly since `built` takes no registry and reports a failed
        // build as a test failure.
        auto doc = build_template(row, model::Color{}, &registry);
        ASSERT_FALSE(doc) << row.id;
        // Compares the whole error, so wrapping it or adding the template's name on the way out
        // would break this.
        EXPECT_EQ(doc.error(), EngineError(Message{"refused"})) << row.id;
    }
}

TEST(DesignSystem, PagesStylesVariablesAndModes) {
    const model::Document doc = built("design-system");
    ASSERT_EQ(doc.pages.size(), 2u);
    EXPECT_EQ(node_of(doc, doc.pages[0]).name, "Foundations");
    EXPECT_EQ(node_of(doc, doc.pages[1]).name, "Components");
    // The second argument is an index into the style's kind variant. 10 of index 0 and 9 of index
    // 1 make the 19 below, which rules out styles of a third kind.
    EXPECT_EQ(styles_of_kind(doc, 0), 10u);
    EXPECT_EQ(styles_of_kind(doc, 1), 9u);
    EXPECT_EQ(doc.styles.size(), 19u);
    // Asserted because `nth(0)` and `nth(1)` follow; their order is part of what is checked, Theme
    // before Sizes.
    ASSERT_EQ(doc.variables.collections.size(), 2u);
    const model::Collection& theme = doc.variables.collections.nth(0);
    EXPECT_EQ(theme.name, "Theme");
    ASSERT_EQ(theme.modes.size(), 2u);
    EXPECT_EQ(doc.variables.collections.nth(1).name, "Sizes");
    EXPECT_EQ(doc.variables.collections.nth(1).modes.size(), 1u);
    std::size_t colours = 0, numbers = 0;
    // Sorts variables by collection, not by value type: what is not in Theme counts as a number.
    // With two collections that means Sizes, giving 9 + 7 = 16 variables.
    for (const model::Variable& v : doc.variables.variables)
        (v.collection == theme.id ? colours : numbers) += 1;
    EXPECT_EQ(colours, 9u);
    EXPECT_EQ(numbers, 7u);

    const NodeId foundations = doc.pages[0];
    EXPECT_EQ(child_names(doc, foundations),
              (std::vector<std::string>{"Colours \u00b7 Light", "Colours \u00b7 Dark", "Type", "Sizes"}));
    // The same swatch is looked up in both mode frames. `hex_of` reads the stored fill and
    // resolves no variable, so each frame must already hold its own mode's colour.
    const NodeId light = path_of(doc, foundations, {"Colours \u00b7 Light", "Swatches", "Surface", "Colour"});
    const NodeId dark = path_of(doc, foundations, {"Colours \u00b7 Dark", "Swatches", "Surface", "Colour"});
    EXPECT_EQ(hex_of(node_of(doc, light)), "#FFFFFF");
    EXPECT_EQ(hex_of(node_of(doc, dark)), "#121816");
    EXPECT_EQ(node_of(doc, dark).corners.radii[0], 12);
    EXPECT_EQ(node_of(doc, child_named(doc, foundations, "Type")).corners.radii[0], 24);
    // `path_of` takes one name per step and does not split on slashes, so "Body/S" is a single
    // layer.
    const NodeId body_s = path_of(doc, foundations, {"Type", "Body/S"});
    EXPECT_EQ(child_names(doc, body_s),
              (std::vector<std::string>{"Body/S \u00b7 Regular 13 / 18", "Fellwick at first light"}));
    const NodeId xl = path_of(doc, foundations, {"Sizes", "Space", "Space/XL", "Space"});
    EXPECT_EQ(node_of(doc, xl).width, 40);
    EXPECT_EQ(node_of(doc, xl).height, 16);
}

TEST(DesignSystem, ButtonVariantsAndTheCard) {
    const model::Document doc = built("design-system");
    const NodeId components = doc.pages[1];
    const NodeId button = child_named(doc, components, "Button");
    // Nine variants: the three types named below, each in three states. The count is asserted
    // first so the disabled check covers the full set.
    ASSERT_EQ(node_of(doc, button).children.size(), 9u);
    std::vector<std::string> dimmed;
    for (NodeId v : node_of(doc, button).children)
        if (node_of(doc, v).opacity < 1) {
            // Opacity is compared with a small float tolerance, as 0.4 has no exact binary form.
            EXPECT_FLOAT_EQ(node_of(doc, v).opacity, 0.4f);
            dimmed.push_back(node_of(doc, v).name);
        }
    // Names were gathered in child order, so this also fixes the order of the types within the
    // set: Primary, Secondary, Ghost.
    EXPECT_EQ(dimmed,
              (std::vector<std::string>{"Type=Primary, State=Disabled", "Type=Secondary, State=Disabled",
                                        "Type=Ghost, State=Disabled"}));
    // The ghost variant must have no fill at all; a fully transparent paint would fail here.
    EXPECT_TRUE(node_of(doc, child_named(doc, button, "Type=Ghost, State=Default")).fills.empty());
    const NodeId input = child_named(doc, components, "Input");
    EXPECT_EQ(child_names(doc, input),
              (std::vector<std::string>{"State=Default", "State=Focus", "State=Error"}));
    const NodeId focus_field = path_of(doc, input, {"State=Focus", "Field"});
    EXPECT_EQ(node_of(doc, focus_field).stroke->weight, 2);
    const NodeId card = child_named(doc, components, "Card");
    EXPECT_EQ(node_of(doc, card).width, 320);
    EXPECT_EQ(node_of(doc, card).transform.f, 480);
    // `std::get` also proves that Card is a plain component, which leaves Button and Input as the
    // two sets counted below.
    const auto& defs = std::get<model::Component>(node_of(doc, card).kind).props;
    EXPECT_EQ(defs.size(), 2u);
    EXPECT_EQ(count_kind(doc, kComponentSet), 2u);
}

TEST(Slides, FiveFramesAndThreeFooters) {
    const model::Document doc = built("slides");
    ASSERT_EQ(doc.pages.size(), 2u);
    const NodeId slides = doc.pages[0];
    EXPECT_EQ(child_names(doc, slides),
              (std::vector<std::string>{"1 Title", "2 Agenda", "3 Figure", "4 Chart", "5 Closing"}));
    // Three slides to a row, 160 apart: 1920 + 160 = 2080 across and 1080 + 160 = 1240 down. Slide
    // 4 (index 3) therefore wraps to x 0, y 1240.
    const double xs[] = {0, 2080, 4160, 0, 2080}, ys[] = {0, 0, 0, 1240, 1240};
    for (std::size_t i = 0; i < 5; ++i) {
        const model::Node& s = node_of(doc, node_of(doc, slides).children[i]);
        EXPECT_EQ(s.width, 1920);
        EXPECT_EQ(s.height, 1080);
        EXPECT_EQ(s.transform.e, xs[i]) << s.name;
        EXPECT_EQ(s.transform.f, ys[i]) << s.name;
        EXPECT_TRUE(s.clip);
    }
    EXPECT_EQ(hex_of(node_of(doc, child_named(doc, slides, "1 Title"))), "#174F41");
    EXPECT_EQ(styles_of_kind(doc, 0), 10u);
    EXPECT_EQ(styles_of_kind(doc, 1), 14u);
    // The component is the footer on the second page; slides 2 to 4 hold the instances, while the
    // title and closing slides have none.
    EXPECT_EQ(count_kind(doc, kComponent), 1u);
    EXPECT_EQ(count_kind(doc, kInstance), 3u);
    const NodeId agenda = child_named(doc, slides, "2 Agenda");
    // The footer must be the last child of its slide. The test below relies on the same order to
    // find it on every slide that has one.
    const NodeId footer = node_of(doc, agenda).children.back();
    EXPECT_EQ(node_of(doc, footer).kind.index(), kInstance);
    // The width is compared with a tolerance, unlike the slide sizes above.
    EXPECT_NEAR(node_of(doc, footer).width, 1680, 1e-9);
    const NodeId plot = path_of(doc, slides, {"4 Chart", "Content", "Walks per week", "Plot"});
    EXPECT_EQ(node_of(doc, plot).children.size(), 11u);
}

TEST(Slides, ChangingTheFooterReachesEveryInstanceAndKeepsItsPage) {
    const auto doc = std::optional<model::Document>(built("slides"));
    // The session starts from the built document, so ids looked up in `doc` also name the same
    // layers after the edit.
    Session s = session_with_document(*doc);
    const NodeId components = doc->pages[1];
    const NodeId footer = child_named(*doc, components, "Footer");
    // The page number is the footer's last child, in the main component as well as in its
    // instances.
    const NodeId number = node_of(*doc, footer).children.back();
    std::string label_style;
    for (const model::Style& st : doc->styles)
        if (st.name == "Slide/Heading") label_style = st.id;
    // Edits the text inside the main component only. No instance is named in the command, so what
    // the slides show afterwards comes from propagation.
    auto r = execute_command(
        s, "node.set",
        Json{{"ids", Json::array({json::json_uint(number)})}, {"props", Json{{"textStyle", label_style}}}});
    ASSERT_TRUE(r) << r.error().text();
    // Read from the session after the command, because `doc` still holds the state before it.
    const model::Document& after = *s.tabs[0].document;
    std::vector<std::string> pages;
    for (NodeId slide : node_of(after, after.pages[0]).children) {
        const model::Node& last = node_of(after, node_of(after, slide).children.back());
        // Skips slides whose last child is not an instance, here the title and closing slides. The
        // list of pages below catches a footer lost this way.
        if (last.kind.index() != kInstance) continue;
        const model::Node& text = node_of(after, last.children.back());
        // The style must follow the main component while the characters stay the instance's own,
        // so propagation has to keep text overrides.
        EXPECT_EQ(text.styles->text, label_style) << node_of(after, slide).name;
        pages.push_back(std::get<model::Text>(text.kind)->characters);
    }
    EXPECT_EQ(pages, (std::vector<std::string>{"2", "3", "4"}));
}

TEST(MobileApp, ScreensLinksAndTheFlow) {
    const model::Document doc = built("mobile-app");
    ASSERT_EQ(doc.pages.size(), 2u);
    const NodeId screens = doc.pages[0];
    EXPECT_EQ(child_names(doc, screens),
              (std::vector<std::string>{"Welcome", "Explore", "Trail", "Profile"}));
    for (NodeId id : node_of(doc, screens).children) {
        EXPECT_EQ(node_of(doc, id).width, 390);
        EXPECT_EQ(node_of(doc, id).height, 844);
    }
    // Counts links over both pages, so one added inside a main component counts too, once more for
    // each instance that carries it.
    EXPECT_EQ(interactions(doc), 5u);
    const auto& page = std::get<model::Page>(node_of(doc, screens).kind);
    ASSERT_EQ(page.flows.size(), 1u);
    EXPECT_EQ(page.flows[0].name, "Onboarding");
    // The flow must start at the first screen, Welcome, and is compared by node id, so renaming
    // the screen would not break this line.
    EXPECT_EQ(page.flows[0].start, node_of(doc, screens).children[0]);
    const NodeId back = child_named(doc, child_named(doc, screens, "Trail"), "Back");
    EXPECT_EQ(node_of(doc, back).transform.e, 20);
    EXPECT_EQ(node_of(doc, back).transform.f, 52);
    // `child_named` returns the first match, so this is the first Tile in the header if there are
    // several.
    const NodeId avatar = path_of(doc, screens, {"Explore", "Content", "Header", "Tile"});
    EXPECT_EQ(node_of(doc, node_of(doc, avatar).children[0]).name, "PS");
    const NodeId tab_bar = child_named(doc, doc.pages[1], "Tab bar");
    EXPECT_EQ(child_names(doc, tab_bar), (std::vector<std::string>{"Current=Explore", "Current=Profile"}));
}

TEST(MobileApp, ATrailCardFillReachesItsInstancesWhichKeepTheirTexts) {
    const auto doc = std::optional<model::Document>(built("mobile-app"));
    Session s = session_with_document(*doc);
    const NodeId card = child_named(*doc, doc->pages[1], "Trail card");
    // Fills the main component on the second page; the three cards checked below sit on the first
    // page and are not named in the command.
    auto r = execute_command(
        s, "node.set",
        Json{{"ids", Json::array({json::json_uint(card)})}, {"props", Json{{"fill", "#FF0000"}}}});
    ASSERT_TRUE(r) << r.error().text();
    const model::Document& after = *s.tabs[0].document;
    const NodeId trails = path_of(after, after.pages[0], {"Explore", "Content", "Trails"});
    std::vector<std::string> names;
    for (NodeId instance : node_of(after, trails).children) {
        EXPECT_EQ(hex_of(node_of(after, instance)), "#FF0000");
        const NodeId words = child_named(after, instance, "Words");
        // The trail's name is the first child of Words. Three different names after the edit show
        // that the new fill did not reset the instances' texts.
        names.push_back(
            std::get<model::Text>(node_of(after, node_of(after, words).children[0]).kind)->characters);
    }
    EXPECT_EQ(names, (std::vector<std::string>{"Cedar Hollow Loop", "Lantern Ridge", "Mill Pond Walk"}));
}

TEST(SocialPosts, FiveFramesScaledFromOneUnit) {
    const model::Document doc = built("social-posts");
    ASSERT_EQ(doc.pages.size(), 1u);
    EXPECT_EQ(node_of(doc, doc.pages[0]).name, "Posts");
    EXPECT_EQ(
        child_names(doc, doc.pages[0]),
        (std::vector<std::string>{"Square \u00b7 1080 \u00d7 1080", "Portrait \u00b7 1080 \u00d7 1350",
                                  "Story \u00b7 1080 \u00d7 1920", "Link preview \u00b7 1200 \u00d7 630",
                                  "Banner \u00b7 1500 \u00d7 500"}));
    // Posts are plain layers: there are no components, variables or linked text styles, so every
    // size is written on the layer itself.
    EXPECT_EQ(count_kind(doc, kComponent) + count_kind(doc, kInstance), 0u);
    EXPECT_EQ(doc.variables.variables.size(), 0u);
    for (NodeId frame : node_of(doc, doc.pages[0]).children)
        for (NodeId id : descendants(doc, frame))
            if (std::holds_alternative<model::Text>(node_of(doc, id).kind))
                EXPECT_FALSE(node_of(doc, id).styles->text) << node_of(doc, id).name;
    const NodeId square = node_of(doc, doc.pages[0]).children[0];
    // The headline is the second child of Message and is found by position, so inserting a layer
    // before it breaks this lookup.
    const NodeId headline = node_of(doc, path_of(doc, square, {"Words", "Message"})).children[1];
    const auto& style = std::get<model::Text>(node_of(doc, headline).kind)->style;
    EXPECT_NEAR(style.font_size, 108, 1e-9);
    const NodeId story = node_of(doc, doc.pages[0]).children[2];
    EXPECT_EQ(node_of(doc, child_named(doc, story, "Picture")).height, 691);
}

TEST(LandingPage, TwoVariantsOfSevenSections) {
    const model::Document doc = built("landing-page");
    const NodeId page = doc.pages[0];
    EXPECT_EQ(child_names(doc, page), (std::vector<std::string>{"Desktop", "Phone"}));
    const std::vector<std::string> sections = {"Navigation", "Hero",           "Features", "Figures",
                                               "Quote",      "Call to action", "Footer"};
    // Both variants must hold the same seven sections in the same order; only their contents may
    // differ, as the navigation shows below.
    for (NodeId variant : node_of(doc, page).children) {
        EXPECT_EQ(child_names(doc, variant), sections);
        for (NodeId section : node_of(doc, variant).children) {
            EXPECT_EQ(child_names(doc, section), (std::vector<std::string>{"Container"}));
            // The 1120 limit applies on the phone too, where the narrower frame keeps it from
            // taking effect.
            EXPECT_EQ(node_of(doc, node_of(doc, section).children[0]).child_layout->max_w, 1120.0);
        }
    }
    const NodeId desktop_nav = path_of(doc, page, {"Desktop", "Navigation", "Container"});
    EXPECT_EQ(child_names(doc, desktop_nav), (std::vector<std::string>{"Logo", "Links", "Actions"}));
    // On the phone a single Menu takes the place of Links and Actions.
    const NodeId phone_nav = path_of(doc, page, {"Phone", "Navigation", "Container"});
    EXPECT_EQ(child_names(doc, phone_nav), (std::vector<std::string>{"Logo", "Menu"}));
    const auto& hero = node_of(doc, path_of(doc, page, {"Phone", "Hero"})).layout;
    // `hero` is optional, so it is asserted before the padding is read through it.
    ASSERT_TRUE(hero);
    EXPECT_EQ(hero->padding, (std::array<double, 4>{44, 20, 44, 20}));
    EXPECT_EQ(node_of(doc, child_named(doc, page, "Desktop")).width, 1440);
    // Desktop's 1440 width plus a gap of 100 puts Phone at x 1540.
    EXPECT_EQ(node_of(doc, child_named(doc, page, "Phone")).transform.e, 1540);
}

TEST(IconSet, TwentyFourComponentsAndTheGrid) {
    const model::Document doc = built("icon-set");
    ASSERT_EQ(doc.pages.size(), 1u);
    const NodeId page = doc.pages[0];
    EXPECT_EQ(child_names(doc, page), (std::vector<std::string>{"Anatomy", "Library"}));
    std::vector<std::string> names;
    // `descendants` goes depth first in child order, so the first and last names collected are the
    // first and last icons of the library.
    for (NodeId id : descendants(doc, page))
        if (node_of(doc, id).kind.index() == kComponent) {
            const model::Node& c = node_of(doc, id);
            names.push_back(c.name);
            EXPECT_EQ(c.width, 24);
            EXPECT_EQ(child_names(doc, id), (std::vector<std::string>{"Glyph"}));
            EXPECT_EQ(node_of(doc, c.children[0]).stroke->weight, 2);
        }
    // Asserted, since `front()` and `back()` need a list that is not empty.
    ASSERT_EQ(names.size(), 24u);
    EXPECT_EQ(names.front(), "Icon/Home");
    EXPECT_EQ(names.back(), "Icon/Chevron down");
    EXPECT_EQ(count_kind(doc, kComponentSet), 0u);
    EXPECT_EQ(styles_of_kind(doc, 0), 11u);
    const NodeId row = path_of(doc, page, {"Library", "Sizes", "Row"});
    EXPECT_EQ(child_names(doc, row), (std::vector<std::string>{"16 px", "24 px", "32 px", "48 px"}));
    const NodeId big = node_of(doc, child_named(doc, row, "48 px")).children[0];
    EXPECT_EQ(node_of(doc, big).width, 48);
    const NodeId glyph = path_of(doc, page, {"Anatomy", "Grid", "Home", "Glyph"});
    // The anatomy drawing is enlarged 20 times: 24 units become 480 and the stroke of 2 becomes
    // 40.
    EXPECT_EQ(node_of(doc, glyph).stroke->weight, 40);
}

TEST(Dashboard, ScreenSidebarGridAndChartPaths) {
    // One build serves both halves: a dashboard issues a few hundred commands.
    TemplateSession t = fresh_template_session();
    // `must` reports a failed build without stopping, so the later checks may fail as well.
    must(find_template("dashboard")->builder(t));
    std::string this_year;
    // Runs through the whole journal without stopping, so if several layers had this name the last
    // one's path would be compared.
    for (const JournalEntry& e : t.session.journal)
        if (e.command == "node.create" && e.params->value("name", std::string()) == "This year")
            this_year = (*e.params)["path"].get<std::string>();
    // Twelve points span 800 in eleven steps of 72.727…, each written with one decimal: the third
    // is 145.4545…, so 145.5. The string is compared exactly, so number formatting matters as much
    // as the values.
    EXPECT_EQ(
        this_year,
        "M0.0 149.6 L72.7 136.4 L145.5 143.0 L218.2 118.8 L290.9 105.6 L363.6 114.4 L436.4 85.8 L509.1 92.4 "
        "L581.8 66.0 L654.5 74.8 L727.3 48.4 L800.0 30.8");
    // A reference into `t`, so the session has to outlive every node reference taken below.
    const model::Document& doc = doc_of(t);
    ASSERT_EQ(doc.pages.size(), 1u);
    const NodeId screen = child_named(doc, doc.pages[0], "Dashboard");
    EXPECT_EQ(node_of(doc, screen).width, 1440);
    EXPECT_EQ(node_of(doc, screen).height, 960);
    EXPECT_EQ(child_names(doc, screen), (std::vector<std::string>{"Sidebar", "Main"}));
    const model::Node& sidebar = node_of(doc, child_named(doc, screen, "Sidebar"));
    EXPECT_EQ(sidebar.width, 248);
    EXPECT_EQ(sidebar.height, 960);
    const NodeId grid = path_of(doc, screen, {"Main", "Grid"});
    // "Revenue" appears twice, so `child_named` would find only the first; the second has to be
    // reached by its position.
    EXPECT_EQ(child_names(doc, grid),
              (std::vector<std::string>{"Revenue", "Bookings", "Average group", "Cancellations", "Revenue",
                                        "Bookings by kind", "Busiest days", "Latest bookings"}));
    const NodeId ring = path_of(doc, grid, {"Bookings by kind", "Ring", "Donut"});
    // Degrees, in child order. They add up to 354, which leaves 6 of the full circle uncovered.
    const double sweeps[] = {192.4, 109.6, 52};
    std::size_t i = 0;
    for (NodeId id : node_of(doc, ring).children) {
        const auto& e = std::get<model::Ellipse>(node_of(doc, id).kind);
        // The stored sweep is in radians and is converted before comparing: about 3.358 becomes
        // 192.4.
        EXPECT_NEAR(e.sweep * 180 / M_PI, sweeps[i++], 1e-6);
        EXPECT_NEAR(e.inner, 0.68, 1e-12);
    }
    EXPECT_EQ(interactions(doc), 0u);
}

TEST(IconSet, UnitsPathHasNoTrailingBlank) {
    // Reads the path from the command's parameters, as the builder wrote it, not from the finished
    // document.
    const std::string units = created("icon-set", "Units")["path"].get<std::string>();
    // Each step of 20 adds a vertical and a horizontal line. They run from 20 to 460, 23 pairs,
    // leaving out the edges at 0 and 480.
    EXPECT_TRUE(units.starts_with("M20 0 V480 M0 20 H480 M40 0 V480 M0 40 H480")) << units.substr(0, 60);
    // Checking the very end of the string is what catches a separator left after the last pair.
    EXPECT_TRUE(units.ends_with("M460 0 V480 M0 460 H480")) << units.substr(units.size() - 30);
}

TEST(SocialPosts, SizesAreTheRulesExactProducts) {
    // Found by its text, line break included. The values are the parameters sent with the command,
    // before the document stores them.
    const Json square = created("social-posts", "Six Saturdays.\nSix summits.");
    EXPECT_EQ(square["props"]["fontSize"].get<double>(), 108);
    // Exact equality needs the builder to multiply the same two doubles; a rounded 116.64 could
    // differ in the last bit.
    EXPECT_EQ(square["props"]["lineHeight"].get<double>(), 1.08 * 108.0);
    // nth = 4 is the fifth match in build order, taken here as the banner. Its line height keeps
    // the square's ratio: 50.4 × 1.08 = 54.432.
    const Json banner = created("social-posts", "Six Saturdays.\nSix summits.", 4);
    EXPECT_NEAR(banner["props"]["fontSize"].get<double>(), 50.4, 1e-9);
    EXPECT_NEAR(banner["props"]["lineHeight"].get<double>(), 54.432, 1e-9);
    const Json words = created("social-posts", "Words", 4);
    EXPECT_NEAR(words["props"]["padding"].get<double>(), 33.6, 1e-9);
    const auto doc = built("social-posts");
    const NodeId link = node_of(doc, doc.pages[0]).children[3];  // 0.9 × 35 = 31.5 rounds up
    // The mountain's width ends up a whole number, while the banner's font size and padding above
    // keep their fractions.
    EXPECT_EQ(node_of(doc, path_of(doc, link, {"Words", "Logo", "Mountain"})).width, 32);
}

TEST(Wireframe, StylesComponentsAndScreens) {
    const model::Document doc = built("wireframe-kit");
    EXPECT_EQ(styles_of_kind(doc, 0), 5u);
    EXPECT_EQ(styles_of_kind(doc, 1), 9u);
    ASSERT_EQ(doc.pages.size(), 2u);
    const NodeId wireframes = doc.pages[0];
    EXPECT_EQ(node_of(doc, wireframes).name, "Wireframes");
    EXPECT_EQ(child_names(doc, wireframes),
              (std::vector<std::string>{"Phone \u00b7 List", "Desktop \u00b7 Home"}));
    const model::Node& phone = node_of(doc, child_named(doc, wireframes, "Phone \u00b7 List"));
    EXPECT_EQ(phone.width, 390);
    EXPECT_EQ(phone.height, 844);
    const model::Node& desktop = node_of(doc, child_named(doc, wireframes, "Desktop \u00b7 Home"));
    EXPECT_EQ(desktop.width, 1280);
    EXPECT_EQ(desktop.height, 900);
    // The phone's 390 width plus a gap of 80.
    EXPECT_EQ(desktop.transform.e, 470);
    const NodeId button = child_named(doc, doc.pages[1], "Button");
    EXPECT_EQ(child_names(doc, button), (std::vector<std::string>{"Kind=Primary", "Kind=Secondary"}));
    const model::Node& secondary = node_of(doc, child_named(doc, button, "Kind=Secondary"));
    const model::Node& primary = node_of(doc, child_named(doc, button, "Kind=Primary"));
    // Compares the distance between the variants, so moving both together inside the set does not
    // break the test.
    EXPECT_EQ(secondary.transform.e - primary.transform.e, 140);
}

}  // namespace
}  // namespace brendosta::engine::testing
