/*
 * Draws the local variables window and turns what is clicked or typed in it into commands for
 * run_ui_command. Two entry points share one body: show_variables_window floats it over the main
 * window, local_variables_in_own_window fills an area it is given. Both move the window state out
 * of AppState, settle the selection against the cached sources, draw the collections column and
 * then the table, and put the state back unless the window was closed. A rename takes two steps:
 * begin_rename stores a target, and the row or header that matches it draws rename_cell in place
 * of its name until the edit ends. Sources, groups and rows point into the document snapshot held
 * for the frame, so a command run halfway leaves the drawing on the old values until the next
 * frame.
 */
#include "ui/panels/variables/variables_window_draw.h"

#include <algorithm>
#include <cmath>

#include <imgui.h>
#include <imgui_internal.h>

#include "base/unicode.h"
#include "model/colour.h"
#include "ui-support/draw_list_painter.h"
#include "ui/canvas/frame_regions.h"
#include "ui/files/file_actions.h"
#include "ui/files/file_dialog_results.h"
#include "ui/icons/icons.h"
#include "ui/panels/color_picker/color_picker_draw.h"
#include "ui/panels/color_picker/color_picker_model.h"
#include "ui/panels/properties/live_edit.h"
#include "ui/panels/variables/variables_table.h"
#include "ui/panels/variables_bind/variable_picker_draw.h"
#include "ui/widgets/control_rows.h"
#include "ui/widgets/dialog_rows.h"
#include "ui/widgets/dialog_window.h"
#include "ui/widgets/focus_nodes.h"
#include "ui/widgets/number_field.h"
#include "ui/widgets/panel_controls.h"
#include "ui/widgets/swatches.h"
#include "ui/widgets/text_fields.h"
#include "ui/widgets/translate.h"
#include "ui/widgets/widgets.h"

