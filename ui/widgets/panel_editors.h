#pragma once
// Small editors and answers several panels share: the "Individual padding" and value/expression toggles,
// the text-style edit check, the `id` of a command result, the search predicate of lists and the "Sort by"
// menu. None issues commands: each hands its answer back to the panel.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "json/value.h"
#include "model/text.h"
#include "ui-support/ui.h"

namespace brendosta::ui {

// The remembered "indep_padding" flag (the editor's, not a layer's) and its toggle, which flips it.
bool individual_padding_flag(const ui_support::WidgetMemory& memory);
void individual_padding_toggle(ui_support::Ui& ui, bool flag);
// True when clicked; the caller switches the value between its fixed and expression forms.
bool value_or_expression_toggle(ui_support::Ui& ui, ui_support::WidgetId id, bool is_expression);

// Whether two styles differ in a field the typography widgets edit (numbers as numbers: NaN differs;
// line heights by kind, their numbers only when the kind has one).
bool text_style_edited(const model::TextStyle& before, const model::TextStyle& after);
struct TextStyleEdit {
    model::TextStyle style;
    std::string key;
};
// Applies the edit to a copy of the style; when it changed anything, the copy and the key replace the
// slot's edit, else the slot stays as it was.
void edited_text_style(const model::TextStyle& current, std::string_view key,
                       std::optional<TextStyleEdit>& slot,
                       const std::function<void(model::TextStyle&)>& edit);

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
