// The dashboard: an analytics screen with a sidebar, a top bar and a card grid of figures, charts and a
// table of the latest bookings.

#include "engine/templates/builders.h"
#include "engine/templates/dashboard_charts.h"
#include "engine/templates/kit_compositions.h"
#include "engine/templates/templates.h"

namespace brendosta::engine {
namespace {

using json::Json;

// One key figure as ready-made text. `good` is stored apart because the sign of `change` doesn't
// tell it: cancellations at +0.6% are a rise and still bad news.
struct DashboardFigure {
    std::string_view label, value, change;
    bool good;
};
// Four figures for the four grid columns, so their cards fill the first row. Another entry would
// push the charts out of their places.
constexpr DashboardFigure kFigures[] = {
    {"Revenue", "\u20ac48,260", "+12.4%", true},
    {"Bookings", "1,284", "+8.1%", true},
    {"Average group", "6.3", "+0.4", true},
    {"Cancellations", "3.2%", "+0.6%", false},
};

// Matched by index with kEntries, so both lists must keep the same order, and this one must be at
// least as long. The third icon also serves as the logo.
constexpr KitIcon kNavigation[] = {
    {"Chart", "M4 20 H20 M7 20 V12 M12 20 V6 M17 20 V10"},
    {"Calendar", "M4 6 H20 V20 H4 Z M4 10.5 H20 M8 4 V8 M16 4 V8"},
    {"Mountain", "M3 19 L9 7 L13 14 L16 10 L21 19 Z"},
    {"User", "M8 8 a4 4 0 1 0 8 0 a4 4 0 1 0 -8 0 M4 20 C4 16.5 7.5 14.5 12 14.5 C16.5 14.5 20 16.5 20 20"},
    {"Mail", "M3 6 H21 V18 H3 Z M3 7 L12 13.5 L21 7"},
    {"Sliders",
     "M4 7 H10 M14 7 H20 M10 7 a2 2 0 1 0 4 0 a2 2 0 1 0 -4 0 M4 17 H8 M12 17 H20 M8 17 a2 2 0 1 0 4 0 a2 2 "
     "0 1 0 -4 "
     "0"},
};
// The sidebar loop runs over this list and reads kNavigation at the same index. The first entry is
// the one drawn as selected.
constexpr std::string_view kEntries[] = {"Overview", "Bookings", "Routes", "Guides", "Messages", "Settings"};
constexpr KitIcon kSearch{"Search", "M5 11 a6 6 0 1 0 12 0 a6 6 0 1 0 -12 0 M15.5 15.5 L20 20"};
constexpr KitIcon kBell{"Bell",
                        "M6 17 V11 C6 7.5 8.5 5 12 5 C15.5 5 18 7.5 18 11 V17 M4 17 H20 M10.5 20 H13.5"};

// Row 0 holds the column titles. The text in the fourth column also picks the colour of the status
// pill, and the row count is tied to the border rule in bookings_table.
constexpr std::string_view kTable[5][5] = {
    {"Walk", "Guide", "Date", "Status", "Amount"},
    {"Cedar Hollow Loop", "Greta Wynn", "14 June", "Confirmed", "\u20ac420"},
    {"Lantern Ridge at dawn", "Aurel Dunmore", "15 June", "Confirmed", "\u20ac680"},
    {"Mill Pond family walk", "Petra Solberg", "15 June", "Waiting", "\u20ac150"},
    {"Harrow Fell weekend", "Greta Wynn", "21 June", "Confirmed", "\u20ac1,940"},
};

// Four numbers in the order top, right, bottom, left. Besides padding it serves for strokeSides,
// where pad(0, 1, 0, 0) draws a line on the right edge only.
Json pad(double top, double right, double bottom, double left) {
    Json out = Json::array();
    for (double v : {top, right, bottom, left})
        out.push_back(kit_number(v));
    return out;
}

Json fill_h() {
    return Json{{"sizingH", "fill"}};
}

// Builds a column of fixed width with two children, Top and Account. With spaceBetween as its main
// alignment the first stays at the top and the second goes to the bottom, so a third child added
// straight to the sidebar would land between them. The first failing step ends the function, and
// layers already made are not removed here.
EngineResult<void> dashboard_sidebar(TemplateSession& t, NodeId screen) {
    auto sidebar = kit_stack_frame(t, screen, "Sidebar", "vertical", 32, pad(28, 16, 20, 16),
                                   Json{{"fill", "Surface/Card"},
                                        {"mainAlign", "spaceBetween"},
                                        {"sizingH", "fixed"},
                                        {"sizingV", "fill"},
                                        {"stroke", "Border/Default"},
                                        {"strokeSides", pad(0, 1, 0, 0)},
                                        {"width", kit_number(248)}});
    if (!sidebar) return fail(sidebar.error());
    // Logo and navigation share this frame so that they stay together at the top.
    auto top = kit_stack_frame(t, *sidebar, "Top", "vertical", 28, kit_number(0), fill_h());
    if (!top) return fail(top.error());
    auto logo =
        kit_stack_frame(t, *top, "Logo", "horizontal", 8, pad(0, 12, 0, 12), Json{{"crossAlign", "center"}});
    if (!logo) return fail(logo.error());
    if (auto r = kit_icon(t, "frame", *logo, kNavigation[2], 0, 0, 24, "Brand/Primary"); !r)
        return fail(r.error());
    if (auto r = kit_text_plain(t, *logo, "Fellwick Analytics", "Heading/S", "Text/Primary"); !r)
        return fail(r.error());
    auto nav = kit_stack_frame(t, *top, "Navigation", "vertical", 4, kit_number(0), fill_h());
    if (!nav) return fail(nav.error());
    for (std::size_t i = 0; i < std::size(kEntries); ++i) {
        const bool selected = i == 0;
        const std::string_view colour = selected ? "Brand/Primary" : "Text/Secondary";
        Json props = Json{{"cornerRadius", kit_number(12)}, {"crossAlign", "center"}, {"sizingH", "fill"}};
        // Only the selected entry gets a background. The key is left out for the others, and they
        // show the sidebar's own fill.
        if (selected) props["fill"] = "Brand/Soft";
        // The frame takes over props here, so every property must be in it before this call.
        auto entry =
            kit_stack_frame(t, *nav, kEntries[i], "horizontal", 12, pad(10, 12, 10, 12), std::move(props));
        if (!entry) return fail(entry.error());
        if (auto r = kit_icon(t, "frame", *entry, kNavigation[i], 0, 0, 20, colour); !r)
            return fail(r.error());
        if (auto r = kit_text_plain(t, *entry, kEntries[i], selected ? "Label/M" : "Body/M", colour); !r)
            return fail(r.error());
    }
    // The page colour sets this block off from the sidebar, which has the card colour.
    auto account = kit_stack_frame(t, *sidebar, "Account", "horizontal", 12, kit_number(12),
                                   Json{{"cornerRadius", kit_number(16)},
                                        {"crossAlign", "center"},
                                        {"fill", "Surface/Page"},
                                        {"sizingH", "fill"}});
    if (!account) return fail(account.error());
    auto avatar = kit_tile(t, *account, 36, 18);
    if (!avatar) return fail(avatar.error());
    if (auto r = kit_text_plain(t, *avatar, "AD", "Label/S", "Brand/Primary"); !r) return fail(r.error());
    // Takes the width left beside the avatar, with name and role stacked without a gap.
    auto who = kit_stack_frame(t, *account, "Who", "vertical", 0, kit_number(0), fill_h());
    if (!who) return fail(who.error());
    if (auto r = kit_text_plain(t, *who, "Aurel Dunmore", "Label/M", "Text/Primary"); !r)
        return fail(r.error());
    if (auto r = kit_text_plain(t, *who, "Operations", "Body/S", "Text/Secondary"); !r)
        return fail(r.error());
    return {};
}

// Lays out a title block and a tools block as the only two children of the bar, so spaceBetween
// puts them at its left and right ends. The texts are fixed, including the date range.
EngineResult<void> dashboard_top_bar(TemplateSession& t, NodeId main) {
    auto bar =
        kit_stack_frame(t, main, "Top bar", "horizontal", 16, kit_number(0),
                        Json{{"crossAlign", "center"}, {"mainAlign", "spaceBetween"}, {"sizingH", "fill"}});
    if (!bar) return fail(bar.error());
    auto title = kit_stack_frame(t, *bar, "Title", "vertical", 2, kit_number(0), Json::object());
    if (!title) return fail(title.error());
    if (auto r = kit_text_plain(t, *title, "Overview", "Heading/L", "Text/Primary"); !r)
        return fail(r.error());
    if (auto r =
            kit_text_plain(t, *title, "Bookings and revenue, 1 March to 31 May", "Body/M", "Text/Secondary");
        !r)
        return fail(r.error());
    auto tools =
        kit_stack_frame(t, *bar, "Tools", "horizontal", 12, kit_number(0), Json{{"crossAlign", "center"}});
    if (!tools) return fail(tools.error());
    // A drawn search field: its width is fixed at 260, so it doesn't shrink to the icon and the
    // placeholder text inside.
    auto search = kit_stack_frame(t, *tools, "Search", "horizontal", 10, pad(11, 14, 11, 14),
                                  Json{{"cornerRadius", kit_number(14)},
                                       {"crossAlign", "center"},
                                       {"fill", "Surface/Card"},
                                       {"sizingH", "fixed"},
                                       {"stroke", "Border/Default"},
                                       {"strokeWeight", kit_number(1)},
                                       {"width", kit_number(260)}});
    if (!search) return fail(search.error());
    if (auto r = kit_glyph(t, *search, kSearch, 20, "Text/Secondary"); !r) return fail(r.error());
    if (auto r = kit_text_plain(t, *search, "Search bookings", "Body/M", "Text/Secondary"); !r)
        return fail(r.error());
    auto bell = kit_tile(t, *tools, 44, 14);
    if (!bell) return fail(bell.error());
    // Restyles and renames the finished tile. kit_set already returns this function's result type,
    // so its failure goes back as it is; the helpers that return a node id need their error
    // wrapped anew.
    if (auto r = kit_set(t, *bell,
                         Json{{"fill", "Surface/Card"},
                              {"name", "Notifications"},
                              {"stroke", "Border/Default"},
                              {"strokeWeight", kit_number(1)}});
        !r)
        return r;
    if (auto r = kit_glyph(t, *bell, kBell, 20, "Text/Primary"); !r) return fail(r.error());
    if (auto r = kit_pill(t, *tools, "Export", "Label/M", "Text/On brand", "Brand/Primary", 12, 18, 14); !r)
        return fail(r.error());
    return {};
}

// Adds one card to the grid. It sets no column span, unlike the cards from dashboard_card, and
// names the frame after the figure's label. Value and change share a row, with the number at the
// left and the pill at the right.
EngineResult<void> key_figure_card(TemplateSession& t, NodeId grid, const DashboardFigure& f) {
    auto card = kit_stack_frame(
        t, grid, f.label, "vertical", 8, kit_number(20),
        Json{{"cornerRadius", kit_number(20)}, {"fill", "Surface/Card"}, {"sizingH", "fill"}});
    if (!card) return fail(card.error());
    if (auto r = kit_text_plain(t, *card, f.label, "Body/S", "Text/Secondary"); !r) return fail(r.error());
    auto value =
        kit_stack_frame(t, *card, "Value", "horizontal", 8, kit_number(0),
                        Json{{"crossAlign", "center"}, {"mainAlign", "spaceBetween"}, {"sizingH", "fill"}});
    if (!value) return fail(value.error());
    if (auto r = kit_text_plain(t, *value, f.value, "Heading/L", "Text/Primary"); !r) return fail(r.error());
    // The colours follow `good` and not the sign: "+12.4%" for revenue gets the brand pair,
    // "+0.6%" for cancellations gets the red pair. The red values are written out as hex while the
    // others are style names.
    if (auto r = kit_pill(t, *value, f.change, "Label/S", f.good ? "Brand/Primary" : "#B4472E",
                          f.good ? "Brand/Soft" : "#FBE9E4", 4, 10, 999);
        !r)
        return fail(r.error());
    return {};
}

// Draws the table as separate row frames, so nothing but equal widths keeps the columns in line.
// Each row has one flexible cell, three of 140 and one of 80; with four gaps of 12 the fixed part
// is 3 × 140 + 80 + 48 = 548, and the first column takes what is left. A width changed in the rows
// must change in the header too.
EngineResult<void> bookings_table(TemplateSession& t, NodeId grid) {
    auto card = dashboard_card(t, grid, "Latest bookings", 3, "See all");
    if (!card) return fail(card.error());
    auto table = kit_stack_frame(t, *card, "Table", "vertical", 0, kit_number(0), fill_h());
    if (!table) return fail(table.error());
    for (std::size_t i = 0; i < std::size(kTable); ++i) {
        const bool header = i == 0;
        Json props = Json{{"crossAlign", "center"}, {"sizingH", "fill"}};
        // Rows 0 to 3 get a line below them and the last, row 4, gets none. The 4 is written out,
        // so a change in the number of table rows needs a change here.
        if (i < 4) {
            props["stroke"] = "Border/Default";
            props["strokeSides"] = pad(0, 0, 1, 0);
        }
        auto row = kit_stack_frame(t, *table, header ? "Header" : "Row", "horizontal", 12, pad(10, 0, 10, 0),
                                   std::move(props));
        if (!row) return fail(row.error());
        const std::string_view fill = header ? "Text/Secondary" : "Text/Primary";
        const std::string_view body = header ? "Label/S" : "Body/S";
        // Shared by header and body cells to keep their columns aligned. The width is fixed and
        // only the height adapts to the text.
        const Json fixed140 =
            Json{{"sizingH", "fixed"}, {"textAutoResize", "height"}, {"width", kit_number(140)}};
        // The one cell that fills. In body rows it has the stronger Label/M style, which sets the
        // walk's name apart from its details.
        if (auto r = kit_text(t, *row, kTable[i][0], header ? "Label/S" : "Label/M", fill, fill_h()); !r)
            return fail(r.error());
        if (auto r = kit_text(t, *row, kTable[i][1], body, fill, fixed140); !r) return fail(r.error());
        if (auto r = kit_text(t, *row, kTable[i][2], body, fill, fixed140); !r) return fail(r.error());
        if (header) {
            if (auto r = kit_text(t, *row, kTable[i][3], body, fill, fixed140); !r) return fail(r.error());
        } else {
            // The pill is as wide as its text, so a frame of 140 around it holds the column width
            // and keeps the amounts in line.
            auto status = kit_stack_frame(t, *row, "Status", "horizontal", 0, kit_number(0),
                                          Json{{"sizingH", "fixed"}, {"width", kit_number(140)}});
            if (!status) return fail(status.error());
            // An exact match on the table text. Any other status, a misspelt one included, gets
            // the brand colours.
            const bool waiting = kTable[i][3] == "Waiting";
            if (auto r = kit_pill(t, *status, kTable[i][3], "Label/S", waiting ? "#8A5A0B" : "Brand/Primary",
                                  waiting ? "#FCEFD9" : "Brand/Soft", 3, 10, 999);
                !r)
                return fail(r.error());
        }
        // Right alignment lines up the ends of the amounts, and of the column title above them.
        if (auto r = kit_text(t, *row, kTable[i][4], body, fill,
                              Json{{"sizingH", "fixed"},
                                   {"textAlign", "right"},
                                   {"textAutoResize", "height"},
                                   {"width", kit_number(80)}});
            !r)
            return fail(r.error());
    }
    return {};
}

}  // namespace

// Builds from the outside in, because each step needs the id of the frame that holds it: page,
// screen, sidebar and main column, then the grid with its cards. The base styles come first, as
// the layers name their paints and text styles with strings such as "Surface/Page" and
// "Heading/L". Any failure ends the build at once, with no clean-up here.
EngineResult<void> build_dashboard(TemplateSession& t) {
    if (auto r = template_base_styles(t); !r) return r;
    if (auto r = kit_rename_page(t, "Dashboard"); !r) return r;
    auto page = kit_current_page(t);
    if (!page) return fail(page.error());
    // The one frame with both sizes fixed, 1440 by 960; the main column and the grid in it fill
    // what this leaves them. The border is aligned outside, so it takes nothing from that area.
    auto screen = kit_stack_frame(t, *page, "Dashboard", "horizontal", 0, kit_number(0),
                                  Json{{"clip", true},
                                       {"fill", "Surface/Page"},
                                       {"height", kit_number(960)},
                                       {"sizingH", "fixed"},
                                       {"sizingV", "fixed"},
                                       {"stroke", "Border/Default"},
                                       {"strokeAlign", "outside"},
                                       {"strokeWeight", kit_number(1)},
                                       {"width", kit_number(1440)}});
    if (!screen) return fail(screen.error());
    // The screen is a horizontal stack, so the sidebar must be added before the main column to
    // stand at its left.
    if (auto r = dashboard_sidebar(t, *screen); !r) return r;
    // Fills the width beside the sidebar: 1440 − 248 = 1192, or 1128 inside the padding of 32 on
    // both sides.
    auto main = kit_stack_frame(t, *screen, "Main", "vertical", 24, kit_number(32),
                                Json{{"sizingH", "fill"}, {"sizingV", "fill"}});
    if (!main) return fail(main.error());
    if (auto r = dashboard_top_bar(t, *main); !r) return r;
    // Four equal columns. With 1128 to share and three gaps of 20, each is (1128 − 60) / 4 = 267
    // wide, and a card across three of them is 3 × 267 + 40 = 841.
    Json columns = Json::array({"1fr", "1fr", "1fr", "1fr"});
    // The first row is as high as the key figure cards need, and the two chart rows share the rest
    // equally.
    Json rows = Json::array({"auto", "1fr", "1fr"});
    // The properties ask for a grid layout, although the helper is called with a horizontal
    // direction. The track lists must have as many entries as gridColumns and gridRows say.
    auto grid = kit_stack_frame(t, *main, "Grid", "horizontal", 20, kit_number(0),
                                Json{{"columnTracks", std::move(columns)},
                                     {"crossGap", kit_number(20)},
                                     {"gridColumns", json::json_uint(4)},
                                     {"gridRows", json::json_uint(3)},
                                     {"layout", "grid"},
                                     {"rowTracks", std::move(rows)},
                                     {"sizingH", "fill"},
                                     {"sizingV", "fill"}});
    if (!grid) return fail(grid.error());
    // No card names its cell, so the order of these calls decides the places. The spans fill the 4
    // by 3 grid exactly: four single cards, then 3 + 1 for revenue and donut, then 1 + 3 for
    // weekdays and table.
    for (const DashboardFigure& f : kFigures)
        if (auto r = key_figure_card(t, *grid, f); !r) return r;
    if (auto r = revenue_chart(t, *grid); !r) return r;
    if (auto r = bookings_donut(t, *grid); !r) return r;
    if (auto r = busiest_days_chart(t, *grid); !r) return r;
    return bookings_table(t, *grid);
}

}  // namespace brendosta::engine
