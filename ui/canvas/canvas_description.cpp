/*
 * Puts the canvas's state into words: the open selection box if there is one, else the active
 * tab's selection. Numbers in either text pass through spoken_number, which keeps them short. The
 * selection is read from the tab's effective snapshot, and a missing tab, document or selected
 * layer gives empty text rather than an error.
 */
#include "ui/canvas/canvas_description.h"

#include <array>
#include <cmath>
#include <string_view>
#include <variant>

#include <fmt/format.h>

#include "base/number_text.h"
#include "engine/keys/key_chords.h"
#include "model/document.h"
#include "ui/i18n/layer_kinds.h"
#include "ui/i18n/lookup.h"

namespace brendosta::ui {

namespace {

// The smaller of two values, a NaN on either side ignored.
double min_of(double a, double b) {
    if (std::isnan(a)) return b;
    if (std::isnan(b)) return a;
    return std::min(a, b);
}

}  // namespace

std::string spoken_number(double v) {
    if (!std::isfinite(v)) return "";
    const double r = std::round(v * 100) / 100;
    // A finite value can still overflow when multiplied: 1e307 * 100 is infinite, so the result is
    // tested again.
    if (!std::isfinite(r)) return "";
    // 12.004 rounds to 12 and is spoken as "12", while 12.346 becomes 12.35 and keeps its
    // decimals.
    if (std::abs(r - std::round(r)) < 1e-9) {
        std::string whole = base::format_positional(std::round(r));
        // A small negative such as -0.001 rounds to negative zero, whose sign must not be read
        // out.
        return whole == "-0" ? "0" : whole;
    }
    return base::format_positional(r);
}

std::string selection_description(const AppState& app) {
    const engine::Session& s = app.session;
    if (s.active >= s.tabs.size()) return "";
    const engine::DocumentTab& tab = s.tabs[s.active];
    const engine::Snapshot& doc = engine::effective_snapshot(tab);
    if (!doc) return "";
    if (tab.selection.empty()) {
        const model::Node* page = doc->nodes.find(tab.page);
        if (!page) return "Page";
        return i18n::tr_format("{name}, nothing selected", {{"name", page->name}});
    }
    // Several layers are only counted; their ids are not looked up in the document.
    if (tab.selection.size() >= 2) return i18n::tr_plural("{n} layers selected", tab.selection.size());
    const model::Node* node = doc->nodes.find(tab.selection.front());
    if (!node) return "";
    const std::string_view kind = i18n::layer_kind_key(*node);
    // An unnamed layer goes by its kind, so the text does not open with a bare comma.
    const std::string_view name = node->name.empty() ? kind : std::string_view(node->name);
    return fmt::format("{}, {}, {} by {}, selected", name, kind, spoken_number(node->width),
                       spoken_number(node->height));
}

std::string selection_box_description(const geom::Rect& box) {
    // The corners may come in any order, hence abs and min_of: a box from (30, 40) to (10, 10) is
    // read as 20 by 30 at 10, 10.
    return fmt::format(
        "Selection box, {} by {} at {}, {}: arrows move it, Shift+arrows or {}+arrows size it, Enter "
        "selects, "
        "Escape cancels",
        spoken_number(std::abs(box.x1 - box.x0)), spoken_number(std::abs(box.y1 - box.y0)),
        spoken_number(min_of(box.x0, box.x1)), spoken_number(min_of(box.y0, box.y1)),
        engine::format_shortcut("Cmd", true));
}

std::string canvas_description(const AppState& app) {
    if (app.selection_box) return selection_box_description(*app.selection_box);
    return selection_description(app);
}

}  // namespace brendosta::ui
