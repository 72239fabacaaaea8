// The icon set starter: the 24-unit grid drawn large with its keylines, 24 icon components and a row of
// instances at four sizes.

#include <string>

#include <fmt/format.h>

#include "engine/templates/builders.h"
#include "engine/templates/kit_compositions.h"
#include "engine/templates/templates.h"
#include "engine/values/text_cutting.h"

namespace brendosta::engine {
namespace {

using json::Json;

// Paths use 24 by 24 units. Circles are two half arcs: in "Search" the first runs from x = 5 to 17
// and the second back again, giving radius 6 around (11, 11). "Home" must stay first, since the
// anatomy drawing takes entry 0 and the size samples use the first component made.
constexpr KitIcon kIcons[] = {
    {"Home", "M4 11 L12 4 L20 11 V20 H4 Z M10 20 V14 H14 V20"},
    {"Search", "M5 11 a6 6 0 1 0 12 0 a6 6 0 1 0 -12 0 M15.5 15.5 L20 20"},
    {"User", "M8 8 a4 4 0 1 0 8 0 a4 4 0 1 0 -8 0 M4 20 C4 16.5 7.5 14.5 12 14.5 C16.5 14.5 20 16.5 20 20"},
    {"Bell", "M6 17 V11 C6 7.5 8.5 5 12 5 C15.5 5 18 7.5 18 11 V17 M4 17 H20 M10.5 20 H13.5"},
    {"Heart",
     "M12 20 L4.5 12.5 C2.5 10.5 2.5 7.5 4.5 5.8 C6.5 4 9.5 4.5 12 7.5 C14.5 4.5 17.5 4 19.5 5.8 C21.5 7.5 "
     "21.5 10.5 "
     "19.5 12.5 Z"},
    {"Star", "M12 3.5 L14.6 9 L20.5 9.8 L16.2 14 L17.3 20 L12 17.1 L6.7 20 L7.8 14 L3.5 9.8 L9.4 9 Z"},
    {"Pin",
     "M12 21 C9 18 5 14 5 10 C5 6 8 3 12 3 C16 3 19 6 19 10 C19 14 15 18 12 21 Z M9.5 10 a2.5 2.5 0 1 0 5 0 "
     "a2.5 2.5 "
     "0 1 0 -5 0"},
    {"Mountain", "M3 19 L9 7 L13 14 L16 10 L21 19 Z"},
    {"Clock", "M4 12 a8 8 0 1 0 16 0 a8 8 0 1 0 -16 0 M12 7.5 V12 L15 14"},
    {"Calendar", "M4 6 H20 V20 H4 Z M4 10.5 H20 M8 4 V8 M16 4 V8"},
    {"Mail", "M3 6 H21 V18 H3 Z M3 7 L12 13.5 L21 7"},
    {"Chart", "M4 20 H20 M7 20 V12 M12 20 V6 M17 20 V10"},
    {"Layers", "M12 4 L20 8.5 L12 13 L4 8.5 Z M4 12.5 L12 17 L20 12.5 M4 16.5 L12 21 L20 16.5"},
    {"Sliders",
     "M4 7 H10 M14 7 H20 M10 7 a2 2 0 1 0 4 0 a2 2 0 1 0 -4 0 M4 17 H8 M12 17 H20 M8 17 a2 2 0 1 0 4 0 a2 2 "
     "0 1 0 -4 "
     "0"},
    {"Bookmark", "M7 4 H17 V20 L12 16 L7 20 Z"},
    {"Download", "M12 4 V15 M7 10.5 L12 15.5 L17 10.5 M5 20 H19"},
    {"Plus", "M12 5 V19 M5 12 H19"},
    {"Check", "M5 12.5 L10 17.5 L19 7"},
    {"Close", "M6 6 L18 18 M18 6 L6 18"},
    {"Menu", "M4 7 H20 M4 12 H20 M4 17 H20"},
    {"Arrow left", "M19 12 H5 M11 6 L5 12 L11 18"},
    {"Arrow right", "M5 12 H19 M13 6 L19 12 L13 18"},
    {"Chevron right", "M9 6 L15 12 L9 18"},
    {"Chevron down", "M6 9 L12 15 L18 9"},
};

// One paint style shared by all icon strokes. It has to be registered before the first icon is
// drawn, or the name would not resolve to a style.
constexpr KitPaintStyle kIconStroke[] = {{"Icon/Stroke", "#14201C"}};
// The caption in icon_sizes_section lists these sizes in words, so the two must be changed
// together.
constexpr double kPreviewSizes[] = {16, 24, 32, 48};

// Dashed outline with an empty fill list, so the grid and the other guides stay visible through
// it. Each call builds a new object, because the shape helpers consume the props they are given.
Json keyline() {
    Json dashes = Json::array();
    dashes.push_back(kit_number(6));
    dashes.push_back(kit_number(6));
    return Json{{"dashes", std::move(dashes)},
                {"fills", Json::array()},
                {"stroke", "#E2574C"},
                {"strokeWeight", kit_number(1.5)}};
}

// Returns a titled card for the caller to fill. Colours are given as style names, which
// kit_resolve_styles turns into ids. The fixed width is what lets the heading fill the card and
// the caption wrap.
EngineResult<NodeId> icon_section_card(TemplateSession& t, NodeId parent, std::string_view title,
                                       std::string_view caption, double width) {
    auto card = kit_stack_frame(t, parent, title, "vertical", 24, kit_number(32),
                                Json{{"cornerRadius", kit_number(24)},
                                     {"fill", "Surface/Card"},
                                     {"sizingH", "fixed"},
                                     {"stroke", "Border/Default"},
                                     {"strokeWeight", kit_number(1)},
                                     {"width", kit_number(width)}});
    if (!card) return card;
    auto heading =
        kit_stack_frame(t, *card, "Heading", "vertical", 4, kit_number(0), Json{{"sizingH", "fill"}});
    if (!heading) return heading;
    if (auto r = kit_text_plain(t, *heading, title, "Heading/M", "Text/Primary"); !r) return r;
    if (auto r = kit_wrap_text(t, *heading, caption, "Body/S", "Text/Secondary"); !r) return r;
    return card;
}

// Draws the grid at 20 px per unit, since 480 / 24 = 20. The card is 544 wide to hold those 480
// plus a padding of 32 on both sides. Later layers lie on top, so the icon comes last.
EngineResult<void> icon_anatomy_section(TemplateSession& t, NodeId page) {
    auto card = icon_section_card(
        t, page, "Anatomy",
        "24 px grid \u00b7 2 px margin \u00b7 circle and square keylines \u00b7 2 px round strokes", 544);
    if (!card) return fail(card.error());
    auto grid =
        kit_frame(t, *card, "Grid", KitRect{0, 0, 480, 480}, Json{{"clip", true}, {"fill", "Surface/Page"}});
    if (!grid) return fail(grid.error());
    std::string units = grid_lines_path(1, 24, 480);
    // Removes one trailing space from the path. The empty check has to come first, because back()
    // on an empty string is undefined.
    if (!units.empty() && units.back() == ' ') units.pop_back();
    if (auto r = kit_vector(t, *grid, "Units", units, "Border/Default", 1); !r) return fail(r.error());
    // At 20 px per unit, 40 is the 2 unit margin and 400 the 20 units left inside it. The circle
    // uses the same box; the square keyline starts at 3 units and is 18 wide, with a corner of one
    // unit.
    if (auto r = kit_rect(t, *grid, "Margin", KitRect{40, 40, 400, 400}, keyline()); !r)
        return fail(r.error());
    if (auto r = kit_ellipse(t, *grid, "Circle keyline", KitRect{40, 40, 400, 400}, keyline()); !r)
        return fail(r.error());
    if (auto r = kit_rect(t, *grid, "Square keyline", KitRect{60, 60, 360, 360},
                          merge_props(keyline(), Json{{"cornerRadius", kit_number(20)}}));
        !r)
        return fail(r.error());
    auto home = kit_icon(t, "frame", *grid, kIcons[0], 0, 0, 480, "Icon/Stroke");
    if (!home) return fail(home.error());
    // kit_icon strokes the glyph at 2 whatever the size. At twenty times the scale, 40 restores
    // the proportion of a 2 px stroke on the 24 px grid.
    return kit_set(t, home->glyph, Json{{"opacity", kit_number(0.9)}, {"strokeWeight", kit_number(40)}});
}

// Makes one component per icon and returns the id of the first, which the size samples then place
// as instances.
EngineResult<NodeId> icon_components_section(TemplateSession& t, NodeId library) {
    auto card = icon_section_card(
        t, library, "Icons",
        "Components: drag one from the Assets panel, or copy one and redraw it on the grid", 680);
    if (!card) return card;
    // The card leaves 680 - 64 = 616. Six cells of 88 with five gaps of 16 take 608 and a seventh
    // would not fit, so the 24 icons form four rows of six.
    auto set = kit_stack_frame(t, *card, "Set", "horizontal", 16, kit_number(0),
                               Json{{"crossGap", kit_number(24)}, {"sizingH", "fill"}, {"wrap", true}});
    if (!set) return set;
    // Zero marks that no component has been stored yet; only the first pass through the loop sets
    // it.
    NodeId first = 0;
    for (const KitIcon& icon : kIcons) {
        auto cell =
            kit_stack_frame(t, *set, icon.name, "vertical", 10, kit_number(0),
                            Json{{"crossAlign", "center"}, {"sizingH", "fixed"}, {"width", kit_number(88)}});
        if (!cell) return cell;
        auto component = kit_icon(t, "component", *cell, icon, 0, 0, 24, "Icon/Stroke");
        if (!component) return fail(component.error());
        // kit_icon names its frame after the icon alone. The component is renamed to the form
        // "Icon/Home" afterwards, while the cell around it and the caption keep the short name.
        if (auto r = kit_set(t, component->icon, Json{{"name", fmt::format("Icon/{}", icon.name)}}); !r)
            return fail(r.error());
        if (auto r = kit_text_plain(t, *cell, icon.name, "Label/S", "Text/Secondary"); !r) return r;
        if (!first) first = component->icon;
    }
    return first;
}

// Needs the component made by icon_components_section. Cells are aligned to the far edge, so
// captions share a line although the icons differ in height.
EngineResult<void> icon_sizes_section(TemplateSession& t, NodeId library, NodeId home) {
    auto card = icon_section_card(t, library, "Sizes", "Instances at 16, 24, 32 and 48 px", 680);
    if (!card) return fail(card.error());
    auto row = kit_stack_frame(t, *card, "Row", "horizontal", 40, kit_number(0), Json{{"crossAlign", "max"}});
    if (!row) return fail(row.error());
    for (double s : kPreviewSizes) {
        const std::string size = kit_path_number(s);
        auto cell = kit_stack_frame(t, *row, size + " px", "vertical", 10, kit_number(0),
                                    Json{{"crossAlign", "center"}});
        if (!cell) return fail(cell.error());
        // No component properties are set, only a new width and height. The glyph can follow
        // because kit_icon gave it scale constraints in both directions.
        if (auto r = kit_instance(t, home, *cell, Json::object(),
                                  Json{{"height", kit_number(s)}, {"width", kit_number(s)}});
            !r)
            return fail(r.error());
        if (auto r = kit_text_plain(t, *cell, size, "Label/S", "Text/Secondary"); !r) return fail(r.error());
    }
    return {};
}

}  // namespace

// Styles come first, as each section refers to them by name, and the components come before the
// samples that use them. The open page is renamed and reused.
EngineResult<void> build_icon_set(TemplateSession& t) {
    if (auto r = template_base_styles(t); !r) return r;
    if (auto r = kit_paint_styles(t, kIconStroke); !r) return r;
    if (auto r = kit_rename_page(t, "Icons"); !r) return r;
    auto page = kit_current_page(t);
    if (!page) return fail(page.error());
    if (auto r = icon_anatomy_section(t, *page); !r) return r;
    // The anatomy card is 544 wide, so x = 624 leaves 80 beside it. The stack places the two
    // library cards under one another, whatever height the icon card reaches.
    auto library =
        kit_stack_frame(t, *page, "Library", "vertical", 32, kit_number(0), Json{{"x", kit_number(624)}});
    if (!library) return fail(library.error());
    auto home = icon_components_section(t, *library);
    if (!home) return fail(home.error());
    return icon_sizes_section(t, *library, *home);
}

}  // namespace brendosta::engine
