/*
 * Draws the style picker popup with its list, grid and edit page, the panel row that names the
 * style applied to a selection, and the section that lists a document's own styles. The picker's
 * widgets record what was clicked or hovered in one Slot, and style_picker_popup acts on it once
 * its window has ended. The open picker is a request in app.style_picker, taken out at the start
 * of each draw and stored back unless the picker closes. The row and the section run their
 * commands directly and open the picker through a new request.
 */
#include "ui/panels/styles/styles_draw.h"

#include <algorithm>
#include <functional>

#include <imgui.h>
#include <imgui_internal.h>

#include "model/text_format.h"
#include "text/font_queries.h"
#include "ui-support/draw_list_painter.h"
#include "ui/canvas/text_preview.h"
#include "ui/i18n/lookup.h"
#include "ui/panels/color_picker/color_picker_draw.h"
#include "ui/panels/color_picker/color_picker_model.h"
#include "ui/panels/font_picker/font_picker_draw.h"
#include "ui/panels/font_picker/font_previews.h"
#include "ui/panels/styles/style_picker_actions.h"
#include "ui/panels/text_style_edits.h"
#include "ui/panels/variables_bind/variable_binding.h"
#include "ui/panels/variables_bind/variable_picker_draw.h"
#include "ui/widgets/control_rows.h"
#include "ui/widgets/focus_nodes.h"
#include "ui/widgets/number_field.h"
#include "ui/widgets/panel_controls.h"
#include "ui/widgets/popover_anchors.h"
#include "ui/widgets/reorder_list.h"
#include "ui/widgets/swatches.h"
#include "ui/widgets/text_editor.h"
#include "ui/widgets/text_fields.h"
#include "ui/widgets/translate.h"
#include "ui/widgets/widgets.h"
#include "ui/widgets/wrapped_text.h"

