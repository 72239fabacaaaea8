/*
 * Turns a choice in the typography pop-ups into an edit of the document. Small helpers build the
 * entry labels and the JSON, and apply_text_property picks the target. A non-empty character range
 * becomes a text.style command on that range's node, otherwise the property goes to the listed
 * layers.
 */
#include "ui/panels/typography/text_menus.h"

#include <algorithm>
#include <cmath>
#include "base/number_text.h"
#include "ui/canvas/text_preview.h"
#include "ui/panels/properties/live_edit.h"
#include "ui/panels/ui_step.h"
#include "ui/widgets/control_rows.h"
#include "ui/widgets/number_field.h"
#include "ui/widgets/translate.h"
#include "ui/widgets/widgets.h"

namespace brendosta::ui {

using ui_support::keyed_number;
using ui_support::Ui;

std::string text_menu_entry(std::string_view name, bool current) {
    return (current ? std::string("\u2713 ") : std::string("   ")) + std::string(name);
}

std::string font_size_text(double size) {
    // For example 12.346 becomes 1234.6, rounds to 1235 and ends as 12.35.
    const double r = std::round(size * 100) / 100;
    return base::format_positional(r);
}

json::Json text_selection_args(json::Json props, std::span<const NodeId> ids,
                               const std::optional<TextRange>& range) {
    // A bare caret, where start equals end, counts as no range and falls through to the ids.
    if (range && range->start < range->end) {
        props["id"] = json::json_uint(range->node);
        props["start"] = json::json_uint(range->start);
        props["end"] = json::json_uint(range->end);
    } else {
        props["ids"] = ids_json(ids);
    }
    return props;
}

void apply_text_property(AppState& app, std::span<const NodeId> ids, const std::optional<TextRange>& range,
                         std::string_view key, json::Json value) {
    json::Json props = json::Json::object();
    props[std::string(key)] = std::move(value);
    if (range && range->start < range->end)
        run_ui_command(app, "text.style", text_selection_args(std::move(props), ids, range));
    else
        node_set_for_ids(app, ids, std::move(props));
}

json::Json paragraph_indent_value(double v) {
    // -5 gives 0 and 12000 gives 10000, while NaN bypasses the clamp and is handed on as it is.
    return json::json_f64(std::isnan(v) ? v : std::clamp(v, 0.0, 10000.0));
}

}  // namespace brendosta::ui
