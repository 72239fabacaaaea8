#include "ui/menus/context_menu.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "engine/dispatcher.h"
#include "model/document.h"

namespace brendosta::ui {

void PrintTo(const ContextMenuEntry& e, std::ostream* os) {
    *os << '{' << e.label << ", " << e.command << '}';
}

namespace {

// Six points a character, twelve high: sizes the tests can work out by hand.
const MeasureText kMeasure = [](std::string_view text, float) {
    return std::pair{6.0f * static_cast<float>(text.size()), 12.0f};
};

// An open document whose canvas fills (100, 50)–(1100, 650) at zoom 2 around the page point (500, 300),
// so the window point (sx, sy) is the page point (250 + (sx − 100) / 2, 150 + (sy − 50) / 2).
struct Menu {
    AppState app = app_state_new(engine::Session{}, PlatformServices{});
    ContextMenuHost host;
    double now = 10;
    Menu() {
        EXPECT_TRUE(engine::execute_command(app.session, "file.new", json::Json::object()));
        engine::ViewState& v = tab().view;
        v.center_x = 500;
        v.center_y = 300;
        v.zoom = 2;
        v.width = 1000;
        v.height = 600;
        app.canvas_rect = {100, 50, 1100, 650};
    }
    engine::DocumentTab& tab() { return app.session.tabs[app.session.active]; }
    model::NodeId create(std::string_view type, double x, double y, double w, double h,
                         std::optional<model::NodeId> parent = std::nullopt, std::string name = {}) {
        json::Json p{{"type", type}, {"x", x}, {"y", y}, {"width", w}, {"height", h}};
        if (parent) p["parent"] = json::json_uint(*parent);
        if (!name.empty()) p["name"] = name;
        auto r = engine::execute_command(app.session, "node.create", p);
        EXPECT_TRUE(r) << r.error().text();
        return (*r)["id"].get<model::NodeId>();
    }
    void select(std::vector<model::NodeId> ids) { engine::set_selection(app.session, std::move(ids)); }
    void open_at(float x, float y) {
        app.context_menu = AppState::ContextMenu{.x = x, .y = y, .ids = tab().selection};
    }
    std::vector<ContextMenuEntry> entries() { return context_menu_entries(&tab(), tab().selection); }

