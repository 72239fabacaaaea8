#pragma once
// Small editors and answers several panels share: the "Individual padding" and value/expression toggles,
// the search predicate of lists and the "Sort by" menu. None issues commands: each hands its answer back
// to the panel.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "ui-support/ui.h"

namespace brendosta::ui {

// The remembered "indep_padding" flag (the editor's, not a layer's) and its toggle, which flips it.
bool individual_padding_flag(const ui_support::WidgetMemory& memory);
void individual_padding_toggle(ui_support::Ui& ui, bool flag);
// True when clicked; the caller switches the value between its fixed and expression forms.
bool value_or_expression_toggle(ui_support::Ui& ui, ui_support::WidgetId id, bool is_expression);

// The kind filter ("all" or empty: none) passes the item's kind, and the query (compared as given, so
// callers pass it lower-cased) is empty or occurs in the lower-cased first or second text.
bool search_matches(std::string_view kind_filter, std::string_view query, std::string_view item_kind,
                    std::string_view first, std::string_view second);

enum class SortKey : std::uint8_t { alphabetical = 0, date_created = 1, last_modified = 2 };
struct SortChoice {
    SortKey key = SortKey::alphabetical;
    bool descending = false;
    bool operator==(const SortChoice&) const = default;
};
// A key's own direction: A to Z for names, newest first for dates.
SortChoice natural_sort(SortKey key);
struct SortMenuArgs {
    ui_support::Colour heading;
    bool creation_dates = false;
    SortChoice current;
    std::optional<SortChoice>* action = nullptr;  // the chosen sort goes here; the caller closes the menu
};
void sort_menu(ui_support::Ui& ui, const SortMenuArgs& args);

}  // namespace brendosta::ui
