/*
 * Builds the canvas's context menu, turns each frame's input into menu state and runs the chosen
 * row. build_view derives the rows, layout and submenu from AppState and ContextMenuHost;
 * context_menu_input and context_menu_drawing both go through it, so clicks and picture follow the
 * same geometry. Input alone writes the host (focus, hover, open submenu, widths, cached layer
 * hits), and drawing only reads it. A chosen layer becomes select.set, while a chosen entry goes
 * to run_context_menu_entry. The menu counts as open while app.context_menu holds a value.
 */
#include "ui/menus/context_menu.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "engine/cmd/page/guides.h"
#include "engine/keys/key_bindings.h"
#include "engine/keys/key_chords.h"
#include "engine/registry.h"
#include "model/hit_test.h"
#include "model/node_geometry.h"
#include "model/tree.h"
#include "ui/i18n/lookup.h"
#include "ui/menus/clipboard_paste.h"
#include "ui/menus/interface_dispatch.h"
#include "ui/menus/model_menu.h"
#include "ui/menus/palette_lookup.h"
#include "ui/widgets/translate.h"

namespace brendosta::ui {

namespace {

using i18n::tr_key;

// The views must refer to text that lives as long as the tables below; context_menu_entries copies
// them into strings of its own.
struct Row {
    std::string_view label, command;
};

constexpr Row kSeparator{"-", ""};

constexpr std::array<Row, 8> kNothingSelected = {{{tr_key("Paste here"), "edit.paste"},
                                                  kSeparator,
                                                  {tr_key("Select all"), "select.all"},
                                                  kSeparator,
                                                  {tr_key("Show/Hide UI"), "view.toggleUi"},
                                                  {tr_key("Zoom to fit"), "view.zoomFit"},
                                                  {tr_key("Rulers"), "view.rulers"},
                                                  {tr_key("Pixel grid"), "view.pixelGrid"}}};

// The array size has to match the rows: too many fail to compile, but too few leave blank rows at
// the end. object.wrapInSection and object.toggleLock also serve as anchors for the rows
// context_menu_entries adds, so dropping either one silently drops the rows placed after it.
constexpr std::array<Row, 32> kSelected = {{{tr_key("Copy"), "edit.copy"},
                                            {tr_key("Paste here"), "edit.paste"},
                                            {tr_key("Paste to replace"), "edit.pasteReplace"},
                                            kSeparator,
                                            {tr_key("Bring to front"), "arrange.front"},
                                            {tr_key("Bring forward"), "arrange.forward"},
                                            {tr_key("Send backward"), "arrange.backward"},
                                            {tr_key("Send to back"), "arrange.back"},
                                            kSeparator,
                                            {tr_key("Group selection"), "object.group"},
                                            {tr_key("Frame selection"), "object.frameSelection"},
                                            {tr_key("Wrap in new section"), "object.wrapInSection"},
                                            {tr_key("Ungroup"), "object.ungroup"},
                                            {tr_key("Flatten"), "vector.flatten"},
                                            {tr_key("Outline stroke"), "vector.outlineStroke"},
                                            {tr_key("Use as mask"), "object.mask"},
                                            kSeparator,
                                            {tr_key("Add auto layout"), "layout.add"},
                                            {tr_key("Create component"), "component.create"},
                                            {tr_key("Detach instance"), "component.detach"},
                                            kSeparator,
                                            {tr_key("Show/Hide"), "object.toggleVisible"},
                                            {tr_key("Lock/Unlock"), "object.toggleLock"},
                                            kSeparator,
                                            {tr_key("Flip horizontal"), "object.flipH"},
                                            {tr_key("Flip vertical"), "object.flipV"},
                                            kSeparator,
                                            {tr_key("Copy as CSS"), "edit.copyAsCss"},
                                            {tr_key("Copy as SVG"), "edit.copyAsSvg"},
                                            {tr_key("Copy as PNG"), "edit.copyAsPng"},
                                            kSeparator,
                                            {tr_key("Delete"), "edit.delete"}}};

constexpr std::string_view kSelectLayer = tr_key("Select layer");
constexpr float kSubmenuOffset = 4;
constexpr float kLayerIndent = 12;
// Caps the indent at 8 * 12 = 96, so the names of deeply nested layers keep room in the submenu.
constexpr std::size_t kMaxIndentDepth = 8;

// Does nothing when no entry has the command. A later insertion after the same command lands in
// front of an earlier one.
void insert_after(std::vector<ContextMenuEntry>& entries, std::string_view command, ContextMenuEntry entry) {
    auto at = std::find_if(entries.begin(), entries.end(),
                           [&](const ContextMenuEntry& e) { return e.command == command; });
    if (at != entries.end()) entries.insert(at + 1, std::move(entry));
}

// tab.guide holds the owner's id and an index into its guides. Either can go stale after an edit,
// so both are looked up again before the menu offers to remove the guide.
bool guide_still_there(const engine::DocumentTab& tab) {
    if (!tab.guide || !tab.document) return false;
    const model::Node* owner = tab.document->nodes.find(tab.guide->first);
    if (!owner) return false;
    const std::vector<model::Guide>* guides = engine::guides_of(*owner);
    return guides && tab.guide->second < guides->size();
}

// Tests the parent and not the node itself: true for a layer lying directly on a page or in a
// section.
bool is_page_or_section(const model::Document& doc, const model::Node& n) {
    if (!n.parent) return false;
    const model::Node* parent = doc.nodes.find(*n.parent);
    return parent &&
           (model::is_kind<model::Page>(parent->kind) || model::is_kind<model::Section>(parent->kind));
}

// Everything one frame of the menu shows: its rows, where they are, and the submenu when it is open.
struct MenuView {
    std::vector<ContextMenuEntry> entries;
    // Runs parallel to sub_rows when the submenu is open, so a submenu row number is also an index
    // into hits.
    std::vector<ContextLayerHit> hits;
    std::vector<MenuRow> rows;
    MenuLayout layout;
    bool select_row = false;
    std::vector<MenuRow> sub_rows;
    std::optional<MenuLayout> sub_layout;
    // The "Select layer" row, when present, sits at row 0 and has no entry, so row 3 is then entry
    // 2. Row 0 must be handled before calling this, or the subtraction wraps. Separators are
    // entries too and need no adjustment.
    std::size_t entry_of(std::size_t row) const { return row - (select_row ? 1 : 0); }
};

// Needs an open menu, as it dereferences app.context_menu unchecked. It changes nothing, so the
// growing widths and the hit cache are stored by context_menu_input.
MenuView build_view(const AppState& app, const ContextMenuHost& host, const MenuInput& in,
                    const MeasureText& measure) {
    MenuView v;
    const AppState::ContextMenu& menu = *app.context_menu;
    const engine::DocumentTab* tab = active_tab(app);
    v.entries = context_menu_entries(tab, menu.ids);
    const std::optional<LayerHitsKey> key = layer_hits_key(app, menu.x, menu.y);
    // Hit testing is repeated only when something in the key differs from the frame that filled
    // the cache. Without a key there is no active tab, and the hits stay empty.
    if (key && host.hits_key == key)
        v.hits = host.hits;
    else if (key)
        v.hits = context_menu_layer_hits(app, menu.x, menu.y);
    v.select_row = !v.hits.empty();
    if (v.select_row)
        v.rows.push_back(MenuRow{MenuRow::Kind::submenu, std::string(tr(kSelectLayer)), {}, true, false, 0});
    for (const ContextMenuEntry& e : v.entries) {
        if (e.is_separator()) {
            v.rows.push_back(MenuRow{MenuRow::Kind::separator, "-", {}, true, false, 0});
            continue;
        }
        // Rows are kept in English (the commands' tables); the menu shows them in the chosen language.
        v.rows.push_back(MenuRow{MenuRow::Kind::item, std::string(tr(e.label)), menu_shortcut_text(e.command),
                                 context_menu_entry_enabled(app.session, e.command), false, 0});
    }
    const std::pair<float, float> window{in.window_width, in.window_height};
    v.layout = layout_menu(v.rows, menu.x, menu.y, host.width, measure, window);
    // Until context_menu_input has taken note of a newly placed menu, the host still describes the
    // previous one; this keeps that menu's submenu from showing at the new place.
    const bool same_place = host.opened_at == std::pair{menu.x, menu.y};
    if (v.select_row && host.submenu_open && same_place) {
        // Hits exist only when there was a key, and so an active tab, which makes tab non-null
        // here.
        const std::vector<engine::NodeId>& selection = tab->selection;
        for (const ContextLayerHit& hit : v.hits) {
            const bool checked = std::find(selection.begin(), selection.end(), hit.id) != selection.end();
            const float indent = kLayerIndent * static_cast<float>(std::min(hit.depth, kMaxIndentDepth));
            v.sub_rows.push_back(MenuRow{MenuRow::Kind::item, hit.name, {}, true, checked, indent});
        }
        const MenuRect& row = v.layout.rows.front();
        v.sub_layout = layout_menu(v.sub_rows, row.x1 + kSubmenuOffset, row.y0 - kMenuMargin,
                                   host.submenu_width, measure, window);
        // Kept inside the window it would cover the menu near the right edge: it opens on the left then.
        const float width = v.sub_layout->area.width();
        const float left = row.x0 - kSubmenuOffset - width;  // the right side mirrored
        // The layout was pushed left if it starts before the place asked for; the half unit
        // absorbs rounding. With the row from 700 to 900, a submenu 200 wide and a window of 1000,
        // the place asked for is 904 but only about 800 fits, so it opens at 700 - 4 - 200 = 496.
        // Where the left side lacks room too, the overlapping layout stays.
        if (v.sub_layout->area.x0 < row.x1 + kSubmenuOffset - 0.5f && left >= 0)
            v.sub_layout =
                layout_menu(v.sub_rows, left, row.y0 - kMenuMargin, host.submenu_width, measure, window);
    }
    return v;
}

// Clears what belongs to one opening of the menu. The widths, the cached hits and the last pointer
// position are left alone.
void forget_submenu(ContextMenuHost& host) {
    host.submenu_open = false;
    host.hover.reset();
    host.pressed.reset();
    host.focus.reset();
    host.safe_zone = {};
    host.heading = false;
}

}  // namespace

// The stored ids date from the opening of the menu. Whether there are any picks the base table,
// but the extra rows depend on the layers that still exist, so a selection deleted meanwhile keeps
// the long table without them.
std::vector<ContextMenuEntry> context_menu_entries(const engine::DocumentTab* tab,
                                                   std::span<const engine::NodeId> stored) {
    std::vector<ContextMenuEntry> out;
    auto copy = [&](std::span<const Row> rows) {
        for (const Row& r : rows)
            out.push_back(ContextMenuEntry{std::string(r.label), std::string(r.command)});
    };
    if (stored.empty())
        copy(kNothingSelected);
    else
        copy(kSelected);
    const model::Document* doc = tab ? tab->document.get() : nullptr;
    if (!doc) return out;

    std::vector<const model::Node*> layers;
    for (engine::NodeId id : stored)
        if (const model::Node* n = doc->nodes.find(id)) layers.push_back(n);

    std::size_t sections = 0;
    bool some_shown = false;
    for (const model::Node* n : layers) {
        if (const auto* s = std::get_if<model::Section>(&n->kind)) {
            ++sections;
            some_shown = some_shown || !s->contents_hidden;
        }
    }
    // One section with visible contents is enough to offer hiding; showing is offered only when
    // all of them are hidden.
    if (sections > 0)
        insert_after(
            out, "object.toggleLock",
            {std::string(some_shown ? tr_key("Hide section contents") : tr_key("Show section contents")),
             "section.toggleContents"});
    // The emptiness test matters: with no layers, both the count comparison and all_of would hold.
    // Sections alone offer a frame, frames lying directly on pages or in sections offer a section,
    // and a mixture offers neither.
    if (!layers.empty()) {
        if (sections == layers.size()) {
            insert_after(out, "object.wrapInSection",
                         {std::string(tr_key("Convert to frame")), "object.convertToFrame"});
        } else if (std::all_of(layers.begin(), layers.end(), [&](const model::Node* n) {
                       return model::is_kind<model::Frame>(n->kind) && is_page_or_section(*doc, *n);
                   })) {
            insert_after(out, "object.wrapInSection",
                         {std::string(tr_key("Convert to section")), "object.convertToSection"});
        }
    }
    // The early return above guarantees a tab here. The guide row goes on top with its own
    // separator, and only when the menu was opened with nothing selected.
    if (stored.empty() && guide_still_there(*tab)) {
        out.insert(out.begin(), {ContextMenuEntry{std::string(tr_key("Remove guide")), "guide.remove"},
                                 ContextMenuEntry{"-", ""}});
    }
    return out;
}

// Takes the page point at the view's top left corner and adds the distance from the canvas corner,
// divided by the zoom. With the centre at x 100, width 800, zoom 2 and the canvas starting at 40,
// window x 440 gives 100 - 200 + 200 = 100. The lower bound on the zoom prevents a division by
// zero.
std::pair<double, double> context_menu_page_point(const engine::ViewState& view,
                                                  const std::array<float, 4>& canvas, float x, float y) {
    const double z = std::max(view.zoom, 1e-9);
    return {view.center_x - 0.5 * view.width / z + (static_cast<double>(x) - canvas[0]) / z,
            view.center_y - 0.5 * view.height / z + (static_cast<double>(y) - canvas[1]) / z};
}

bool is_menu_key(std::string_view key) {
    return key == "Up" || key == "Down" || key == "Left" || key == "Right" || key == "Enter" ||
           key == "Space";
}

// Lists everything the hit test depends on: the place, the tab with its revision, document and
// page, the view and the canvas. Anything new that context_menu_layer_hits comes to read belongs
// here as well, or stale hits would be reused.
std::optional<LayerHitsKey> layer_hits_key(const AppState& app, float x, float y) {
    const engine::DocumentTab* tab = active_tab(app);
    if (!tab) return std::nullopt;
    const engine::ViewState& v = tab->view;
    return LayerHitsKey{
        x,          y,          tab->id, tab->revision, tab->document.get(), tab->page, v.zoom,
        v.center_x, v.center_y, v.width, v.height,      app.canvas_rect};
}

std::vector<ContextLayerHit> context_menu_layer_hits(const AppState& app, float x, float y) {
    const engine::DocumentTab* tab = active_tab(app);
    const std::array<float, 4>& c = app.canvas_rect;
    // Bounds included; NaN fails every comparison.
    if (!tab || !(x >= c[0] && x <= c[2] && y >= c[1] && y <= c[3])) return {};
    const auto [px, py] = context_menu_page_point(tab->view, c, x, y);
    // Two window units expressed in page units, so the reach looks the same at each zoom: 4 at
    // zoom 0.5, 0.5 at zoom 4.
    const double tolerance = 2 / std::max(tab->view.zoom, 1e-6);
    std::vector<ContextLayerHit> out;
    for (const model::LayerHit& hit :
         model::layers_at_point(*tab->document, tab->page, {px, py}, tolerance)) {
        const model::Node* n = tab->document->nodes.find(hit.id);
        if (n) out.push_back(ContextLayerHit{hit.id, hit.depth, n->name});
    }
    return out;
}

// Decides both how a row is drawn and whether choosing it does anything, so the two can't
// disagree.
bool context_menu_entry_enabled(const engine::Session& session, std::string_view id) {
    return engine::find_command(session, id) != nullptr || is_interface_only_command(id);
}

// x and y are where the menu was opened, not where the row was clicked, which is what makes "Paste
// here" land under the original click.
void run_context_menu_entry(AppState& app, const ContextMenuEntry& entry, float x, float y) {
    if (entry.is_separator()) return;
    if (entry.command == "edit.paste") {
        const engine::DocumentTab* tab = active_tab(app);
        std::optional<std::pair<double, double>> at;
        if (tab) {
            const auto [px, py] = context_menu_page_point(tab->view, app.canvas_rect, x, y);
            // A point that is not finite is dropped, and the paste then goes on as if no position
            // had been given.
            if (std::isfinite(px) && std::isfinite(py)) at = std::pair{px, py};
        }
        paste_from_clipboard(app, std::nullopt, at);
        return;
    }
    // Copy and the Copy as rows reach the clipboard through the interface's own dispatch.
    dispatch_ui_command(app, entry.command);
}

// Starts from the canvas centre and moves to the selection's lower left corner if that is on the
// canvas. With nothing selected, or no bounds to be had, the menu stays in the centre.
void open_context_menu_from_keyboard(AppState& app) {
    const std::array<float, 4>& c = app.canvas_rect;
    float x = (c[0] + c[2]) / 2, y = (c[1] + c[3]) / 2;
    std::vector<engine::NodeId> selection;
    if (const engine::DocumentTab* tab = active_tab(app)) {
        selection = tab->selection;
        std::optional<geom::Rect> box;
        for (engine::NodeId id : selection) {
            const auto b = model::node_page_bounds(*tab->document, id);
            if (!b) continue;
            box = box ? geom::Rect{std::min(box->x0, b->x0), std::min(box->y0, b->y0),
                                   std::max(box->x1, b->x1), std::max(box->y1, b->y1)}
                      : *b;
        }
        if (box) {
            const engine::ViewState& v = tab->view;
            const double z = std::max(v.zoom, 1e-9);
            // The reverse of context_menu_page_point. With the centre at x 100, width 800, zoom 2
            // and the canvas starting at 40, a box starting at page x 100 gives (0 + 200) * 2 + 40
            // = 440. The 8 added to y puts the menu just below the box.
            const double sx = (box->x0 - v.center_x + v.width / (2 * z)) * v.zoom + c[0];
            const double sy = (box->y1 - v.center_y + v.height / (2 * z)) * v.zoom + c[1] + 8;
            if (sx >= c[0] && sx <= c[2] && sy >= c[1] && sy <= c[3]) {
                x = static_cast<float>(sx);
                y = static_cast<float>(sy);
            }
        }
    }
    app.context_menu = AppState::ContextMenu{x, y, std::move(selection)};
    if (app.toolkit) app.toolkit->request_repaint(app.current_window);
}

// Handles one frame in a fixed order: closing, keys, hover, clicks, the outlined layer, then the
// chosen row. The view is built once before all this, so a submenu opened here gets its rows and
// layout at the next build.
ContextMenuOutcome context_menu_input(AppState& app, ContextMenuHost& host, const MenuInput& in,
                                      const MeasureText& measure) {
    ContextMenuOutcome out;
    if (!app.context_menu) {
        forget_submenu(host);
        host.hits_key.reset();
        host.hits.clear();
        return out;
    }
    const std::pair<float, float> at{app.context_menu->x, app.context_menu->y};
    // A menu opened at another place without closing first must not inherit the focus, the press
    // or the submenu.
    if (host.opened_at != at) {
        forget_submenu(host);
        host.opened_at = at;
    }
    const MenuView v = build_view(app, host, in, measure);
    host.hits_key = layer_hits_key(app, at.first, at.second);
    host.hits = v.hits;
    // The widths only grow here, so the menu does not narrow from one frame to the next when its
    // rows change.
    host.width = std::max(host.width, v.layout.needed);
    if (v.sub_layout) host.submenu_width = std::max(host.submenu_width, v.sub_layout->needed);

    const bool pointer = in.x && in.y;
    const bool over_main = pointer && v.layout.area.contains(*in.x, *in.y);
    const bool over_sub = pointer && v.sub_layout && v.sub_layout->area.contains(*in.x, *in.y);
    out.pointer_taken = over_main || over_sub;
    auto close = [&] {
        app.context_menu.reset();
        forget_submenu(host);
    };
    if (in.escape) {
        out.escape_taken = true;
        close();
        return out;
    }
    // The press is left unclaimed, since pointer_taken is false on this path.
    if (in.pressed_any && !out.pointer_taken) {
        close();
        return out;
    }

    if (pointer) {
        const std::pair<float, float> p{*in.x, *in.y};
        // Only real movement hands control back from the keyboard; a pointer resting over the menu
        // would otherwise clear the focus on each frame.
        if (host.last_pointer && *host.last_pointer != p) host.focus.reset();
        host.last_pointer = p;
    }
    // Holds whether the row is in the submenu, then its number, like focus, pressed and under.
    std::optional<std::pair<bool, std::size_t>> chosen;
    for (const std::string& key : in.keys) {
        if (!is_menu_key(key)) continue;
        out.keys_taken = true;
        const bool in_sub = host.focus && host.focus->first;
        const std::size_t count = in_sub ? v.hits.size() : v.rows.size();
        if (key == "Down" || key == "Up") {
            const bool down = key == "Down";
            // Without a focus the start is one step before the wanted row: Down from the last row
            // wraps to row 0, and Up from row 0 wraps to the last. The loop below tries each row
            // at most once, so it ends even if all of them are separators.
            std::size_t i = host.focus ? host.focus->second : (down ? count - 1 : 0);
            for (std::size_t tries = 0; tries < count; ++tries) {
                i = down ? (i + 1) % count : (i + count - 1) % count;
                if (in_sub || v.rows[i].kind != MenuRow::Kind::separator) {
                    host.focus = std::pair{in_sub, i};
                    break;
                }
            }
            // The row holding the focus opens its submenu; moving off it closes the submenu.
            if (!in_sub && host.focus) host.submenu_open = v.select_row && host.focus->second == 0;
        } else if (key == "Right") {
            if (!in_sub && host.focus && v.select_row && host.focus->second == 0) {
                host.submenu_open = true;
                host.focus = std::pair{true, std::size_t{0}};
            }
        } else if (key == "Left") {
            // The submenu stays open; only the focus returns to its row.
            if (in_sub) host.focus = std::pair{false, std::size_t{0}};
        } else if (host.focus) {  // Enter or Space
            chosen = host.focus;
        }
    }

    auto want_repaint = [&](double s) {
        out.repaint_after = out.repaint_after ? std::min(*out.repaint_after, s) : s;
    };
    host.heading = false;
    if (v.sub_layout && pointer) {
        // While the pointer is on its way to the submenu, the rows it crosses neither restart the
        // hover clock nor close the submenu. The repaint makes sure the end of the grace time is
        // noticed even if the pointer stops.
        if (auto grace = heading_for_submenu(host.safe_zone, *in.x, *in.y, v.sub_layout->area, in.now)) {
            host.heading = true;
            want_repaint(*grace);
        }
    } else {
        host.safe_zone = {};
    }
    const std::optional<std::size_t> main_row =
        over_main ? menu_row_at(v.rows, v.layout, *in.x, *in.y) : std::nullopt;
    if (host.focus) {
        host.hover.reset();
    } else if (main_row && !host.heading) {
        const bool on_select_row = v.select_row && *main_row == 0;
        // The clock restarts only on crossing between the "Select layer" row and the others;
        // moving among ordinary rows lets it run on, so the submenu still closes in time.
        if (!host.hover || host.hover->first != on_select_row) host.hover = std::pair{on_select_row, in.now};
        // The wait applies to opening and closing alike. A repaint is requested for its end, since
        // no further input may come.
        if (on_select_row != host.submenu_open) {
            if (const auto wait = submenu_hover_wait(host.hover->second, in.now))
                want_repaint(*wait);
            else
                host.submenu_open = on_select_row;
        }
    } else if (!host.heading) {
        host.hover.reset();
    }

    std::optional<std::pair<bool, std::size_t>> under;
    // The submenu is asked first because it may cover part of the menu.
    if (over_sub) {
        if (auto r = menu_row_at(v.sub_rows, *v.sub_layout, *in.x, *in.y)) under = std::pair{true, *r};
    } else if (main_row) {
        under = std::pair{false, *main_row};
    }
    if (in.primary_pressed) host.pressed = under;
    if (in.primary_released) {
        // A click counts only if it was pressed and released on the same row, and a row chosen by
        // key in the same frame goes first.
        if (!chosen && host.pressed && host.pressed == under) chosen = under;
        host.pressed.reset();
    }
    // The layer the lit "Select layer" row names, for the canvas to outline.
    std::optional<engine::NodeId> candidate;
    if (v.sub_layout) {
        std::optional<std::size_t> row;
        if (host.focus && host.focus->first)
            row = host.focus->second;
        else if (!host.focus && under && under->first)
            row = under->second;
        if (row && *row < v.hits.size()) candidate = v.hits[*row].id;
    }
    // The candidate is stored in the app state, so a change asks for a repaint at once; unchanged
    // frames ask for none.
    if (app.context_menu->candidate != candidate) {
        app.context_menu->candidate = candidate;
        want_repaint(0);
    }
    if (!chosen) return out;
    if (chosen->first) {
        const engine::NodeId id = v.hits[chosen->second].id;
        close();
        json::Json ids = json::Json::array();
        ids.push_back(json::json_uint(id));
        (void)run_ui_command(app, "select.set", json::Json{{"ids", std::move(ids)}});
        return out;
    }
    // This row opens the submenu and leaves the menu up. It has to return before entry_of, which
    // has no entry for row 0. From the keyboard, the focus moves on to the first layer.
    if (v.select_row && chosen->second == 0) {
        host.submenu_open = true;
        host.hover = std::pair{true, in.now};
        if (host.focus) host.focus = std::pair{true, std::size_t{0}};
        return out;
    }
    const ContextMenuEntry& entry = v.entries[v.entry_of(chosen->second)];
    // Choosing a disabled row leaves the menu open.
    if (!context_menu_entry_enabled(app.session, entry.command)) return out;
    const ContextMenuEntry taken = entry;
    // Closed before the command runs, so a menu the command itself opens is not wiped. The place
    // was copied into at earlier, since close() destroys app.context_menu.
    close();
    run_context_menu_entry(app, taken, at.first, at.second);
    return out;
}

// Expects context_menu_input to have brought the host up to date; it repeats the row lookup from
// the pointer but changes no state.
std::vector<MenuDrawStep> context_menu_drawing(const AppState& app, const ContextMenuHost& host,
                                               const MenuInput& in, const MeasureText& measure,
                                               const MenuColors& colors) {
    std::vector<MenuDrawStep> out;
    if (!app.context_menu) return out;
    const MenuView v = build_view(app, host, in, measure);
    const bool pointer = in.x && in.y;
    std::optional<std::size_t> lit;
    if (host.focus && !host.focus->first)
        lit = host.focus->second;
    else if (!host.focus && pointer && !host.heading && v.layout.area.contains(*in.x, *in.y))
        lit = menu_row_at(v.rows, v.layout, *in.x, *in.y);
    // Keeps "Select layer" lit while its submenu is open, unless another row of the main menu is
    // lit.
    if (v.sub_layout && !(lit && *lit != 0)) lit = 0;
    draw_menu(out, v.rows, v.layout, lit, colors, measure);
    if (v.sub_layout) {
        std::optional<std::size_t> sub_lit;
        if (host.focus && host.focus->first)
            sub_lit = host.focus->second;
        else if (!host.focus && pointer && v.sub_layout->area.contains(*in.x, *in.y))
            sub_lit = menu_row_at(v.sub_rows, *v.sub_layout, *in.x, *in.y);
        // Its steps come after the menu's own, so the submenu is painted on top where the two
        // overlap.
        draw_menu(out, v.sub_rows, *v.sub_layout, sub_lit, colors, measure);
    }
    return out;
}

}  // namespace brendosta::ui