namespace brendosta::ui {
namespace {

using ui_support::child_id;
using ui_support::Colour;
using ui_support::FontFamily;
using ui_support::key_id;
using ui_support::keyed_number;
using ui_support::keyed_pair;
using ui_support::Point;
using ui_support::Rect;
using ui_support::Response;
using ui_support::Sense;
using ui_support::Ui;
using ui_support::WidgetId;

constexpr float kHeaderHeight = 44;
constexpr float kColumnHeader = 40;
// group_rows and collections_list lay their rows out with these heights, and the test for rows out
// of view uses kGroupRow too, so a row drawn at another height would put the skipped rows out of
// step.
constexpr float kCollectionRow = 30;
constexpr float kGroupRow = 26;
constexpr float kTableHeader = 32;
// table_width counts on this column and the next: 200 per mode plus 296, which is these 240 and 56
// for the add-mode button with its margin. Two modes need 240 + 400 + 56 = 696. Changing either
// width here means changing table_width as well.
constexpr float kNameColumn = 240;
// A cell takes x + 4 to x + 192 of its column, so 188 of the 200 are used and 12 stay free between
// neighbouring modes.
constexpr float kModeColumn = 200;

// Centres the text on `cy` by its measured height: 14 high at cy 100 starts at 93. A `max_width`
// of 0 or less draws the text in full; a positive one shortens it to fit.
void paint_text(Ui& ui, std::string_view text, float size, FontFamily family, float x, float cy,
                Colour colour, float max_width = 0) {
    const std::string shown =
        max_width > 0 ? elide_text_to_width(ui, text, size, max_width, family) : std::string(text);
    const auto g = ui.text(shown, size, family);
    ui.painter().galley(g, {x, cy - g->height / 2}, colour);
}

// Takes the right edge and goes left by the measured width, so counts and percentages line up
// whatever their number of digits. Nothing is shortened here.
void paint_text_right(Ui& ui, std::string_view text, float size, float right, float cy, Colour colour) {
    const auto g = ui.text(text, size);
    ui.painter().galley(g, {right - g->width, cy - g->height / 2}, colour);
}

// A secondary click, or a finger held on the row, opens the popup under `id` at the pointer.
void context_popup(Ui& ui, WidgetId id, const Response& row, float width,
                   const std::function<void(Ui&)>& body) {
    // A copy, because the caller still needs the row's real `clicked` to select it. In the copy
    // the flag means "asked for the menu", so a plain click does not open the popup.
    Response opener = row;
    opener.clicked = row.wants_menu();
    // An empty rectangle at the pointer anchors the popup there and not at the row's edge. Without
    // a pointer position the row's own rectangle stays the anchor.
    if (opener.clicked && opener.pointer)
        opener.rect = {opener.pointer->x, opener.pointer->y, opener.pointer->x, opener.pointer->y};
    dropdown_popup(ui, id, opener, width, body);
}

// The same target gives the same id in every frame, which lets the edit keep its text and focus.
// The prefix keeps the four kinds apart, and the line break keeps joined parts apart: "ab" with
// "c" and "a" with "bc" would otherwise both read "abc".
WidgetId rename_id(const RenameTarget& t) {
    return std::visit(
        [](const auto& x) -> WidgetId {
            using T = std::decay_t<decltype(x)>;
            // `if constexpr` drops the branches that read members the current type lacks. There is
            // no final else, so a new alternative of RenameTarget needs a branch of its own here
            // to return an id.
            if constexpr (std::is_same_v<T, RenameCollectionTarget>)
                return keyed_pair("var_rn_coll", x.collection);
            if constexpr (std::is_same_v<T, RenameModeTarget>)
                return keyed_pair("var_rn_mode", x.collection + "\n" + x.mode);
            if constexpr (std::is_same_v<T, RenameGroupTarget>)
                return keyed_pair("var_rn_group", x.collection + "\n" + x.path);
            if constexpr (std::is_same_v<T, RenameVariableTarget>)
                return keyed_pair("var_rn_var", x.variable);
        },
        t);
}

// Compares the kind and the fields of the target. The state holds one optional target, so at most
// one name is being edited and starting another rename replaces it.
bool renaming(const VariablesWindowState& s, const RenameTarget& t) {
    return s.rename_target && *s.rename_target == t;
}

// ImGui closes the popup whose content is being built, so this belongs inside a menu's body; the
// callers run it after the entry's own work.
void close_popup() {
    ImGui::CloseCurrentPopup();
}

// A scrolled area with thin, light scroll bars; the view it shows (the bars left out), which the painter
// clips to. The layout cursor starts at the content's top-left.
Rect begin_scroll_area(Ui& ui, WidgetId id, Rect area, bool horizontal) {
    const auto& t = ui.tokens();
    // This style variable and the four colours below stay pushed while the content is drawn;
    // end_scroll_area pops them by count. Another push here needs the count there raised, and each
    // begin needs its end.
    ImGui::PushStyleVar(ImGuiStyleVar_ScrollbarSize, 8);
    ImGui::PushStyleColor(ImGuiCol_ScrollbarBg, IM_COL32(0, 0, 0, 0));
    const auto col = [](Colour c) { return IM_COL32(c.r, c.g, c.b, c.a); };
    ImGui::PushStyleColor(ImGuiCol_ScrollbarGrab, col(t[4]));
    ImGui::PushStyleColor(ImGuiCol_ScrollbarGrabHovered, col(t[7]));
    ImGui::PushStyleColor(ImGuiCol_ScrollbarGrabActive, col(t[7]));
    ImGui::SetCursorScreenPos(ImVec2(area.x0, area.y0));
    // Sizes are held at 1 or more because ImGui reads 0 as "all the space left" and a negative
    // size as a distance from the far edge, so an area squeezed to nothing would grow instead.
    ImGui::BeginChild(
        static_cast<ImGuiID>(ui_support::imgui_id(id)),
        ImVec2(std::max(area.width(), 1.0f), std::max(area.height(), 1.0f)), false,
        ImGuiWindowFlags_NoBackground | (horizontal ? ImGuiWindowFlags_HorizontalScrollbar : 0));
    // A bar takes room only on an axis that can scroll: with 8-point bars, a 200-wide area whose
    // content is too tall has a view 192 wide.
    const float bar = ImGui::GetStyle().ScrollbarSize;
    const Rect view{area.x0, area.y0, area.x1 - (ImGui::GetScrollMaxY() > 0 ? bar : 0),
                    area.y1 - (ImGui::GetScrollMaxX() > 0 ? bar : 0)};
    // The painter keeps a clip of its own beside ImGui's child clip. end_scroll_area pops it, so
    // clips pushed by the content must be popped before that.
    ui.painter().push_clip(view);
    // Inside the child the cursor already includes the scroll offset, so content laid out from
    // here moves with the scrolling. Scrolled down by 80, the origin lies 80 above the top of the
    // area.
    const ImVec2 origin = ImGui::GetCursorScreenPos();
    ui.move_to({origin.x, origin.y});
    return view;
}

// `origin` is the layout cursor as it stood right after begin_scroll_area; the distance the cursor
// has moved down since is the content's height. From 100 to 700 makes 600, and an area 400 high
// can then scroll by 200.
void end_scroll_area(Ui& ui, Point origin, float width) {
    const float used = ui.layout_cursor().y - origin.y;
    ui.painter().pop_clip();
    // The content keeps its full size, so the area scrolls over all of it.
    ImGui::SetCursorScreenPos(ImVec2(origin.x, origin.y));
    // ImGui learns the content's size from its items, not from what is painted on a draw list.
    // This one item spans the whole content, including rows that were skipped because they were
    // out of view.
    ImGui::Dummy(ImVec2(width, used));
    // ImGui wants EndChild after every BeginChild, whatever that returned, which is why
    // begin_scroll_area does not look at the result.
    ImGui::EndChild();
    ImGui::PopStyleColor(4);
    ImGui::PopStyleVar();
}

// ---- Collections column

struct ColumnContext {
    // References and the span are borrowed for one frame. The position of a source in `sources` is
    // also its index in the cache, so the two must come from the same call of
    // VariablesWindowCache::sources. `view` stays empty until collections_column has opened the
    // scroll area.
    AppState& app;
    Ui& ui;
    const model::Document& doc;
    VariablesWindowState& state;
    std::span<const VariableSource> sources;
    VariablesWindowCache& cache;
    Rect view;  // what the list's scroll area shows
};

// The window's derived values, kept from frame to frame (one window, on the UI thread).
VariablesWindowCache& window_cache() {
    // Built at the first call and emptied by assigning {} when the window closes or no document is
    // open. References handed out earlier then see cleared lists, so a caller that empties it must
    // stop using its sources, groups and rows.
    static VariablesWindowCache cache;
    return cache;
}

// Entries for a collection of this file. A library's collection gets none of them, since it cannot
// be changed here; collections_list gives it "Extend collection" instead.
void collection_menu(ColumnContext& c, const model::Collection& collection, bool library) {
    if (library) {
        return;
    }
    if (menu_item(c.ui, keyed_pair("var_coll_rename", collection.id), tr("Rename"))) {
        begin_rename(c.state, RenameCollectionTarget{collection.id});
        close_popup();
    }
    if (menu_item(c.ui, keyed_pair("var_coll_delete", collection.id), tr("Delete collection"))) {
        // The selection is left as it is, even when the selected collection is the one deleted.
        // settle_selection finds the id gone in the next frame and falls back to this file's first
        // collection.
        const Command cmd = delete_collection_command(collection.id);
        run_ui_command(c.app, cmd.id, cmd.params);
        close_popup();
    }
}

void extend_collection(AppState& app, VariablesWindowState& state, std::string_view library,
                       std::string_view collection) {
    const Command cmd = extend_collection_command(library, collection);
    const std::optional<json::Json> r = run_ui_command(app, cmd.id, cmd.params);
    // Without an object holding a string "id" there is nothing to select, so the selection, group
    // and search stay as they were.
    if (!r || !r->is_object() || !r->contains("id") || !(*r)["id"].is_string()) return;
    // The new collection belongs to this file, and no key means this file. The group and the
    // search were meant for the library's collection and would filter the new table, so they are
    // cleared with it.
    state.source.reset();
    state.collection = (*r)["id"].get<std::string>();
    state.group.reset();
    state.search.clear();
}

// Draws the rows under the selected collection: "All variables" first, then one row per group.
// Clicking one changes the group filter in the state, which the table reads later in the same
// frame.
void group_rows(ColumnContext& c, std::size_t index, const model::Collection& collection) {
    const VariableSource& source = c.sources[index];
    Ui& ui = c.ui;
    const auto& t = ui.tokens();
    // A library's groups can be selected to filter the table, but the loop below leaves out their
    // double click, rename field and menu.
    const bool own = !source.key;
    // Draws one row and returns its response with its rectangle, so the caller can place a rename
    // field over it. An empty label leaves the text out for that field, while the count on the
    // right is still drawn.
    const auto row = [&](WidgetId id, std::string_view label, float indent, std::size_t count, bool selected,
                         Colour colour) {
        const Rect r = ui.allocate(200, kGroupRow);
        const Rect hl{r.x0 + 8, r.y0, r.x1 - 8, r.y1};
        const Response resp = ui.interact(id, r, Sense::click);
        record_node(ui.memory(), id,
                    AccessNode{AccessRole::tab, std::string(label), {}, {}, {}, r, selected});
        if (selected) {
            ui.painter().fill_rect(hl, t[10], 5);
        } else if (resp.hovered) {
            ui.painter().stroke_rect(hl, t[3], 5, 1);
        }
        const float cy = (r.y0 + r.y1) / 2;
        // The 44 left free on the right hold the count and its margin: a top-level group with
        // indent 28 has 128 for its name, one a level deeper has 116.
        if (!label.empty())
            paint_text(ui, label, 11, FontFamily::proportional, r.x0 + indent, cy, colour, 200 - indent - 44);
        paint_text_right(ui, std::to_string(count), 10, r.x1 - 16, cy, t[7]);
        return std::pair{resp, r};
    };
    // The count comes from the whole collection, not from the group or search now in force. The
    // row is marked as selected when no group is set.
    const auto [all, all_rect] = row(keyed_pair("vars_group_all", collection.id), tr("All variables"), 28,
                                     c.cache.count(index, collection.id), !c.state.group, t[6]);
    (void)all_rect;
    if (all.clicked) c.state.group.reset();
    // A copy: a rename or delete run below may not change what this loop walks.
    const std::vector<GroupRow> groups = c.cache.groups(index, collection.id);
    for (const GroupRow& g : groups) {
        // Rows out of view only take their place.
        if (const float y = ui.layout_cursor().y; y + kGroupRow < c.view.y0 || y > c.view.y1) {
            // The skipped row still takes its height, which keeps the later rows in place and the
            // scroll range whole. Its rename field is not run either, so a rename target scrolled
            // out of view stays set until the row is drawn again.
            ui.allocate(200, kGroupRow);
            continue;
        }
        // Each level adds 12: depth 0 starts at 28, depth 2 at 52.
        const float indent = 28 + 12 * static_cast<float>(g.depth);
        const RenameTarget target = RenameGroupTarget{collection.id, g.path};
        // Read before the double click below is handled, so a rename started in this frame shows
        // its field from the next one.
        const bool editing = own && renaming(c.state, target);
        const WidgetId id = keyed_pair("vars_group", collection.id + "\n" + g.path);
        const auto [resp, r] = row(id, editing ? std::string_view() : std::string_view(g.label), indent,
                                   g.count, c.state.group == g.path, t[5]);
        if (resp.clicked) c.state.group = g.path;
        if (!own) continue;
        if (resp.double_clicked) begin_rename(c.state, target);
        if (editing) {
            if (auto text = rename_cell(ui, c.state, target, g.label,
                                        {r.x0 + indent, r.y0 + 3, r.x1 - 28, r.y1 - 3}, 11)) {
                // An unusable name gives no path and sends nothing. Otherwise only the last part
                // changes: "Button/Primary" renamed to "Main" becomes "Button/Main", and the
                // variable "Button/Primary/bg" follows as "Button/Main/bg".
                if (auto path = renamed_group_path(g.path, *text)) {
                    const Command cmd = rename_group_command(source, collection.id, g.path, *path);
                    // The selected group moves along only once the command has given a result.
                    // With "Button/Primary/hover" selected, the selection becomes
                    // "Button/Main/hover"; a group elsewhere gives none and stays.
                    if (run_ui_command(c.app, cmd.id, cmd.params))
                        if (auto moved = group_after_rename(c.state.group, g.path, *path))
                            c.state.group = moved;
                }
            }
        }
        context_popup(ui, child_id(id, "menu"), resp, 180, [&](Ui& menu) {
            if (menu_item(menu, child_id(id, "rename"), tr("Rename group"))) {
                begin_rename(c.state, target);
                close_popup();
            }
            if (menu_item(menu, child_id(id, "delete"), tr("Delete group"))) {
                const Command cmd = delete_group_command(source, collection.id, g.path);
                // A selected group that was deleted, or lay inside the deleted one, would filter
                // the table down to nothing, so the selection goes back to all variables. Deleting
                // "a/b" resets a selected "a/b/c" but leaves a selected "a" alone.
                if (run_ui_command(c.app, cmd.id, cmd.params) && c.state.group &&
                    group_within(*c.state.group, g.path))
                    c.state.group.reset();
                close_popup();
            }
        });
    }
}

// Walks the sources in order, so this file's collections come first without a heading, then each
// library under its name. The groups of the selected collection are drawn right below it.
void collections_list(ColumnContext& c) {
    Ui& ui = c.ui;
    const auto& t = ui.tokens();
    for (std::size_t index = 0; index < c.sources.size(); ++index) {
        const VariableSource& source = c.sources[index];
        const bool library = source.key.has_value();
        if (library) {
            // A library without collections gets no heading either, so no name stands there with
            // nothing under it.
            if (source.collections.empty()) continue;
            const Rect r = ui.allocate(200, 26);
            const Response resp = ui.interact(keyed_pair("vars_library", *source.key), r, Sense::hover);
            const float cy = (r.y0 + r.y1) / 2;
            paint_icon(ui.painter(), {r.x0 + 16, cy - 6, r.x0 + 28, cy + 6}, Icon::Library, t[9], ui.ppp());
            paint_text(ui, source.name, 11, FontFamily::semibold, r.x0 + 34, cy, t[6], 200 - 34 - 8);
            if (resp.hovered)
                ui.set_tooltip(
                    resp.id,
                    tr("Library: its variables are read-only here; edit them in the library file and "
                       "publish it"));
        }
        for (const model::Collection* coll : source.collections) {
            // Both the source and the id have to match, so an equal id in another source is not
            // marked. It is read before this row's click is handled, so a newly clicked collection
            // shows its groups from the next frame.
            const bool selected = source_named(source, c.state.source) && c.state.collection == coll->id;
            const Rect r = ui.allocate(200, kCollectionRow);
            // The source's key goes into the id, which keeps equal collection ids from two sources
            // apart. This file has no key and uses an empty one.
            const WidgetId id = keyed_pair("vars_coll", source.key.value_or("") + "\n" + coll->id);
            const Response resp = ui.interact(id, r, Sense::click);
            record_node(ui.memory(), id, AccessNode{AccessRole::tab, coll->name, {}, {}, {}, r, selected});
            const Rect hl{r.x0 + 8, r.y0 + 1, r.x1 - 8, r.y1 - 1};
            if (selected) {
                ui.painter().fill_rect(hl, t[18], 5);
            } else if (resp.hovered) {
                ui.painter().fill_rect(hl, t[10], 5);
            }
            const float cy = (r.y0 + r.y1) / 2;
            const float x = r.x0 + (library ? 34 : 16);
            const RenameTarget target = RenameCollectionTarget{coll->id};
            if (!library && renaming(c.state, target)) {
                // The text comes back when the edit is committed; until then it is none and no
                // command is sent.
                if (auto name = rename_cell(ui, c.state, target, coll->name,
                                            {x - 4, r.y0 + 4, r.x1 - 40, r.y1 - 4}, 11)) {
                    const Command cmd = rename_collection_command(coll->id, *name);
                    run_ui_command(c.app, cmd.id, cmd.params);
                }
            } else {
                paint_text(ui, coll->name, 11, selected ? FontFamily::semibold : FontFamily::proportional, x,
                           cy, t[5], r.x1 - 40 - x);
            }
            paint_text_right(ui, std::to_string(c.cache.count(index, coll->id)), 11, r.x1 - 16, cy, t[7]);
            if (resp.clicked) {
                // Group and search belong to the collection they were set for, so they are dropped
                // when another one is chosen. Clicking the collection already selected keeps both.
                if (!selected) {
                    c.state.group.reset();
                    c.state.search.clear();
                }
                // Source and collection are set together, since the id alone does not say where
                // the collection lives. The table drawn after this column checks the source again,
                // because its index was settled before the click.
                c.state.source = source.key;
                c.state.collection = coll->id;
            }
            if (!library && resp.double_clicked) begin_rename(c.state, target);
            context_popup(ui, child_id(id, "menu"), resp, 180, [&](Ui& menu) {
                if (library) {
                    if (menu_item(menu, child_id(id, "extend"), tr("Extend collection"))) {
                        extend_collection(c.app, c.state, *source.key, coll->id);
                        close_popup();
                    }
                    return;
                }
                collection_menu(c, *coll, false);
            });
            // Uses the value from before the click, so the groups drawn in this frame belong to
            // the collection that was selected when the row was reached.
            if (selected) group_rows(c, index, *coll);
        }
    }
}

void collections_column(ColumnContext& c, Rect area) {
    Ui& ui = c.ui;
    const auto& t = ui.tokens();
    const Rect header{area.x0, area.y0, area.x0 + 200, area.y0 + kColumnHeader};
    paint_text(ui, tr("Collections"), 11, FontFamily::semibold, header.x0 + 16, (header.y0 + header.y1) / 2,
               t[6]);
    // The centre of the 24-wide button lies 20 in from the column's right edge: with the column
    // from 0 to 200 it covers 168 to 192. The button sits above the scroll area, so it stays put
    // while the list scrolls.
    const float bx = header.x1 - 20, by = (header.y0 + header.y1) / 2;
    if (icon_button(ui, key_id("vars_add_coll"), {bx - 12, by - 12, bx + 12, by + 12}, Icon::Plus,
                    tr("Create collection")))
        create_collection(c.app, c.doc, c.state);
    // The returned view goes into the context because group_rows decides by it which rows to skip;
    // it has to be set before the list is drawn.
    c.view = begin_scroll_area(ui, key_id("vars_collections"), {area.x0, header.y1, area.x0 + 200, area.y1},
                               false);
    const Point origin = ui.layout_cursor();
    collections_list(c);
    end_scroll_area(ui, origin, 200);
}

// ---- Table

struct TableContext {
    // Like ColumnContext, this borrows its references for one frame. `pin` starts at 0 and is
    // filled by table_body once the scroll area is open, before the header and rows that read it.
    AppState& app;
    Ui& ui;
    const model::Document& doc;
    VariablesWindowState& state;
    const VariableSource& source;
    const model::Collection& collection;
    bool read_only;
    // The row of the variable "Edit variable" shows, which may be named by its name.
    std::string details_id = {};
    // How far the table is scrolled across: the Name column stays at the view's left, over the modes.
    float pin = 0;
};

// The mode columns scroll under the pinned Name column: their drawing and their pointer end at its edge.
struct ModeColumnsClip {
    // Sets two clips, since ImGui's limits what the pointer can reach and the painter's limits
    // what is drawn. With the view's left at 300 and the table scrolled by 120, a row starts at
    // 180 and the clip at 180 + 120 + 240 = 540, just where the pinned column ends.
    ModeColumnsClip(Ui& ui, const TableContext& c, Rect row) : ui_(ui) {
        const Rect clip{row.x0 + c.pin + kNameColumn, row.y0, row.x1, row.y1};
        ImGui::PushClipRect(ImVec2(clip.x0, clip.y0), ImVec2(clip.x1, clip.y1), true);
        ui_.painter().push_clip(clip);
    }
    // Undoes both clips in reverse order. The object must go out of scope before an outer clip is
    // popped, as both stacks pop whatever is on top.
    ~ModeColumnsClip() {
        ui_.painter().pop_clip();
        ImGui::PopClipRect();
    }
    // A copy would pop the same clips a second time in its destructor.
    ModeColumnsClip(const ModeColumnsClip&) = delete;
    ModeColumnsClip& operator=(const ModeColumnsClip&) = delete;

