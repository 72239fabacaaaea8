/*
 * Edits one width point of the edited layer's stroke on a copy of its width profile, then writes
 * the whole profile back as a node property. The size is first reduced to one factor of the stroke
 * weight, and the action is chosen from the parameters, so the branches work on the same few
 * values. The edit state's current width point and the tab's revision change only after the
 * property was applied, so a refused call leaves both as they were.
 */
#include "engine/cmd/vector/width_point_command.h"

#include <cmath>

#include "base/ascii.h"
#include "engine/cmd/node/apply_properties.h"
#include "engine/cmd/node/property_language.h"
#include "engine/params/params.h"
#include "engine/session.h"
#include "engine/vector/vector_edit.h"
#include "model/stroke.h"
#include "model/tree.h"

namespace brendosta::engine {
namespace {

using json::Json;
constexpr std::string_view kCommand = "vector.edit.widthPoint";

CommandResult width_point(Session& s, const Json& params) {
    auto st = current_vector_edit(s);
    if (!st) return fail(st.error());
    auto tab = current_tab(s);
    if (!tab) return fail(tab.error());
    auto node = model::node_by_id(*(*tab)->document, st->layer);
    if (!node) return fail(NoSuchNode{st->layer});
    std::optional<model::StrokeSide> side;
    if (auto text = text_param(params, "side")) {
        side = model::parse_stroke_side(*text);
        if (!side) return invalid_params(kCommand, "side: left|right");
    }
    // With a side, `width` is the distance from the centre line, half of a full width, so it
    // counts double. At weight 10, a width of 3 on one side gives the factor 2 * 3 / 10 = 0.6, the
    // same as a width of 6 without a side.
    const double k = side ? 2 : 1;
    const double weight = node->stroke->weight;
    std::optional<double> factor;
    // `scale` wins over `width`; if it is no number, `width` is tried instead. At weight 0 a width
    // can't be turned into a factor and is ignored.
    if (const Json* sc = param_value(params, "scale"); sc && !sc->is_null()) factor = value_as_number(*sc);
    if (!factor)
        if (const Json* w = param_value(params, "width"); w && !w->is_null())
            if (auto n = value_as_number(*w); n && weight > 0) factor = k * *n / weight;
    // Without an action, a given `index` means changing that point and no `index` means adding
    // one.
    std::string action;
    if (auto a = text_param(params, "action")) {
        action = *a;
    } else {
        const Json* index = param_value(params, "index");
        action = index && !index->is_null() ? "set" : "add";
    }
    // The first added point joins the default profile's points, so they are written to the stroke
    // along with it.
    model::WidthProfile points = node->stroke->width_profile && !node->stroke->width_profile->points.empty()
                                     ? *node->stroke->width_profile
                                     : model::default_width_profile();
    std::optional<std::size_t> result;
    if (action == "add") {
        auto t = required_number_param(kCommand, params, "t");
        if (!t) return fail(t.error());
        if (factor && !side) {
            result = model::insert_width_point_with_scale(points, *t, *factor);
        } else {
            // The point first takes the profile's width at `t`; then only the named side is
            // changed, and the other keeps that width.
            result = model::insert_width_point(points, *t);
            if (factor) model::set_width_point_width(points, *result, *side, *factor);
        }
    } else {
        // The copy may hold default points here that the stroke itself lacks, so an index into
        // them is refused.
        if (!node->stroke->width_profile || node->stroke->width_profile->points.empty())
            return invalid_params(kCommand, "the stroke has no width points (add one first)");
        if (action == "set" || action == "move") {
            auto index = required_count_param(kCommand, params, "index");
            if (!index) return fail(index.error());
            const std::optional<double> t = number_param(params, "t");
            bool ok = false;
            if (!side) {
                ok = model::move_width_point(points, *index, t, factor);
            } else {
                // The factor is held back from the move, which would apply it to both sides, and
                // is set on one side afterwards.
                ok = model::move_width_point(points, *index, t, std::nullopt);
                if (ok && factor) model::set_width_point_width(points, *index, *side, *factor);
            }
            if (!ok) return invalid_params(kCommand, "no such width point");
            result = *index;
        } else if (action == "remove" || action == "delete") {
            auto index = required_count_param(kCommand, params, "index");
            if (!index) return fail(index.error());
            if (*index >= points.points.size()) return invalid_params(kCommand, "no such width point");
            // `result` stays empty, so the edit state has no current width point after a removal
            // and the reply's index is null.
            points.points.erase(points.points.begin() + static_cast<std::ptrdiff_t>(*index));
        } else {
            return invalid_params(kCommand, "action: add|set|remove");
        }
    }
    // From here on `node`, found in the document as it was before, is no longer read.
    model::Document& doc = document_make_mut((*tab)->document);
    const std::size_t count = points.points.size();
    const Json props{{"widthProfile", width_profile_to_value(points)}};
    if (auto ok = apply_node_properties(kCommand, doc, st->layer, props); !ok) return fail(ok.error());
    (*tab)->vector_edit->width_point = result;
    ++(*tab)->revision;
    return Json{{"index", result ? json::json_uint(*result) : Json()}, {"points", json::json_uint(count)}};
}

}  // namespace

std::vector<CommandRecord> width_point_commands() {
    return {
        {"vector.edit.widthPoint", "Width point",
         "{action?: add|set|remove, index?, t? (0-1 along the path), width? (px) | scale? (× stroke weight), "
         "side? (left|right)} "
         "— add "
         "needs t (width defaults to the current one); set moves or resizes point `index`; with `side` only "
         "that "
         "side of the path changes (looking along it): `width` is then the distance from the centre line to "
         "that "
         "edge and `scale` that side's scale (× stroke weight, as if both sides were that wide)",
         width_point, true},
    };
}

}  // namespace brendosta::engine