    MenuInput at(float x, float y) {
        MenuInput in;
        in.x = x;
        in.y = y;
        in.window_width = 1200;
        in.window_height = 800;
        in.now = now;
        return in;
    }
    ContextMenuOutcome frame(const MenuInput& in) { return context_menu_input(app, host, in, kMeasure); }
    // A primary click at the point: the press in one frame, the release in the next.
    void click(float x, float y) {
        MenuInput down = at(x, y);
        down.pressed_any = down.primary_pressed = true;
        frame(down);
        MenuInput up = at(x, y);
        up.primary_released = true;
        frame(up);
    }
    std::vector<MenuDrawStep> drawing(float x, float y) {
        return context_menu_drawing(app, host, at(x, y), kMeasure);
    }
    // The top-left corner of the row whose label is drawn as `label`, from the drawing.
    std::optional<std::pair<float, float>> label_at(const std::vector<MenuDrawStep>& steps,
                                                    std::string_view label) {
        for (const MenuDrawStep& s : steps)
            if (s.kind == MenuDrawStep::Kind::text && s.text == label) return std::pair{s.rect.x0, s.rect.y0};
        return std::nullopt;
    }
    // A point inside the row of `label`.
    std::pair<float, float> row_point(std::string_view label, float pointer_x = 0, float pointer_y = 0) {
        auto p = label_at(drawing(pointer_x, pointer_y), label);
        EXPECT_TRUE(p) << label;
        return p ? std::pair{p->first + 2, p->second + 6} : std::pair{0.0f, 0.0f};
    }
};

std::vector<std::string> labels(const std::vector<ContextMenuEntry>& entries) {
    std::vector<std::string> out;
    for (const ContextMenuEntry& e : entries)
        out.push_back(e.label);
    return out;
}

std::size_t index_of(const std::vector<ContextMenuEntry>& entries, std::string_view command) {
    for (std::size_t i = 0; i < entries.size(); ++i)
        if (entries[i].command == command) return i;
    return entries.size();
}

TEST(ContextMenuEntries, FollowTheSelectionTheMenuWasOpenedFor) {
    Menu m;
    EXPECT_EQ(labels(m.entries()),
              (std::vector<std::string>{"Paste here", "-", "Select all", "-", "Show/Hide UI", "Zoom to fit",
                                        "Rulers", "Pixel grid"}));
    const model::NodeId rect = m.create("rectangle", 0, 0, 10, 10);
    m.select({rect});
    const std::vector<ContextMenuEntry> plain = m.entries();
    ASSERT_EQ(plain.size(), 32u);
    EXPECT_EQ(plain.front(), (ContextMenuEntry{"Copy", "edit.copy"}));
    EXPECT_EQ(plain.back(), (ContextMenuEntry{"Delete", "edit.delete"}));
    // A frame and a rectangle: neither a convert row nor a section row.
    const model::NodeId frame = m.create("frame", 100, 0, 50, 50);
    m.select({frame, rect});
    EXPECT_EQ(m.entries(), plain);
    // An id that names no layer any more is passed over: the frame alone decides.
    m.select({frame, 999999});
    const std::vector<ContextMenuEntry> framed = m.entries();
    EXPECT_EQ(framed[index_of(framed, "object.wrapInSection") + 1],
              (ContextMenuEntry{"Convert to section", "object.convertToSection"}));
    const std::vector<engine::NodeId> gone{999999};
    EXPECT_EQ(context_menu_entries(&m.tab(), gone), plain);
}

TEST(ContextMenuEntries, SectionsFramesAndGuides) {
    Menu m;
    const model::NodeId a = m.create("section", 0, 0, 100, 100);
    const model::NodeId b = m.create("section", 200, 0, 100, 100);
    ASSERT_TRUE(engine::execute_command(m.app.session, "section.toggleContents",
                                        json::Json{{"ids", json::Json::array({a})}, {"hidden", true}}));
    m.select({a, b});
    std::vector<ContextMenuEntry> e = m.entries();
    EXPECT_EQ(e.size(), 34u);
    EXPECT_EQ(e[index_of(e, "object.toggleLock") + 1],
              (ContextMenuEntry{"Hide section contents", "section.toggleContents"}));
    EXPECT_EQ(e[index_of(e, "object.wrapInSection") + 1],
              (ContextMenuEntry{"Convert to frame", "object.convertToFrame"}));
    m.select({a});
    e = m.entries();
    EXPECT_EQ(e[index_of(e, "section.toggleContents")].label, "Show section contents");

    // A frame on the page and one inside a group: no convert row.
    const model::NodeId top = m.create("frame", 400, 0, 50, 50);
    const model::NodeId inner = m.create("frame", 500, 0, 50, 50);
    const model::NodeId other = m.create("rectangle", 600, 0, 50, 50);
    m.select({inner, other});
    ASSERT_TRUE(engine::execute_command(m.app.session, "object.group", json::Json::object()));
    m.select({top, inner});
    e = m.entries();
    EXPECT_EQ(index_of(e, "object.convertToSection"), e.size());
    EXPECT_EQ(index_of(e, "object.convertToFrame"), e.size());

    // A guide selected and nothing else: its row and a separator come first; once it is gone, they go.
    ASSERT_TRUE(
        engine::execute_command(m.app.session, "guide.add", json::Json{{"vertical", true}, {"offset", 40}}));
    ASSERT_TRUE(engine::execute_command(m.app.session, "guide.select", json::Json{{"index", 0}}));
    m.select({});
    e = m.entries();
    ASSERT_EQ(e.size(), 10u);
    EXPECT_EQ(e[0], (ContextMenuEntry{"Remove guide", "guide.remove"}));
    EXPECT_TRUE(e[1].is_separator());
    m.tab().guide->second = 5;
    EXPECT_EQ(m.entries().size(), 8u);
}

TEST(ContextMenu, RowsRunTheirCommandsAndCloseTheMenu) {
    Menu m;
    const model::NodeId a = m.create("rectangle", 0, 0, 10, 10);
    const model::NodeId b = m.create("rectangle", 20, 0, 10, 10);
    m.select({});
    m.open_at(1000, 600);  // nothing under the point: no "Select layer" row
    const std::vector<MenuDrawStep> steps = m.drawing(0, 0);
    EXPECT_FALSE(m.label_at(steps, "Select layer"));
    // The frame's fill is the popup: 240 wide and its margins, its rows 28 and separators 9 high.
    const auto frame = std::find_if(steps.begin(), steps.end(), [](const MenuDrawStep& s) {
        return s.kind == MenuDrawStep::Kind::fill && s.radius == kMenuCorner;
    });
    ASSERT_NE(frame, steps.end());
    EXPECT_FLOAT_EQ(frame->rect.width(), 256);
    EXPECT_FLOAT_EQ(frame->rect.height(), 6 * 28 + 2 * 9 + 16);
    // Kept inside the 1200 × 800 window.
    EXPECT_FLOAT_EQ(frame->rect.x1, 1200);
    EXPECT_FLOAT_EQ(frame->rect.y1, 800);

    const auto [sx, sy] = m.row_point("Select all");
    m.click(sx, sy);
    EXPECT_FALSE(m.app.context_menu);
    EXPECT_EQ(m.tab().selection, (std::vector<model::NodeId>{a, b}));
}

TEST(ContextMenu, PasteHerePastesAtTheClickedPagePoint) {
    Menu m;
    const model::NodeId a = m.create("rectangle", 0, 0, 10, 10);
    m.select({a});
    ASSERT_TRUE(engine::execute_command(m.app.session, "edit.copy", json::Json::object()));
    m.select({});
    m.open_at(300, 250);  // page (350, 250), away from the view's centre (500, 300)
    const auto [sx, sy] = m.row_point("Paste here");
    m.click(sx, sy);
    EXPECT_FALSE(m.app.context_menu);
    const model::Node* page = m.tab().document->nodes.find(m.tab().page);
    ASSERT_EQ(page->children.size(), 2u);
    const model::Node* pasted = m.tab().document->nodes.find(page->children.back());
    EXPECT_DOUBLE_EQ(pasted->transform.e, 350);
    EXPECT_DOUBLE_EQ(pasted->transform.f, 250);
}

TEST(ContextMenu, EscapeAndPressesOutsideCloseItPressesInsideStayWithIt) {
    struct Case {
        bool escape;
        float x, y;
        bool open_after, taken;
    };
    for (const Case& c : {Case{true, 5, 5, false, false}, Case{false, 5, 5, false, false},
                          Case{false, 310, 70, true, true}}) {
        Menu m;
        m.open_at(300, 60);
        m.frame(m.at(0, 0));
        MenuInput in = m.at(c.x, c.y);
        in.escape = c.escape;
        in.pressed_any = !c.escape;
        const ContextMenuOutcome out = m.frame(in);
        EXPECT_EQ(m.app.context_menu.has_value(), c.open_after) << c.x;
        EXPECT_EQ(out.pointer_taken, c.taken);
        EXPECT_EQ(out.escape_taken, c.escape);
    }
}

TEST(ContextMenu, SelectLayerOpensAfterAPauseAndSelectsTheChosenLayer) {
    Menu m;
    // Eleven frames nested in each other, the deepest at depth 10, all under the page point (260, 160).
    std::vector<model::NodeId> chain{m.create("frame", 200, 100, 200, 200, std::nullopt, "L0")};
    for (int i = 1; i <= 10; ++i)
        chain.push_back(m.create("frame", 1, 1, 150, 150, chain.back(), "L" + std::to_string(i)));
    m.open_at(120, 70);  // page (260, 160)
    ASSERT_EQ(context_menu_layer_hits(m.app, 120, 70).size(), 11u);
    EXPECT_TRUE(context_menu_layer_hits(m.app, 90, 70).empty());  // left of the canvas

    const auto [rx, ry] = m.row_point("Select layer");
    ContextMenuOutcome out = m.frame(m.at(rx, ry));
    ASSERT_TRUE(out.repaint_after);
    EXPECT_DOUBLE_EQ(*out.repaint_after, 0.15);
    m.now += 0.1;
    out = m.frame(m.at(rx + 1, ry));
    EXPECT_FALSE(m.host.submenu_open);
    ASSERT_TRUE(out.repaint_after);
    EXPECT_NEAR(*out.repaint_after, 0.05, 1e-9);
    m.now += 0.06;
    m.frame(m.at(rx + 1, ry));
    ASSERT_TRUE(m.host.submenu_open);

    // Depth 10 is indented like depth 8: 96 past the depth-0 row.
    const std::vector<MenuDrawStep> steps = m.drawing(rx + 1, ry);
    std::vector<std::pair<float, float>> at;
    for (std::string_view name : {"L0", "L8", "L10"}) {
        auto p = m.label_at(steps, name);
        ASSERT_TRUE(p) << name;
        at.push_back(*p);
    }
    EXPECT_FLOAT_EQ(at[1].first - at[0].first, 96);
    EXPECT_FLOAT_EQ(at[2].first - at[0].first, 96);

    // The deepest row is chosen: it becomes the selection and the menu closes.
    m.click(at[2].first + 2, at[2].second + 6);
    EXPECT_FALSE(m.app.context_menu);
    EXPECT_EQ(m.tab().selection, std::vector<model::NodeId>{chain.back()});
}

TEST(ContextMenu, OpeningAtANewPlaceClosesTheSubmenu) {
    Menu m;
    m.create("rectangle", 200, 100, 100, 100);
    m.open_at(120, 70);
    const auto [rx, ry] = m.row_point("Select layer");
    m.click(rx, ry);  // a click opens it at once
    ASSERT_TRUE(m.host.submenu_open);
    m.open_at(140, 90);
    m.frame(m.at(0, 0));
    EXPECT_FALSE(m.host.submenu_open);
    ASSERT_TRUE(m.app.context_menu);
}

// The row the pointer or the keyboard rests on names the layer the canvas outlines; off the submenu, none.
TEST(ContextMenu, TheLitSelectLayerRowNamesItsLayerForTheCanvas) {
    Menu m;
    m.create("rectangle", 200, 100, 100, 100, std::nullopt, "A");
    m.create("rectangle", 210, 110, 50, 50, std::nullopt, "B");
    m.select({});
    m.open_at(110, 60);  // page (255, 155): over both
    const std::vector<ContextLayerHit> hits = context_menu_layer_hits(m.app, 110, 60);
    ASSERT_EQ(hits.size(), 2u);
    const auto [rx, ry] = m.row_point("Select layer");
    m.click(rx, ry);
    ASSERT_TRUE(m.host.submenu_open);
    EXPECT_FALSE(m.app.context_menu->candidate);  // on the "Select layer" row itself
    for (std::size_t i = 0; i < hits.size(); ++i) {
        const auto [x, y] = m.row_point(hits[i].name, rx, ry);
        const ContextMenuOutcome out = m.frame(m.at(x, y));
        ASSERT_TRUE(m.app.context_menu);
        EXPECT_EQ(m.app.context_menu->candidate, hits[i].id) << hits[i].name;
        if (i == 0) EXPECT_TRUE(out.repaint_after);  // the canvas shows the change at once
    }
    m.frame(m.at(rx, ry));
    EXPECT_FALSE(m.app.context_menu->candidate);
    // From the keyboard: Right enters the submenu at its first row.
    MenuInput in = m.at(rx, ry);
    in.keys = {"Down", "Right"};
    m.frame(in);
    EXPECT_EQ(m.app.context_menu->candidate, hits[0].id);
}

// Near the window's right edge the submenu opens on the menu's left instead of over it.
TEST(ContextMenu, NearTheRightEdgeTheSubmenuOpensOnTheLeft) {
    for (const float at : {120.0f, 1100.0f}) {
        Menu m;
        m.create("rectangle", -1000, -1000, 5000, 5000, std::nullopt, "Backdrop");
        m.select({});
        m.open_at(at, 70);
        const auto [rx, ry] = m.row_point("Select layer");
        m.click(rx, ry);
        ASSERT_TRUE(m.host.submenu_open) << at;
        std::vector<MenuRect> frames;
        for (const MenuDrawStep& s : m.drawing(rx, ry))
            if (s.kind == MenuDrawStep::Kind::fill && s.radius == kMenuCorner) frames.push_back(s.rect);
        ASSERT_EQ(frames.size(), 2u) << at;
        const MenuRect& menu = frames[0];
        const MenuRect& sub = frames[1];
        if (at < 500)
            EXPECT_GT(sub.x0, menu.x1 - kMenuMargin) << at;  // beside its row, as far right as ever
        else
            EXPECT_LT(sub.x1, menu.x0 + kMenuMargin) << at;
        EXPECT_LE(sub.x1, 1200) << at;
    }
}

TEST(ContextMenu, TheSelectLayerRowFollowsTheDocument) {
    Menu m;
    const model::NodeId r = m.create("rectangle", 200, 100, 100, 100);
    m.select({});
    m.open_at(120, 70);
    m.frame(m.at(0, 0));
    EXPECT_TRUE(m.label_at(m.drawing(0, 0), "Select layer"));
    ASSERT_TRUE(
        engine::execute_command(m.app.session, "edit.delete", json::Json{{"ids", json::Json::array({r})}}));
    m.frame(m.at(0, 0));
    EXPECT_FALSE(m.label_at(m.drawing(0, 0), "Select layer"));
}

}  // namespace
}  // namespace brendosta::ui