  private:
    Ui& ui_;
};

// The pinned Name column's cell of a row: the window's fill (and the row's shade) over what scrolled
// under it.
Rect name_cell(Ui& ui, const TableContext& c, Rect row, std::optional<Colour> shade) {
    const Rect cell{row.x0 + c.pin, row.y0, row.x0 + c.pin + kNameColumn, row.y1};
    // Unscrolled, nothing lies beneath the cell and the row's own fill shows through. Once
    // scrolled, the window's colour covers the mode cells, and the shade has to be painted again
    // because that fill hid it.
    if (c.pin > 0) ui.painter().fill_rect(cell, ui.tokens()[1], 0);
    if (shade && c.pin > 0) ui.painter().fill_rect(cell, *shade, 0);
    return cell;
}

void create_variable_menu(TableContext& c, Ui& menu) {
    for (std::size_t k = 0; k < kCreateVariableEntries.size(); ++k)
        if (menu_item(menu, keyed_number("var_create_entry", k), tr(kCreateVariableEntries[k].first))) {
            // The entry's position is passed on, not its type, so create_variable_command must
            // read the same kCreateVariableEntries table in the same order.
            const Command cmd = create_variable_command(c.doc.variables, c.collection.id, k);
            const std::optional<json::Json> r = run_ui_command(c.app, cmd.id, cmd.params);
            // The new variable is addressed by the id from the result, and its name goes straight
            // into editing when its row first appears. Without an id the menu just closes.
            if (r && r->is_object() && r->contains("id") && (*r)["id"].is_string())
                begin_rename(c.state, RenameVariableTarget{(*r)["id"].get<std::string>()});
            close_popup();
        }
}

// Draws the mode names first and the "Name" cell last, so the pinned cell covers the columns
// scrolled under it. When modes_editable says no, the names are plain text, without clicks, menus
// or an add button.
void mode_header(TableContext& c, Rect r) {
    Ui& ui = c.ui;
    const auto& t = ui.tokens();
    const float cy = (r.y0 + r.y1) / 2;
    const bool modes_edit = modes_editable(c.collection, c.read_only);
    const std::size_t n = c.collection.modes.size();
    // Held in an optional so that it can be ended before the function does: the "Name" cell drawn
    // later lies outside this clip and would be cut away.
    std::optional<ModeColumnsClip> clip(std::in_place, ui, c, r);
    for (std::size_t i = 0; i < n; ++i) {
        const model::Mode& mode = c.collection.modes[i];
        // Column positions are computed, not laid out: the third mode (i = 2) starts at 240 + 400
        // = 640 from the row's left. variable_row uses the same sum, which keeps the values under
        // their headers.
        const float x = r.x0 + kNameColumn + kModeColumn * static_cast<float>(i);
        const Rect cell{x + 4, r.y0 + 4, x + 192, r.y1 - 4};
        const RenameTarget target = RenameModeTarget{c.collection.id, mode.id};
        if (modes_edit && renaming(c.state, target)) {
            if (auto name = rename_cell(ui, c.state, target, mode.name,
                                        {cell.x0 + 4, cell.y0, cell.x1 - 4, cell.y1}, 11)) {
                const Command cmd = rename_mode_command(c.collection, mode.id, *name);
                run_ui_command(c.app, cmd.id, cmd.params);
            }
            // While its name is edited the header has no click area and no menu, so they cannot
            // take the pointer from the field.
            continue;
        }
        if (!modes_edit) {
            paint_text(ui, mode.name, 11, FontFamily::proportional, cell.x0 + 4, cy, t[6], cell.width() - 8);
            continue;
        }
        const WidgetId id = keyed_pair("vars_mode", mode.id);
        const Response resp = ui.interact(id, cell, Sense::click);
        record_node(ui.memory(), id, AccessNode{AccessRole::button, mode.name, {}, {}, {}, cell});
        if (resp.hovered) ui.painter().fill_rect(cell, t[10], 4);
        paint_text(ui, mode.name, 11, FontFamily::proportional, cell.x0 + 4, cy, t[6], cell.width() - 8);
        if (resp.double_clicked) begin_rename(c.state, target);
        context_popup(ui, child_id(id, "menu"), resp, 180, [&](Ui& menu) {
            // The entries depend on the position and on the number of modes, so the menu of the
            // first, last or only mode can differ.
            for (const ModeAction a : mode_menu_actions(i, n))
                if (menu_item(menu, child_id(id, mode_action_label(a)), tr(mode_action_label(a)))) {
                    // Rename has no command of its own: mode_action_command gives none for it, and
                    // the edit starts in the header instead.
                    if (a == ModeAction::rename) {
                        begin_rename(c.state, target);
                    } else if (auto cmd = mode_action_command(a, c.collection, i)) {
                        const std::optional<json::Json> res = run_ui_command(c.app, cmd->id, cmd->params);
                        // A duplicated mode goes straight into renaming under the id the command
                        // returned; the other actions end with the command.
                        if (a == ModeAction::duplicate && res && res->is_object() && res->contains("id") &&
                            (*res)["id"].is_string())
                            begin_rename(c.state,
                                         RenameModeTarget{c.collection.id, (*res)["id"].get<std::string>()});
                    }
                    close_popup();
                }
        });
    }
    if (modes_edit) {
        // Just past the last mode: with two modes the centre is at 240 + 400 + 14 = 654 and the
        // button covers 642 to 666, inside the 696 that table_width keeps for them.
        const float x = r.x0 + kNameColumn + kModeColumn * static_cast<float>(n) + 14;
        if (icon_button(ui, key_id("vars_add_mode"), {x - 12, cy - 12, x + 12, cy + 12}, Icon::Plus,
                        tr("Add mode"))) {
            const Command cmd = add_mode_command(c.collection);
            const std::optional<json::Json> res = run_ui_command(c.app, cmd.id, cmd.params);
            if (res && res->is_object() && res->contains("id") && (*res)["id"].is_string())
                begin_rename(c.state, RenameModeTarget{c.collection.id, (*res)["id"].get<std::string>()});
        }
    }
    // Ends the clip on the mode columns here, before the pinned cell is painted over what scrolled
    // beneath it.
    clip.reset();
    const Rect name = name_cell(ui, c, r, std::nullopt);
    paint_text(ui, tr("Name"), 11, FontFamily::proportional, name.x0 + 16, cy, t[6]);
    ui.painter().fill_rect({r.x0, r.y1 - 1, r.x1, r.y1}, t[3], 0);
}

// The type glyph in the 14-point box: a colour's swatch, "#", the text icon or a switch.
void type_glyph(Ui& ui, const model::Variables& vars, const model::Variable& v, const model::Collection& c,
                Rect box) {
    const auto& t = ui.tokens();
    const float cx = (box.x0 + box.x1) / 2, cy = (box.y0 + box.y1) / 2;
    switch (v.resolved_type) {
        case model::VariableType::color: {
            // The swatch shows the value in the collection's first mode. No mode is chosen for
            // other collections, so for an alias leading into one that choice is left to
            // resolve_variable.
            model::ChosenModes modes;
            if (!c.modes.empty()) modes[c.id] = c.modes.front().id;
            const auto value = model::resolve_variable(vars, v.id, modes);
            // A variable that does not resolve, or resolves to something other than a colour,
            // leaves the box empty.
            if (const auto* colour = value ? std::get_if<model::ColorValue>(&*value) : nullptr) {
                model::Paint p;
                p.kind = model::SolidPaint{colour->value};
                paint_swatch(ui.painter(), box, p, t[3], ui.ppp());
            }
            break;
        }
        case model::VariableType::number: {
            const auto g = ui.text("#", 12, FontFamily::semibold);
            ui.painter().galley(g, {cx - g->width / 2, cy - g->height / 2}, t[9]);
            break;
        }
        case model::VariableType::string:
            paint_icon(ui.painter(), box, Icon::Text, t[9], ui.ppp());
            break;
        case model::VariableType::boolean:
            // A fixed picture of a switch, an outline of 14 by 8 with its knob on the right; it
            // tells the type and does not follow the variable's value.
            ui.painter().stroke_rect({cx - 7, cy - 4, cx + 7, cy + 4}, t[9], 4, 1.2f);
            ui.painter().circle({cx + 3, cy}, 2, t[9], 0);
            break;
    }
}

// Under the pointer, inside the scroll area's view (rows are partly hidden at its edges).
bool pointer_over(Rect r) {
    // The flag keeps the row shaded while one of its controls is held down. Clipping the mouse
    // test to the current clip keeps the hidden part of a row at the view's edge from counting as
    // hovered.
    return ImGui::IsWindowHovered(ImGuiHoveredFlags_AllowWhenBlockedByActiveItem) &&
           ImGui::IsMouseHoveringRect(ImVec2(r.x0, r.y0), ImVec2(r.x1, r.y1), true);
}

// Paints in layers: the row's shade, the mode cells under their clip, the pinned Name cell over
// them, and the dividing line. The row's own click area comes last.
void variable_row(TableContext& c, const model::Variables& vars, const model::Variable& v, Rect r) {
    Ui& ui = c.ui;
    const auto& t = ui.tokens();
    const WidgetId id = keyed_pair("vars_row", v.id);
    const bool editable = rows_editable(c.read_only);
    // The shade has to be known before the cells are painted, but the row's Response exists only
    // after them, so the pointer is asked for directly here.
    const bool shaded = pointer_over(r) || (editable && c.details_id == v.id);
    if (shaded) ui.painter().fill_rect(r, t[10], 0);
    const float cy = (r.y0 + r.y1) / 2;
    {
        // The braces end this clip before the Name cell is drawn, which lies outside it.
        const ModeColumnsClip clip(ui, c, r);
        for (std::size_t i = 0; i < c.collection.modes.size(); ++i) {
            const float x = r.x0 + kNameColumn + kModeColumn * static_cast<float>(i);
            variable_cell(c.app, ui, vars, c.read_only, v, c.collection, c.collection.modes[i].id,
                          {x + 4, cy - 12, x + 192, cy + 12});
        }
    }
    const Rect name = name_cell(ui, c, r, shaded ? std::optional<Colour>(t[10]) : std::nullopt);
    type_glyph(ui, vars, v, c.collection, {name.x0 + 24 - 7, cy - 7, name.x0 + 24 + 7, cy + 7});
    const RenameTarget target = RenameVariableTarget{v.id};
    if (editable && renaming(c.state, target)) {
        // The field edits the full name with its group path, while the label below shows only the
        // last part. Typing another path can therefore move the variable to another group.
        if (auto name_edit = rename_cell(ui, c.state, target, v.name,
                                         {name.x0 + 40, r.y0 + 8, name.x0 + 232, r.y1 - 8}, 11)) {
            const Command cmd = rename_variable_command(v, *name_edit);
            run_ui_command(c.app, cmd.id, cmd.params);
        }
    } else {
        // "Button/Primary/bg" is shown as "bg", since the heading above the rows already names the
        // group. A name without "/" is shown whole.
        const auto slash = v.name.rfind('/');
        const std::string_view short_name = slash == std::string::npos
                                                ? std::string_view(v.name)
                                                : std::string_view(v.name).substr(slash + 1);
        paint_text(ui, short_name, 11, FontFamily::proportional, name.x0 + 40, cy, t[5], 192);
    }
    ui.painter().fill_rect({r.x0, r.y1 - 1, r.x1, r.y1}, t[3], 0);
    // After the cells, so that their controls take the pointer first.
    const Response resp = ui.interact(id, r, Sense::click);
    record_node(ui.memory(), id, AccessNode{AccessRole::tree_item, v.name, {}, {}, {}, r});
    // Only a double click on the Name column renames. One further right belongs to the mode cells,
    // even where it lands beside their controls.
    if (resp.double_clicked && resp.pointer && resp.pointer->x < name.x0 + 232 &&
        variable_renamable(v, c.read_only))
        begin_rename(c.state, target);
    // A library variable keeps the entries that do not change it.
    context_popup(ui, child_id(id, "menu"), resp, 180, [&](Ui& menu) {
        for (const VariableMenuAction a : variable_menu_actions(!v.overrides.empty(), c.read_only))
            if (menu_item(menu, child_id(id, variable_action_label(a)), tr(variable_action_label(a)))) {
                if (a == VariableMenuAction::edit) {
                    // Only the id is stored here. settle_details runs after the window's body, so
                    // the "Edit variable" window can open in the same frame.
                    c.state.details_variable = v.id;
                } else if (a == VariableMenuAction::rename) {
                    begin_rename(c.state, target);
                } else if (auto cmd = variable_action_command(a, v.id)) {
                    run_ui_command(c.app, cmd->id, cmd->params);
                }
                close_popup();
            }
    });
}

// `x` is the left edge of the view, not of the table, so the button stays in sight when the table
// is scrolled across.
void create_variable_button(TableContext& c, float x) {
    Ui& ui = c.ui;
    const Point at = ui.layout_cursor();
    ui.allocate(1, 12);
    const std::string_view label = tr("+ Create variable");
    // Computed from the saved cursor, so the button's place depends only on the 12 added here and
    // not on where the allocation left the cursor.
    const float y = at.y + 12;
    const Rect b{x + 16, y, x + 16 + text_button_width(ui, label), y + kControlHeight};
    const WidgetId id = key_id("vars_create_variable");
    const Response r = text_button_at(ui, id, b, label, false, true);
    dropdown_popup(ui, id, r, 160, [&](Ui& menu) { create_variable_menu(c, menu); });
    // Moves the cursor below the button, so that the height measured by end_scroll_area includes
    // it.
    ui.move_to({at.x, b.y1});
}

// `tops` are the row offsets below the header with the end of the table as an extra last value, so
// they must have been made for these same `rows`. The view's top and bottom are screen positions.
void table_body(TableContext& c, std::span<const model::Variable* const> rows, std::span<const float> tops,
                float width, float view_top, float view_bottom, std::string_view search) {
    Ui& ui = c.ui;
    const auto& t = ui.tokens();
    const Point origin = ui.layout_cursor();
    // Has to come before mode_header and the rows, which all place the pinned column by it.
    c.pin = ImGui::GetScrollX();
    const Rect header{origin.x, origin.y, origin.x + width, origin.y + kTableHeader};
    mode_header(c, header);
    // Aliases are looked up in the document that owns the source: a library's variables resolve in
    // the library, not in this file.
    const model::Variables& vars = c.source.owner ? c.source.owner->variables : c.doc.variables;
    float top = header.y1;
    // The message needs a search with something other than white space in it. A collection or
    // group that is simply empty shows no rows and no message.
    if (rows.empty() && !base::trim_white_space(search).empty()) {
        paint_text(ui, tr("No matching variables"), 11, FontFamily::proportional, origin.x + c.pin + 16,
                   top + kTableRowHeight / 2, t[7]);
        top += kTableRowHeight;
    }
    // Only the rows in view are drawn: the first whose bottom is below the view's top, on.
    const std::size_t n = std::min(rows.size(), tops.size() > 0 ? tops.size() - 1 : 0);
    // A row shows when its bottom lies below the view's top, that is when its offset is greater
    // than this value. With the view's top at 300 and the table scrolled down by 80, the rows
    // start at 252 and the limit is 12; of the offsets 0, 36, 72 the first above it is 36, the row
    // from 288 to 324.
    const float from = view_top - top - kTableRowHeight;
    std::size_t i = static_cast<std::size_t>(
        std::upper_bound(tops.begin(), tops.begin() + static_cast<std::ptrdiff_t>(n), from) - tops.begin());
    // Offsets only grow, so the first row that starts below the view ends the loop, and a long
    // table costs no more drawing than the rows in sight.
    for (; i < n && top + tops[i] <= view_bottom; ++i) {
        const model::Variable* v = rows[i];
        const float y = top + tops[i];
        const std::string_view group = variable_group(v->name);
        // Compared with the row before in the list, even when that one is scrolled away, so
        // headings do not depend on the scroll position. The first row compares with an empty
        // group and gets a heading only if it has a group.
        const std::string_view previous = i == 0 ? std::string_view() : variable_group(rows[i - 1]->name);
        if (group != previous && !group.empty())
            paint_text(ui, group, 11, FontFamily::semibold, origin.x + c.pin + 16,
                       y - kTableHeadingHeight / 2 + 2, t[7]);
        variable_row(c, vars, *v, {origin.x, y, origin.x + width, y + kTableRowHeight});
    }
    // Jumps to the end of the table whatever was drawn, because tops[n] is the offset after the
    // last row. This gives the scroll area its full height although most rows may have been
    // skipped.
    ui.move_to({origin.x, top + (n < tops.size() ? tops[n] : 0)});
    if (!c.read_only) {
        ui.allocate(width, 8);
        create_variable_button(c, origin.x + c.pin);
        ui.allocate(width, 12);
    }
}

void empty_state(AppState& app, Ui& ui, const model::Document& doc, VariablesWindowState& state, Rect area) {
    const auto& t = ui.tokens();
    // Leaves 16 on either side and stops at 320: an area 300 wide gives 268, one 600 wide gives
    // 320.
    const float width = std::min(area.width() - 32, 320.0f);
    const auto g =
        ui.text(tr("Variables store reusable values (colours, numbers, strings, booleans) with modes such "
                   "as Light and Dark."),
                11, FontFamily::proportional, width);
    const float x = area.x0 + (area.width() - width) / 2;
    const float y = area.y0 + 24;
    ui.painter().galley(g, {x + (width - g->width) / 2, y}, t[6]);
    const std::string_view label = tr("Create collection");
    const float bw = text_button_width(ui, label);
    const float bx = area.x0 + (area.width() - bw) / 2, by = y + g->height + 12;
    if (text_button_at(ui, key_id("vars_create_first"), {bx, by, bx + bw, by + kControlHeight}, label, true,
                       true)
            .clicked)
        create_collection(app, doc, state);
}

void variables_table(AppState& app, Ui& ui, const model::Document& doc, VariablesWindowState& state,
                     std::size_t index, const VariableSource& source, Rect area) {
    const auto& t = ui.tokens();
    // The selection changed while this frame was drawn: the next frame shows the table.
    if (!source_named(source, state.source)) {
        // The source index was settled before the column was drawn, so after a change there it
        // names the wrong source. A repaint is asked for because no further input may come to
        // cause the next frame.
        if (app.toolkit) app.toolkit->request_repaint(app.current_window);
        return;
    }
    // Without a collection there is nothing to tabulate, and the hint with its "Create collection"
    // button is drawn instead.
    const model::Collection* coll = state.collection ? source_collection(source, *state.collection) : nullptr;
    if (!coll) {
        empty_state(app, ui, doc, state, area);
        return;
    }
    const bool read_only = source.key.has_value();
    // Search row.
    const float sy = area.y0 + 8;
    const Rect field{area.x0 + 16, sy, area.x0 + 236, sy + 24};
    ui.painter().fill_rect(field, t[2], 5);
    const float fcy = (field.y0 + field.y1) / 2;
    paint_icon(ui.painter(), {field.x0 + 7, fcy - 6, field.x0 + 19, fcy + 6}, Icon::Search, t[9], ui.ppp());
    // The edit takes the field less 24 on the left for the icon and 4 elsewhere.
    boxed_text_edit(ui, {field.x0 + 16, field.y0, field.x1 + 4, field.y1}, key_id("vars_search"),
                    state.search, tr("Search"));
    // The table starts 40 below the top; a note pushes it down by its own row and 8 above and
    // below.
    float y = area.y0 + 40;
    // Note.
    const TableNote note = table_note(doc, source, *coll);
    if (note.kind != TableNoteKind::none) {
        float x = area.x0 + 16;
        y += 8;
        if (note.kind == TableNoteKind::library) {
            const std::string_view label = tr("Extend collection");
            const float bw = text_button_width(ui, label);
            const Response b = text_button_at(ui, key_id("vars_extend"), {x, y, x + bw, y + kControlHeight},
                                              label, false, true);
            if (b.hovered)
                ui.set_tooltip(
                    b.id,
                    tr("A collection of this file with these modes and variables: override their values "
                       "per mode and add variables of its own"));
            // This changes the state in mid-frame, but `source` and `coll` were taken before, so
            // the rest of the frame still draws the library's collection and the new one follows
            // in the next.
            if (b.clicked) extend_collection(app, state, *source.key, coll->id);
            x += bw + 8;
        }
        const std::string text =
            note.kind == TableNoteKind::library
                ? format_placeholders(tr("From the library \"{name}\": read-only"), {{"name", note.name}})
                : format_placeholders(tr("Extends \"{name}\": overridden values are marked"),
                                      {{"name", note.name}});
        paint_text(ui, text, 11, FontFamily::proportional, x, y + kControlHeight / 2, t[6], area.x1 - 16 - x);
        y += kControlHeight + 8;
    }
    // A reference into the cache, good until rows are asked for with another key. The offsets from
    // row_tops() belong to the latest call of rows(), so no other such call may come between this
    // one and table_body.
    const std::vector<const model::Variable*>& rows =
        window_cache().rows(index, coll->id, state.group, state.search);
    // Never narrower than the area. Three modes need 240 + 600 + 56 = 896, so a narrower area
    // scrolls across.
    const float width = table_width(area.width(), coll->modes.size());
    const Rect view = begin_scroll_area(ui, key_id("vars_table"), {area.x0, y, area.x1, area.y1}, true);
    const Point origin = ui.layout_cursor();
    TableContext c{app, ui, doc, state, source, *coll, read_only};
    // The state may name the variable by its name, while variable_row compares ids, so it is
    // turned into an id once for the whole table.
    if (state.details_variable)
        if (const model::Variable* d = model::variable_by_id_or_name(doc.variables, *state.details_variable))
            c.details_id = d->id;
    table_body(c, rows, window_cache().row_tops(), width, view.y0, view.y1, state.search);
    // Passes the table's full width, not the view's; that is what gives the area its range across.
    end_scroll_area(ui, origin, width);
}

void export_variables(AppState& app, std::string format) {
    const engine::DocumentTab* tab = active_tab(app);
    const std::string name = variables_export_name(
        tab && tab->document ? std::optional<std::string>(tab->document->name) : std::nullopt, format);
    // The callback runs after this function has returned, so it keeps its own copy of `format` and
    // takes the application from its argument. An empty list of paths is passed on as no path.
    request_file_dialog(app, DialogKind::save, tr("Export variables"), name, {format}, true,
                        [format](AppState& a, std::vector<std::string> paths) {
                            on_variables_export_path(
                                a, format,
                                paths.empty() ? std::nullopt : std::optional<std::string>(paths.front()));
                        });
}

void import_variables(AppState& app) {
    request_file_dialog(app, DialogKind::open_one, tr("Import variables"), "", {"json"}, true,
                        [](AppState& a, std::vector<std::string> paths) {
                            on_variables_import_file(
                                a, paths.empty() ? std::nullopt : std::optional<std::string>(paths.front()));
                        });
}

// The body; false when its Close button was pressed.
bool variables_window_body(AppState& app, Ui& ui, const model::Document& doc, VariablesWindowState& state,
                           std::span<const VariableSource> sources, std::size_t selected, Rect frame) {
    const auto& t = ui.tokens();
    const Rect header{frame.x0, frame.y0, frame.x1, frame.y0 + kHeaderHeight};
    const float cy = (header.y0 + header.y1) / 2;
    paint_text(ui, tr("Local variables"), 13, FontFamily::semibold, header.x0 + 16, cy, t[5]);
    // The 40 kept free on the right hold the Close button, which covers 34 to 10 from the edge.
    // Import is placed leftwards from here and Export left of it, 8 apart, as the label widths
    // depend on the language.
    float right = header.x1 - 40;
    {
        const std::string_view label = tr("Import…");
        const float bw = text_button_width(ui, label);
        const Response b =
            text_button_at(ui, key_id("vars_import"), {right - bw, header.y0 + 10, right, header.y1 - 10},
                           label, false, true);
        name_by_tooltip(ui, b.id, b, tr("Add or update collections from a variables JSON"));
        if (b.clicked) import_variables(app);
        right -= bw + 8;
    }
    {
        // Export never reaches further left than 280 from the header's right edge, so long labels
        // narrow this button. With the edge at 900 and `right` at 772, a label 80 wide starts at
        // 692, while one 200 wide would start at 572 and is held at 620.
        const std::string_view label = tr("Export…");
        const float bw = text_button_width(ui, label);
        const Response b =
            text_button_at(ui, key_id("vars_export"),
                           {std::max(right - bw, header.x1 - 280), header.y0 + 10, right, header.y1 - 10},
                           label, false, true);
        dropdown_popup(ui, key_id("vars_export"), b, 200, [&](Ui& menu) {
            if (menu_item(menu, key_id("vars_export_json"), tr("Variables JSON…"))) {
                export_variables(app, "json");
                close_popup();
            }
            if (menu_item(menu, key_id("vars_export_css"), tr("CSS custom properties…"))) {
                export_variables(app, "css");
                close_popup();
            }
        });
    }
    const float bx = header.x1 - 22;
    // The result is only returned at the end: the body is still drawn in full in this frame, and
    // the caller closes the window afterwards.
    const bool closed =
        icon_button(ui, key_id("vars_close"), {bx - 12, cy - 12, bx + 12, cy + 12}, Icon::Close, tr("Close"));
    ui.painter().fill_rect({header.x0, header.y1 - 1, header.x1, header.y1}, t[3], 0);
    // Keeps at least 160 below the header, so the column and the table have a workable height even
    // in a very low frame.
    const Rect body{frame.x0, header.y1, frame.x1, std::max(frame.y1, header.y1 + 160)};
    const VariablesSplit split = variables_window_split(body);
    ui.painter().fill_rect(split.divider, t[3], 0);
    ColumnContext column{app, ui, doc, state, sources, window_cache(), {}};
    // Comes before the table because a click here changes the group and selection the table is
    // about to read.
    collections_column(column, split.collections);
    if (selected < sources.size())
        variables_table(app, ui, doc, state, selected, sources[selected], split.table);
    return !closed;
}

// After the header's buttons, so a press on one of them stays theirs: the window's new top-left while
// it is dragged. The move shows from the next frame.
std::optional<Point> drag_by_header(Ui& ui, WidgetId id, Rect header) {
    // The header's place at the start of the drag is kept in the toolkit's memory under this id,
    // as the function has no state of its own between frames.
    const WidgetId start_id = child_id(id, "start");
    const Response r = ui.interact(id, header, Sense::drag, false);
    if (r.drag_started) ui.memory().set(start_id, Point{header.x0, header.y0});
    std::optional<Point> moved;
    // Measures from the start of the drag instead of adding up small steps, so holding the window
    // at the area's edge or rounding its place does not pile up. A header at (100, 50) pressed at
    // (150, 60) with the pointer now at (180, 55) gives (130, 45).
    if (r.dragged && r.pointer)
        if (const auto start = ui.memory().get<Point>(start_id))
            moved =
                Point{start->x + r.pointer->x - r.press_origin.x, start->y + r.pointer->y - r.press_origin.y};
    // Removed only after the position was computed, so the last frame of a drag can still use the
    // start.
    if (r.drag_stopped) ui.memory().remove<Point>(start_id);
    if (r.held || r.dragged)
        ui.set_cursor(ui_support::CursorKind::grabbing);
    else if (r.hovered)
        ui.set_cursor(ui_support::CursorKind::grab);
    return moved;
}

}  // namespace

// Only records the wish. The row that matches the target shows the field when it is next drawn,
// which for something just created is the next frame, once its row exists.
void begin_rename(VariablesWindowState& state, RenameTarget target) {
    state.rename_target = std::move(target);
    state.focus_rename = true;
}

std::optional<std::string> rename_cell(Ui& ui, VariablesWindowState& state, const RenameTarget& target,
                                       std::string_view current, Rect rect, float size) {
    // Reads the request for focus and clears it in one step, so the field takes the focus once and
    // not again in every frame.
    const bool begin = std::exchange(state.focus_rename, false);
    auto [text, editing] = rename_label(ui, rename_id(target), current, rect, size, begin);
    // The rename ends when a text is committed or the edit is left without one. The frame that
    // begins it is exempt, because the field may not yet count as being edited then and the target
    // would be dropped at once.
    if (text || (!editing && !begin)) state.rename_target.reset();
    return text;
}

void create_collection(AppState& app, const model::Document& doc, VariablesWindowState& state) {
    const Command cmd = create_collection_command(doc);
    const std::optional<json::Json> r = run_ui_command(app, cmd.id, cmd.params);
    // With no id in the result nothing is selected or renamed, and the state stays as it was.
    if (!r || !r->is_object() || !r->contains("id") || !(*r)["id"].is_string()) return;
    // The collection was made in this file, so the source goes back to it even if a library was
    // selected; its placeholder name then opens for editing.
    state.source.reset();
    state.collection = (*r)["id"].get<std::string>();
    begin_rename(state, RenameCollectionTarget{*state.collection});
}

// Draws one variable's value in one mode. An alias comes first whatever the type; then plain text
// for a library, or an editor by type for this file; last the buttons that appear while the
// pointer is over the cell.
void variable_cell(AppState& app, Ui& ui, const model::Variables& vars, bool read_only,
                   const model::Variable& variable, const model::Collection& collection,
                   std::string_view mode, Rect rect) {
    // A mode the variable has no value for leaves its cell empty, without buttons.
    const auto it = variable.values.find(std::string(mode));
    if (it == variable.values.end()) return;
    const model::VariableValue& value = it->second;
    const auto& t = ui.tokens();
    const WidgetId id = keyed_pair("var_cell", variable.id + "\n" + std::string(mode));
    const bool extends = collection.extends.has_value();
    const float end = value_area_end(rect.x1, extends);
    const float cy = (rect.y0 + rect.y1) / 2;
    bool hovered = false;
    // The pointer is tested by position, not through a response, so the buttons stay while it is
    // over the cell's own controls. The margins widen the 24-high cell by 6 above and below to the
    // full row height of 36. In a library this stays false, so its cells get no buttons.
    if (!read_only && ui.input().pointer_x && ui.input().pointer_y) {
        const float px = *ui.input().pointer_x, py = *ui.input().pointer_y;
        hovered = px >= rect.x0 - 4 && px < rect.x1 + 4 && py >= rect.y0 - 6 && py < rect.y1 + 6;
    }
    const bool overridden = variable.overrides.contains(std::string(mode));
    if (overridden) {
        const Rect bar{rect.x0 - 2, rect.y0 + 3, rect.x0, rect.y1 - 3};
        ui.painter().fill_rect(bar, t[31], 0);
        // The bar is 2 wide; the area that shows its tip is 6 wide, so it is easier to hit.
        const Response b =
            ui.interact(child_id(id, "override"), {bar.x0 - 2, bar.y0, bar.x1 + 2, bar.y1}, Sense::hover);
        if (b.hovered)
            ui.set_tooltip(b.id, tr("Overridden here (the collection it extends has another value)"));
        if (hovered) {
            // Left of the button at the cell's end: that one covers the last 22, this one 46 to 24
            // from the right edge, which leaves 2 between them.
            const float rx = rect.x1 - 11 - 24;
            if (icon_button(ui, child_id(id, "reset"), {rx - 11, cy - 11, rx + 11, cy + 11}, Icon::Reset,
                            tr("Reset to the inherited value")))
                run_ui_command(app, "variable.resetOverride",
                               json::Json{{"variable", variable.id}, {"mode", std::string(mode)}});
        }
    }
    // Sends the value for this one mode. `value` still refers to the old snapshot, so the rest of
    // this frame draws what was there before the command.
    const auto set = [&](json::Json v) {
        const Command cmd = set_variable_command(variable.id, mode, std::move(v));
        run_ui_command(app, cmd.id, cmd.params);
    };
    // Draws the swatch and, at the right end, the alpha as a whole percentage, then returns the
    // swatch's rectangle so that the hex field can start beside it. Alpha is clamped first: 0.5
    // reads "50%", 1.7 reads "100%".
    const auto swatch_at = [&](const model::Color& colour) {
        const Rect sw{rect.x0 + 13 - 7, cy - 7, rect.x0 + 13 + 7, cy + 7};
        model::Paint p;
        p.kind = model::SolidPaint{colour};
        paint_swatch(ui.painter(), sw, p, t[3], ui.ppp());
        paint_text_right(
            ui, std::to_string(static_cast<int>(std::lround(std::clamp(colour.a, 0.0f, 1.0f) * 100))) + "%",
            11, end - 8, cy, t[6]);
        return sw;
    };
    if (const auto* alias = std::get_if<model::AliasValue>(&value)) {
        const Rect chip{rect.x0 + 3, rect.y0 + 3, end - 3, rect.y1 - 3};
        const Response r = ui.interact(child_id(id, "alias"), chip, read_only ? Sense::hover : Sense::click);
        ui.painter().fill_rect(chip, r.hovered && !read_only ? t[11] : t[2], 4);
        paint_icon(ui.painter(), {chip.x0 + 5, cy - 6, chip.x0 + 17, cy + 6}, Icon::Variable, t[9], ui.ppp());
        // Looked up in the source's own variables. An alias whose target is gone shows "Missing
        // variable" in a fainter colour and can still be clicked to choose another.
        const std::optional<std::string> name = alias_target_name(vars, alias->value);
        paint_text(ui, name ? std::string_view(*name) : tr("Missing variable"), 11, FontFamily::proportional,
                   chip.x0 + 21, cy, name ? t[5] : t[7], chip.x1 - 4 - chip.x0 - 21);
        if (!read_only) {
            name_by_tooltip(ui, r.id, r, tr("Change alias"));
            // Only leaves a request in the toolkit's memory; show_variable_picker opens the picker
            // after the window is drawn. The cast to VariableTypeFilter needs both enums to give
            // each type the same number.
            if (r.clicked)
                request_variable_alias_picker(ui.memory(), variable.id, mode,
                                              static_cast<VariableTypeFilter>(variable.resolved_type),
                                              {rect.x0, rect.y1});
        }
    } else if (read_only) {
        if (const auto* c = std::get_if<model::ColorValue>(&value)) {
            swatch_at(c->value);
            // The width stops 44 before the end of the value area, which keeps the text clear of
            // the alpha percentage there.
            paint_text(ui, model::format_variable_value(value), 11, FontFamily::proportional, rect.x0 + 28,
                       cy, t[5], end - 44 - rect.x0 - 28);
        } else if (const auto* b = std::get_if<model::BooleanValue>(&value)) {
            paint_text(ui, tr(b->value ? "True" : "False"), 11, FontFamily::proportional, rect.x0 + 8, cy,
                       t[5]);
        } else {
            paint_text(ui, model::format_variable_value(value), 11, FontFamily::proportional, rect.x0 + 8, cy,
                       t[5], end - rect.x0 - 8);
        }
    } else if (const auto* c = std::get_if<model::ColorValue>(&value)) {
        const Rect sw = swatch_at(c->value);
        // The swatch opens the colour picker on this mode's value; the hex field edits it as text.
        const Response sr =
            ui.interact(child_id(id, "swatch"), {sw.x0 - 3, sw.y0 - 3, sw.x1 + 3, sw.y1 + 3}, Sense::click);
        name_by_tooltip(ui, sr.id, sr, tr("Edit colour"));
        // Stores what to pick for. The entry points draw the picker after the window, when
        // variable_color_picking says one is wanted.
        if (sr.clicked) app.color_picker_target = VariableColorTarget{variable.id, std::string(mode)};
        // The field shows six digits, without alpha. Typing six keeps the current alpha, typing
        // eight sets it too, and text that does not parse sends nothing, so the old colour stays.
        if (auto typed = inline_text_edit(ui, child_id(id, "hex"), model::color_to_hex6(c->value),
                                          {sw.x1 + 8, rect.y0 + 4, end - 44, rect.y1 - 4}, 11))
            if (auto hex = typed_colour_hex(*typed, c->value.a)) set(*hex);
    } else if (const auto* n = std::get_if<model::NumberValue>(&value)) {
        ui.move_to({rect.x0, cy - kControlHeight / 2});
        NumberFieldArgs a;
        a.value = n->value;
        // An infinite or NaN value is handed to the field as no value, so it shows empty rather
        // than as a number.
        a.has_value = std::isfinite(n->value);
        a.width = std::max(end - rect.x0, 40.0f);
        a.placeholder = std::string();
        const NumberFieldOutput out = number_field(ui, child_id(id, "number"), a);
        // Gives nothing in a frame without a change, and then no command is sent. A change goes
        // through live_edit_command together with the field's own report of it, unlike the other
        // types, which use `set`.
        if (const std::optional<FieldSet> s = absolute_change(out.change)) {
            const Command cmd = set_variable_command(variable.id, mode, json::json_f64(s->value));
            live_edit_command(app, cmd.id, cmd.params, *s, "Edit variable");
        }
    } else if (const auto* s = std::get_if<model::StringValue>(&value)) {
        if (auto typed = inline_text_field(ui, child_id(id, "text"), s->value,
                                           {rect.x0, cy - 12, end, cy + 12}, "", variable.name))
            set(*typed);
    } else if (const auto* b = std::get_if<model::BooleanValue>(&value)) {
        // The box is drawn from the stored value, so a click sends its opposite.
        ui.move_to({rect.x0 + 6, cy - kControlHeight / 2});
        if (checkbox_row(ui, child_id(id, "bool"), b->value, tr(b->value ? "True" : "False"),
                         end - rect.x0 - 12))
            set(!b->value);
    }
    if (!hovered) return;
    const float ex = rect.x1 - 11;
    const Rect end_button{ex - 11, cy - 11, ex + 11, cy + 11};
    // The same place holds one of two buttons: an alias can be detached, any other value can be
    // turned into an alias. Detaching writes the resolved value of this mode; when the alias does
    // not resolve there is no command and the click does nothing.
    if (std::holds_alternative<model::AliasValue>(value)) {
        if (icon_button(ui, child_id(id, "detach"), end_button, Icon::Detach, tr("Detach alias")))
            if (auto cmd = detach_alias_command(vars, variable, collection.id, mode))
                run_ui_command(app, cmd->id, cmd->params);
    } else if (icon_button(ui, child_id(id, "make_alias"), end_button, Icon::Variable, tr("Create alias"))) {
        request_variable_alias_picker(ui.memory(), variable.id, mode,
                                      static_cast<VariableTypeFilter>(variable.resolved_type),
                                      {rect.x0, rect.y1});
    }
}

void variable_details_body(AppState& app, Ui& ui, const model::Variable& variable, Colour label_colour) {
    const auto run = [&](const Command& c) { run_ui_command(app, c.id, c.params); };
    // Places a text field at the cursor but leaves taking up the space to the caller, hence the
    // allocation of one control's height after each use. The id contains the variable's id, so
    // text being typed for one variable does not turn up in another's field.
    const auto field = [&](std::string_view key, std::string_view current, std::string_view placeholder,
                           float x_offset, float width) -> std::optional<std::string> {
        const Point at = ui.layout_cursor();
        const Rect r{at.x + x_offset, at.y, at.x + x_offset + width, at.y + kControlHeight};
        auto out = inline_text_field(ui, keyed_pair(key, variable.id), current, r, placeholder, placeholder);
        return out;
    };
    label_galley(ui, tr("Name"), label_colour);
    if (auto t = field("var_detail_name", variable.name, "", 0, 260))
        run(variable_update_command(variable.id, "name", *t));
    ui.allocate(260, kControlHeight);
    ui.allocate(260, 6);
    label_galley(ui, tr("Description"), label_colour);
    if (auto t = field("var_detail_desc", variable.description, tr("What it's for"), 0, 260))
        run(variable_update_command(variable.id, "description", *t));
    ui.allocate(260, kControlHeight);
    ui.allocate(260, 6);
    if (checkbox_row(ui, keyed_pair("var_detail_hide", variable.id), variable.hidden_from_publishing,
                     tr("Hide from publishing"), 260))
        run(variable_update_command(variable.id, "hiddenFromPublishing", !variable.hidden_from_publishing));
    ui.allocate(260, 10);
    label_galley(ui, tr("Code syntax"), label_colour);
    // The label is translated for display, while the key goes into the command: "Web" on screen is
    // "WEB" in the data.
    for (const auto& [label, key] : kCodeSyntaxPlatforms) {
        const Point at = ui.layout_cursor();
        const auto g = ui.text(tr(label), 11);
        ui.painter().galley(g, {at.x, at.y + (kControlHeight - g->height) / 2}, ui.tokens()[5]);
        const Rect r{at.x + 60, at.y, at.x + 60 + 192, at.y + kControlHeight};
        if (auto t =
                inline_text_field(ui, keyed_pair("var_detail_code", std::string(key) + "\n" + variable.id),
                                  code_syntax_value(variable, key), r, tr(label), tr(label))) {
            const Command c = code_syntax_command(variable, key, *t);
            run(c);
        }
        ui.allocate(260, kControlHeight + 4);
    }
    const std::vector<ScopeRow> rows = scope_rows(variable);
    // A boolean has no scopes, so its window ends here. variable_details_height makes the same
    // cut, and both have to change together.
    if (rows.empty()) return;
    ui.allocate(260, 10);
    label_galley(ui, tr("Scoping: where pickers offer it"), label_colour);
    // Checked when the variable has no scope list, which allows everything. Unchecking sends an
    // empty list, which allows nothing; checking sends null and removes the list.
    if (checkbox_row(ui, keyed_pair("var_detail_all_scopes", variable.id), !variable.scopes.has_value(),
                     tr("All supported properties"), 260))
        run(all_scopes_command(variable));
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const Point at = ui.layout_cursor();
        // The scope boxes stand 16 in under "All supported properties", with their width cut from
        // 260 to 244 so the right edges match.
        ui.move_to({at.x + 16, at.y});
        if (checkbox_row(ui, keyed_pair("var_detail_scope", std::string(rows[i].name) + "\n" + variable.id),
                         rows[i].checked, tr(rows[i].label), 244))
            run(scope_toggle_command(variable, rows, i));
        // Takes back the 16 across but keeps the height the row has used; without this each box
        // would stand further right than the one above.
        ui.move_to({at.x, ui.layout_cursor().y});
    }
}