namespace brendosta::ui {
namespace {

using ui_support::Colour;
using ui_support::key_id;
using ui_support::keyed_number;
using ui_support::keyed_pair;
using ui_support::Point;
using ui_support::Rect;
using ui_support::Response;
using ui_support::Sense;
using ui_support::Ui;
using ui_support::WidgetId;

// Width of the picker's content in points. Rows are allocated at this width and
// field_variable_control works back from it to find a row's left edge, so a row of another width
// would break that.
constexpr float kBody = 240;
// The largest "Ag" of an applied text style's row, so the sample keeps to the place of the kind's icon.
constexpr double kRowSampleSize = 13;

// The frame's action slot: the last control that fired wins, and the hovered style; beside it the
// budget of font samples rendered this frame.
struct Slot {
    StylePickerAction action;
    std::optional<StyleRef> hovered;
    int previews = kPreviewsPerFrame;
    // Handed on with each sample. style_picker_popup sets it to ask the toolkit, if there is one,
    // for another frame of the current window.
    std::function<void()> repaint;
};

// Passes the shared budget and repaint callback of the slot along, so the samples of list rows,
// grid tiles and the text card all draw on the same allowance in a frame.
float sample(Ui& ui, Slot& slot, const model::TextStyle& style, std::string_view text, double max_size,
             float x, float y, float max_width, float max_height) {
    return text_style_sample(ui, style, text, max_size, x, y, max_width, max_height, slot.previews,
                             slot.repaint);
}

// Vertical space has to be allocated by hand, because style_picker_popup sets the item spacing to
// zero.
void gap(Ui& ui, float h) {
    ui.allocate(kBody, h);
}

// The widget id comes from the tip, so two buttons with the same tip must not be drawn in one
// frame. Rows keep to this by showing their button just while the pointer is over them. The icon
// is inset by 5 on each side: a 24-point square leaves 14 for it.
bool picker_button(Ui& ui, Rect r, Icon icon, std::string_view tip) {
    const Response resp = ui.interact(keyed_pair("style_picker_btn", tip), r, Sense::click);
    if (resp.hovered) ui.painter().fill_rect(r, ui.tokens()[31], 5);
    paint_icon(ui.painter(), {r.x0 + 5, r.y0 + 5, r.x1 - 5, r.y1 - 5}, icon, ui.tokens()[30], ui.ppp());
    name_by_tooltip(ui, resp.id, resp, tip);
    return resp.clicked;
}

void caption(Ui& ui, std::string_view text) {
    const auto g = ui.text(text, 10);
    const Rect r = ui.allocate(kBody, g->height + 6);
    ui.painter().galley(g, {r.x0 + 2, r.y0 + 3}, ui.tokens()[32]);
}

// A paint style is shown by its last paint, the one that properties lists first; a style without
// paints gets a default-constructed paint. Other kinds have no swatch and are told apart by icon,
// with effects as the fallback.
void style_thumbnail(Ui& ui, Rect r, const model::Style& s) {
    if (const auto* p = std::get_if<model::StylePaint>(&s.kind)) {
        const model::Paint paint = p->paints.empty() ? model::Paint{} : p->paints.back();
        paint_swatch(ui.painter(), r, paint, ui.tokens()[3], ui.ppp());
        return;
    }
    const Icon icon = std::holds_alternative<model::StyleGrid>(s.kind)   ? Icon::LayoutGrid
                      : std::holds_alternative<model::StyleText>(s.kind) ? Icon::Text
                                                                         : Icon::Effects;
    paint_icon(ui.painter(), r, icon, ui.tokens()[30], ui.ppp());
}

// The style must hold text: std::get throws for any other kind, so callers test the kind first.
std::string text_tooltip(const model::Style& s) {
    const auto& t = std::get<model::StyleText>(s.kind).style;
    return s.name + "\n" + t.font_family + " " + t.font_style + " · " + text_style_summary(t);
}

// Shared by list rows and grid tiles. A menu request is tested before the click and opens the edit
// page for the document's own styles; on a library style it is used up without an action, so it
// does not apply the style by accident.
void item_response(const Response& r, const StyleRef& ref, bool own, Slot& slot) {
    if (r.hovered) slot.hovered = ref;
    if (r.wants_menu()) {
        if (own) slot.action = PickEdit{ref.id};
    } else if (r.clicked) {
        slot.action = PickApply{ref};
    }
}

// Draws one style as a row: sample or thumbnail with the name at the left, and at the right end a
// slot shared by the edit button and the check mark. The row's own click is handled last, after
// the button had its chance to take it.
void list_row(Ui& ui, const model::Style& s, const StyleRef& ref, bool own, bool current,
              StylePickerKind kind, Slot& slot) {
    const auto& t = ui.tokens();
    const bool text = std::holds_alternative<model::StyleText>(s.kind);
    const float h = kind == StylePickerKind::text ? 32 : 26;
    const Rect r = ui.allocate(kBody, h);
    const Response resp = ui.interact(keyed_pair("style_picker_row", ref.id), r, Sense::click);
    ImGui::SetItemAllowOverlap();  // for the "Edit style" button at its end
    record_node(
        ui.memory(), resp.id,
        AccessNode{
            AccessRole::menu_item, s.name, {}, {}, {}, r, current ? std::optional(true) : std::nullopt});
    // The pointer is tested against the row's rectangle instead of using resp.hovered, because the
    // edit button on top takes the hover from the row. With resp.hovered the button would vanish
    // as soon as the pointer reached it.
    const auto& in = ui.input();
    const bool over = in.pointer_x && in.pointer_y && r.contains({*in.pointer_x, *in.pointer_y});
    if (over) ui.painter().fill_rect(r, t[31], 5);
    const float cy = (r.y0 + r.y1) / 2;
    const std::string leaf = style_leaf_name(s.name);
    if (text) {
        // The summary is measured first since it is aligned to the right, ending 29 points before
        // the row's edge to leave the end slot free. The sample then gets what remains.
        const auto summary = ui.text(text_style_summary(std::get<model::StyleText>(s.kind).style), 10);
        ui.painter().galley(summary, {r.x1 - 29 - summary->width, cy - summary->height / 2},
                            over ? t[30] : t[32]);
        // 8 points are the left margin and 37 cover the end slot and spacing. In a 240-point row
        // with a summary 60 wide, the sample may use 240 - 8 - 37 - 60 = 135.
        const float room = r.width() - 8 - 37 - summary->width;
        sample(ui, slot, std::get<model::StyleText>(s.kind).style, leaf, 16, r.x0 + 8, cy, room, h - 4);
    } else {
        style_thumbnail(ui, {r.x0 + 5, cy - 7, r.x0 + 19, cy + 7}, s);
        // The name starts at 26, after the 14-point thumbnail, and is cut at 176 so that it ends
        // at 202 of 240, before the variable icon and the end slot.
        const auto name = ui.text(elide_text_to_width(ui, leaf, kUiFontSize, 176), kUiFontSize);
        ui.painter().galley(name, {r.x0 + 26, cy - name->height / 2}, t[30]);
    }
    if (!s.bound.empty())
        paint_icon(ui.painter(), {r.x1 - 35 - 5.5f, cy - 5.5f, r.x1 - 35 + 5.5f, cy + 5.5f}, Icon::Variable,
                   t[32], ui.ppp());
    // A 22-point square centred 14 points from the right edge, so it spans from 25 to 3 points
    // before that edge.
    const Rect end{r.x1 - 14 - 11, cy - 11, r.x1 - 14 + 11, cy + 11};
    // While the pointer is over one of the document's own styles, the edit button replaces the
    // check mark, as both use the same square. Library styles get no button.
    if (over && own) {
        if (picker_button(ui, end, Icon::Adjust, tr("Edit style"))) {
            // Returning here skips item_response, so a click on the button cannot also apply the
            // style.
            slot.action = PickEdit{ref.id};
            return;
        }
    } else if (current) {
        paint_icon(ui.painter(), {end.x0 + 5, end.y0 + 5, end.x0 + 17, end.y0 + 17}, Icon::Check, t[30],
                   ui.ppp());
    }
    // One tooltip at most, by priority: the description, then the font details of a text style,
    // then the note on variables for another kind of style that has bindings.
    if (resp.hovered) {
        if (!s.description.empty())
            ui.set_tooltip(resp.id, s.description);
        else if (text)
            ui.set_tooltip(resp.id, text_tooltip(s));
        else if (!s.bound.empty())
            ui.set_tooltip(
                resp.id,
                s.name + "\n" + std::string(tr("Uses variables: each layer shows them in its own mode")));
    }
    item_response(resp, ref, own, slot);
}

// Lays the folder's styles out in rows of tiles. Text styles get a tile with an "Ag" sample,
// paints a swatch that fills the tile; clicks and hovers go through item_response as in the list.
void grid_folder(Ui& ui, const StyleFolder& folder, const std::optional<std::string>& library,
                 const std::optional<StyleRef>& current, Slot& slot) {
    const auto& t = ui.tokens();
    // The first style decides the tile size for the whole folder, so the folder must not be empty
    // and its styles should be of one kind.
    const bool text = std::holds_alternative<model::StyleText>(folder.styles.front()->kind);
    const GridLayout g = grid_layout(text);
    gap(ui, 4);
    // Each pass is one row and g.columns must be above zero for the loop to advance. With 5
    // columns and 7 styles the rows start at 0 and 5, and the second stops at min(7, 10) = 7.
    for (std::size_t start = 0; start < folder.styles.size(); start += g.columns) {
        const Rect row = ui.allocate(kBody, g.height);
        for (std::size_t i = start; i < std::min(folder.styles.size(), start + g.columns); ++i) {
            const model::Style& s = *folder.styles[i];
            // Tiles start 4 points in and are 6 apart: at a width of 40 they would begin at 4, 50
            // and 96.
            const float x = row.x0 + 4 + static_cast<float>(i - start) * (g.width + 6);
            const Rect tile{x, row.y0, x + g.width, row.y0 + g.height};
            const StyleRef ref{s.id, library};
            const Response r = ui.interact(keyed_pair("style_picker_tile", s.id), tile, Sense::click);
            if (const auto* ts = std::get_if<model::StyleText>(&s.kind)) {
                ui.painter().fill_rect(tile, r.hovered ? t[31] : Colour{255, 255, 255, 14}, 5);
                // Centred by the width "Ag" has in the interface font, so the tiles' samples line up.
                const float ag = ui.text("Ag", 18)->width;
                const float sx = (tile.x0 + tile.x1 - ag) / 2;
                // The sample may not run past the tile: its width is the smaller of the tile less
                // 6 and the distance from its start to 3 points before the right edge.
                sample(ui, slot, ts->style, "Ag", 24, sx, (tile.y0 + tile.y1) / 2,
                       std::min(g.width - 6, tile.x1 - 3 - sx), g.height - 4);
                name_by_tooltip(ui, r.id, r, text_tooltip(s));
            } else {
                style_thumbnail(ui, tile, s);
                name_by_tooltip(ui, r.id, r, s.name);
            }
            if (current && *current == ref)
                ui.painter().stroke_rect({tile.x0 - 2, tile.y0 - 2, tile.x1 + 2, tile.y1 + 2}, kFocusColour,
                                         5, 2);
            else if (r.hovered && !text)
                ui.painter().stroke_rect(tile, t[30], 4, 1);
            // A tile without a library key belongs to the open document, which is what allows
            // editing it from the menu.
            item_response(r, ref, !library, slot);
        }
        gap(ui, 2);
    }
}

// One captioned block of the list. Without a library key it holds the document's own styles. The
// style pointers are borrowed from the document or the library's document, so a group must not
// outlive the draw that built it.
struct ListGroup {
    std::optional<std::string> library;
    std::string name;
    std::vector<const model::Style*> styles;
};

// Draws the groups, each split into folders, and after them the colour variables when a fill or
// stroke is being picked. Groups arrive already filtered by the search; the variables are filtered
// here with the same query.
void picker_list(AppState& app, Ui& ui, const StylePickerRequest& req, const model::Document& doc,
                 std::span<const ListGroup> groups, const std::optional<StyleRef>& current, Slot& slot) {
    const std::string query = picker_query(req.search);
    const bool grid = shows_grid(req.kind, app.styles_as_grid);
    // The message for an empty list does not end the function: colour variables may still match
    // and are drawn below it.
    const bool any =
        std::any_of(groups.begin(), groups.end(), [](const ListGroup& g) { return !g.styles.empty(); });
    if (!any) {
        const auto g =
            ui.text(tr(empty_list_text(doc, req.kind)), 10, ui_support::FontFamily::proportional, kBody);
        const Rect r = ui.allocate(kBody, g->height + 8);
        ui.painter().galley(g, {r.x0 + 2, r.y0 + 4}, ui.tokens()[32]);
    }
    for (const ListGroup& group : groups) {
        // A library group gets its name as a caption. The document's own group is skipped when
        // empty, and is captioned only if another group stands beside it, since a single list
        // needs no heading.
        if (group.library) {
            gap(ui, 6);
            caption(ui, group.name);
        } else if (group.styles.empty()) {
            continue;
        } else if (groups.size() > 1) {
            caption(ui, tr("This file"));
        }
        for (const StyleFolder& folder : style_folders(group.styles)) {
            bool collapsed = false;
            if (!folder.path.empty()) {
                // Built from the library and the path together, so that folders of the same path
                // in different groups can be collapsed on their own.
                const std::string key = folder_key(group.library, folder.path);
                // A search opens every folder, as a match inside a collapsed one would otherwise
                // stay hidden. The stored state is left alone and counts again once the query is
                // empty.
                collapsed = query.empty() && app.collapsed_style_groups.contains(key);
                const Rect r = ui.allocate(kBody, 26);
                const Response h = ui.interact(keyed_pair("style_folder", key), r, Sense::click);
                AccessNode folder_node{AccessRole::button, folder_header_text(folder.path), {}, {}, {}, r};
                // Tells accessibility clients whether the folder is open, as the chevron does for
                // the eye.
                folder_node.expanded = !collapsed;
                record_node(ui.memory(), h.id, std::move(folder_node));
                if (h.hovered) ui.painter().fill_rect(r, ui.tokens()[31], 5);
                const float cy = (r.y0 + r.y1) / 2;
                paint_icon(ui.painter(), {r.x0 + 5, cy - 5, r.x0 + 15, cy + 5},
                           collapsed ? Icon::ChevronRight : Icon::Chevron, ui.tokens()[32], ui.ppp());
                const auto label = ui.text(
                    elide_text_to_width(ui, folder_header_text(folder.path), kUiFontSize, 214), kUiFontSize);
                ui.painter().galley(label, {r.x0 + 22, cy - label->height / 2}, ui.tokens()[32]);
                // During a search the header does not react, because the folder is shown open
                // whatever its stored state and a toggle would have no visible effect until later.
                if (h.clicked && query.empty()) slot.action = PickToggleGroup{key};
            }
            if (collapsed) continue;
            if (grid) {
                grid_folder(ui, folder, group.library, current, slot);
                continue;
            }
            for (const model::Style* s : folder.styles) {
                const StyleRef ref{s->id, group.library};
                // Styles from a library are passed as not own, which takes the edit button and the
                // menu's edit action from them.
                list_row(ui, *s, ref, !group.library, current && *current == ref, req.kind, slot);
            }
        }
    }
    if (req.kind != StylePickerKind::fill && req.kind != StylePickerKind::stroke) return;
    // Gathered before drawing, so that neither the heading nor the caption of a collection appears
    // without a matching variable below it.
    std::vector<std::pair<const model::Collection*, std::vector<const model::Variable*>>> colour_groups;
    for (const model::Collection& c : doc.variables.collections) {
        std::vector<const model::Variable*> vars;
        // The variables keep their document order within a collection; those of other types, such
        // as numbers, cannot be a paint and are left out.
        for (const model::Variable& v : doc.variables.variables)
            if (v.collection == c.id && v.resolved_type == model::VariableType::color &&
                name_matches_query(v.name, query))
                vars.push_back(&v);
        if (!vars.empty()) colour_groups.emplace_back(&c, std::move(vars));
    }
    if (colour_groups.empty()) return;
    gap(ui, 6);
    caption(ui, tr("Color variables"));
    for (const auto& [collection, vars] : colour_groups) {
        caption(ui, collection->name);
        for (const model::Variable* v : vars)
            if (variable_picker_row(ui, doc, *v, kBody)) slot.action = PickApplyVariable{v->id, std::nullopt};
    }
}

// Describes a paint by its colour or kind and its opacity as a percentage: an opacity of 0.5 gives
// "50%". A paint that is neither solid, gradient nor image is labelled as a pattern.
std::string paint_row_text(const model::Paint& p) {
    const std::string opacity = model::display_number(static_cast<double>(p.opacity) * 100) + "%";
    if (const auto* s = model::paint_if<model::SolidPaint>(&p.kind))
        return model::color_to_hex6(s->color) + "  " + opacity;
    if (const auto* g = model::paint_if<model::Gradient>(&p.kind)) {
        // Indexed by the gradient's kind, so the names must stay in the order of that enum, and a
        // further kind needs a further name.
        static constexpr std::array<std::string_view, 4> kKinds = {
            i18n::tr_key("Linear"), i18n::tr_key("Radial"), i18n::tr_key("Angular"), i18n::tr_key("Diamond")};
        return std::string(tr(kKinds[static_cast<std::size_t>(g->kind)])) + "  " + opacity;
    }
    if (model::paint_is<model::ImagePaint>(p.kind)) return std::string(tr("Image")) + "  " + opacity;
    return std::string(tr("Pattern")) + "  " + opacity;
}

std::string_view effect_row_text(const model::Effect& e) {
    // Indexed by the position of the alternative in the effect's variant. The names must follow
    // that order, and properties relies on the same positions to choose which field can be bound.
    static constexpr std::array<std::string_view, 7> kNames = {
        i18n::tr_key("Drop shadow"), i18n::tr_key("Inner shadow"),
        i18n::tr_key("Layer blur"),  i18n::tr_key("Background blur"),
        i18n::tr_key("Noise"),       i18n::tr_key("Texture"),
        i18n::tr_key("Glass")};
    return tr(kNames[e.kind.index()]);
}

// Columns and rows are told apart by how many there are, while the remaining kind is described by
// its cell size.
std::string grid_row_text(const model::LayoutGrid& g) {
    switch (g.kind) {
        case model::GridKind::columns:
            return tr_format("Columns {count}", {{"count", std::to_string(g.count)}});
        case model::GridKind::rows:
            return tr_format("Rows {count}", {{"count", std::to_string(g.count)}});
        default:
            return tr_format("Grid {size}", {{"size", model::display_number(g.size)}});
    }
}

// A detail row: swatch or kind icon and text; only rows with a paint react to clicks.
bool detail_row(Ui& ui, WidgetId id, std::string_view label, const model::Paint* paint, Icon icon) {
    const auto& t = ui.tokens();
    const Rect r = ui.allocate(kBody, 26);
    const Response resp = ui.interact(id, r, paint ? Sense::click : Sense::hover, paint != nullptr);
    // The variable control drawn over its right end takes the pointer from it.
    ImGui::SetItemAllowOverlap();
    if (paint && resp.hovered) ui.painter().fill_rect(r, t[31], 5);
    const float cy = (r.y0 + r.y1) / 2;
    const Rect box{r.x0 + 5, cy - 7, r.x0 + 19, cy + 7};
    if (paint)
        paint_swatch(ui.painter(), box, *paint, t[3], ui.ppp());
    else
        paint_icon(ui.painter(), box, icon, t[30], ui.ppp());
    const auto g = ui.text(label, kUiFontSize);
    ui.painter().galley(g, {r.x0 + 26, cy - g->height / 2}, t[30]);
    return paint && resp.clicked;
}

// Over the right end of the detail row just laid out: the chip of the variable bound to a field of the
// style (a click detaches it), else, while the pointer is over the row, the button that opens the
// variable picker below the row for that field. True when the pointer is over the chip or the button's
// place, so the row leaves the click to it.
bool field_variable_control(Ui& ui, const model::Document& doc, const model::Style& s,
                            const std::string& field, bool number, Slot& slot) {
    // Rebuilds the row from the bottom right corner of the last item: 240 points to the left and
    // 26 up. This holds only directly after detail_row, and the 26 must match the height used
    // there.
    const ImVec2 max = ImGui::GetItemRectMax();
    const Rect row{max.x - kBody, max.y - 26, max.x, max.y};
    // Bindings are keyed by a field path such as "fills/0/color"; the value is the id or name of a
    // variable.
    const auto it = s.bound.find(field);
    if (it == s.bound.end()) {
        const float cx = row.x1 - 13, cy = (row.y0 + row.y1) / 2;
        const Rect button{cx - 10, cy - 10, cx + 10, cy + 10};
        // The rectangle is tested directly because the button lies over the row and would take the
        // hover from its response, which would make the button flicker.
        if (!ImGui::IsMouseHoveringRect(ImVec2(row.x0, row.y0), ImVec2(row.x1, row.y1))) return false;
        if (picker_button(ui, button, Icon::Variable, tr("Apply variable")))
            request_style_field_picker(ui.memory(), s.id, field,
                                       number ? VariableTypeFilter::number : VariableTypeFilter::color,
                                       {row.x0, row.y1});
        return ImGui::IsMouseHoveringRect(ImVec2(button.x0, button.y0), ImVec2(button.x1, button.y1));
    }
    const auto& t = ui.tokens();
    // If the variable cannot be found, the stored reference itself is shown, so the binding stays
    // visible and can still be detached.
    const model::Variable* v = model::variable_by_id_or_name(doc.variables, it->second);
    const std::string name = v ? v->name : it->second;
    const std::string shown = elide_text_to_width(ui, style_leaf_name(name), 10, 90);
    const auto g = ui.text(shown, 10);
    // Text width plus 22: 18 points at the left for the icon and 4 at the right. A name 50 wide
    // gives a chip of 72, from 76 to 4 points before the row's edge, and 18 high.
    const Rect chip{row.x1 - 4 - g->width - 22, row.y1 - 4 - 18, row.x1 - 4, row.y1 - 4};
    const Response r = ui.interact(keyed_pair("style_binding", s.id + "/" + field), chip, Sense::click);
    ui.painter().fill_rect(chip, r.hovered ? t[31] : t[29], 4);
    // The outline takes 40% of the token's colour in all four channels, alpha included. Adding 0.5
    // rounds to the nearest value instead of cutting off: 204 gives 81.6, which becomes 82.
    const Colour outline = t[32];
    ui.painter().stroke_rect(chip,
                             Colour{static_cast<std::uint8_t>(outline.r * 0.4f + 0.5f),
                                    static_cast<std::uint8_t>(outline.g * 0.4f + 0.5f),
                                    static_cast<std::uint8_t>(outline.b * 0.4f + 0.5f),
                                    static_cast<std::uint8_t>(outline.a * 0.4f + 0.5f)},
                             4, 1);
    const float cy = (chip.y0 + chip.y1) / 2;
    paint_icon(ui.painter(), {chip.x0 + 3.5f, cy - 5.5f, chip.x0 + 14.5f, cy + 5.5f}, Icon::Variable, t[32],
               ui.ppp());
    ui.painter().galley(g, {chip.x0 + 18, cy - g->height / 2}, t[30]);
    if (r.hovered)
        ui.set_tooltip(r.id, tr_format("Bound to {name}. Click to detach the variable.", {{"name", name}}));
    if (r.clicked) slot.action = PickUnbindField{s.id, field};
    // Tells the caller that the pointer is over the chip, so that detaching a variable does not
    // also open the colour editor of the paint below.
    return r.hovered;
}

// Shows a sample and a summary above the editable font fields. Each control copies the current
// style, changes one property through its edit function and stores PickUpdateText only if the copy
// differs, so choosing the present value again causes no update.
void text_card(AppState& app, Ui& ui, const model::Style& s, Slot& slot) {
    (void)app;
    const auto& t = ui.tokens();
    const model::TextStyle& ts = std::get<model::StyleText>(s.kind).style;
    const Rect card = ui.allocate(kBody, 40);
    ui.painter().fill_rect(card, Colour{255, 255, 255, 14}, 5);
    sample(ui, slot, ts, "Ag", 28, card.x0 + 10, (card.y0 + card.y1) / 2, 60, card.height() - 4);
    const auto summary = ui.text(ts.font_family + " " + ts.font_style + "\n" + text_style_summary(ts), 10.5f,
                                 ui_support::FontFamily::proportional, 160);
    ui.painter().galley(summary, {card.x0 + 72, (card.y0 + card.y1 - summary->height) / 2}, t[32]);
    gap(ui, 6);
    const Rect family = ui.allocate(kBody, 24);
    const Response fr = dropdown_field_at(ui, keyed_pair("ts_family", s.id), family, ts.font_family);
    name_by_tooltip(ui, fr.id, fr, tr("Font"));
    // The lambda runs inside this call, so it may capture the local references. The list of
    // families is fetched in it and not on every draw of the closed field.
    dropdown_popup(ui, keyed_pair("ts_family_popup", s.id), fr, 260, [&](Ui& menu) {
        const std::vector<std::string> families = text::list_font_families();
        const FontPickerResult res = font_picker(menu, families, 252, ts.font_family, fr.clicked);
        if (!res.picked) return;
        // The whole text style is edited on a copy because the font edit may have to adjust more
        // than the family name, and the action carries the complete result.
        model::TextStyle next = ts;
        set_font_family_edit(*res.picked, next);
        if (!(next == ts)) slot.action = PickUpdateText{s.id, next};
        ImGui::CloseCurrentPopup();
    });
    gap(ui, 6);
    // Two fields side by side with 8 points between them: (240 - 8) / 2 = 116 each, the second
    // starting at 124.
    const float w = (kBody - 8) / 2;
    const Rect row1 = ui.allocate(kBody, 24);
    const Response st = dropdown_field_at(ui, keyed_pair("ts_style", s.id),
                                          {row1.x0, row1.y0, row1.x0 + w, row1.y1}, ts.font_style);
    name_by_tooltip(ui, st.id, st, tr("Font style"));
    dropdown_popup(
        ui, keyed_pair("ts_style_popup", s.id), st, 200,
        [&](Ui& menu) {
            // Lists the styles of the family now in use. The current one carries a check mark and
            // the others spaces of their own, so the labels stay roughly aligned.
            for (const std::string& style : text::family_styles(ts.font_family)) {
                const std::string label = (style == ts.font_style ? "\u2713 " : "   ") + style;
                if (!menu_item(menu, keyed_pair("ts_style_item", style), label)) continue;
                model::TextStyle next = ts;
                set_font_style_edit(style, next);
                if (!(next == ts)) slot.action = PickUpdateText{s.id, next};
                ImGui::CloseCurrentPopup();
            }
        },
        320);
    // number_field is given a width but no position, so the cursor is moved to the right half of
    // the row that was already allocated.
    ImGui::SetCursorScreenPos(ImVec2(row1.x0 + w + 8, row1.y0));
    NumberFieldArgs size_args;
    size_args.label = LabelText{std::string(tr("Size"))};
    size_args.value = ts.font_size;
    size_args.width = w;
    size_args.placeholder = std::string();
    const NumberFieldOutput out = number_field(ui, keyed_pair("ts_size", s.id), size_args);
    // The size changes once, when a typed value is committed or a drag ends.
    if (const auto* set = std::get_if<FieldSet>(&out.change);
        set && (!set->from_drag || set->drag_finished)) {
        model::TextStyle next = ts;
        set_font_size_edit(set->value, next);
        if (!(next == ts)) slot.action = PickUpdateText{s.id, next};
    }
    // Brings the cursor back to the left edge, 6 points below the row, as the number field left it
    // in the right half. Without this the next row would start at the wrong place.
    ImGui::SetCursorScreenPos(ImVec2(row1.x0, row1.y1 + 6));
    const Rect row2 = ui.allocate(kBody, 24);
    // Text that cannot be parsed as a line height is dropped and the style keeps its value. The
    // letter spacing below works the same way.
    if (auto text =
            inline_text_field(ui, keyed_pair("ts_lh", s.id), model::format_line_height(ts.line_height),
                              {row2.x0, row2.y0, row2.x0 + w, row2.y1}, tr("Line height"), tr("Line height")))
        if (auto lh = parse_style_line_height(*text)) {
            model::TextStyle next = ts;
            set_line_height_edit(*lh, next);
            if (!(next == ts)) slot.action = PickUpdateText{s.id, next};
        }
    if (auto text = inline_text_field(
            ui, keyed_pair("ts_ls", s.id), model::format_letter_spacing(ts.letter_spacing),
            {row2.x0 + w + 8, row2.y0, row2.x1, row2.y1}, tr("Letter spacing"), tr("Letter spacing")))
        if (auto ls = parse_style_letter_spacing(*text)) {
            model::TextStyle next = ts;
            set_letter_spacing_edit(*ls, next);
            if (!(next == ts)) slot.action = PickUpdateText{s.id, next};
        }
}

// Lists what the style is made of. Each field_variable_control call directly follows the
// detail_row it belongs to, as it finds its row through the last ImGui item.
void properties(AppState& app, Ui& ui, const model::Document& doc, const model::Style& s, Slot& slot) {
    if (const auto* p = std::get_if<model::StylePaint>(&s.kind)) {
        if (p->paints.empty()) {
            caption(ui, tr("No paints"));
            return;
        }
        // Runs backwards, so the last paint comes first. Testing before the decrement lets an
        // unsigned index end at 0: three paints give 2, 1, 0. The index stays the position in
        // storage, which the binding path and PickEditPaint need.
        for (std::size_t k = p->paints.size(); k-- > 0;) {
            const model::Paint& paint = p->paints[k];
            const bool clicked =
                detail_row(ui, keyed_number("style_paint_row", k), paint_row_text(paint), &paint, Icon::Fill);
            // Bindings are offered for solid paints alone, as the path ends in a single colour.
            // When the pointer is over the chip or button, the row gives up its click.
            bool chip = false;
            if (model::paint_is<model::SolidPaint>(paint.kind))
                chip =
                    field_variable_control(ui, doc, s, "fills/" + std::to_string(k) + "/color", false, slot);
            if (clicked && !chip) slot.action = PickEditPaint{s.id, k};
        }
    } else if (const auto* e = std::get_if<model::StyleEffect>(&s.kind)) {
        for (std::size_t k = e->effects.size(); k-- > 0;) {
            detail_row(ui, keyed_number("style_effect_row", k), effect_row_text(e->effects[k]), nullptr,
                       Icon::Sun);
            // The position in the effect variant, in the order of effect_row_text: 0 and 1 are the
            // shadows, with a colour to bind, 2 and 3 the blurs, with a radius. The other effects
            // get a row without a control.
            const std::size_t kind = e->effects[k].kind.index();
            if (kind <= 1)
                field_variable_control(ui, doc, s, "effects/" + std::to_string(k) + "/color", false, slot);
            if (kind == 2 || kind == 3)
                field_variable_control(ui, doc, s, "effects/" + std::to_string(k) + "/radius", true, slot);
        }
    } else if (const auto* g = std::get_if<model::StyleGrid>(&s.kind)) {
        // Unlike paints and effects, grids are listed in their stored order.
        for (std::size_t k = 0; k < g->grids.size(); ++k) {
            detail_row(ui, keyed_number("style_grid_row", k), grid_row_text(g->grids[k]), nullptr,
                       Icon::LayoutGrid);
            field_variable_control(ui, doc, s, "layoutGrids/" + std::to_string(k) + "/size", true, slot);
        }
    } else {
        text_card(app, ui, s, slot);
    }
}

// Moves x past the button so that the next call continues the row. A label 60 wide at x = 0 makes
// a button of 80, and the next one starts at 88.
Response action_button(Ui& ui, float& x, float y, WidgetId id, std::string_view label) {
    const auto& t = ui.tokens();
    const auto g = ui.text(label, kUiFontSize);
    const Rect r{x, y, x + g->width + 20, y + 24};
    x = r.x1 + 8;
    const Response resp = ui.interact(id, r, Sense::click);
    if (resp.hovered) ui.painter().fill_rect(r, t[31], 5);
    ui.painter().stroke_rect(r, t[32], 5, 1);
    ui.painter().galley(g, {(r.x0 + r.x1 - g->width) / 2, (r.y0 + r.y1 - g->height) / 2}, t[30]);
    return resp;
}

// Two rows of 11-point text. Out of focus the description is wrapped to those rows and cut with "…";
// a press in it or the focus gives the multi-line editor, which scrolls longer texts.
void description_field(Ui& ui, WidgetId id, std::string& text) {
    constexpr float kSize = 11;
    // Measured from the font instead of being fixed, so the box keeps room for two lines whatever
    // the font's line height is; the extra 8 points are 4 above and 4 below.
    const float line = ui.text("Ag", kSize)->height;
    const Rect box = ui.allocate(kBody, 2 * line + 8);
    ui.painter().fill_rect(box, ui.tokens()[12], kFieldRadius);
    const Rect inner{box.x0 + 8, box.y0 + 4, box.x1 - 8, box.y1 - 4};
    // The press is read from the raw input so that the editor is already drawn in the frame of the
    // press and can place the cursor from it. Waiting for the focus would lose that first click.
    const auto& in = ui.input();
    const bool pressed_in =
        in.pressed[0] && in.pointer_x && in.pointer_y && box.contains({*in.pointer_x, *in.pointer_y});
    if (ui.focused() == id || pressed_in) {
        text_editor(ui, id, text, inner, kSize, true);
        return;
    }
    const Response r = ui.interact(id, inner, Sense::hover);
    if (r.hovered) ui.set_cursor(ui_support::CursorKind::text);
    const auto g = ui.text(elide_wrapped_text(ui, text, kSize, inner.width(), 2), kSize,
                           ui_support::FontFamily::proportional, inner.width());
    // Clips to the box, so text that turns out taller than the two lines does not paint over what
    // follows.
    ui.painter().push_clip(box);
    ui.painter().galley(g, {inner.x0, inner.y0}, ui.tokens()[5]);
    ui.painter().pop_clip();
}

// req.edit must be set; picker_body checks this. The name and description are typed into that
// working copy and reach the document through save_style_edit, while the properties act through
// the slot and take effect at once.
void edit_page(AppState& app, Ui& ui, StylePickerRequest& req, const model::Document& doc, Slot& slot) {
    StyleEdit& edit = *req.edit;
    const model::Style* found = find_style(doc, edit.id);
    // The style may have gone since the page was opened, for example when it was deleted. The page
    // then draws nothing and asks to go back to the list.
    if (!found) {
        slot.action = PickBack{};
        return;
    }
    // A copy, so the widgets below read one unchanging style for the whole draw.
    const model::Style s = *found;
    const auto& t = ui.tokens();
    const Rect head = ui.allocate(kBody, 24);
    if (picker_button(ui, {head.x0, head.y0, head.x0 + 24, head.y1}, Icon::ChevronLeft, tr("Back to styles")))
        slot.action = PickBack{};
    const auto title = ui.text(tr("Edit style"), kUiFontSize, ui_support::FontFamily::semibold);
    ui.painter().galley(title, {head.x0 + 30, (head.y0 + head.y1 - title->height) / 2}, t[30]);
    gap(ui, 6);
    caption(ui, tr("Name"));
    const WidgetId name_id = keyed_pair("style_edit_name", s.id);
    const Rect name = ui.allocate(kBody, 24);
    ui.painter().fill_rect(name, t[12], kFieldRadius);
    boxed_text_edit(ui, name, name_id, edit.name, "");
    // Done once when the page opens: the flag is cleared, since repeating it would take the focus
    // back and select the name again on every frame.
    if (req.focus_name) {
        ui.request_focus(name_id);
        select_all_in_text_field(ui, name_id, edit.name);
        req.focus_name = false;
    }
    gap(ui, 6);
    caption(ui, tr("Description"));
    description_field(ui, keyed_pair("style_edit_description", s.id), edit.description);
    gap(ui, 8);
    caption(ui, tr("Properties"));
    properties(app, ui, doc, s, slot);
    gap(ui, 8);
    const Rect row = ui.allocate(kBody, 24);
    float x = row.x0;
    // Needs a layer to read from, so the button is left out when nothing is selected and Delete
    // moves to the start of the row.
    if (!req.ids.empty()) {
        const Response r =
            action_button(ui, x, row.y0, key_id("style_redefine"), tr("Update from selection"));
        name_by_tooltip(ui, r.id, r, tr("Take the values from the first selected layer"));
        if (r.clicked) slot.action = PickRedefine{s.id};
    }
    const Response d = action_button(ui, x, row.y0, key_id("style_delete"), tr("Delete"));
    name_by_tooltip(ui, d.id, d, tr("Delete the style (layers keep their values)"));
    if (d.clicked) slot.action = PickDelete{s.id};
}

// Draws either the edit page or the list page with its header buttons, search box and scrolling
// list. The list page collects matching styles into groups first, then hands them to picker_list.
void picker_body(AppState& app, Ui& ui, StylePickerRequest& req, const model::Document& doc, Slot& slot) {
    // An item without height that gives the auto-sized window its width: 240 plus the 8 points of
    // padding on each side make 256.
    ImGui::Dummy(ImVec2(kBody, 0));
    if (req.edit) {
        edit_page(app, ui, req, doc, slot);
        return;
    }
    const auto& t = ui.tokens();
    // The range being edited matters for text styles only; for other kinds no range is passed and
    // the layers themselves decide.
    const StyleRowState state =
        common_applied_style(doc, req.ids, req.kind,
                             req.kind == StylePickerKind::text ? edited_text_selection(app) : std::nullopt);
    // Stays empty when the selection has no style or several, so no entry is marked as the current
    // one.
    std::optional<StyleRef> current;
    if (const auto* shared = std::get_if<SharedStyle>(&state)) current = StyleRef{shared->id, std::nullopt};
    const Rect head = ui.allocate(kBody, 24);
    const auto title = ui.text(tr(style_kind_title(req.kind)), kUiFontSize, ui_support::FontFamily::semibold);
    ui.painter().galley(title, {head.x0 + 2, (head.y0 + head.y1 - title->height) / 2}, t[30]);
    float right = head.x1;
    // Hands out header squares from right to left, and each call uses one up: the first covers 216
    // to 240, the next 190 to 214. Buttons that are not shown must not call it, or they would
    // leave a hole.
    const auto slot_rect = [&] {
        const Rect r{right - 24, head.y0, right, head.y1};
        right -= 26;
        return r;
    };
    if (picker_button(
            ui, slot_rect(), Icon::Plus,
            tr(req.kind == StylePickerKind::text ? "Create style from the selected text" : "Create style")))
        slot.action = PickCreate{};
    // The state is tested first, so without a style neither the button nor its square is used and
    // the view button moves up. Mixed styles can be detached too.
    if (!std::holds_alternative<NoStyle>(state) &&
        picker_button(ui, slot_rect(), Icon::Detach, tr("Detach style")))
        slot.action = PickDetach{};
    if (req.kind == StylePickerKind::fill || req.kind == StylePickerKind::stroke ||
        req.kind == StylePickerKind::text) {
        const bool grid = app.styles_as_grid;
        if (picker_button(ui, slot_rect(), grid ? Icon::ViewList : Icon::ViewGrid,
                          tr(grid ? "Show as list" : "Show as grid")))
            slot.action = PickToggleView{};
    }
    gap(ui, 4);
    const WidgetId search_id = key_id("style_picker_search");
    search_box(ui, search_id, req.search, kBody, tr("Search"));
    // Whenever nothing has the focus, the search box takes it, so typing filters the list without
    // a click.
    if (!ui.focused()) ui.request_focus(search_id);
    gap(ui, 4);
    const std::string query = picker_query(req.search);
    std::vector<ListGroup> groups;
    ListGroup own;
    // Styles that are copies of a library's are left out here, so they are not offered as the
    // document's own.
    for (const model::Style& s : doc.styles)
        if (style_matches_kind(s, req.kind) && !is_library_copy(doc, s.id) &&
            name_matches_query(s.name, query))
            own.styles.push_back(&s);
    // Added even when it is empty, so the document's group comes first; picker_list skips it if
    // there is nothing to show. Libraries join only with at least one match.
    groups.push_back(std::move(own));
    for (const LoadedLibrary& l : loaded_libraries(app.session.libraries, doc)) {
        // A library without a loaded document has no styles to offer and is passed over.
        if (!l.library || !l.library->document) continue;
        ListGroup g{l.key, l.name, {}};
        for (const model::Style& s : l.library->document->styles)
            if (style_matches_kind(s, req.kind) && name_matches_query(s.name, query)) g.styles.push_back(&s);
        if (!g.styles.empty()) groups.push_back(std::move(g));
    }
    // At most 320 high; a shorter list takes the height its content had last frame.
    const WidgetId height_id = key_id("style_picker_scroll_height");
    // The height has to be known before the content is laid out, so the one stored last frame is
    // used, or 200 on the first.
    const float shown = ui.memory().get<float>(height_id).value_or(200);
    ImGui::BeginChild(static_cast<ImGuiID>(ui_support::imgui_id(key_id("style_picker_scroll"))),
                      ImVec2(kBody, shown), false, ImGuiWindowFlags_NoBackground);
    const ImVec2 origin = ImGui::GetWindowPos();
    // The child window has its own draw list, but this painter still draws into the picker's, so
    // the child's clipping does not reach it. Without this clip, scrolled rows would paint over
    // the header.
    ui.painter().push_clip({origin.x, origin.y, origin.x + kBody, origin.y + shown});
    picker_list(app, ui, req, doc, groups, current, slot);
    // Read before EndChild, while the cursor is still in the child. It counts from the top of the
    // content, scrolled part included, and so gives the full height of the list.
    const float content = ImGui::GetCursorPosY();
    ui.painter().pop_clip();
    ImGui::EndChild();
    // Content of 100 gives a list of 100 on the next frame; 500 is held at 320 and scrolls. The
    // lower bound of 24 keeps an empty list from collapsing.
    const float wanted = std::clamp(content, 24.0f, 320.0f);
    ui.memory().set(height_id, wanted);
    // The list takes its new height on the next frame.
    if (wanted != shown && app.toolkit) app.toolkit->request_repaint(app.current_window);
}

}  // namespace

// Draws the open picker for one frame, then decides in this order: whether to close, whether to
// preview a hovered text style, which action to run, and whether to keep the request. Leaving
// before the last step closes the picker, because the request was taken out of the app at the
// start.
void style_picker_popup(AppState& app, Ui& ui, Rect window) {
    if (!app.style_picker) return;
    // Moved out so that an action can store a new request in app.style_picker without it being
    // mistaken for this one.
    StylePickerRequest req = std::move(*app.style_picker);
    app.style_picker.reset();
    const engine::DocumentTab* tab = active_tab(app);
    if (!tab || !tab->document) return;
    const engine::Snapshot doc = tab->document;
    // The picker belongs to the selection it was opened for. Once that changes, the typed name and
    // description are saved and the picker closes.
    if (tab->selection != req.ids) {
        save_style_edit(app, req);
        return;
    }
    // Read before drawing and used twice: to place the picker beside the colour picker, and later
    // to recognise presses inside that one.
    const std::optional<Rect> colour_rect = color_picker_rect(ui.memory());
    // The window's height is known only after it is laid out, so the placement uses last frame's,
    // or 390 the first time.
    const PopupPlacement at = style_picker_position(
        window.y0, window.x1, window.y1, static_cast<float>(app.right_width), colour_rect.has_value(),
        req.anchor_y, req.anchor_x, colour_rect ? std::optional<float>(colour_rect->x0) : std::nullopt,
        ui.memory().get<float>(key_id("style_picker_height")).value_or(390));
    ImGui::SetNextWindowPos(ImVec2(at.x, at.y));
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(8, 8));
    // With zero spacing, allocated rows follow each other without gaps and the fixed heights in
    // the body add up exactly.
    ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(0, 0));
    const ImGuiWindowFlags flags = ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_AlwaysAutoResize |
                                   ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoBackground |
                                   ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoFocusOnAppearing;
    Slot slot;
    slot.repaint = [&app] {
        if (app.toolkit) app.toolkit->request_repaint(app.current_window);
    };
    Rect frame{};
    if (ImGui::Begin("style_picker_area", nullptr, flags)) {
        ui_support::keep_current_window_in_front();
        // Points the painter at this window's draw list, so that its shapes are layered with the
        // picker, and restores the previous list afterwards. Leaving it swapped would send the
        // rest of the panel's drawing into the popup.
        auto* window_painter = dynamic_cast<ui_support::DrawListPainter*>(&ui.painter());
        ImDrawList* outer = window_painter ? window_painter->swap_list(ImGui::GetWindowDrawList()) : nullptr;
        const ImVec2 p = ImGui::GetWindowPos(), s = ImGui::GetWindowSize();
        frame = {p.x, p.y, p.x + s.x, p.y + s.y};
        ui.memory().set(key_id("style_picker_height"), s.y);
        // Where its opener was clicked.
        if (req.anchor_x)
            note_popover_anchor(ui.memory(),
                                {*req.anchor_x - 6, req.anchor_y + 6, *req.anchor_x + 6, req.anchor_y + 18});
        ui.painter().push_clip(frame);
        ui.painter().fill_rect(frame, ui.tokens()[29], 10);
        picker_body(app, ui, req, *doc, slot);
        ui.painter().stroke_rect(frame, Colour{0, 0, 0, 40}, 10, 1);
        ui.painter().pop_clip();
        if (window_painter) window_painter->swap_list(outer);
    }
    // ImGui needs End after Begin even when Begin returns false, and the two style variables
    // pushed above must both be popped.
    ImGui::End();
    ImGui::PopStyleVar(2);

    bool close = ui.key_pressed("Escape");
    const auto& in = ui.input();
    const bool popup_open = ImGui::IsPopupOpen(0u, ImGuiPopupFlags_AnyPopupId);
    const bool variable_picker = variable_picker_request_get(ui.memory()).has_value();
    // While a dropdown or the variable picker is open, neither Escape nor a press outside closes
    // this picker; the else branch also cancels an Escape already noted, so the inner popup goes
    // first.
    if (!popup_open && !variable_picker) {
        for (std::size_t b = 0; b < in.pressed.size(); ++b) {
            if (!in.pressed[b] || !in.pointer_x || !in.pointer_y) continue;
            const Point at_pointer{*in.pointer_x, *in.pointer_y};
            // A press inside the picker's own frame is normal use. One elsewhere closes the picker
            // unless the colour picker below claims it.
            if (frame.contains(at_pointer)) continue;
            // The colour picker editing one of this picker's style paints belongs with it.
            const bool editing_style =
                app.color_picker_target && std::holds_alternative<StylePaintTarget>(*app.color_picker_target);
            if (editing_style && colour_rect && colour_rect->contains(at_pointer)) continue;
            close = true;
        }
    } else {
        close = false;
    }
    // Hovering previews a text style on the selection with the same command that applying it would
    // use. This is skipped when the picker closes or an action fired, so the preview does not
    // compete with it.
    if (!close && std::holds_alternative<std::monostate>(slot.action) && slot.hovered &&
        req.kind == StylePickerKind::text) {
        const Command c = style_apply_command(*slot.hovered, req.ids, req.kind);
        preview_text_style(app, c.id, c.params);
    }
    // Runs even if the picker is already closing, so a click made in the same frame is not lost. A
    // true result closes the picker as well.
    if (!std::holds_alternative<std::monostate>(slot.action) &&
        run_style_picker_action(app, req, slot.action))
        close = true;
    if (close) {
        save_style_edit(app, req);
        // The colour picker is closed along with the style picker when it edits a paint of a
        // style; one opened for something else stays.
        if (app.color_picker_target && std::holds_alternative<StylePaintTarget>(*app.color_picker_target))
            close_color_picker(app);
        return;
    }
    // A request stored by something else this frame wins.
    if (!app.style_picker) app.style_picker = std::move(req);
}

