/*
 * Draws the widgets that show, detach or choose a variable for a layer property, and runs the
 * picker popup. The property widgets look up the variable the layers share, draw it, and hand the
 * resulting action to run_variable_bind, which can leave a picker request in widget memory.
 * show_variable_picker reads that request, builds the candidate groups, draws the popup and turns
 * a click into a command. The request, the search text and the popup's last size live in widget
 * memory, because nothing here keeps state of its own between frames.
 */
#include "ui/panels/variables_bind/variable_picker_draw.h"

#include <algorithm>

#include <imgui.h>
#include <imgui_internal.h>

#include "ui-support/draw_list_painter.h"
#include "ui/widgets/focus_nodes.h"
#include "ui/widgets/panel_controls.h"
#include "ui/widgets/swatches.h"
#include "ui/widgets/translate.h"
#include "ui/widgets/widgets.h"

namespace brendosta::ui {
namespace {

using ui_support::child_id;
using ui_support::key_id;
using ui_support::keyed_pair;
using ui_support::Rect;
using ui_support::Sense;
using ui_support::Ui;
using ui_support::WidgetId;

// Rows are 16 points narrower than the list, which leaves a strip on the right where ImGui puts
// the scrollbar once the content passes the maximum height.
inline constexpr float kPickerWidth = 240;
inline constexpr float kPickerRowWidth = 224;
inline constexpr float kPickerRow = 26;
inline constexpr float kPickerListMax = 280;

// Folds the layer ids into the key one after another, so the same field on another selection gets
// its own widget id and doesn't inherit hover or focus state.
WidgetId ids_key(std::string_view prefix, std::string_view field, std::span<const NodeId> ids) {
    WidgetId id = keyed_pair(prefix, field);
    for (NodeId n : ids)
        id = child_id(id, std::to_string(n));
    return id;
}

std::string last_value_text(const model::VariableValue& v) {
    return model::format_variable_value(v);
}

}  // namespace

bool bound_variable_chip(AppState& app, Ui& ui, std::span<const NodeId> ids, std::string_view field,
                         VariableTypeFilter type, Rect rect) {
    const engine::DocumentTab* tab = active_tab(app);
    if (!tab || !tab->document) return false;
    const std::optional<std::string> name = shared_bound_variable(*tab->document, ids, field);
    if (!name) return false;
    const VariableAction action =
        variable_chip_field(ui, ids_key("bound_chip", field, ids), LabelNone{}, rect, *name);
    // Runs on every frame the chip is drawn, not only after a click; the action itself says
    // whether there is anything to do.
    run_variable_bind(app, ui.memory(), ids, field, type, action);
    return true;
}

void bound_row(AppState& app, Ui& ui, std::span<const NodeId> ids, std::string_view field,
               VariableTypeFilter type, const FieldLabel& label, float width) {
    const engine::DocumentTab* tab = active_tab(app);
    if (!tab || !tab->document) return;
    const std::optional<std::string> name = shared_bound_variable(*tab->document, ids, field);
    if (!name) return;
    const Rect row = ui.allocate(ui.available_width(), 32);
    // Keeps a 16-point margin on both sides: in a row 240 wide, a requested width of 300 becomes
    // 208.
    const float w = std::min(width, row.width() - 32);
    const Rect r{row.x0 + 16, row.y0 + 4, row.x0 + 16 + w, row.y0 + 28};
    // The key holds the field but not the layers, so a field should have at most one such row in a
    // frame.
    const VariableAction action = variable_chip_field(ui, keyed_pair("bound_row", field), label, r, *name);
    run_variable_bind(app, ui.memory(), ids, field, type, action);
}

bool variable_button(Ui& ui, Rect row, WidgetId id) {
    // The centre sits 11 points from the row's right end and the button is 18 wide, which leaves a
    // gap of 2.
    const float cx = row.x1 - 11, cy = (row.y0 + row.y1) / 2;
    const Rect b{cx - 9, cy - 9, cx + 9, cy + 9};
    // A row scrolled out of view stops here, before its button is registered for input.
    if (!ImGui::IsRectVisible(ImVec2(row.x0, row.y0), ImVec2(row.x1, row.y1))) return false;
    // Out of the Tab order, as on number fields: Tab goes from field to field.
    const ui_support::Response r = ui.interact(id, b, Sense::click, false);
    const auto& t = ui.tokens();
    // Shown while the pointer is over the row (or the button has the keyboard), as on number fields.
    const auto& in = ui.input();
    // Tests the whole row rather than the button, so the icon appears before the pointer reaches
    // it.
    const bool over = in.pointer_x && in.pointer_y && row.contains({*in.pointer_x, *in.pointer_y});
    if (!over && !r.has_focus) return r.clicked;
    if (r.hovered) ui.painter().fill_rect(b, t[10], 4);
    paint_icon(ui.painter(), {b.x0 + 3, b.y0 + 3, b.x1 - 3, b.y1 - 3}, Icon::Variable, t[9], ui.ppp());
    name_by_tooltip(ui, id, r, tr("Apply variable"));
    return r.clicked;
}

// Overwrites whatever binding the caller put in args. With no open document the name stays empty
// and the field is drawn as bindable.
NumberFieldOutput number_field_with_variable(AppState& app, Ui& ui, WidgetId id, std::span<const NodeId> ids,
                                             std::string_view field, NumberFieldArgs args) {
    const engine::DocumentTab* tab = active_tab(app);
    std::optional<std::string> name;
    if (tab && tab->document) name = shared_bound_variable(*tab->document, ids, field);
    if (name)
        args.binding = BoundVariable{*name};
    else
        args.binding = Bindable{};
    NumberFieldOutput out = number_field(ui, id, args);
    // A number field always asks for number variables.
    run_variable_bind(app, ui.memory(), ids, field, VariableTypeFilter::number, out.variable);
    // The returned output still carries the variable action, which has already been run; the
    // caller must not run it again.
    return out;
}

// The owner must be the document that holds the variable, since the value is resolved among the
// owner's variables.
bool variable_picker_row(Ui& ui, const model::Document& owner, const model::Variable& variable, float width) {
    const auto& t = ui.tokens();
    const Rect r = ui.allocate(width, kPickerRow);
    const ui_support::Response resp =
        ui.interact(keyed_pair("variable_picker_row", variable.id), r, Sense::click);
    if (resp.hovered) ui.painter().fill_rect(r, t[31], 5);
    const float cy = (r.y0 + r.y1) / 2;
    const Rect icon{r.x0 + 12 - 7, cy - 7, r.x0 + 12 + 7, cy + 7};
    const std::optional<model::VariableValue> value =
        model::resolve_variable(owner.variables, variable.id, {});
    // Null both when the value can't be resolved and when it isn't a colour; the first case shows
    // the icon and name with no value text.
    const auto* colour = value ? std::get_if<model::ColorValue>(&*value) : nullptr;
    if (colour) {
        model::Paint p;
        p.kind = model::SolidPaint{colour->value};
        paint_swatch(ui.painter(), icon, p, t[3], ui.ppp());
    } else {
        paint_icon(ui.painter(), icon, Icon::Variable, t[32], ui.ppp());
    }
    float name_right = r.x1 - 6;
    if (value && !colour) {
        const auto g = ui.text(last_value_text(*value), kUiFontSize);
        // The value takes at most 40% of the row, 89.6 of 224 points, and the clip cuts off the
        // rest so it can't run into the name.
        const float w = std::min(g->width, width * 0.4f);
        ui.painter().push_clip({r.x1 - 6 - w, r.y0, r.x1 - 6, r.y1});
        ui.painter().galley(g, {r.x1 - 6 - w, cy - g->height / 2}, t[32]);
        ui.painter().pop_clip();
        name_right = r.x1 - 12 - w;
    }
    // The name gets what is left between the icon and the value: in a 224-point row, 192 points
    // without a value and 146 beside one that is 40 wide.
    const std::string shown = elide_text_to_width(ui, variable.name, kUiFontSize, name_right - (r.x0 + 26));
    const auto g = ui.text(shown, kUiFontSize);
    ui.painter().galley(g, {r.x0 + 26, cy - g->height / 2}, t[30]);
    if (shown != variable.name && resp.hovered) ui.set_tooltip(resp.id, variable.name);
    return resp.clicked;
}

// The text height plus 8 is also what variable_picker_popup adds per group when it sizes the list,
// so the two must change together.
ui_support::Response variable_picker_group_header(Ui& ui, const PickerGroup& group) {
    const auto g = ui.text(picker_group_title(group), 10);
    const Rect r = ui.allocate(kPickerRowWidth, g->height + 8);
    ui.painter().galley(g, {r.x0 + 4, r.y0 + 4}, ui.tokens()[32]);
    return ui.interact(keyed_pair("variable_picker_group", group.collection.id), r, Sense::hover, false);
}

std::optional<PickedVariable> variable_picker_popup(Ui& ui, const PickerPopupInput& in) {
    const auto& t = ui.tokens();
    std::optional<PickedVariable> pick;
    // Holds the auto-sized window at full width even when the search box and the rows are
    // narrower.
    ImGui::Dummy(ImVec2(kPickerWidth, 0));
    variable_picker_title(ui, t[30]);
    ui.allocate(0, 4);
    const WidgetId search_id = key_id(kPickerQueryKey);
    // Edits the caller's string in place. The groups were filtered before this call, so a typed
    // letter changes the list on the next frame.
    search_box(ui, search_id, *in.search, kPickerRowWidth, tr("Search"));
    // Typing filters at once: the caret starts in the search field, and comes back to it whenever no
    // other widget holds the keyboard.
    if (in.just_opened || !ui.focused()) ui.request_focus(search_id);
    ui.allocate(0, 4);
    if (in.groups.empty()) {
        const std::string text = variable_picker_empty_text(*in.doc, in.libraries, in.type);
        const auto g = ui.text(text, kUiFontSize, ui_support::FontFamily::proportional, kPickerRowWidth);
        const Rect r = ui.allocate(kPickerRowWidth, g->height + 8);
        ui.painter().galley(g, {r.x0, r.y0 + 4}, t[32]);
        return pick;
    }
    // Measures the list before drawing it. Two groups with 8 variables in all and titles 12 high
    // give 2 * 20 + 8 * 26 = 248, so the list is 250 high; a single row under one title would give
    // 48 and is raised to 64.
    float content = 0;
    for (const PickerGroup& g : in.groups)
        content += ui.text(picker_group_title(g), 10)->height + 8 +
                   kPickerRow * static_cast<float>(g.variables.size());
    const float height = std::min(content + 2, kPickerListMax);
    ImGui::BeginChild(static_cast<ImGuiID>(ui_support::imgui_id(key_id("variable_picker_list"))),
                      ImVec2(kPickerWidth, std::max(height, 64.0f)), false, ImGuiWindowFlags_NoBackground);
    // The height above counts no gaps between items, so the spacing has to be zero.
    ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(0, 0));
    for (const PickerGroup& g : in.groups) {
        variable_picker_group_header(ui, g);
        // A library variable's value must be resolved in its own library's document, found by key;
        // local groups use the open one.
        const model::Document* owner = in.doc;
        if (g.library)
            for (const LoadedLibrary& l : in.libraries)
                if (l.key == *g.library) owner = l.library->document.get();
        for (const model::Variable& v : g.variables)
            if (variable_picker_row(ui, *owner, v, kPickerRowWidth)) pick = PickedVariable{v.id, g.library};
    }
    ImGui::PopStyleVar();
    // ImGui needs EndChild whatever BeginChild returned.
    ImGui::EndChild();
    return pick;
}