void close_variables_window(AppState& app) {
    app.variables_window.reset();
    // Lets go of the document snapshot and the libraries. Sources obtained for this frame are
    // emptied with it, so the entry points return right after calling this.
    window_cache() = {};
    // A variable's picker goes with the window.
    if (app.color_picker_target && std::holds_alternative<VariableColorTarget>(*app.color_picker_target))
        close_color_picker(app);
}

namespace {

// What the window reads in either place: the document, its sources and the settled source. None without
// a document, and a closed window lets go of the snapshot it kept.
struct WindowInputs {
    // Holding the snapshot keeps variables and collections alive while the frame is drawn, even
    // when a command gives the tab a new document.
    engine::Snapshot doc;
    std::vector<LoadedLibrary> libraries;
    // Points into window_cache(), so it lasts only until the cache is emptied or filled from
    // another snapshot.
    const std::vector<VariableSource>* sources = nullptr;
    std::size_t selected = 0;
};

// Brings the state in line with the document before anything is drawn: names of a source or
// collection that no longer exist are replaced here, so the body can rely on `selected`.
std::optional<WindowInputs> window_inputs(const AppState& app, VariablesWindowState& state) {
    const engine::DocumentTab* tab = active_tab(app);
    if (!tab || !tab->document) {
        window_cache() = {};
        return std::nullopt;
    }
    WindowInputs in;
    in.doc = tab->document;
    in.libraries = loaded_libraries(app.session.libraries, *in.doc);
    // While the snapshot and the libraries are the same as in the last frame this returns the kept
    // lists; otherwise it builds them again.
    in.sources = &window_cache().sources(in.doc, in.libraries);
    in.selected = settle_selection(state, *in.sources);
    return in;
}

}  // namespace