// Shows the style shared by the layers as a row with a detach button, and opens the picker on a
// click. Without a style nothing is drawn or allocated; differing styles get a "Mixed" row for
// text only.
void style_row(AppState& app, Ui& ui, const model::Document& doc, std::span<const NodeId> ids,
               StylePickerKind kind) {
    const StyleRowState state = common_applied_style(
        doc, ids, kind, kind == StylePickerKind::text ? edited_text_selection(app) : std::nullopt);
    if (std::holds_alternative<NoStyle>(state)) return;
    const bool mixed = std::holds_alternative<MixedStyles>(state);
    if (mixed && kind != StylePickerKind::text) return;
    const auto& t = ui.tokens();
    std::string label;
    const model::TextStyle* sampled = nullptr;
    if (mixed) {
        label = tr("Mixed");
    } else {
        // The layers can refer to a style that the document no longer has. The row then still
        // appears, under a substitute label, so the reference can be detached or replaced.
        const model::Style* s = find_style(doc, std::get<SharedStyle>(state).id);
        label = s ? s->name : std::string(tr("Missing style"));
        if (s)
            if (const auto* text = std::get_if<model::StyleText>(&s->kind)) sampled = &text->style;
    }
    const Rect row = ui.allocate(ui.available_width(), 32);
    const Rect content{row.x0 + 16, row.y0 + 4, row.x1 - 16, row.y1 - 4};
    // The 32 points taken off hold the detach button: 8 of spacing and 24 of width. A content
    // width of 248 leaves 216 for the area, with the button from 224 to 248. The area never gets
    // narrower than 40.
    const float w = std::max(content.width() - 32, 40.0f);
    const Rect area{content.x0, content.y0, content.x0 + w, content.y1};
    // Indexed by the kind, so the table must follow that enum. The string serves both to keep the
    // widget ids of the rows apart and as the "which" parameter of the detach command.
    const std::string_view which = kStyleKindWhich[static_cast<std::size_t>(kind)];
    const Response r = ui.interact(keyed_pair("style_row", which), area, Sense::click);
    if (r.hovered) ui.painter().fill_rect(area, t[10], 5);
    const float cy = (area.y0 + area.y1) / 2;
    // A text style shows "Ag" in its own family and weight where the icon would be, cut to the 21 points
    // before the label; the icon stays while the sample is being rendered or when it cannot be drawn.
    std::optional<float> sample;
    if (sampled) {
        // Only the size is changed, on a copy, so the sample keeps the family and weight of the
        // style.
        model::TextStyle small = *sampled;
        small.font_size = sample_font_size(sampled->font_size, kRowSampleSize);
        // The row has a budget of its own, separate from the one the picker's samples share.
        int budget = kPreviewsPerFrame;
        sample =
            paint_font_preview(ui, small, "Ag", area.x0 + 3, cy, 21, area.height() - 4, t[8], budget, [&app] {
                if (app.toolkit) app.toolkit->request_repaint(app.current_window);
            });
    }
    if (!sample || *sample <= 0)
        paint_icon(ui.painter(), {area.x0 + 5, cy - 7, area.x0 + 19, cy + 7},
                   kind == StylePickerKind::text ? Icon::Text : Icon::Styles, t[8], ui.ppp());
    // The label starts at 26, after the icon, and may take w - 32, which leaves 6 points free at
    // its end.
    const auto g = ui.text(elide_text_to_width(ui, label, kUiFontSize, w - 32), kUiFontSize);
    ui.painter().galley(g, {area.x0 + 26, cy - g->height / 2}, mixed ? t[6] : t[5]);
    if (r.hovered)
        ui.set_tooltip(r.id, mixed ? tr("The selection uses several text styles: click to apply one")
                                   : tr("Change style"));
    const Rect detach{area.x1 + 8, content.y0, area.x1 + 32, content.y1};
    if (icon_button(ui, keyed_pair("style_row_detach", which), detach, Icon::Detach,
                    mixed ? tr("Detach styles") : tr("Detach style"))) {
        json::Json params = json::Json::object();
        params["ids"] = ids_json(ids);
        params["which"] = std::string(which);
        run_ui_command(app, "style.detach", std::move(params));
    }
    if (r.clicked) {
        const auto& in = ui.input();
        // Opens level with the click, 12 points above the pointer, or at a height of 140 if the
        // pointer's position is unknown.
        open_style_picker(app, ids, kind, in.pointer_y ? *in.pointer_y - 12 : 140, in.pointer_x);
    }
}