namespace brendosta::ui {
namespace {

TEST(ContextMenu, FromTheKeyboardItOpensBelowTheSelectionOrAtTheCanvasCentre) {
    struct Case {
        double x, y;  // the rectangle's page corner, 20 × 10
        bool selected;
        float open_x, open_y;
    };
    // Page (x, y) shows at window (100 + 2 (x − 250), 50 + 2 (y − 150)); the canvas centre is (600, 350).
    for (const Case& c :
         {Case{300, 200, true, 200, 178}, Case{300, 200, false, 600, 350}, Case{5000, 200, true, 600, 350}}) {
        Menu m;
        const model::NodeId r = m.create("rectangle", c.x, c.y, 20, 10);
        m.select(c.selected ? std::vector<model::NodeId>{r} : std::vector<model::NodeId>{});
        ASSERT_TRUE(run_ui_command(m.app, "view.contextMenu", json::Json::object()));
        ASSERT_TRUE(m.app.context_menu) << c.x;
        EXPECT_FLOAT_EQ(m.app.context_menu->x, c.open_x) << c.x;
        EXPECT_FLOAT_EQ(m.app.context_menu->y, c.open_y) << c.x;
        EXPECT_EQ(m.app.context_menu->ids, m.tab().selection);
    }
}

}  // namespace
}  // namespace brendosta::ui