void show_variables_window(AppState& app, Ui& ui) {
    if (!app.variables_window) return;
    // Moved out for the drawing, so app.variables_window is empty until it is put back near the
    // end. Returning before then closes the window, which is what happens when no document is
    // open.
    VariablesWindowState state = std::move(*app.variables_window);
    app.variables_window.reset();
    const std::optional<WindowInputs> in = window_inputs(app, state);
    if (!in) return;
    const engine::Snapshot& doc = in->doc;
    const std::vector<VariableSource>& sources = *in->sources;
    const std::size_t selected = in->selected;

    const auto& t = ui.tokens();
    const Rect screen = ui.screen();
    const Rect frame = variables_window_frame(
        screen, state.place ? std::optional<Point>(Point{state.place->x, state.place->y}) : std::nullopt);
    // A shadow, painted first: it starts 2 lower than the frame and reaches 3 below it, and the
    // frame's fill covers the rest.
    ui.painter().fill_rect({frame.x0, frame.y0 + 2, frame.x1, frame.y1 + 3}, t[28], 10);
    ui.painter().fill_rect(frame, t[1], 8);
    ui.painter().stroke_rect(frame, t[3], 8, 1);
    ui.painter().push_clip(frame);
    const bool open = variables_window_body(app, ui, *doc, state, sources, selected, frame);
    ui.painter().pop_clip();
    if (!open) {
        close_variables_window(app);
        return;
    }

    const bool library = selected < sources.size() && sources[selected].key.has_value();
    // Settled after the body, so a variable chosen from a row's menu opens at once, and one just
    // deselected or belonging to a library opens nothing.
    if (const model::Variable* v = settle_details(state, *doc, library)) {
        constexpr float kDetailsWidth = 280, kOuter = kDetailsWidth + 2 * kDialogMargin;
        constexpr float kTitleBar = kDialogMargin + kDialogTitleHeight;
        const WidgetId id = key_id("variable_details"), place_id = child_id(id, "place");
        // Where it was last dragged, as the toolkit remembers a window; until then beside the window
        // when there is room, else at the screen's right edge below the header, where it hides the least
        // of the table.
        const std::optional<Point> dragged = ui.memory().get<Point>(place_id);
        // A dragged place wins and is brought back inside the screen each time, so a smaller
        // screen cannot strand the window. In the last case the left edge is held at the screen's
        // own, so on a narrow screen the overflow goes to the right.
        const Point at =
            dragged ? kept_in_area(screen, *dragged, kOuter, kTitleBar)
            : frame.x1 + 12 + kOuter <= screen.x1
                ? Point{frame.x1 + 12, frame.y0}
                : Point{std::max(screen.x0, screen.x1 - kOuter - 8), frame.y0 + kHeaderHeight + 8};
        // A toolkit window of its own in front: where it lies over the variables window, the pointer is
        // its own.
        ImGui::SetNextWindowPos(ImVec2(at.x, at.y));
        ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0, 0));
        // Auto-resizing takes the size from what is allocated inside. The frame is painted by
        // styled_window, so ImGui's own decoration and background are off, and nothing is written
        // to its settings file.
        const ImGuiWindowFlags flags = ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_AlwaysAutoResize |
                                       ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoBackground |
                                       ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoFocusOnAppearing;
        if (ImGui::Begin("variable_details_area", nullptr, flags)) {
            ui_support::keep_current_window_in_front();
            // The painter has to draw into this window's list, or the content would land behind it
            // in the variables window. With a painter of another kind the cast gives null and the
            // swap is left out.
            auto* window_painter = dynamic_cast<ui_support::DrawListPainter*>(&ui.painter());
            ImDrawList* outer =
                window_painter ? window_painter->swap_list(ImGui::GetWindowDrawList()) : nullptr;
            if (!styled_window(ui, id, tr("Edit variable"), at, kDetailsWidth,
                               [&](Ui& inner, float) { variable_details_body(app, inner, *v, t[6]); }))
                state.details_variable.reset();
            // Its bottom margin is the window's too.
            ui.allocate(kOuter, kDialogMargin);
            if (const auto moved =
                    drag_by_header(ui, child_id(id, "header"), {at.x, at.y, at.x + kOuter, at.y + kTitleBar}))
                ui.memory().set(place_id, *moved);
            // Gives the painter its former list back before the window ends; what is drawn
            // afterwards belongs to the window behind.
            if (window_painter) window_painter->swap_list(outer);
        }
        // ImGui wants End after Begin even when Begin returned false, so it stands outside the if,
        // as does the matching pop of the padding.
        ImGui::End();
        ImGui::PopStyleVar();
    }
    // Runs after the body, so presses on Import, Export and Close have already been taken. The
    // place is stored as dragged, and variables_window_frame keeps it inside the screen in the
    // next frame.
    if (const auto moved = drag_by_header(ui, key_id("vars_header"),
                                          {frame.x0, frame.y0, frame.x1, frame.y0 + kHeaderHeight}))
        state.place = WindowPlace{moved->x, moved->y};
    // From here the state belongs to the application again, with the selection, search, rename and
    // place as this frame left them. The pickers below get the whole application and so run after
    // this.
    app.variables_window = std::move(state);
    // The alias picker a cell asked for, above this window.
    show_variable_picker(app, ui);
    // A variable's colour is picked above the window, where the main window's picker would be hidden.
    if (variable_color_picking(app)) color_picker_window(app, ui, ui.screen().x1);
}

