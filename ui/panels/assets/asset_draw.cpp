/*
 * Draws the assets panel: a search row, an optional banner for library updates, and a
 * wheel-scrolled list of component tiles for the document and its libraries. While drawing, the
 * tiles only note what they want, as one pending action and a list of thumbnail requests.
 * assets_panel carries these out once the list is closed, so no tile command replaces the document
 * in the middle of the list. Scroll offset, search text, collapsed folders, thumbnails and the
 * asset being dragged live in the UI memory under fixed ids, which is how they last from one frame
 * to the next.
 */
#include "ui/panels/assets/asset_draw.h"

#include <algorithm>
#include <cmath>

#include <imgui.h>

#include "ui-support/draw_list_painter.h"
#include "ui/canvas/canvas_overlay.h"
#include "ui/canvas/frame_regions.h"
#include "ui/icons/icons.h"
#include "ui/panels/assets/libraries_form_draw.h"
#include "ui/panels/assets/library_pieces_draw.h"
#include "ui/panels/assets/library_refresh.h"
#include "ui/state/app_state.h"
#include "ui/widgets/focus_nodes.h"
#include "ui/widgets/panel_controls.h"
#include "ui/widgets/translate.h"
#include "ui/widgets/widgets.h"

namespace brendosta::ui {

using ui_support::Colour;
using ui_support::Rect;
using ui_support::Sense;
using ui_support::Ui;

namespace {

constexpr Colour kAccent{151, 71, 255, 255};

// Kept in the UI memory for as long as a drag lasts; its presence there is what marks a drag as
// running. is_set only chooses the icon of the ghost when there is no thumbnail.
struct DraggedAsset {
    AssetRef ref;
    bool is_set = false;
};

ui_support::WidgetId asset_drag_id() {
    return ui_support::key_id("asset_drag");
}

// The dragged asset under the pointer, on the top layer: the panel's window would clip it at its edge,
// and the ghost has to follow the pointer over the canvas.
void drag_ghost(Ui& ui, const DraggedAsset& dragged, const ThumbnailTexture* thumb, float px, float py) {
    ImDrawList* top = ImGui::GetForegroundDrawList();
    // Only a painter that writes to an ImGui draw list can be redirected to the top layer. With
    // another painter the cast gives null, and the shapes go wherever that painter puts them.
    auto* drawn = dynamic_cast<ui_support::DrawListPainter*>(&ui.painter());
    ImDrawList* window_list = drawn ? drawn->swap_list(top) : nullptr;
    const Rect ghost{px - 32, py - 32, px + 32, py + 32};
    ui.painter().fill_rect(ghost, Colour{230, 230, 230, 230}, 6);
    ui.painter().stroke_rect(ghost, kAccent, 6, 1);
    if (thumb) {
        // A side of zero counts as 1, which keeps the divisions below finite.
        const float tw = std::max(static_cast<float>(thumb->width), 1.0f),
                    th = std::max(static_cast<float>(thumb->height), 1.0f);
        // Fits the longer side into 56 of the ghost's 64 points and keeps the proportions: a 128
        // by 64 texture gets k = 0.4375 and is drawn 56 by 28. A smaller texture is enlarged to
        // fit.
        const float k = std::min(56 / tw, 56 / th);
        // The image goes directly to the top list, past the painter. The tint scales colour and
        // alpha to about 0.85, so the canvas shows through.
        top->AddImage(thumb->id, ImVec2(px - tw * k / 2, py - th * k / 2),
                      ImVec2(px + tw * k / 2, py + th * k / 2), ImVec2(0, 0), ImVec2(1, 1),
                      IM_COL32(217, 217, 217, 217));
    } else {
        paint_icon(ui.painter(), {px - 10, py - 10, px + 10, py + 10},
                   dragged.is_set ? Icon::ComponentSet : Icon::Component, kAccent, ui.ppp());
    }
    // Puts the window's own list back; without this the rest of the frame would be painted on the
    // top layer, outside the panel's clip.
    if (drawn) drawn->swap_list(window_list);
}

// The name is put in after translation, so the text handed to tr is the same for all components.
std::string tile_tooltip(std::string_view name) {
    return format_placeholders(
        tr("{name}\nDrag onto the canvas, or click to place in the middle of the view.\nHold "
           "Alt (Option) while dropping onto an instance to swap it."),
        {{"name", std::string(name)}});
}

// The folder's key serves for the widget id and for the collapsed set, while its path is only
// shown. A click does not change the set here but leaves a toggle action for assets_panel.
void folder_header(Ui& ui, float W, const AssetFolder& f, bool expanded,
                   std::optional<AssetTileAction>& action) {
    const Rect r = ui.allocate(W, 28);
    const auto id = ui_support::keyed_pair("asset_folder", f.key);
    const auto resp = ui.interact(id, r, Sense::click);
    AccessNode folder_node{AccessRole::button, f.path, {}, {}, {}, r};
    folder_node.expanded = expanded;
    record_node(ui.memory(), id, std::move(folder_node));
    const float cy = (r.y0 + r.y1) / 2;
    paint_icon(ui.painter(), {r.x0 + 14, cy - 6, r.x0 + 26, cy + 6},
               expanded ? Icon::Chevron : Icon::ChevronRight, ui.tokens()[9], ui.ppp());
    const auto g = ui.text(f.path, kUiFontSize);
    ui.painter().galley(g, {r.x0 + 30, cy - g->height / 2}, ui.tokens()[5]);
    if (resp.clicked) action = AssetTileAction{AssetTileAction::Kind::toggle, {}, false, f.key};
}

}  // namespace

// Lays out each folder in two columns. Space is reserved for all rows of an open folder but only
// those in view are drawn, so the scroll range stays right at little cost. No library means the
// document's own components, and without a thumbnail pass the tiles fall back to icons. requests
// is added to, since several grids share it; action is overwritten, so the last tile to set it
// wins.
void asset_component_grid(Ui& ui, Rect clip, float W, const std::optional<std::string>& library,
                          const std::vector<AssetFolder>& folders, bool filter_active,
                          const std::set<std::string, std::less<>>& collapsed,
                          std::vector<ThumbnailKey>& requests, std::optional<AssetTileAction>& action,
                          ThumbnailPass* thumbnails) {
    const float w = asset_tile_width(W);
    const float pitch = asset_row_pitch(W);
    const auto& t = ui.tokens();
    for (const AssetFolder& f : folders) {
        // Components with an empty path get no header and so cannot be collapsed.
        if (!f.path.empty()) {
            // A search opens all folders without touching the collapsed set, so a folder that was
            // closed is closed again when the search is cleared.
            const bool expanded = filter_active || collapsed.count(f.key) == 0;
            folder_header(ui, W, f, expanded, action);
            if (!expanded) continue;
        }
        const std::size_t n = f.components.size();
        const std::size_t rows = asset_grid_rows(n);
        const Rect block = ui.allocate(W, static_cast<float>(rows) * pitch);
        // block.y0 already includes the scroll offset, because the list moved the cursor before
        // drawing. The result is a half-open range of rows.
        const auto visible = asset_visible_rows(clip.y0, clip.y1, block.y0, pitch, rows);
        const auto asked = asset_request_rows(visible, rows);
        // Turns rows into component indices, two to a row. Rows 3 up to 6 of a folder with 11
        // components give indices 6 to 10, as the limit of 12 is cut to 11.
        for (std::size_t i = asked.first * 2; i < std::min(n, asked.second * 2); ++i)
            requests.push_back({library, f.components[i].id});
        for (std::size_t row = visible.first; row < visible.second; ++row)
            for (std::size_t col = 0; col < 2; ++col) {
                const std::size_t i = row * 2 + col;
                // With an odd count the last row has one tile: for 5 components, row 2 and column
                // 1 give index 5, which does not exist.
                if (i >= n) break;
                const AssetComponent& c = f.components[i];
                // A margin of 16 on the left and a gap of 8 between the columns, so with 100-point
                // tiles the columns start at 16 and 124.
                const float x = block.x0 + 16 + static_cast<float>(col) * (w + 8);
                const float y = block.y0 + static_cast<float>(row) * pitch;
                const Rect square{x, y, x + w, y + w};
                // The library is part of the id because two libraries, or a library and the
                // document, may use the same component number.
                const auto id =
                    ui_support::keyed_number(library ? *library : std::string_view("local"), c.id);
                // The area that reacts reaches 22 points below the square, so that the name under
                // the tile can be clicked and dragged too.
                const auto resp = ui.interact(id, {x, y, x + w, y + w + 22}, Sense::click_and_drag);
                record_node(
                    ui.memory(), id,
                    AccessNode{AccessRole::button, c.full_name, {}, {}, {}, {x, y, x + w, y + w + 22}});
                ui.painter().fill_rect(square, t[12], 6);
                if (resp.hovered) {
                    ui.painter().stroke_rect(square, kAccent, 6, 1);
                    ui.set_tooltip(id, tile_tooltip(c.full_name));
                }
                const float cx = (square.x0 + square.x1) / 2, cy = (square.y0 + square.y1) / 2;
                if (const ThumbnailTexture* thumb =
                        thumbnails ? thumbnails->find({library, c.id}) : nullptr) {
                    const Rect at = tile_thumbnail_rect(square, static_cast<float>(thumb->width),
                                                        static_cast<float>(thumb->height), ui.ppp());
                    ImGui::GetWindowDrawList()->AddImage(thumb->id, ImVec2(at.x0, at.y0),
                                                         ImVec2(at.x1, at.y1));
                } else {
                    paint_icon(ui.painter(), {cx - 10, cy - 10, cx + 10, cy + 10},
                               c.is_set ? Icon::ComponentSet : Icon::Component, kAccent, ui.ppp());
                }
                // Only the document's own components show the hidden mark; it comes with a dimmer
                // name.
                const bool badge = !library && c.hidden;
                if (badge)
                    paint_icon(ui.painter(), {square.x1 - 22, square.y0 + 6, square.x1 - 6, square.y0 + 22},
                               Icon::EyeOff, t[9], ui.ppp());
                const auto g = ui.text(elide_text_to_width(ui, c.display_name, kUiFontSize, w), kUiFontSize);
                ui.painter().galley(g, {x, square.y1 + 11 - g->height / 2}, badge ? t[6] : t[5]);
                // A press becomes a drag once the pointer moves more than 3 points with the button held.
                const bool moved = resp.held && resp.pointer &&
                                   std::hypot(resp.pointer->x - resp.press_origin.x,
                                              resp.pointer->y - resp.press_origin.y) > 3;
                // The menu for hiding a component exists only for the document's own ones. menu
                // holds a request only in the frame where the entry is chosen, and the wanted flag
                // then travels in the action's is_set field.
                if (!library) {
                    LibraryMenuAction menu;
                    asset_popup(ui, ui_support::keyed_number("asset_tile_menu", c.id), resp.wants_menu(),
                                {x, y, x + w, y + w},
                                [&](Ui& m) { hide_when_publishing_item(m, c.id, c.hidden, menu); });
                    if (const auto* hide = std::get_if<HideWhenPublishingRequest>(&menu))
                        action = AssetTileAction{
                            AssetTileAction::Kind::hide, {std::nullopt, c.id}, hide->hidden, {}};
                }
                // moved stays true while the button is held, so the stored drag is checked to
                // start it only once. A move of (3, 0) is exactly 3 points and still a click; (2,
                // 3) is about 3.6 and starts a drag.
                if (moved && !ui.memory().get<DraggedAsset>(asset_drag_id()))
                    action =
                        AssetTileAction{AssetTileAction::Kind::start_drag, {library, c.id}, c.is_set, {}};
                else if (resp.clicked)
                    action = AssetTileAction{AssetTileAction::Kind::place, {library, c.id}, c.is_set, {}};
            }
    }
}

Rect tile_thumbnail_rect(Rect square, float tex_w, float tex_h, float ppp) {
    const float w = square.width();
    const float tw = std::max(tex_w, 1.0f), th = std::max(tex_h, 1.0f);
    // The smallest of three scales: the two that leave 14 points free on each side, and one
    // texture pixel per screen pixel, which prevents enlarging. In a square of 120 at ppp 1, a 368
    // by 184 texture gets 92 / 368 = 0.25 and becomes 92 by 46. A square narrower than 28 would
    // give a negative scale, so it stops at 0 and the result is an empty rect in the centre.
    const float s = std::max(0.0f, std::min({(w - 28) / tw, (w - 28) / th, 1 / std::max(ppp, 0.01f)}));
    const float cx = (square.x0 + square.x1) / 2, cy = (square.y0 + square.y1) / 2;
    return {cx - tw * s / 2, cy - th * s / 2, cx + tw * s / 2, cy + th * s / 2};
}

// Must run after all the grids, when the request list is complete. The sources use the same
// library key as the requests, with no key for the open document, and a library without a loaded
// document gets no source.
void run_thumbnail_pass(AppState& app, Ui& ui, ThumbnailPass& pass, const engine::Snapshot& doc,
                        const std::vector<AssetLibrarySection>& sections,
                        const std::vector<ThumbnailKey>& requests, float W) {
    ThumbnailSources sources;
    sources[std::nullopt] = doc;
    for (const AssetLibrarySection& s : sections)
        if (s.library && s.library->document) sources[s.id] = s.library->document;
    const ThumbnailPass::Frame f = pass.frame(sources, requests, thumbnail_pixel_size(W, ui.ppp()), ui.now());
    // A finished render wakes the loop itself; the next frame is asked for too, in case the pool has
    // nothing running when requests are left.
    if (f.more) request_repaint_after_secs(app, 1.0 / 60, "asset thumbnails");
    if (f.repaint_after) request_repaint_after_secs(app, *f.repaint_after, "asset thumbnails");
}

// Returns the rect of the text itself, not of the 32-point row, so a caller can place something
// beside it.
Rect asset_section_label(Ui& ui, float width, std::string_view text) {
    const Rect r = ui.allocate(width, 32);
    const auto g = ui.text(text, kUiFontSize, ui_support::FontFamily::semibold);
    const Rect at{r.x0 + 16, (r.y0 + r.y1) / 2 - g->height / 2, r.x0 + 16 + g->width,
                  (r.y0 + r.y1) / 2 + g->height / 2};
    ui.painter().galley(g, {at.x0, at.y0}, ui.tokens()[5]);
    return at;
}

// The text is wrapped and measured first, so that the reserved row grows with the number of lines.
// The floor of 40 keeps a wrapping width in a very narrow panel.
void asset_note_text(Ui& ui, std::string_view text) {
    const float width = std::max(40.0f, ui.available_width() - 32);
    const auto g = ui.text(text, kUiFontSize, ui_support::FontFamily::proportional, width);
    const Rect r = ui.allocate(ui.available_width(), g->height + 12);
    ui.painter().galley(g, {r.x0 + 16, r.y0 + 2}, ui.tokens()[6]);
}

// Returns true in the frame where the button is clicked. Accepting the updates is left to the
// caller.
bool library_updates_banner(Ui& ui, float W, std::size_t count) {
    // A compact button (8 a side) leaves the text its line at the panel's usual width; a longer text
    // (a narrower panel, another language) wraps and the banner grows rather than cutting it.
    const std::string_view label = tr("Update");
    const float button_w = ui.text_width(label, kUiFontSize) + 16;
    // What the text must leave free: the banner's margin of 12 and a padding of 10 on the left,
    // and on the right the margin, the button and 6 points on both sides of it. With W = 240 and a
    // 60-point button the text wraps at 240 - 22 - 84 = 134.
    const float left = 12 + 10, right = 12 + 6 + button_w + 6;
    const auto g = ui.text(tr("Library updates available"), kUiFontSize, ui_support::FontFamily::semibold,
                           std::max(40.0f, W - left - right));
    // The banner is 8 points lower than its row, so 20 extra leaves 6 above and below the text: a
    // text 36 high gives a row of 56 and a banner of 48.
    const Rect row = ui.allocate(W, std::max(44.0f, g->height + 20));
    const Rect banner{row.x0 + 12, row.y0 + 4, std::max(row.x0 + 12, row.x1 - 12), row.y1 - 4};
    ui.painter().fill_rect(banner, ui.tokens()[18], 6);
    const float cy = (banner.y0 + banner.y1) / 2;
    const auto id = ui_support::key_id("asset_updates");
    // The button first: the banner's own hover region would otherwise take its pointer.
    const Rect button{banner.x1 - 6 - button_w, cy - kControlHeight / 2, banner.x1 - 6,
                      cy + kControlHeight / 2};
    const bool clicked =
        text_button_at(ui, ui_support::key_id("asset_updates_accept"), button, label, false, true).clicked;
    if (ui.interact(id, banner, Sense::hover, false).hovered)
        ui.set_tooltip(id, library_updates_tooltip(count));
    ui.painter().galley(g, {banner.x0 + 10, cy - g->height / 2}, ui.tokens()[5]);
    return clicked;
}

// Starts from the offset stored in the last frame and moves it by 40 points per wheel step while
// the pointer is inside. Only the top is limited here, as the content's height is not known until
// it is drawn. Needs a matching end_wheel_list, which removes the clip and limits the bottom.
WheelList begin_wheel_list(Ui& ui, Rect list, ui_support::WidgetId id) {
    WheelList w{list, id, ui.memory().get<float>(id).value_or(0)};
    const auto& in = ui.input();
    if (in.pointer_x && in.pointer_y && *in.pointer_x >= list.x0 && *in.pointer_x < list.x1 &&
        *in.pointer_y >= list.y0 && *in.pointer_y < list.y1)
        w.scroll = std::max(0.0f, w.scroll - in.wheel_y * 40);
    // Starting above the list's top by the scroll offset moves all that is laid out after this
    // line.
    ImGui::SetCursorScreenPos(ImVec2(list.x0, list.y0 - w.scroll));
    ui.painter().push_clip(list);
    return w;
}

void end_wheel_list(Ui& ui, const WheelList& w) {
    // The cursor must still stand right after the last item, since the content's height is read
    // from it.
    const float content = ImGui::GetCursorScreenPos().y - (w.list.y0 - w.scroll);
    // Stores the offset for the next frame, limited to what the content allows. With 800 points of
    // content in a list 500 high the most is 300, so 340 is stored as 300; content shorter than
    // the list gives 0.
    ui.memory().set(w.id, std::clamp(w.scroll, 0.0f, std::max(0.0f, content - w.list.height())));
    ui.painter().pop_clip();
}

void assets_panel(AppState& app, Ui& ui, Rect area) {
    // Comes before the libraries picker's early return, so library files are also checked while
    // the picker is shown.
    if (engine::DocumentTab* open = active_tab(app); open && open->document) {
        const auto refresh =
            ui.memory().shared<LibraryRefresh>(ui_support::key_id("asset_libraries_checked"));
        if (auto next = refresh_library_sources(*refresh, app.session, ui.now()))
            request_repaint_after_secs(app, *next, "library files");
    }
    if (app.team_libraries_open) {
        libraries_picker(app, ui, area);
        return;
    }
    engine::DocumentTab* tab = active_tab(app);
    if (tab == nullptr || !tab->document) return;
    const engine::Snapshot snapshot = tab->document;  // commands below may replace the tab's
    const model::Document& doc = *snapshot;
    // A copy, so the click and drop commands below use the view this frame was drawn with and need
    // not touch the tab again after a command.
    const engine::ViewState tab_view = tab->view;
    const float W = area.width();
    ImGui::SetCursorScreenPos(ImVec2(area.x0, area.y0));
    ui.painter().push_clip(area);

    // The search row.
    const auto filter_id = ui_support::key_id("asset_filter");
    std::string typed = ui.memory().get<std::string>(filter_id).value_or("");
    const Rect row = ui.allocate(W, 40);
    // Leaves 44 points on the right for the libraries button, which takes up the part from 38 to
    // 14 points before the row's end.
    const Rect frame{row.x0 + 12, row.y0 + 8, row.x1 - 44, row.y1 - 4};
    ui.painter().fill_rect(frame, ui.tokens()[12], 5);
    const float fcy = (frame.y0 + frame.y1) / 2;
    paint_icon(ui.painter(), {row.x0 + 18, fcy - 6, row.x0 + 30, fcy + 6}, Icon::Search, ui.tokens()[9],
               ui.ppp());
    const auto field = boxed_text_edit(ui, {frame.x0 + 16, frame.y0, frame.x1 - 6, frame.y1},
                                       ui_support::key_id("asset_filter_field"), typed, tr("Search assets"));
    if (field.has_focus) {
        ui.painter().stroke_rect(frame, kFocusColour, 5, 1);
        // Escape counts only while the field has the focus. Clearing comes before the text is
        // stored and the filter is made, so the list is unfiltered in this same frame.
        if (ui.any_key_pressed("Escape")) typed.clear();
    }
    ui.memory().set(filter_id, typed);
    if (icon_button(ui, ui_support::key_id("asset_libraries_btn"),
                    {row.x1 - 38, fcy - 12, row.x1 - 14, fcy + 12}, Icon::Library, tr("Libraries")))
        app.team_libraries_open = true;
    const std::string filter = asset_filter(typed);

    const auto memo = ui.memory().shared<UpdateCountMemo>(ui_support::key_id("asset_update_count"));
    // The click is only remembered here; the command runs after the list is drawn, because it may
    // change the document and libraries the list is reading.
    bool accept_updates = false;
    if (const std::size_t updates = library_update_count(*memo, snapshot, app.session.libraries))
        accept_updates = library_updates_banner(ui, W, updates);

    // The list below the search row scrolls by the wheel while the pointer is over it.
    const Rect list{area.x0, ImGui::GetCursorScreenPos().y, area.x1, area.y1};
    const WheelList wheel = begin_wheel_list(ui, list, ui_support::key_id("asset_scroll"));
    const auto& in = ui.input();

    std::optional<AssetTileAction> action;
    std::vector<ThumbnailKey> requests;
    const auto collapsed_id = ui_support::key_id("asset_collapsed_libraries");
    auto collapsed = ui.memory()
                         .get<std::set<std::string, std::less<>>>(collapsed_id)
                         .value_or(std::set<std::string, std::less<>>{});

    const std::shared_ptr<ThumbnailPass> thumbnails =
        ui.memory().shared<ThumbnailPass>(ui_support::key_id("asset_thumbnails"));
    thumbnails->take_finished();  // shown in this frame's tiles
    // This pointer keeps the listing alive for the frame; local and sections below are references
    // into it.
    const std::shared_ptr<const AssetListing> listing =
        asset_listing(*ui.memory().shared<AssetListingMemo>(ui_support::key_id("asset_listing")), snapshot,
                      app.session.libraries, filter);
    const std::vector<AssetFolder>& local = listing->local;
    asset_section_label(ui, W, tr("Components"));
    if (local.empty())
        asset_note_text(
            ui, filter.empty() ? tr("Create components to see them here.") : tr("No matching components"));
    else
        asset_component_grid(ui, list, W, std::nullopt, local, !filter.empty(), collapsed, requests, action,
                             thumbnails.get());
    const std::vector<AssetLibrarySection>& sections = listing->sections;
    for (const AssetLibrarySection& s : sections) {
        section_divider(ui);
        asset_section_label(ui, W, s.name);
        // A library with a state to report shows that note in place of its folders.
        if (s.state)
            asset_note_text(ui, library_state_note(*s.state));
        else if (s.folders.empty())
            asset_note_text(ui, tr("No matching components"));
        else
            asset_component_grid(ui, list, W, s.id, s.folders, !filter.empty(), collapsed, requests, action,
                                 thumbnails.get());
    }
    // Clips are removed in reverse order: first the list's own, then that of the whole panel.
    end_wheel_list(ui, wheel);
    ui.painter().pop_clip();
    run_thumbnail_pass(app, ui, *thumbnails, snapshot, sections, requests, W);

    // A command that gives no result shows no notice here.
    if (accept_updates)
        if (auto result = run_ui_command(app, "library.acceptUpdates", json::Json::object()))
            set_status_owned(app, updates_accepted_notice(*result));
    if (action) {
        switch (action->kind) {
            case AssetTileAction::Kind::place: {
                const Command c = place_asset_command(action->ref, tab_view.center_x, tab_view.center_y);
                run_ui_command(app, c.id, c.params);
                break;
            }
            // Only records the drag; the document does not change before the release. The code
            // below reads the record in this same frame, so the ghost appears at once.
            case AssetTileAction::Kind::start_drag:
                ui.memory().set(asset_drag_id(), DraggedAsset{action->ref, action->is_set});
                break;
            case AssetTileAction::Kind::hide: {
                // `is_set` carries the new flag of a hide action.
                const Command c = hide_when_publishing_command(action->ref.id, action->is_set);
                run_ui_command(app, c.id, c.params);
                break;
            }
            case AssetTileAction::Kind::toggle:
                // erase returns 0 when the key was not in the set, which means the folder was open
                // and is now to be collapsed.
                if (!collapsed.erase(action->key)) collapsed.insert(action->key);
                ui.memory().set(collapsed_id, collapsed);
                break;
        }
    }

    // A drag in progress ends at the first release: on the canvas over a container it places there.
    // With Alt held over an instance the canvas marks the instance the drop would swap.
    std::optional<NodeId> swap_target;
    if (auto dragged = ui.memory().get<DraggedAsset>(asset_drag_id())) {
        const bool released = std::any_of(in.released.begin(), in.released.end(), [](bool b) { return b; });
        // Without a pointer position there is neither a ghost nor a drop point, but a release
        // still ends the drag.
        if (in.pointer_x && in.pointer_y)
            drag_ghost(ui, *dragged, thumbnails->find({dragged->ref.library, dragged->ref.id}), *in.pointer_x,
                       *in.pointer_y);
        const CanvasView view{tab_view.center_x,  tab_view.center_y, tab_view.zoom,  app.canvas_rect[0],
                              app.canvas_rect[1], tab_view.width,    tab_view.height};
        // Stays empty unless the pointer is over the canvas, so a release over the panel itself
        // drops nothing.
        std::optional<std::pair<double, double>> point;
        if (in.pointer_x && in.pointer_y && on_canvas(view, *in.pointer_x, *in.pointer_y))
            point = canvas_page_point(view, *in.pointer_x, *in.pointer_y);
        // Looked up anew in each frame of the drag, so pressing or letting go of Alt switches
        // between swapping and placing up to the moment of release.
        if (point && in.alt)
            swap_target = asset_swap_target(doc, doc.current_page.value_or(0), dragged->ref, *point);
        if (released) {
            // The drag is removed before the drop is tried, so it ends even when drop_command
            // finds nothing to do at that point.
            ui.memory().remove<DraggedAsset>(asset_drag_id());
            if (point)
                if (auto c =
                        drop_command(swap_target ? DropKind::swap : DropKind::place, dragged->ref, *point))
                    run_ui_command(app, c->id, c->params);
            // Takes the mark off the instance once the drop is done.
            swap_target.reset();
        }
    }
    // Written without a condition, also when empty, so the canvas loses its mark as soon as Alt is
    // let go or the pointer leaves the instance.
    app.session.tools.overlay.swap_target = swap_target;
}

}  // namespace brendosta::ui
