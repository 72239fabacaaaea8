#include "ui/panels/design/dialog_controls.h"

#include <algorithm>
#include <cmath>

#include <imgui.h>

#include "base/ascii.h"
#include "json/value.h"
#include "ui/i18n/lookup.h"
#include "ui/style/credits_columns.h"
#include "ui/widgets/number_field.h"
#include "ui/widgets/panel_controls.h"
#include "ui/widgets/text_fields.h"
#include "ui/widgets/translate.h"
#include "ui/widgets/widgets.h"

namespace brendosta::ui {
namespace {

using ui_support::Rect;
using ui_support::Ui;
using ui_support::WidgetId;

// The next control goes right of the previous one on the same row.
void same_line(float spacing = 8) {
    ImGui::SameLine(0, spacing);
}

void row_label(Ui& ui, std::string_view text) {
    const auto g = ui.text(text, 11);
    const Rect r = ui.allocate(g->width, kControlHeight);
    ui.painter().galley(g, {r.x0, (r.y0 + r.y1 - g->height) / 2}, ui.tokens()[5]);
}

bool selectable_button(Ui& ui, WidgetId id, std::string_view label, bool selected) {
    const auto& t = ui.tokens();
    const auto g = ui.text(label, 11);
    const Rect r = ui.allocate(g->width + 24, kControlHeight);
    const ui_support::Response resp = ui.interact(id, r, ui_support::Sense::click);
    if (selected || resp.hovered) ui.painter().fill_rect(r, selected ? t[11] : t[10], kFieldRadius);
    ui.painter().galley(g, {r.x0 + 12, (r.y0 + r.y1 - g->height) / 2}, t[5]);
    return resp.clicked;
}

// A drag field on a copy of `value`; the new value when it changed this frame.
std::optional<double> drag_value(Ui& ui, WidgetId id, double value, float width, double step) {
    NumberFieldArgs args;
    args.value = value;
    args.width = width;
    args.step = step;
    const NumberFieldOutput out = number_field(ui, id, args);
    if (const auto* set = std::get_if<FieldSet>(&out.change)) return set->value;
    if (const auto* rel = std::get_if<FieldRelative>(&out.change)) {
        switch (rel->operation) {
            case EntryOperation::add:
                return value + rel->operand;
            case EntryOperation::multiply:
                return value * rel->operand;
            case EntryOperation::divide:
                return rel->operand == 0 ? value : value / rel->operand;
        }
    }
    return std::nullopt;
}

}  // namespace

void credits_sort_menu(Ui& ui, CreditsSort& sort) {
    for (std::size_t i = 0; i < 10; ++i)
        if (menu_check_item(ui, ui_support::keyed_number("credits_sort", i), sort.column == i,
                            credits_column_labels(i).long_label))
            sort = credits_sort_for(i);
}

bool ui_scale_menu(Ui& ui, AppState& app) {
    const double current = app.session.prefs.ui_scale;
    for (std::size_t i = 0; i < kUiScales.size(); ++i) {
        const double s = kUiScales[i];
        if (menu_check_item(ui, ui_support::keyed_number("ui_scale", i), ui_scale_checked(current, s),
                            ui_scale_label(s))) {
            run_ui_command(app, "pref.uiScale", json::Json{{"value", json::json_f64(s)}});
            ImGui::CloseCurrentPopup();
            return true;
        }
    }
    return false;
}

void link_input_row(Ui& ui, std::string& link, std::optional<MenuCommand>& pending) {
    const WidgetId box_id = ui_support::key_id("menu_input_link");
    const ui_support::Response box = search_box(ui, box_id, link, 250, "https://");
    same_line();
    const std::optional<MenuCommand> command = link_command(link);
    const bool done =
        text_button(ui, ui_support::key_id("menu_input_link_done"), tr("Done"), true, command.has_value())
            .clicked;
    const bool entered = box.lost_focus && ui.any_key_pressed("Enter");
    if ((done || entered) && command) pending = command;
}

void offset_input_row(Ui& ui, double& offset, std::optional<MenuCommand>& pending) {
    if (auto v = drag_value(ui, ui_support::key_id("menu_input_offset"), offset, 120, 1))
        offset = clamp_offset(*v);
    same_line();
    if (text_button(ui, ui_support::key_id("menu_input_offset_go"), tr("Offset"), true, true).clicked)
        pending = offset_command(offset);
}

void rename_token_buttons(Ui& ui, Rect row, std::string& pattern, WidgetId pattern_field) {
    static constexpr std::array<std::string_view, 3> kLabels = {
        i18n::tr_key("Current name"), i18n::tr_key("Number \u2191"), i18n::tr_key("Number \u2193")};
    float x = row.x0;
    for (std::size_t i = 0; i < kLabels.size(); ++i) {
        const std::string_view label = tr(kLabels[i]);
        const float w = text_button_width(ui, label);
        if (text_button_at(ui, ui_support::child_id(pattern_field, kRenameTokens[i]),
                           {x, row.y0, x + w, row.y1}, label, false, true)
                .clicked) {
            append_rename_token(pattern, i);
            ui.request_focus(pattern_field);
        }
        x += w + 6;
    }
}

void rename_preview_row(Ui& ui, std::string_view old_name, std::string_view new_name,
                        ui_support::Colour colour) {
    label_galley(ui, old_name, colour);
    same_line();
    label_galley(ui, "→", colour);
    same_line();
    label_galley(ui, new_name, colour);
}

RenameButtons rename_dialog_buttons(Ui& ui, bool can_rename, const ui_support::Response& pattern_field) {
    RenameButtons out;
    out.cancel = text_button(ui, ui_support::key_id("rename_cancel"), tr("Cancel"), false, true).clicked;
    same_line();
    const bool clicked =
        text_button(ui, ui_support::key_id("rename_go"), tr("Rename"), true, can_rename).clicked;
    out.rename =
        rename_requested(can_rename, clicked, pattern_field.lost_focus && ui.any_key_pressed("Enter"));
    return out;
}

void rename_start_number_row(Ui& ui, std::uint32_t& start) {
    row_label(ui, tr("Start ascending from / stop descending at"));
    same_line();
    if (auto v = drag_value(ui, ui_support::key_id("rename_start"), start, 80, 0.25))
        start = clamp_start_number(*v);
}

void profile_conversion_buttons(Ui& ui, std::optional<bool>& keep_appearance) {
    if (text_button(ui, ui_support::key_id("profile_keep_look"), tr("Keep appearance"), true, true).clicked)
        keep_appearance = true;
    same_line();
    if (text_button(ui, ui_support::key_id("profile_keep_values"), tr("Keep values"), false, true).clicked)
        keep_appearance = false;
}

void find_replace_buttons(Ui& ui, std::optional<int>& action) {
    if (text_button(ui, ui_support::key_id("find_go"), tr("Find"), false, true).clicked) action = 0;
    same_line();
    if (text_button(ui, ui_support::key_id("replace_all"), tr("Replace all"), false, true).clicked)
        action = 1;
}

void user_name_row(Ui& ui, AppState& app) {
    row_label(ui, tr("Your name in comments"));
    same_line();
    const Rect r = ui.allocate(160, kControlHeight);
    if (auto name = inline_text_field(ui, ui_support::key_id("pref_user_name"), app.session.prefs.user_name,
                                      r, tr("You"), tr("Your name in comments")))
        run_ui_command(app, "pref.userName", json::Json{{"name", *name}});
}

void nudge_amount_row(Ui& ui, AppState& app) {
    double small = app.session.prefs.nudge_small, big = app.session.prefs.nudge_big;
    row_label(ui, tr("Nudge amount"));
    same_line();
    bool changed = false;
    if (auto v = drag_value(ui, ui_support::key_id("pref_nudge_small"), small, 64, 1)) {
        small = std::isnan(*v) ? *v : std::clamp(*v, 0.1, 100.0);
        changed = true;
    }
    same_line();
    if (auto v = drag_value(ui, ui_support::key_id("pref_nudge_big"), big, 64, 1)) {
        big = std::isnan(*v) ? *v : std::clamp(*v, 1.0, 1000.0);
        changed = true;
    }
    if (changed) run_ui_command(app, "pref.nudge", nudge_params(small, big));
}

void theme_buttons(Ui& ui, AppState& app) {
    struct Theme {
        std::string_view label, command;
    };
    static constexpr std::array<Theme, 3> kThemes = {
        {{"Light", "view.themeLight"}, {"Dark", "view.themeDark"}, {"System", "view.themeSystem"}}};
    row_label(ui, tr("Theme"));
    for (const Theme& t : kThemes) {
        same_line();
        if (selectable_button(ui, ui_support::key_id(t.command), tr(t.label),
                              theme_selected(app.session.prefs.theme, t.label)))
            run_ui_command(app, t.command, json::Json::object());
    }
}

}  // namespace brendosta::ui