void local_variables_in_own_window(AppState& app, Ui& ui, Rect area) {
    if (!app.variables_window) return;
    // Same hand-over as in show_variables_window: both early returns below leave the application
    // without the state, which closes the window.
    VariablesWindowState state = std::move(*app.variables_window);
    app.variables_window.reset();
    const std::optional<WindowInputs> in = window_inputs(app, state);
    if (!in) return;
    const engine::Snapshot& doc = in->doc;
    const std::vector<VariableSource>& sources = *in->sources;
    const std::size_t selected = in->selected;
    // The area is the whole window here, so there is no shadow, rounded frame or dragging by the
    // header.
    ui.painter().fill_rect(area, ui.tokens()[1], 0);
    if (!variables_window_body(app, ui, *doc, state, sources, selected, area)) {
        close_variables_window(app);
        return;
    }
    // Settled here, so that the details window opens only for a variable it can show.
    const bool library = selected < sources.size() && sources[selected].key.has_value();
    (void)settle_details(state, *doc, library);
    // Must be back before the details window is drawn, because variable_details_in_own_window
    // reads the state from the application.
    app.variables_window = std::move(state);
    show_variable_picker(app, ui);
    if (variable_color_picking(app)) color_picker_window(app, ui, area.x1);
}

// Lets the window be sized before its content is drawn. A boolean has no scope part and takes 216;
// with four scopes it is 216 + 10 + 14 plus five control rows, the fifth being "All supported
// properties". A row added to variable_details_body has to be added here too.
float variable_details_height(const model::Variable& variable) {
    // As variable_details_body lays them out: two labelled fields, the publishing row and three
    // code-syntax rows; then the scoping label, "All supported properties" and one row per scope.
    constexpr float kFields = 216, kLabel = 14;
    const std::size_t scopes = scope_rows(variable).size();
    if (scopes == 0) return kFields;
    return kFields + 10 + kLabel + kControlHeight * static_cast<float>(scopes + 1);
}

