/*
 * Turns the selection's colours into the values its rows show and edit. The colours come from a
 * cache the caller owns and passes in, refilled when the ids, tab or snapshot differ. Typed text
 * becomes a changed copy of the row's paint, and the paint's targets become command parameters or
 * the colour picker's target.
 */
#include "ui/panels/color_picker/selection_colors.h"

#include <charconv>
#include <cmath>

#include "base/unicode.h"
#include "engine/cmd/style/selection_color_commands.h"
#include "model/text_format.h"
#include "ui/state/app_state.h"

namespace brendosta::ui {

std::vector<engine::SelectionColor> selection_colours(std::optional<SelectionColorsCache>& cache,
                                                      const engine::Snapshot& document,
                                                      const std::vector<model::NodeId>& ids,
                                                      std::uint64_t tab, bool editing_text) {
    if (cache && cache->tab == tab && cache->ids == ids && (editing_text || cache->document == document))
        return cache->colours;
    // A miss during a text edit leaves the old cache in place, so it can still match afterwards.
    if (editing_text || !document) return {};
    cache = SelectionColorsCache{ids, document, engine::selection_colors(*document, ids), tab};
    return cache->colours;
}

std::optional<model::Paint> hex_entry_paint(const model::Paint& entry, std::string_view text) {
    const std::optional<model::Color> c = model::hex_to_color(text);
    if (!c) return std::nullopt;
    model::Paint p = entry;
    // Alpha goes to the paint's opacity and the colour is stored opaque: a parsed alpha of 0.5
    // gives opacity 0.5, while alpha 1 leaves an entry at 0.4 as it was.
    p.kind = model::SolidPaint{model::Color{c->r, c->g, c->b, 1}};
    if (c->a < 1) p.opacity = c->a;
    return p;
}

std::optional<model::Paint> opacity_entry_paint(const model::Paint& entry, std::string_view text) {
    std::string_view t = base::trim_white_space(text);
    while (!t.empty() && t.back() == '%')
        t.remove_suffix(1);
    double v = 0;
    const auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), v);
    // The number must use up the whole text, so "50px" fails. from_chars also accepts "inf" and
    // "nan", which the finite test turns away; "150" passes and is clamped to 1.
    if (t.empty() || ec != std::errc() || end != t.data() + t.size() || !std::isfinite(v))
        return std::nullopt;
    model::Paint p = entry;
    p.opacity = static_cast<float>(std::clamp(v / 100, 0.0, 1.0));
    return p;
}

std::string opacity_text(float opacity) {
    return model::display_number(static_cast<double>(opacity) * 100) + "%";
}

json::Json targets_json(const std::vector<engine::PaintTarget>& targets) {
    json::Json out = json::Json::array();
    for (const engine::PaintTarget& t : targets)
        out.push_back(engine::paint_target_to_value(t));
    return out;
}

void open_selection_color_picker(AppState& app, std::vector<engine::PaintTarget> targets) {
    const engine::DocumentTab* tab = active_tab(app);
    if (!tab) return;
    app.color_picker_target = SelectionPaintsTarget{std::move(targets), tab->selection, tab->id};
}

}  // namespace brendosta::ui
