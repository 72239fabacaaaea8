// node.set: one property object written onto every target layer, with a warning where a frame-only
// setting skips other layers or where the requested font style does not exist, bindings of the values
// set by hand dropped, and a rotation turned about the tab's moved rotation origin.

#include "engine/cmd/node/node_set.h"

#include <algorithm>
#include <cmath>
#include <set>

#include <fmt/format.h>
#include <fmt/ranges.h>

#include "engine/canvas/page_offsets.h"
#include "engine/canvas/rotation_origin.h"
#include "engine/cmd/node/apply_properties.h"
#include "engine/cmd/node/property_language.h"
#include "engine/layers/layer_lists.h"
#include "engine/params/params.h"
#include "engine/session.h"
#include "engine/sync/variable_apply.h"
#include "engine/sync/variable_bindings.h"
#include "model/node_geometry.h"
#include "model/style_runs.h"
#include "model/text_format.h"
#include "model/tree.h"
#include "text/font_queries.h"

namespace brendosta::engine {
namespace {

constexpr std::string_view kNodeSet = "node.set";
constexpr std::size_t kLabelsShown = 10;

// Two call forms are accepted. With {"id": 5, "props": {"opacity": 1}} the inner object is the
// set; with {"id": 5, "opacity": 1} it is everything but `id` and `ids`. A `props` member that is
// no object stays in as an ordinary key. Parameters that are no object give an empty set, which
// node_set refuses.
json::Json property_set_of(const json::Json& params) {
    if (params.is_object()) {
        if (auto it = params.find("props"); it != params.end() && it->is_object()) return *it;
        json::Json out = params;
        out.erase("id");
        out.erase("ids");
        return out;
    }
    return json::Json::object();
}

// Style names are compared only in this form, so "Semi Bold", "semi-bold" and "SemiBold" all
// become "semibold". Only ASCII letters are lowered; other bytes pass through unchanged.
std::string normalized_style(std::string_view style) {
    std::string out;
    for (char c : style) {
        if (c == ' ' || c == '-' || c == '_') continue;
        out.push_back(c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c);
    }
    return out;
}

// Tells whether the resolved face belongs to the family asked for or is a substitute from another
// one.
bool ascii_equal_ignore_case(std::string_view a, std::string_view b) {
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [&](char x, char y) { return lower(x) == lower(y); });
}

// One warning per family that has no face for the requested style.
std::vector<std::string> font_style_warnings(const model::Document& doc, const std::vector<NodeId>& targets,
                                             const json::Json& props) {
    std::vector<std::string> out;
    auto style_it = props.find("fontStyle");
    if (style_it == props.end() || !style_it->is_string()) return out;
    const std::string& style = style_it->get_ref<const std::string&>();
    std::vector<std::string> families;
    if (auto f = props.find("fontFamily"); f != props.end() && f->is_string()) {
        families.push_back(f->get<std::string>());
    } else {
        // With no family in the property set, the check covers the families the text targets
        // already use, span by span. The set removes repeats and fixes the order, so each family
        // is warned about at most once.
        std::set<std::string> found;
        for (NodeId id : targets) {
            model::NodeRecord n = model::node_by_id(doc, id);
            if (!n) continue;
            if (const auto* text = std::get_if<model::Text>(&n->kind))
                for (const auto& span : model::text_style_spans(**text))
                    found.insert(span.style->font_family);
        }
        families.assign(found.begin(), found.end());
    }
    // Weight and slant are worked out from the style's name, so a face can be accepted further
    // down even when it is named differently.
    const std::uint16_t weight = model::font_style_weight(style);
    const bool italic = normalized_style(style).find("italic") != std::string::npos;
    const std::string wanted = normalized_style(style);
    for (const std::string& family : families) {
        const std::vector<std::string> styles = text::family_styles(family);
        if (std::any_of(styles.begin(), styles.end(),
                        [&](const std::string& s) { return normalized_style(s) == wanted; }))
            continue;
        auto face = text::resolve_font(family, style);
        if (!face || !*face) continue;
        const text::FontFace& f = **face;
        // A face from another family means the family itself was not resolved. That is not a
        // missing style, so no style warning is given.
        if (!ascii_equal_ignore_case(f.family, family)) continue;
        if (std::any_of(f.instances.begin(), f.instances.end(),
                        [&](const text::NamedInstance& i) { return normalized_style(i.name) == wanted; }))
            continue;
        // A variable font can draw weights it has no named style for, so the wanted weight is
        // clamped to its `wght` axis. On an axis of 100 to 700, a wanted 600 stays 600 and
        // matches, while 900 becomes 700 and leads to the warning. Without the axis the face's own
        // weight counts.
        double face_weight = f.weight;
        if (auto axis = text::find_axis(f, "wght"))
            face_weight = std::round(std::clamp<double>(weight, axis->min, axis->max));
        if (face_weight == weight && f.italic == italic) continue;
        out.push_back(fmt::format("{} has no `{}` style: it draws in {}, the nearest (it has: {})", family,
                                  style, f.style, fmt::join(styles, ", ")));
    }
    return out;
}

// The rotation origin in one layer's own coordinates, taken before the edit. Mapping it back to
// the page after the turn shows how far the layer has drifted from the origin.
struct OriginRecord {
    NodeId id = 0;
    geom::Point local;
};

// Everything that depends on the old state is gathered first: origins, font warnings and the
// layers to skip. Then the properties are written, bindings dropped, and finally the turned layers
// moved back. Warnings never stop the command; they are returned beside `ok`.
CommandResult node_set(Session& s, const json::Json& params) {
    auto targets = target_ids_param(kNodeSet, s, params);
    if (!targets) return fail(targets.error());
    const json::Json props = property_set_of(params);
    if (props.empty()) return invalid_params(kNodeSet, "no properties given");
    auto tab = current_tab(s);
    if (!tab) return fail(tab.error());
    DocumentTab& t = **tab;
    const model::Document& before = *t.document;

    std::vector<OriginRecord> origins;
    std::optional<geom::Point> origin;
    // The custom origin counts only for a plain rotation of exactly the selected layers. With `x`
    // or `y` in the set the caller states the position, and the correcting move at the end would
    // override it.
    if (props.contains("rotation") && !props.contains("x") && !props.contains("y") &&
        t.selection == *targets) {
        origin = custom_rotation_origin(t);
        if (origin) {
            for (NodeId id : topmost_layers(before, *targets)) {
                const geom::Affine m = model::node_transform_to_page(before, id);
                // A transform with a determinant this close to zero has no usable inverse, so such
                // a layer is turned without the correcting move.
                if (std::fabs(m.determinant()) > 1e-12) origins.push_back({id, m.inverse().apply(*origin)});
            }
        }
    }

    std::vector<std::string> warnings = font_style_warnings(before, *targets, props);

    // The views point at the keys inside props, which is const and lives to the end of the
    // command. Keys are erased from the copy `reduced`, never from props, so the views stay valid.
    std::vector<std::string_view> layout_keys;
    for (auto it = props.begin(); it != props.end(); ++it)
        if (is_auto_layout_key(it.key())) layout_keys.push_back(it.key());
    std::vector<NodeId> skipped;
    json::Json reduced;
    if (!layout_keys.empty()) {
        bool any_container = false;
        for (NodeId id : *targets) {
            model::NodeRecord n = model::node_by_id(before, id);
            if (n && can_have_auto_layout(*n))
                any_container = true;
            else if (n)
                skipped.push_back(id);
        }
        // When no target can have auto layout there is nothing to skip in favour of. The full set
        // then goes to apply_node_properties, so the layout keys are not dropped behind a mere
        // warning.
        if (!any_container) skipped.clear();
        if (!skipped.empty()) {
            reduced = props;
            for (std::string_view k : layout_keys)
                reduced.erase(std::string(k));
            // The labels are listed by ascending id whatever the order of the targets. With 13
            // skipped layers the text names the first ten and ends in " and 3 more".
            std::vector<NodeId> sorted = skipped;
            std::sort(sorted.begin(), sorted.end());
            std::vector<std::string> labels;
            for (std::size_t i = 0; i < sorted.size() && i < kLabelsShown; ++i)
                labels.push_back(layer_label(*model::node_by_id(before, sorted[i])));
            const std::string more =
                sorted.size() > kLabelsShown ? fmt::format(" and {} more", sorted.size() - kLabelsShown) : "";
            warnings.push_back(
                fmt::format("{} skipped on {}{}: only frames, components and instances have auto layout",
                            fmt::join(layout_keys, ", "), fmt::join(labels, ", "), more));
        }
    }

    // All reads of `before` come ahead of this call, which takes t.document itself and hands back
    // the document to edit. The later steps use `doc` alone.
    model::Document& doc = document_make_mut(t.document);
    // Must be taken before the first write: unbind_edited_properties gets these records to tell
    // which bound values the edit changed.
    const std::vector<model::NodeRecord> bound_before = bound_layer_snapshots(doc, *targets);
    // The ids were collected in target order, and binary_search in the loop below needs them
    // sorted.
    std::sort(skipped.begin(), skipped.end());
    for (NodeId id : *targets) {
        const bool reduce = std::binary_search(skipped.begin(), skipped.end(), id);
        if (auto r = apply_node_properties(kNodeSet, doc, id, reduce ? reduced : props); !r)
            return fail(r.error());
    }
    unbind_edited_properties(doc, bound_before);

    if (!origins.empty()) {
        for (const OriginRecord& o : origins) {
            // The same local point is mapped through the transform as it is after the edit. If the
            // origin was (100, 100) and the point now lies at (130, 80), the layer moves by (-30,
            // 20), which puts the point back on the origin.
            const geom::Point now = model::node_transform_to_page(doc, o.id).apply(o.local);
            const double dx = origin->x - now.x;
            const double dy = origin->y - now.y;
            // A NaN or infinite offset would spoil the layer's position, so that layer keeps the
            // place the rotation gave it.
            if (!std::isfinite(std::hypot(dx, dy))) continue;
            if (auto r = move_by_page_offset(doc, o.id, dx, dy); !r) return fail(r.error());
        }
    }

    json::Json out{{"ok", true}};
    if (!warnings.empty()) out["warnings"] = warnings;
    return out;
}

}  // namespace

std::vector<CommandRecord> node_set_commands() {
    // The parameter text comes from the catalogue's own node.set entry, so the record and the
    // unknown-key message cannot differ.
    return {{"node.set", "Set properties", known_properties_text(), node_set, true}};
}

}  // namespace brendosta::engine