namespace {

// The order of the sections in the panel. kLocalHeadings is read with the same index, so both
// arrays have to be changed together.
constexpr std::array<StylePickerKind, 4> kLocalKinds = {StylePickerKind::text, StylePickerKind::fill,
                                                        StylePickerKind::effect, StylePickerKind::grid};
constexpr std::array<std::string_view, 4> kLocalHeadings = {
    i18n::tr_key("Text styles"), i18n::tr_key("Color styles"), i18n::tr_key("Effect styles"),
    i18n::tr_key("Grid styles")};

// Opens the popup when the opener asks for its menu, then draws it on each frame while it stays
// open. The body runs inside this call and not at all while the menu is closed, so callers can
// capture locals by reference.
bool context_menu(Ui& ui, WidgetId id, const Response& opener, const std::function<void(Ui&)>& body) {
    const ImGuiID iid = ui_support::imgui_id(id);
    if (opener.wants_menu()) ImGui::OpenPopupEx(iid, ImGuiPopupFlags_None);
    if (!ImGui::IsPopupOpen(iid, ImGuiPopupFlags_None)) return false;
    ImGui::SetNextWindowSizeConstraints(ImVec2(160, 0), ImVec2(240, 100000.0f));
    painted_popup(ui, iid, body);
    return true;
}

}  // namespace

