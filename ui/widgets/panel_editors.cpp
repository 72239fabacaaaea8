#include "ui/widgets/panel_editors.h"

#include "base/unicode.h"
#include "ui/icons/icons.h"
#include "ui/widgets/translate.h"
#include "ui/widgets/widgets.h"

namespace brendosta::ui {
namespace {

const ui_support::WidgetId kIndependentPadding = ui_support::key_id("indep_padding");

void heading_row(ui_support::Ui& ui, std::string_view text, ui_support::Colour colour) {
    const ui_support::Rect r = ui.allocate(ui.available_width(), 22);
    const auto g = ui.text(text, 10.5f);
    ui.painter().galley(g, {r.x0 + 8, (r.y0 + r.y1) / 2 - g->height / 2}, colour);
}

}  // namespace

bool individual_padding_flag(const ui_support::WidgetMemory& memory) {
    return memory.get<bool>(kIndependentPadding).value_or(false);
}

void individual_padding_toggle(ui_support::Ui& ui, bool flag) {
    if (selectable_icon_button(ui, ui_support::key_id("indep_padding_toggle"), Icon::IndependentPadding, 24,
                               flag, tr("Individual padding"))
            .clicked)
        ui.memory().set(kIndependentPadding, !flag);
}

bool value_or_expression_toggle(ui_support::Ui& ui, ui_support::WidgetId id, bool is_expression) {
    return selectable_icon_button(
               ui, id, Icon::Code, 24, is_expression,
               is_expression ? tr("Use a fixed value") : tr("Use an expression, e.g. count + 1"))
        .clicked;
}

bool search_matches(std::string_view kind_filter, std::string_view query, std::string_view item_kind,
                    std::string_view first, std::string_view second) {
    if (!kind_filter.empty() && kind_filter != "all" && kind_filter != item_kind) return false;
    if (query.empty()) return true;
    return base::lowered_contains(first, query) || base::lowered_contains(second, query);
}

SortChoice natural_sort(SortKey key) {
    return {key, key != SortKey::alphabetical};
}

void sort_menu(ui_support::Ui& ui, const SortMenuArgs& a) {
    const ui_support::WidgetId base = ui_support::key_id("sort_menu");
    heading_row(ui, tr("Sort by"), a.heading);
    struct KeyRow {
        SortKey key;
        std::string_view label;
    };
    const KeyRow keys[] = {{SortKey::alphabetical, "Alphabetical"},
                           {SortKey::date_created, "Date created"},
                           {SortKey::last_modified, "Last modified"}};
    for (const KeyRow& k : keys) {
        if (k.key == SortKey::date_created && !a.creation_dates) continue;
        if (menu_check_item(ui, ui_support::child_id(base, k.label), a.current.key == k.key, tr(k.label)) &&
            a.action)
            *a.action = natural_sort(k.key);
    }
    heading_row(ui, tr("Order"), a.heading);
    const bool names = a.current.key == SortKey::alphabetical;
    const std::string_view up = names ? "A to Z" : "Oldest first";
    const std::string_view down = names ? "Z to A" : "Newest first";
    if (menu_check_item(ui, ui_support::child_id(base, "ascending"), !a.current.descending, tr(up)) &&
        a.action)
        *a.action = SortChoice{a.current.key, false};
    if (menu_check_item(ui, ui_support::child_id(base, "descending"), a.current.descending, tr(down)) &&
        a.action)
        *a.action = SortChoice{a.current.key, true};
}

}  // namespace brendosta::ui
