#include "ui/panels/design/dialog_controls.h"

#include <algorithm>
#include <cmath>
#include "base/ascii.h"
#include "json/value.h"
#include "ui/style/credits_columns.h"
#include "ui/widgets/number_field.h"
#include "ui/widgets/panel_controls.h"
#include "ui/widgets/text_fields.h"
#include "ui/widgets/translate.h"
#include "ui/widgets/widgets.h"

namespace brendosta::ui {

using ui_support::Rect;
using ui_support::Ui;
using ui_support::WidgetId;

namespace {

std::string_view trim_space(std::string_view s) {
    constexpr std::string_view kSpace = " \t\n\r\f\v";
    const std::size_t a = s.find_first_not_of(kSpace);
    if (a == std::string_view::npos) return {};
    return s.substr(a, s.find_last_not_of(kSpace) - a + 1);
}

}  // namespace

std::function<void(AppState&, const json::Json&)> status_message_callback(std::string text) {
    return [text = std::move(text)](AppState& app, const json::Json&) { set_status_owned(app, text); };
}

CreditsSort credits_sort_for(std::size_t column) {
    return {column, column == 0 || column == 8 || column == 9};
}

std::string ui_scale_label(double scale) {
    const double percent = std::clamp(std::round(scale * 100), 0.0, 100000.0);
    return tr_format("{percent}%", {{"percent", std::to_string(static_cast<std::int64_t>(percent))}});
}

bool ui_scale_checked(double current, double scale) {
    return std::abs(current - scale) < 0.000001;
}

std::optional<MenuCommand> link_command(std::string_view text) {
    const std::string_view url = trim_space(text);
    if (url.empty()) return std::nullopt;
    return MenuCommand{"text.link", json::Json{{"url", std::string(url)}}};
}

double clamp_offset(double value) {
    return std::isnan(value) ? value : std::clamp(value, -100000.0, 100000.0);
}

MenuCommand offset_command(double offset) {
    return {"vector.offset", json::Json{{"offset", json::json_f64(offset)}}};
}

void append_rename_token(std::string& pattern, std::size_t token) {
    if (token < kRenameTokens.size()) pattern += kRenameTokens[token];
}

bool rename_requested(bool can_rename, bool rename_clicked, bool pattern_entered) {
    return can_rename && (rename_clicked || pattern_entered);
}

std::uint32_t clamp_start_number(double value) {
    if (std::isnan(value)) return 0;
    return static_cast<std::uint32_t>(std::clamp(std::round(value), 0.0, 1000000.0));
}

json::Json nudge_params(double small, double big) {
    return json::Json{{"small", json::json_f64(small)}, {"big", json::json_f64(big)}};
}

bool theme_selected(std::string_view setting, std::string_view label) {
    return base::ascii_iequal(setting, label);
}

}  // namespace brendosta::ui
