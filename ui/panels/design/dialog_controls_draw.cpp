#include "ui/panels/design/dialog_controls.h"

#include <algorithm>
#include <cmath>

#include <imgui.h>

#include "base/ascii.h"
#include "json/value.h"
#include "ui/style/credits_columns.h"
#include "ui/widgets/number_field.h"
#include "ui/widgets/shared_widgets.h"
#include "ui/widgets/text_fields.h"
#include "ui/widgets/translate.h"
#include "ui/widgets/widgets.h"

namespace brendosta::ui {
namespace {

using ui_support::Rect;
using ui_support::Ui;
using ui_support::WidgetId;

std::string_view trim_space(std::string_view s) {
    constexpr std::string_view kSpace = " \t\n\r\f\v";
    const std::size_t a = s.find_first_not_of(kSpace);
    if (a == std::string_view::npos) return {};
    return s.substr(a, s.find_last_not_of(kSpace) - a + 1);
}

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

std::function<void(AppState&, const json::Json&)> status_message_callback(std::string text) {
    return [text = std::move(text)](AppState& app, const json::Json&) { set_status_owned(app, text); };
}

CreditsSort credits_sort_for(std::size_t column) {
    return {column, column == 0 || column == 8 || column == 9};
}

void credits_sort_menu(Ui& ui, CreditsSort& sort) {
    for (std::size_t i = 0; i < 10; ++i)
        if (menu_check_item(ui, ui_support::keyed_number("credits_sort", i), sort.column == i,
                            credits_column_labels(i).long_label))
            sort = credits_sort_for(i);
}

std::string ui_scale_label(double scale) {
    const double percent = std::clamp(std::round(scale * 100), 0.0, 100000.0);
    return tr_format("{percent}%", {{"percent", std::to_string(static_cast<std::int64_t>(percent))}});
}

bool ui_scale_checked(double current, double scale) {
    return std::abs(current - scale) < 0.000001;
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

std::optional<MenuCommand> link_command(std::string_view text) {
    const std::string_view url = trim_space(text);
    if (url.empty()) return std::nullopt;
    return MenuCommand{"text.link", json::Json{{"url", std::string(url)}}};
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

double clamp_offset(double value) {
    return std::isnan(value) ? value : std::clamp(value, -100000.0, 100000.0);
}

MenuCommand offset_command(double offset) {
    return {"vector.offset", json::Json{{"offset", json::json_f64(offset)}}};
}

void offset_input_row(Ui& ui, double& offset, std::optional<MenuCommand>& pending) {
    if (auto v = drag_value(ui, ui_support::key_id("menu_input_offset"), offset, 120, 1))
        offset = clamp_offset(*v);
    same_line();
    if (text_button(ui, ui_support::key_id("menu_input_offset_go"), tr("Offset"), true, true).clicked)
        pending = offset_command(offset);
}

void append_rename_token(std::string& pattern, std::size_t token) {
    if (token < kRenameTokens.size()) pattern += kRenameTokens[token];
}

void rename_token_buttons(Ui& ui, std::string& pattern, WidgetId pattern_field) {
    static constexpr std::array<std::string_view, 3> kLabels = {"Current name", "Number ↑", "Number ↓"};
    for (std::size_t i = 0; i < kLabels.size(); ++i) {
        if (i > 0) same_line();
        if (text_button(ui, ui_support::keyed_number("rename_token", i), tr(kLabels[i]), false, true)
                .clicked) {
            append_rename_token(pattern, i);
            ui.request_focus(pattern_field);
        }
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

bool rename_requested(bool can_rename, bool rename_clicked, bool pattern_entered) {
    return can_rename && (rename_clicked || pattern_entered);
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

std::uint32_t clamp_start_number(double value) {
    if (std::isnan(value)) return 0;
    return static_cast<std::uint32_t>(std::clamp(std::round(value), 0.0, 1000000.0));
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

json::Json nudge_params(double small, double big) {
    return json::Json{{"small", json::json_f64(small)}, {"big", json::json_f64(big)}};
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

bool theme_selected(std::string_view setting, std::string_view label) {
    return base::ascii_iequal(setting, label);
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