// Lists the document's styles by kind and folder, with renaming, menus and dragging. Widgets only
// note a command or an edit request; both are carried out after the loops, which hold pointers
// into the document. One command runs per frame, and a later one replaces an earlier.
void local_styles_section(AppState& app, Ui& ui, const model::Document& doc) {
    const auto& t = ui.tokens();
    std::optional<Command> pending;
    std::optional<std::pair<StylePickerKind, std::string>> edit_request;
    // The memory entry under this id holds the name of the folder being renamed, so one rename can
    // be in progress at a time.
    const WidgetId rename_id = key_id("local_style_folder_rename");
    for (std::size_t k = 0; k < kLocalKinds.size(); ++k) {
        const StylePickerKind kind = kLocalKinds[k];
        const std::vector<LocalStyleGroup> groups = local_style_groups(doc, kind);
        if (groups.empty()) continue;
        {
            const Rect h = ui.allocate(ui.available_width(), 24);
            const auto g = ui.text(tr(kLocalHeadings[k]), kUiFontSize);
            ui.painter().galley(g, {h.x0 + 16, (h.y0 + h.y1 - g->height) / 2}, t[6]);
        }
        const std::string_view which = kStyleKindWhich[static_cast<std::size_t>(kind)];
        ReorderList drag = begin_reorder_list(ui, keyed_pair("local_styles", which), false);
        // The styles in the order they are drawn, across all folders of this kind. A row's index
        // here is its drag key, so each row has to be added exactly once and in drawing order.
        std::vector<const model::Style*> order;
        for (const LocalStyleGroup& group : groups) {
            const float indent = group.folder.empty() ? 0 : 12;
            if (!group.folder.empty()) {
                const Rect row = ui.allocate(ui.available_width(), 24);
                const Response r =
                    ui.interact(keyed_pair("local_style_folder", group.folder), row, Sense::click);
                const Rect label{row.x0 + 16, row.y0, row.x1 - 16, row.y1};
                const std::optional<std::string> renaming = ui.memory().get<std::string>(rename_id);
                if (renaming && *renaming == group.folder) {
                    // Both a new name and an ended edit without one leave the rename mode; only
                    // the former issues a command.
                    const auto [text, ended] = rename_label(ui, ui_support::child_id(rename_id, group.folder),
                                                            group.folder, label, kUiFontSize, true);
                    if (text)
                        pending = Command{"style.renameFolder",
                                          json::Json{{"folder", group.folder}, {"name", *text}}};
                    if (text || ended) ui.memory().remove<std::string>(rename_id);
                } else {
                    const auto g = ui.text(elide_text_to_width(ui, group.folder, kUiFontSize, label.width()),
                                           kUiFontSize);
                    ui.painter().galley(g, {label.x0, (row.y0 + row.y1 - g->height) / 2}, t[5]);
                    name_by_tooltip(ui, r.id, r, group.folder);
                }
                context_menu(ui, keyed_pair("local_folder_menu", group.folder), r, [&](Ui& u) {
                    if (menu_item(u, key_id("local_folder_rename_item"), tr("Rename folder"))) {
                        // Just switches the mode: the label of this frame is already drawn, and
                        // the text field replaces it on the next one.
                        u.memory().set(rename_id, group.folder);
                        ImGui::CloseCurrentPopup();
                    }
                });
            }
            for (const model::Style* s : group.styles) {
                const std::size_t index = order.size();
                order.push_back(s);
                const Rect row = ui.allocate(ui.available_width(), 28);
                const Response r = ui.interact(keyed_pair("local_style_row", s->id), row, Sense::click);
                if (r.hovered) ui.painter().fill_rect(row, t[10], 0);
                const float cx = row.x0 + 16 + indent, cy = (row.y0 + row.y1) / 2;
                // The offsets cancel out so that the 16-point thumbnail starts at the row's left
                // margin of 16 plus the indent. Inside a folder that is 28 to 44.
                const Rect thumb{cx - 8 + 8, cy - 8, cx + 8 + 8, cy + 8};
                if (const auto* p = std::get_if<model::StylePaint>(&s->kind)) {
                    paint_swatch(ui.painter(), thumb, p->paints.empty() ? model::Paint{} : p->paints.back(),
                                 t[3], ui.ppp());
                } else {
                    const Icon icon = kind == StylePickerKind::text   ? Icon::Text
                                      : kind == StylePickerKind::grid ? Icon::LayoutGrid
                                                                      : Icon::Effects;
                    paint_icon(ui.painter(), thumb, icon, t[8], ui.ppp());
                }
                // The right limit for the name. For text styles it moves left of the summary: with
                // one 60 wide, it lies 16 + 60 + 8 = 84 points before the row's edge.
                float name_right = row.x1 - 16;
                if (const auto* ts = std::get_if<model::StyleText>(&s->kind)) {
                    const auto sum = ui.text(text_style_summary(ts->style), 10);
                    ui.painter().galley(sum, {row.x1 - 16 - sum->width, cy - sum->height / 2}, t[6]);
                    name_right = row.x1 - 16 - sum->width - 8;
                }
                const float name_x = thumb.x1 + 8;
                const auto g = ui.text(
                    elide_text_to_width(ui, style_leaf_name(s->name), kUiFontSize, name_right - name_x),
                    kUiFontSize);
                ui.painter().galley(g, {name_x, cy - g->height / 2}, t[5]);
                if (r.hovered)
                    ui.set_tooltip(r.id, s->description.empty() ? s->name : s->name + "\n" + s->description);
                // A click on a row opens the edit page, the same as the menu item; it does not
                // apply the style to the selection.
                if (r.clicked) edit_request = std::pair{kind, s->id};
                context_menu(ui, keyed_pair("local_style_menu", s->id), r, [&](Ui& u) {
                    if (menu_item(u, key_id("local_style_edit"), tr("Edit style"))) {
                        edit_request = std::pair{kind, s->id};
                        ImGui::CloseCurrentPopup();
                    }
                    if (menu_item(u, key_id("local_style_duplicate"), tr("Duplicate"))) {
                        pending = Command{"style.duplicate", json::Json{{"style", s->id}}};
                        ImGui::CloseCurrentPopup();
                    }
                    if (menu_item(u, key_id("local_style_delete"), tr("Delete"))) {
                        pending = Command{"style.delete", json::Json{{"style", s->id}}};
                        ImGui::CloseCurrentPopup();
                    }
                });
                reorder_grip(ui, drag, index, row, style_leaf_name(s->name));
            }
        }
        // Called once per kind after all its rows are drawn, when the drag knows every position.
        // The key leads back to the style through order, and a drop that yields no command changes
        // nothing.
        if (const std::optional<ReorderMove> move = finish_reorder_list(ui, drag))
            if (auto c = local_style_drop(order, static_cast<std::size_t>(move->key), move->target))
                pending = std::move(c);
    }
    if (pending) run_ui_command(app, pending->id, pending->params);
    if (edit_request) {
        StylePickerRequest r;
        // Must be the present selection, also when it is empty: style_picker_popup closes a picker
        // whose ids differ from the tab's selection.
        r.ids = engine::selected_ids(app.session);
        r.kind = edit_request->first;
        const auto& in = ui.input();
        r.anchor_y = in.pointer_y ? *in.pointer_y - 12 : 140;
        r.anchor_x = in.pointer_x;
        // The document is fetched again because the command above may have replaced it. If the
        // style is no longer there, edit stays empty and the picker opens on its list.
        if (const engine::DocumentTab* tab = active_tab(app); tab && tab->document)
            if (const model::Style* s = find_style(*tab->document, edit_request->second)) {
                r.edit = style_edit_from(*s);
                r.focus_name = true;
            }
        app.style_picker = std::move(r);
    }
}

}  // namespace brendosta::ui