void show_variable_picker(AppState& app, Ui& ui) {
    const std::optional<VariablePickerRequest> request = variable_picker_request_get(ui.memory());
    if (!request) return;
    const engine::DocumentTab* tab = active_tab(app);
    if (!tab || !tab->document) return;
    // A copy of the handle, held to the end of the function, because the popup input borrows the
    // document through a raw pointer.
    const engine::Snapshot doc = tab->document;
    // A missing entry marks the first frame of a request: the text is written back on every frame
    // the picker stays open, even when empty, and is removed on closing.
    const std::optional<std::string> stored = ui.memory().get<std::string>(key_id(kPickerQueryKey));
    std::string search = stored.value_or("");
    const std::vector<LoadedLibrary> libraries = loaded_libraries(app.session.libraries, *doc);
    const PickerFilter filter = picker_filter_for(*request, *doc, search);
    const std::vector<PickerGroup> groups = variable_picker_groups(
        *doc, filter.local_only ? std::span<const LoadedLibrary>{} : libraries, filter);

    // Below the anchor, kept inside the window (the height is the last frame's).
    const ImVec2 display = ImGui::GetIO().DisplaySize;
    const WidgetId size_id = child_id(key_id(kPickerRequestKey), "size");
    // Until a size is stored, the width is the body's 240 plus 8 of padding on each side and the
    // height counts as 0, so the popup can move up on the next frame.
    const auto size =
        ui.memory().get<ui_support::Point>(size_id).value_or(ui_support::Point{kPickerWidth + 16, 0});
    float x = request->anchor.x, y = request->anchor.y + 4;
    // With a display 1000 wide and a popup 256 wide, an anchor at 900 is pulled back to 740. The
    // left margin of 4 wins when the popup doesn't fit.
    if (display.x > 0) x = std::max(4.0f, std::min(x, display.x - size.x - 4));
    if (display.y > 0 && y + size.y > display.y - 4) y = std::max(4.0f, display.y - 4 - size.y);
    ImGui::SetNextWindowPos(ImVec2(x, y));
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(8, 8));
    ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(0, 0));
    const ImGuiWindowFlags flags = ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_AlwaysAutoResize |
                                   ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoBackground |
                                   ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoFocusOnAppearing;
    std::optional<PickedVariable> pick;
    Rect frame{};
    if (ImGui::Begin("variable_picker_area", nullptr, flags)) {
        ui_support::keep_current_window_in_front();
        auto* window_painter = dynamic_cast<ui_support::DrawListPainter*>(&ui.painter());
        // Points the painter at the popup's own draw list, so its shapes land in this window. The
        // previous list must be put back before the window ends.
        ImDrawList* outer = window_painter ? window_painter->swap_list(ImGui::GetWindowDrawList()) : nullptr;
        const ImVec2 p = ImGui::GetWindowPos(), s = ImGui::GetWindowSize();
        frame = {p.x, p.y, p.x + s.x, p.y + s.y};
        ui.memory().set(size_id, ui_support::Point{s.x, s.y});
        ui.painter().push_clip(frame);
        ui.painter().fill_rect(frame, ui.tokens()[29], 10);
        const PickerPopupInput in{&search, groups, doc.get(), libraries, request->type_filter, !stored};
        pick = variable_picker_popup(ui, in);
        ui.painter().stroke_rect(frame, ui_support::Colour{0, 0, 0, 40}, 10, 1);
        ui.painter().pop_clip();
        if (window_painter) window_painter->swap_list(outer);
    }
    // End is called even when Begin returned false, as ImGui requires, and the pop matches the two
    // style pushes above.
    ImGui::End();
    ImGui::PopStyleVar(2);

    const auto& in = ui.input();
    bool outside = false;
    // A press of any button counts, but only while the pointer position is known.
    for (std::size_t b = 0; b < in.pressed.size(); ++b)
        if (in.pressed[b] && in.pointer_x && in.pointer_y && !frame.contains({*in.pointer_x, *in.pointer_y}))
            outside = true;
    if (pick || ui.key_pressed("Escape") || outside) {
        // The pick is applied before the request is cleared, and it still counts if Escape arrives
        // in the same frame.
        if (pick) apply_variable_pick(app, *request, *pick);
        variable_picker_close(ui.memory());
        // The search field goes with the picker: a focus left on it would keep the next Escape from
        // the windows below.
        ui.surrender_focus(key_id(kPickerQueryKey));
    } else {
        ui.memory().set(key_id(kPickerQueryKey), std::move(search));
    }
}

}  // namespace brendosta::ui
