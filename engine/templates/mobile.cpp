// The mobile app: a trail-walking app in four phone screens with three components and a clickable
// prototype.

#include <vector>

#include "engine/templates/builders.h"
#include "engine/templates/kit_compositions.h"
#include "engine/templates/templates.h"

namespace brendosta::engine {
namespace {

using json::Json;

// The icons are SVG path strings whose coordinates all lie between 3 and 21, so each shape keeps a
// margin when drawn in a 24 unit box. Circles are two half arcs with relative end points: in this
// one the first arc runs 12 to the right and the second 12 back, which closes the ring at its
// starting point.
constexpr KitIcon kChevronRight{"Chevron right", "M9 6 L15 12 L9 18"};
constexpr KitIcon kSearch{"Search", "M5 11 a6 6 0 1 0 12 0 a6 6 0 1 0 -12 0 M15.5 15.5 L20 20"};
constexpr KitIcon kArrowLeft{"Arrow left", "M19 12 H5 M11 6 L5 12 L11 18"};
constexpr KitIcon kPin{
    "Pin",
    "M12 21 C9 18 5 14 5 10 C5 6 8 3 12 3 C16 3 19 6 19 10 C19 14 15 18 12 21 Z M9.5 10 a2.5 2.5 0 "
    "1 0 5 0 a2.5 2.5 0 1 0 -5 0"};
constexpr KitIcon kMountain{"Mountain", "M3 19 L9 7 L13 14 L16 10 L21 19 Z"};
constexpr KitIcon kBookmark{"Bookmark", "M7 4 H17 V20 L12 16 L7 20 Z"};
constexpr KitIcon kChart{"Chart", "M4 20 H20 M7 20 V12 M12 20 V6 M17 20 V10"};
constexpr KitIcon kUser{
    "User", "M8 8 a4 4 0 1 0 8 0 a4 4 0 1 0 -8 0 M4 20 C4 16.5 7.5 14.5 12 14.5 C16.5 14.5 20 16.5 20 20"};
constexpr KitIcon kDownload{"Download", "M12 4 V15 M7 10.5 L12 15.5 L17 10.5 M5 20 H19"};
constexpr KitIcon kBell{"Bell",
                        "M6 17 V11 C6 7.5 8.5 5 12 5 C15.5 5 18 7.5 18 11 V17 M4 17 H20 M10.5 20 H13.5"};
constexpr KitIcon kSliders{
    "Sliders",
    "M4 7 H10 M14 7 H20 M10 7 a2 2 0 1 0 4 0 a2 2 0 1 0 -4 0 M4 17 H8 M12 17 H20 M8 17 a2 2 0 1 "
    "0 4 0 a2 2 0 1 0 -4 0"};

// Pairs a label with its icon for the tab bar and the profile menu. The icon is held by address,
// so it has to be one of the namespace-level constants above, which live as long as the program.
struct Item {
    std::string_view label;
    const KitIcon* icon;
};
// The order here is the order of the tabs from left to right. The labels are compared as text with
// the kCurrent names in tab_bar_component, so renaming a tab in one place only would leave its
// variant with no highlighted tab.
constexpr Item kTabs[] = {
    {"Explore", &kMountain}, {"Saved", &kBookmark}, {"Activity", &kChart}, {"Profile", &kUser}};
constexpr Item kMenu[] = {{"Saved trails", &kBookmark},
                          {"Offline maps", &kDownload},
                          {"Notifications", &kBell},
                          {"Settings", &kSliders}};

// Shown in the Explore greeting and again on the profile screen. The initials below are a separate
// constant and are not derived from the name, so the two have to be changed together.
constexpr std::string_view kUserName = "Petra Solberg";
constexpr std::string_view kInitials = "PS";

// Builds a four-number array in the order top, right, bottom, left. The tab bar also uses it for
// stroke sides, where pad(1, 0, 0, 0) means a line along the top edge only.
Json pad(double top, double right, double bottom, double left) {
    Json out = Json::array();
    for (double v : {top, right, bottom, left})
        out.push_back(kit_number(v));
    return out;
}

// Shared property object that makes a layer take the width its parent has left.
Json fill_h() {
    return Json{{"sizingH", "fill"}};
}

// Drops the node id and keeps only success or the error, for callers that return a result with no
// value.
EngineResult<void> done(const EngineResult<NodeId>& r) {
    if (!r) return fail(r.error());
    return {};
}

// Draws the button as a component with one text layer and returns the component's id, which the
// Welcome and Trail screens use to place instances.
EngineResult<NodeId> button_component(TemplateSession& t, NodeId page) {
    auto button = kit_stack(t, "component", page, "Button", "horizontal", 8, pad(16, 24, 16, 24),
                            Json{{"cornerRadius", kit_number(16)},
                                 {"crossAlign", "center"},
                                 {"fill", "Brand/Primary"},
                                 {"mainAlign", "center"}});
    if (!button) return button;
    auto label = kit_text_plain(t, *button, "Button", "Label/M", "Text/On brand");
    if (!label) return label;
    // These are the layers the property controls. Binding the text layer to "Label" is what lets
    // an instance pass a Label such as "Get started"; the property name must stay the same as the
    // key used in those kit_instance calls.
    const NodeId layers[] = {*label};
    if (auto r = kit_component_property(t, *button, "Label", "Button", layers); !r) return fail(r.error());
    return button;
}

// Lays out a picture, a filling column of two texts and a chevron in one row. At the component's
// own width the words get 198: 342 less 24 for padding, 72 for the picture, 20 for the chevron and
// two gaps of 14.
EngineResult<NodeId> trail_card_component(TemplateSession& t, NodeId page) {
    Json props = Json::object();
    props["cornerRadius"] = kit_number(20);
    props["crossAlign"] = "center";
    props["effects"] = kit_drop_shadow();
    props["fill"] = "Surface/Card";
    props["sizingH"] = "fixed";
    // 342 is the phone width of 390 less the 24 padding that mobile_content puts on each side, so
    // the component has the size its instances take on the Explore screen, where they are set to
    // fill.
    props["width"] = kit_number(342);
    props["y"] = kit_number(120);
    auto card =
        kit_stack(t, "component", page, "Trail card", "horizontal", 14, kit_number(12), std::move(props));
    if (!card) return card;
    if (auto r = kit_landscape(t, *card, "Picture", 72, 72, Json{{"cornerRadius", kit_number(14)}}); !r)
        return r;
    auto words = kit_stack_frame(t, *card, "Words", "vertical", 2, kit_number(0), fill_h());
    if (!words) return words;
    auto name = kit_text_plain(t, *words, "Trail name", "Heading/S", "Text/Primary");
    if (!name) return name;
    auto details = kit_text_plain(t, *words, "Distance \u00b7 Difficulty", "Body/S", "Text/Secondary");
    if (!details) return details;
    if (auto r = kit_glyph(t, *card, kChevronRight, 20, "Text/Secondary"); !r) return r;
    const NodeId names[] = {*name};
    const NodeId detail_ids[] = {*details};
    // "Name" and "Details" are the keys explore_screen passes for each trail. Each is bound to its
    // own text layer, so a key changed here has to change there as well.
    if (auto r = kit_component_property(t, *card, "Name", "Trail name", names); !r) return fail(r.error());
    if (auto r = kit_component_property(t, *card, "Details", "Distance \u00b7 Difficulty", detail_ids); !r)
        return fail(r.error());
    return card;
}

// Builds one whole bar for each name in kCurrent and joins them into a variant set, whose id is
// returned. Every variant holds all four tabs and differs in which one has the brand colour. A
// screen that needs another tab highlighted needs its name added to kCurrent first.
EngineResult<NodeId> tab_bar_component(TemplateSession& t, NodeId page) {
    constexpr std::string_view kCurrent[] = {"Explore", "Profile"};
    std::vector<NodeId> variants;
    for (std::size_t i = 0; i < std::size(kCurrent); ++i) {
        Json props = Json::object();
        props["fill"] = "Surface/Card";
        props["sizingH"] = "fixed";
        props["stroke"] = "Border/Default";
        props["strokeSides"] = pad(1, 0, 0, 0);
        props["width"] = kit_number(390);
        // Stacks the variants down the page so they do not start at the same place: the first is
        // at 260 and the second at 370.
        props["y"] = kit_number(260 + 110.0 * static_cast<double>(i));
        // The name has the form property=value, here "Current=Explore" or "Current=Profile".
        // Instances pick their variant with the same property and value, so the spelling must
        // match on both sides.
        auto variant = kit_stack(t, "component", page, std::string("Current=") + std::string(kCurrent[i]),
                                 "horizontal", 0, pad(10, 12, 26, 12), std::move(props));
        if (!variant) return variant;
        for (const Item& tab : kTabs) {
            // The one colour is used for both the icon and the label below, so a tab is
            // highlighted as a whole.
            const std::string_view colour = tab.label == kCurrent[i] ? "Brand/Primary" : "Text/Secondary";
            // Each tab fills an equal share of the row: 390 less 12 of padding on either side
            // leaves 366, or 91.5 for each of the four tabs.
            auto item = kit_stack_frame(t, *variant, tab.label, "vertical", 4, kit_number(0),
                                        Json{{"crossAlign", "center"}, {"sizingH", "fill"}});
            if (!item) return item;
            if (auto r = kit_icon(t, "frame", *item, *tab.icon, 0, 0, 24, colour); !r) return fail(r.error());
            if (auto r = kit_text_plain(t, *item, tab.label, "Label/S", colour); !r) return r;
        }
        variants.push_back(*variant);
    }
    return kit_combine_variants(t, "Tab bar", variants, Json::object());
}

// Makes an empty phone screen of fixed size, 390 by 844, as a vertical stack with no gap or
// padding, so pictures and the tab bar can reach its edges. Anything that runs past the frame is
// clipped.
EngineResult<NodeId> mobile_screen_frame(TemplateSession& t, NodeId page, std::string_view name, int index) {
    Json props = Json::object();
    props["clip"] = true;
    props["fill"] = "Surface/Page";
    props["height"] = kit_number(844);
    props["sizingH"] = "fixed";
    props["sizingV"] = "fixed";
    props["stroke"] = "Border/Default";
    // Drawn outside the frame, the outline takes nothing from the 390 by 844 area.
    props["strokeAlign"] = "outside";
    props["strokeWeight"] = kit_number(1);
    props["width"] = kit_number(390);
    // Screens stand side by side in steps of 470, which is the 390 width and a space of 80.
    // Indexes 0 to 3 give 0, 470, 940 and 1410, so two screens must not share an index.
    props["x"] = kit_number(470.0 * index);
    return kit_stack_frame(t, page, name, "vertical", 0, kit_number(0), std::move(props));
}

// The padded column that holds a screen's main content. It fills the height as well as the width,
// so a tab bar added after it is pushed to the bottom of the screen. Callers choose the top
// padding: 32 or 24 below a picture, 56 or 72 where the column starts at the top of the screen.
EngineResult<NodeId> mobile_content(TemplateSession& t, NodeId parent, double gap, double top) {
    return kit_stack_frame(t, parent, "Content", "vertical", gap, pad(top, 24, 24, 24),
                           Json{{"sizingH", "fill"}, {"sizingV", "fill"}});
}

EngineResult<void> mobile_avatar(TemplateSession& t, NodeId parent) {
    auto tile = kit_tile(t, parent, 44, 22);
    if (!tile) return fail(tile.error());
    return done(kit_text_plain(t, *tile, kInitials, "Label/M", "Brand/Primary"));
}

// What a screen hands back for the prototype: its frame, which other screens lead to, and the
// layer inside it that is clicked to leave.
struct Pair {
    NodeId screen = 0, link = 0;
};
// The same idea for the Explore screen, which has two ways out: the first trail card and the tab
// bar.
struct Triple {
    NodeId screen = 0, card = 0, tab_bar = 0;
};

// Puts a picture above a column with the words at its top and the actions at its bottom. The link
// it returns is the "Get started" button instance.
EngineResult<Pair> welcome_screen(TemplateSession& t, NodeId page, NodeId button) {
    auto screen = mobile_screen_frame(t, page, "Welcome", 0);
    if (!screen) return fail(screen.error());
    if (auto r = kit_landscape(t, *screen, "Picture", 390, 440, fill_h()); !r) return fail(r.error());
    auto content = mobile_content(t, *screen, 0, 32);
    if (!content) return fail(content.error());
    // With two children, spaceBetween sends the words to the top and the actions to the bottom of
    // the 404 left under the 440 picture. mobile_content has no parameter for this, so it is set
    // afterwards.
    if (auto r = kit_set(t, *content, Json{{"mainAlign", "spaceBetween"}}); !r) return fail(r.error());
    auto words = kit_stack_frame(t, *content, "Words", "vertical", 12, kit_number(0), fill_h());
    if (!words) return fail(words.error());
    if (auto r = kit_text_plain(t, *words, "FELLWICK TRAILS", "Label/S", "Brand/Primary"); !r)
        return fail(r.error());
    if (auto r = kit_wrap_text(t, *words, "Find your next trail", "Heading/L", "Text/Primary"); !r)
        return fail(r.error());
    if (auto r = kit_wrap_text(
            t, *words,
            "Maps, distances and notes for quiet walks and long climbs, saved for when there is no "
            "signal.",
            "Body/M", "Text/Secondary");
        !r)
        return fail(r.error());
    auto actions = kit_stack_frame(t, *content, "Actions", "vertical", 16, kit_number(0),
                                   Json{{"crossAlign", "center"}, {"sizingH", "fill"}});
    if (!actions) return fail(actions.error());
    auto start = kit_instance(t, button, *actions, Json{{"Label", "Get started"}}, fill_h());
    if (!start) return fail(start.error());
    if (auto r = kit_text_plain(t, *actions, "I already have an account", "Label/M", "Brand/Primary"); !r)
        return fail(r.error());
    return Pair{*screen, *start};
}

// Fills the content column from top to bottom with header, search, filters, section title and
// trails, then adds the tab bar to the screen itself and not to the column, so the bar spans the
// full width without the 24 side padding.
EngineResult<Triple> explore_screen(TemplateSession& t, NodeId page, NodeId trail_card, NodeId tab_bar) {
    auto screen = mobile_screen_frame(t, page, "Explore", 1);
    if (!screen) return fail(screen.error());
    auto content = mobile_content(t, *screen, 20, 56);
    if (!content) return fail(content.error());
    auto header =
        kit_stack_frame(t, *content, "Header", "horizontal", 12, kit_number(0),
                        Json{{"crossAlign", "center"}, {"mainAlign", "spaceBetween"}, {"sizingH", "fill"}});
    if (!header) return fail(header.error());
    auto greeting = kit_stack_frame(t, *header, "Greeting", "vertical", 2, kit_number(0), Json::object());
    if (!greeting) return fail(greeting.error());
    if (auto r = kit_text_plain(t, *greeting, "Good morning", "Body/S", "Text/Secondary"); !r)
        return fail(r.error());
    if (auto r = kit_text_plain(t, *greeting, kUserName, "Heading/M", "Text/Primary"); !r)
        return fail(r.error());
    if (auto r = mobile_avatar(t, *header); !r) return fail(r.error());
    auto search = kit_stack_frame(t, *content, "Search", "horizontal", 10, pad(14, 16, 14, 16),
                                  Json{{"cornerRadius", kit_number(16)},
                                       {"crossAlign", "center"},
                                       {"fill", "Surface/Card"},
                                       {"sizingH", "fill"},
                                       {"stroke", "Border/Default"},
                                       {"strokeWeight", kit_number(1)}});
    if (!search) return fail(search.error());
    if (auto r = kit_glyph(t, *search, kSearch, 20, "Text/Secondary"); !r) return fail(r.error());
    if (auto r = kit_text_plain(t, *search, "Search trails and places", "Body/M", "Text/Secondary"); !r)
        return fail(r.error());
    auto filters = kit_stack_frame(t, *content, "Filters", "horizontal", 8, kit_number(0), Json::object());
    if (!filters) return fail(filters.error());
    struct Chip {
        std::string_view text, fill, text_fill;
    };
    // The first chip has the brand fill and so reads as the chosen filter. Text and fill colours
    // are set in pairs, so a chip that changes its fill needs its text colour changed too.
    constexpr Chip kChips[] = {{"Nearby", "Brand/Primary", "Text/On brand"},
                               {"Easy", "Surface/Sunken", "Text/Primary"},
                               {"Lakes", "Surface/Sunken", "Text/Primary"},
                               {"Summits", "Surface/Sunken", "Text/Primary"}};
    for (const Chip& c : kChips)
        if (auto r = kit_pill(t, *filters, c.text, "Label/M", c.text_fill, c.fill, 8, 16, 999); !r)
            return fail(r.error());
    auto title =
        kit_stack_frame(t, *content, "Section title", "horizontal", 8, kit_number(0),
                        Json{{"crossAlign", "center"}, {"mainAlign", "spaceBetween"}, {"sizingH", "fill"}});
    if (!title) return fail(title.error());
    if (auto r = kit_text_plain(t, *title, "Popular this week", "Heading/S", "Text/Primary"); !r)
        return fail(r.error());
    if (auto r = kit_text_plain(t, *title, "See all", "Label/M", "Brand/Primary"); !r) return fail(r.error());
    auto trails = kit_stack_frame(t, *content, "Trails", "vertical", 12, kit_number(0), fill_h());
    if (!trails) return fail(trails.error());
    struct Card {
        std::string_view name, details;
    };
    // The first entry is the one the prototype opens, and the Trail screen shows the same name and
    // distance as fixed text. Moving another trail to the front, or editing this one, means
    // changing trail_screen as well.
    constexpr Card kCards[] = {{"Cedar Hollow Loop", "8.4 km \u00b7 Moderate"},
                               {"Lantern Ridge", "12.1 km \u00b7 Hard"},
                               {"Mill Pond Walk", "3.2 km \u00b7 Easy"}};
    // Zero means no card has been placed yet, which relies on zero not being the id of a real
    // node. The loop keeps the id of the first card only, so the later cards get no link.
    NodeId first = 0;
    for (const Card& c : kCards) {
        auto card =
            kit_instance(t, trail_card, *trails,
                         Json{{"Details", std::string(c.details)}, {"Name", std::string(c.name)}}, fill_h());
        if (!card) return fail(card.error());
        if (!first) first = *card;
    }
    auto bar = kit_instance(t, tab_bar, *screen, Json{{"Current", "Explore"}}, fill_h());
    if (!bar) return fail(bar.error());
    return Triple{*screen, first, *bar};
}

// Draws the detail page for one trail, with a picture, a back tile over it and a column of text
// above the "Start hike" button. The link it returns is the back tile.
EngineResult<Pair> trail_screen(TemplateSession& t, NodeId page, NodeId button) {
    auto screen = mobile_screen_frame(t, page, "Trail", 2);
    if (!screen) return fail(screen.error());
    if (auto r = kit_landscape(t, *screen, "Picture", 390, 300, fill_h()); !r) return fail(r.error());
    auto back = kit_tile(t, *screen, 44, 22);
    if (!back) return fail(back.error());
    // Taking the tile out of the stack's flow keeps it from claiming a row between the picture and
    // the content. At y 52 and 44 high it ends at 96, well inside the 300 high picture.
    if (auto r = kit_set(t, *back,
                         Json{{"absolute", true},
                              {"fill", "Surface/Card"},
                              {"name", "Back"},
                              {"x", kit_number(20)},
                              {"y", kit_number(52)}});
        !r)
        return fail(r.error());
    if (auto r = kit_glyph(t, *back, kArrowLeft, 20, "Text/Primary"); !r) return fail(r.error());
    auto content = mobile_content(t, *screen, 20, 24);
    if (!content) return fail(content.error());
    // Keeps the button at the bottom of the column. Everything else has to go inside "About",
    // because a third direct child would be spread out between the two ends.
    if (auto r = kit_set(t, *content, Json{{"mainAlign", "spaceBetween"}}); !r) return fail(r.error());
    auto about = kit_stack_frame(t, *content, "About", "vertical", 16, kit_number(0), fill_h());
    if (!about) return fail(about.error());
    auto heading = kit_stack_frame(t, *about, "Heading", "vertical", 6, kit_number(0), fill_h());
    if (!heading) return fail(heading.error());
    if (auto r = kit_wrap_text(t, *heading, "Cedar Hollow Loop", "Heading/L", "Text/Primary"); !r)
        return fail(r.error());
    auto place =
        kit_stack_frame(t, *heading, "Place", "horizontal", 6, kit_number(0), Json{{"crossAlign", "center"}});
    if (!place) return fail(place.error());
    if (auto r = kit_glyph(t, *place, kPin, 16, "Text/Secondary"); !r) return fail(r.error());
    if (auto r = kit_text_plain(t, *place, "Northfork Valley", "Body/M", "Text/Secondary"); !r)
        return fail(r.error());
    auto figures = kit_stack_frame(t, *about, "Figures", "horizontal", 10, kit_number(0), fill_h());
    if (!figures) return fail(figures.error());
    // Only the first entry spells out the pair type. The list's element type is deduced from it,
    // and the other braced entries convert to it, so whichever entry comes first must keep the
    // full type.
    for (auto [value, label] : {std::pair<std::string_view, std::string_view>{"8.4 km", "Distance"},
                                {"310 m", "Climb"},
                                {"2 h 40", "Time"}})
        if (auto r = kit_figure_card(t, *figures, value, label, "Heading/S"); !r) return fail(r.error());
    if (auto r = kit_text_plain(t, *about, "About this trail", "Heading/S", "Text/Primary"); !r)
        return fail(r.error());
    if (auto r = kit_wrap_text(
            t, *about,
            "A shaded loop through old cedars that opens onto the ridge at the halfway point. Bring "
            "water: the spring near the trailhead dries up in late summer.",
            "Body/M", "Text/Secondary");
        !r)
        return fail(r.error());
    if (auto r = kit_instance(t, button, *content, Json{{"Label", "Start hike"}}, fill_h()); !r)
        return fail(r.error());
    return Pair{*screen, *back};
}

// Centres the user's tile and texts, then adds three figures and a menu card, with the tab bar
// below the column. The link it returns is the tab bar instance as a whole.
EngineResult<Pair> profile_screen(TemplateSession& t, NodeId page, NodeId tab_bar) {
    auto screen = mobile_screen_frame(t, page, "Profile", 3);
    if (!screen) return fail(screen.error());
    auto content = mobile_content(t, *screen, 24, 72);
    if (!content) return fail(content.error());
    auto who = kit_stack_frame(t, *content, "Who", "vertical", 6, kit_number(0),
                               Json{{"crossAlign", "center"}, {"sizingH", "fill"}});
    if (!who) return fail(who.error());
    auto tile = kit_tile(t, *who, 88, 44);
    if (!tile) return fail(tile.error());
    if (auto r = kit_text_plain(t, *tile, kInitials, "Heading/M", "Brand/Primary"); !r)
        return fail(r.error());
    if (auto r = kit_text_plain(t, *who, kUserName, "Heading/M", "Text/Primary"); !r) return fail(r.error());
    if (auto r = kit_text_plain(t, *who, "Hiking since 2021 \u00b7 Northfork", "Body/M", "Text/Secondary");
        !r)
        return fail(r.error());
    auto figures = kit_stack_frame(t, *content, "Figures", "horizontal", 10, kit_number(0), fill_h());
    if (!figures) return fail(figures.error());
    for (auto [value, label] : {std::pair<std::string_view, std::string_view>{"128 km", "This year"},
                                {"23", "Hikes"},
                                {"9", "Summits"}})
        if (auto r = kit_figure_card(t, *figures, value, label, "Heading/S"); !r) return fail(r.error());
    // The card holds the side padding of 16 and its rows hold only the vertical 14, so the rows
    // line up with one another and touch with no gap.
    auto menu = kit_stack_frame(
        t, *content, "Menu", "vertical", 0, pad(4, 16, 4, 16),
        Json{{"cornerRadius", kit_number(20)}, {"fill", "Surface/Card"}, {"sizingH", "fill"}});
    if (!menu) return fail(menu.error());
    for (const Item& item : kMenu) {
        auto row = kit_stack_frame(t, *menu, item.label, "horizontal", 12, pad(14, 0, 14, 0),
                                   Json{{"crossAlign", "center"}, {"sizingH", "fill"}});
        if (!row) return fail(row.error());
        if (auto r = kit_glyph(t, *row, *item.icon, 20, "Brand/Primary"); !r) return fail(r.error());
        // The label fills the row, which pushes the chevron to the right edge. Of the 310 inside
        // the card it gets 250, after the 20 icon, the 16 chevron and two gaps of 12.
        if (auto r = kit_text(t, *row, item.label, "Body/M", "Text/Primary", fill_h()); !r)
            return fail(r.error());
        if (auto r = kit_glyph(t, *row, kChevronRight, 16, "Text/Secondary"); !r) return fail(r.error());
    }
    auto bar = kit_instance(t, tab_bar, *screen, Json{{"Current", "Profile"}}, fill_h());
    if (!bar) return fail(bar.error());
    return Pair{*screen, *bar};
}

}  // namespace

// Builds the whole document in an order the steps depend on: base styles, then the components,
// then the screens that place instances of them, and last the links between finished screens. The
// first step that fails ends the build and its error goes to the caller.
EngineResult<void> build_mobile_app(TemplateSession& t) {
    if (auto r = template_base_styles(t); !r) return r;
    if (auto r = kit_rename_page(t, "Screens"); !r) return r;
    // The id of the renamed page is taken before the second page is added, so it can be used for
    // the screens and for selecting the page again.
    auto screens = kit_current_page(t);
    if (!screens) return fail(screens.error());
    auto components = kit_add_page(t, "Components");
    if (!components) return fail(components.error());
    auto button = button_component(t, *components);
    if (!button) return fail(button.error());
    auto card = trail_card_component(t, *components);
    if (!card) return fail(card.error());
    auto tab_bar = tab_bar_component(t, *components);
    if (!tab_bar) return fail(tab_bar.error());
    // Makes "Screens" the current page again once the components are drawn, whichever page was
    // current after the new one was added.
    if (auto r = kit_select_page(t, *screens); !r) return r;
    auto welcome = welcome_screen(t, *screens, *button);
    if (!welcome) return fail(welcome.error());
    auto explore = explore_screen(t, *screens, *card, *tab_bar);
    if (!explore) return fail(explore.error());
    auto trail = trail_screen(t, *screens, *button);
    if (!trail) return fail(trail.error());
    auto profile = profile_screen(t, *screens, *tab_bar);
    if (!profile) return fail(profile.error());
    // Each entry runs from the clicked layer to the screen it opens. The table comes after all
    // four screens because some links point ahead, such as the Explore card to the Trail screen.
    // Together they lead from Welcome to Explore, and from there to Trail or Profile and back.
    const std::pair<NodeId, NodeId> links[] = {{welcome->link, explore->screen},
                                               {explore->card, trail->screen},
                                               {trail->link, explore->screen},
                                               {explore->tab_bar, profile->screen},
                                               {profile->link, explore->screen}};
    for (auto [from, to] : links)
        if (auto r = kit_interaction(t, from, to); !r) return r;
    // The prototype starts at the Welcome screen, the only one that no link leads to.
    return kit_flow(t, welcome->screen, "Onboarding");
}

}  // namespace brendosta::engine
