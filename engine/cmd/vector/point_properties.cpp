/*
 * Sets properties of single points in vector edit mode: handle mirroring, smoothness, corner
 * radius, and stroke cap and join. Each command first checks its own value and then hands a small
 * change function to change_points, which finds the target layers, applies the change and rebases
 * each layer. A bad value is therefore reported before the document is touched. Cap and join share
 * one template, since they differ only in the enum, its name table and the vertex field.
 */
#include "engine/cmd/vector/point_properties.h"

#include <algorithm>

#include <fmt/format.h>

#include "engine/cmd/node/property_language.h"
#include "engine/params/params.h"
#include "engine/session.h"
#include "engine/vector/vector_edit.h"
#include "model/stroke.h"
#include "model/vector_network_edit.h"

namespace brendosta::engine {
namespace {

using json::Json;

// Every target layer's listed vertices, changed and rebased in order.
template <class Change>
CommandResult change_points(Session& s, const Json& params, bool with_segment_ends, Change change) {
    // The flag is passed on to say whether the ends of selected segments count as points too.
    // Smoothing is the one command here that passes false.
    auto targets = edited_points(s, params, with_segment_ends);
    if (!targets) return fail(targets.error());
    auto tab = current_tab(s);
    if (!tab) return fail(tab.error());
    model::Document& doc = document_make_mut((*tab)->document);
    for (const EditedPoints& t : *targets) {
        auto net = vector_network_mut(doc, t.layer);
        if (!net) return fail(net.error());
        // Keeps the valid indices only, because some change functions index net.vertices directly.
        // In a network of 4 vertices, [1, 1, 9] becomes [1, 1]: repeats stay, so a change must
        // give the same result when applied twice.
        std::vector<std::uint64_t> in_range;
        for (std::uint64_t v : t.vertices)
            if ((*net)->valid_vertex(v)) in_range.push_back(v);
        change(**net, in_range);
        // The rebase follows the change and comes before the next layer; `net` isn't used after
        // it.
        if (auto ok = rebase_vector_network(doc, t.layer); !ok) return fail(ok.error());
    }
    return Json{{"ok", true}};
}

// A missing mode and an unknown one give the same error, which lists the accepted names.
CommandResult mirroring(Session& s, const Json& params) {
    auto text = text_param(params, "mode");
    auto mode = text ? model::parse_vertex_mirroring(*text) : std::nullopt;
    if (!mode) return invalid_params("vector.edit.mirroring", "mode: none, angle or angleAndLength");
    return change_points(s, params, true,
                         [&](model::VectorNetwork& net, const std::vector<std::uint64_t>& v) {
                             model::apply_vertex_mirroring(net, v, *mode);
                         });
}

CommandResult smooth(Session& s, const Json& params) {
    // Smoothing is the default, and a value that can't be read as a bool also counts as true.
    // Sharpening needs a readable false.
    bool smoothing = true;
    if (const Json* v = param_value(params, "smooth")) smoothing = value_as_bool(*v).value_or(true);
    return change_points(s, params, false,
                         [&](model::VectorNetwork& net, const std::vector<std::uint64_t>& list) {
                             for (std::uint64_t v : list) {
                                 if (smoothing)
                                     model::smooth_vertex(net, v);
                                 else
                                     model::sharpen_vertex(net, v);
                             }
                         });
}

CommandResult corner_radius(Session& s, const Json& params) {
    auto radius = required_number_param("vector.edit.cornerRadius", params, "radius");
    if (!radius) return fail(radius.error());
    // Out-of-range radii are pulled to the nearest limit instead of being refused: -5 becomes 0
    // and 2000000 becomes 1000000.
    const double r = std::clamp(*radius, 0.0, 1000000.0);
    return change_points(s, params, true,
                         [&](model::VectorNetwork& net, const std::vector<std::uint64_t>& list) {
                             for (std::uint64_t v : list)
                                 net.vertices[v].radius = r;
                         });
}

// Sets one optional enum field of the points, with the field chosen by a pointer to member. An
// empty optional means the point follows its layer, so three inputs must be told apart: a missing
// key is an error, null clears the field, and a name sets it.
template <class Enum, std::size_t N>
CommandResult stroke_setting(Session& s, const Json& params, std::string_view command, std::string_view key,
                             const std::array<std::string_view, N>& names,
                             std::optional<Enum> model::Vertex::*field) {
    // A null value is given (it means the layer's setting), so the key is looked up directly.
    const auto it = params.is_object() ? params.find(std::string(key)) : params.end();
    // The object test comes first, so a parameter value of another kind is refused with the same
    // message as a missing key.
    if (!params.is_object() || it == params.end())
        return invalid_params(command, fmt::format("`{}` required (null for the layer's)", key));
    const Json* v = &*it;
    std::optional<Enum> value;
    // On null this block is skipped and `value` stays empty, which clears the point's own setting
    // in the change below.
    if (!v->is_null()) {
        const std::optional<std::string> name = normalize_enum_text(*v);
        if (!name) return invalid_params(command, fmt::format("unknown {}", key));
        auto it = std::find(names.begin(), names.end(), *name);
        if (it == names.end()) return invalid_params(command, fmt::format("unknown {}", key));
        // The position in the table is the enum value, so a name found at index 2 gives the
        // enumerator with value 2. The table must keep the order of the enum.
        value = static_cast<Enum>(it - names.begin());
    }
    // The same value goes to every point, including an empty one, so a single call can return a
    // whole selection to the layer's setting.
    return change_points(s, params, true,
                         [&](model::VectorNetwork& net, const std::vector<std::uint64_t>& list) {
                             for (std::uint64_t i : list)
                                 net.vertices[i].*field = value;
                         });
}

// The key "cap" serves both as the parameter to look up and as the word in the error text, so an
// unrecognised name is answered with "unknown cap".
CommandResult stroke_cap(Session& s, const Json& params) {
    return stroke_setting<model::StrokeCap>(s, params, "vector.edit.strokeCap", "cap", model::kStrokeCapNames,
                                            &model::Vertex::cap);
}
CommandResult stroke_join(Session& s, const Json& params) {
    return stroke_setting<model::StrokeJoin>(s, params, "vector.edit.strokeJoin", "join",
                                             model::kStrokeJoinNames, &model::Vertex::join);
}

}  // namespace

// `vertices` is optional throughout, as change_points leaves the choice of points to
// edited_points. The names in the cap and join help texts are written by hand and need to follow
// the name tables.
std::vector<CommandRecord> point_property_commands() {
    return {
        {"vector.edit.mirroring", "Handle mirroring", "{mode: none|angle|angleAndLength, vertices?}",
         mirroring, true},
        {"vector.edit.smooth", "Smooth or sharpen points", "{vertices?, smooth? (default true)}", smooth,
         true},
        {"vector.edit.cornerRadius", "Point corner radius", "{radius, vertices?}", corner_radius, true},
        {"vector.edit.strokeCap", "Point stroke cap",
         "{cap: none|round|square|lineArrow|triangleArrow|reversedTriangle|circleFilled|diamondFilled|null "
         "(the "
         "layer's), vertices?} — where the stroke ends at these points",
         stroke_cap, true},
        {"vector.edit.strokeJoin", "Point stroke join",
         "{join: miter|bevel|round|null (the layer's), vertices?} — how the stroke turns at these points",
         stroke_join, true},
    };
}

}  // namespace brendosta::engine