void variable_details_in_own_window(AppState& app, Ui& ui, Rect area) {
    if (!app.variables_window) return;
    const engine::DocumentTab* tab = active_tab(app);
    if (!tab || !tab->document) return;
    // A copy of the snapshot and not a reference to the tab's, so `v` stays alive when a field
    // below runs a command that replaces the document.
    const engine::Snapshot doc = tab->document;
    // Used in place, not moved out, so the main window's state is untouched except for what
    // settle_details clears.
    VariablesWindowState& state = *app.variables_window;
    const model::Variable* v = settle_details(state, *doc, state.source.has_value());
    if (!v) return;
    const auto& t = ui.tokens();
    ui.painter().fill_rect(area, dialog_frame_fill(ui_support::theme_tokens(ui.memory())), 0);
    // The rows scroll when the window is lower than they are; the margins stay.
    const float width = std::max(0.0f, area.width() - 2 * kDialogMargin);
    // The cursor is placed at the margin and the indent keeps following lines there as well; the
    // indent is taken back after the rows.
    ui.move_to({area.x0 + kDialogMargin, area.y0 + kDialogMargin});
    ui.indent(kDialogMargin);
    dialog_scroll_area(ui, key_id("variable_details_rows"), width,
                       std::max(0.0f, area.height() - 2 * kDialogMargin),
                       [&](Ui& inner, float, Rect) { variable_details_body(app, inner, *v, t[6]); });
    ui.indent(-kDialogMargin);
}

}  // namespace brendosta::ui