namespace brendosta::ui {
namespace {

TEST(ContextMenu, TheKeyboardMovesThroughTheRowsAndRunsOne) {
    Menu m;
    const model::NodeId a = m.create("rectangle", 200, 100, 100, 100, std::nullopt, "A");
    const model::NodeId b = m.create("rectangle", 210, 110, 50, 50, std::nullopt, "B");
    m.select({});
    auto keys = [&](std::vector<std::string> names) {
        MenuInput in = m.at(0, 0);
        in.keys = std::move(names);
        return m.frame(in);
    };

    // Nothing under the point: Down goes to "Paste here", the next Down skips the separator.
    m.open_at(1000, 600);
    keys({});
    EXPECT_TRUE(keys({"Down", "Down"}).keys_taken);
    auto lit = [&] {
        for (const MenuDrawStep& s : m.drawing(0, 0))
            if (s.kind == MenuDrawStep::Kind::fill && s.colour == MenuColors{}.highlight) return s.rect;
        return MenuRect{};
    };
    const auto select_all = m.label_at(m.drawing(0, 0), "Select all");
    ASSERT_TRUE(select_all);
    EXPECT_TRUE(lit().contains(select_all->first, select_all->second + 1));
    keys({"Up", "Up"});  // wraps round to the last row
    const auto pixel_grid = m.label_at(m.drawing(0, 0), "Pixel grid");
    EXPECT_TRUE(lit().contains(pixel_grid->first, pixel_grid->second + 1));
    keys({"Down", "Down", "Enter"});  // "Paste here", then "Select all"
    EXPECT_FALSE(m.app.context_menu);
    EXPECT_EQ(m.tab().selection, (std::vector<model::NodeId>{a, b}));

    // Over both layers: the first row opens "Select layer", Right enters it, Enter picks its second row.
    m.select({});
    m.open_at(110, 60);  // page (255, 155)
    keys({"Down"});
    EXPECT_TRUE(m.host.submenu_open);
    keys({"Right", "Down", "Enter"});
    EXPECT_FALSE(m.app.context_menu);
    const std::vector<ContextLayerHit> hits = context_menu_layer_hits(m.app, 110, 60);
    ASSERT_EQ(hits.size(), 2u);
    EXPECT_EQ(m.tab().selection, std::vector<model::NodeId>{hits[1].id});
}

}  // namespace
}  // namespace brendosta::ui
