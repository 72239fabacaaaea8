/*
 * Collects and looks up small facts in a document for commands. Whole-document questions
 * (annotation categories, mode-setting actions) share one depth-first walk over the pages, and
 * both alias searches share one scan that differs only in which variables it skips. The other
 * functions read just the layers, lists or names passed to them. Nothing here changes the
 * document.
 */
#include "engine/support/lookup_steps.h"

#include <cmath>

#include <fmt/format.h>

#include "base/unicode.h"
#include "engine/support/command_orders.h"
#include "model/tree.h"

namespace brendosta::engine {

namespace {

// Every layer on every page, depth first from the page.
std::vector<NodeId> layers_depth_first(const model::Document& doc) {
    // The order of this list is the order callers report in, so pages must stay in document order
    // and each page's layers in walk order.
    std::vector<NodeId> out;
    for (NodeId page : doc.pages) {
        auto ids = model::node_and_descendants(doc, page);
        out.insert(out.end(), ids.begin(), ids.end());
    }
    return out;
}

std::vector<std::string> aliases_outside(std::span<const model::Variable> variables,
                                         const std::set<std::string, std::less<>>& skipped) {
    std::vector<std::string> out;
    for (const model::Variable& v : variables) {
        if (skipped.contains(v.id)) continue;
        // Values are read from the last mode back and the scan stops at the first alias, so a
        // variable adds at most one id. With the values alias A, alias B, plain number, the result
        // is B. Two variables may still add the same id twice.
        for (auto it = v.values.rbegin(); it != v.values.rend(); ++it) {
            if (const auto* alias = std::get_if<model::AliasValue>(&it->second)) {
                out.push_back(alias->value);
                break;
            }
        }
    }
    return out;
}

}  // namespace

std::vector<std::string> annotation_category_ids(const model::Document& doc) {
    std::vector<std::string> out;
    for (NodeId id : layers_depth_first(doc)) {
        // The ids come from a walk of this same document, so the node is used without a test for
        // null.
        auto node = model::node_by_id(doc, id);
        for (const auto& a : node->annotations) {
            if (a.category) out.push_back(*a.category);
        }
    }
    return out;
}

std::map<std::string, std::size_t, std::less<>> annotation_category_counts(const model::Document& doc) {
    std::map<std::string, std::size_t, std::less<>> counts;
    // The id list is a temporary that lives until the loop ends, so its strings can be moved into
    // the map as keys.
    for (auto& id : annotation_category_ids(doc))
        ++counts[std::move(id)];
    return counts;
}

std::optional<model::ImageFilters> image_paint_filters(const model::Document& doc,
                                                       std::span<const NodeId> ids, bool strokes,
                                                       std::optional<std::size_t> index) {
    for (NodeId id : ids) {
        auto node = model::node_by_id(doc, id);
        if (!node) continue;
        const auto& paints = strokes ? node->strokes : node->fills;
        // With an index, a layer whose list is too short, or whose paint there is no image, is
        // passed over and the next layer is tried. Index 1 on a layer with a solid and then an
        // image gives the image's filters; index 0 on that layer gives nothing.
        if (index) {
            if (*index < paints.size()) {
                if (const auto* img = std::get_if<model::ImagePaint>(&paints[*index].kind))
                    return img->filters;
            }
            continue;
        }
        for (const auto& p : paints) {
            if (const auto* img = std::get_if<model::ImagePaint>(&p.kind)) return img->filters;
        }
    }
    return std::nullopt;
}

std::vector<std::pair<std::string, json::Json>> font_axis_values(std::span<const text::FontAxis> axes,
                                                                 std::span<const double> coords) {
    std::vector<std::pair<std::string, json::Json>> out;
    // The lists may differ in length: three axes and two coordinates give two pairs, and the third
    // axis is left out.
    const std::size_t n = std::min(axes.size(), coords.size());
    out.reserve(n);
    for (std::size_t i = 0; i < n; ++i)
        out.emplace_back(axes[i].tag, json::json_f64(coords[i]));
    return out;
}

std::vector<DevResourceEntry> dev_resource_entries(const model::Node& layer) {
    std::vector<DevResourceEntry> out;
    out.reserve(layer.dev_resources.size());
    for (std::size_t i = 0; i < layer.dev_resources.size(); ++i)
        out.push_back({i, layer.dev_resources[i].name, layer.dev_resources[i].url, std::nullopt});
    return out;
}

// Replaces bad characters one for one, so "a/b:c" becomes "a_b_c". The limit of 200 counts decoded
// characters, not bytes, so the result can be longer than 200 bytes but does not end in the middle
// of a character.
std::string file_name_part_clean(std::string_view text) {
    std::string out;
    std::size_t count = 0;
    for (char32_t c : base::decode_utf8(text)) {
        if (count++ == 200) break;
        // Covers the control characters below 32, and DEL with the second control range, 127 to
        // 159.
        bool bad = c < 32 || (c >= 127 && c <= 159);
        switch (c) {
            case U'/':
            case U'\\':
            case U':':
            case U'*':
            case U'?':
            case U'"':
            case U'<':
            case U'>':
            case U'|':
                bad = true;
                break;
            default:
                break;
        }
        if (bad) {
            out += '_';
        } else {
            base::append_utf8(out, c);
        }
    }
    return out;
}

std::vector<std::string> export_name_parts(std::string_view name) {
    std::vector<std::string> out;
    std::size_t start = 0;
    // The bound includes the end, so a name ending in "/" yields one last empty piece, which is
    // dropped below. An empty name likewise runs once and gives no parts.
    while (start <= name.size()) {
        std::size_t slash = name.find('/', start);
        std::string_view piece =
            name.substr(start, slash == std::string_view::npos ? std::string_view::npos : slash - start);
        // Kept as a named string because the trimmed view below points into it.
        const std::string part = file_name_part_clean(piece);
        std::string_view kept = base::trim_white_space(part);
        // Dots go after the white space: "home.. " is first trimmed to "home.." and then cut to
        // "home". A part of dots alone, such as "..", ends up empty and is left out, so no
        // parent-folder step reaches the result.
        while (!kept.empty() && kept.back() == '.')
            kept.remove_suffix(1);
        if (!kept.empty()) out.emplace_back(kept);
        if (slash == std::string_view::npos) break;
        start = slash + 1;
    }
    return out;
}

std::vector<std::pair<std::string, NodeId>> layer_name_pairs(const model::Document& doc,
                                                             std::span<const NodeId> ids) {
    std::vector<std::pair<std::string, NodeId>> out;
    out.reserve(ids.size());
    for (NodeId id : ids) {
        auto node = model::node_by_id(doc, id);
        out.emplace_back(node ? node->name : std::string(), id);
    }
    return out;
}

std::optional<NodeId> first_existing_layer(const model::Document& doc, std::span<const NodeId> ids) {
    for (NodeId id : ids) {
        auto all = model::node_and_descendants(doc, id);
        // The list is empty for an id the document no longer holds, so the search moves on to the
        // next id.
        if (!all.empty()) return all.front();
    }
    return std::nullopt;
}

EngineResult<model::LibraryLink> library_update_target(const model::Document* doc,
                                                       std::string_view requested) {
    if (doc == nullptr) return fail(NoOpenDocument{});
    const auto& enabled = doc->libraries->enabled;
    for (const auto& lib : enabled) {
        if (lib.id == requested) return lib;
    }
    // A second pass, so that an id match anywhere in the list wins over a name or path match that
    // comes earlier. When two libraries share a name, the first in the list is taken.
    for (const auto& lib : enabled) {
        if (lib.name == requested || lib.path == requested) return lib;
    }
    return fail(Message{fmt::format("no enabled library `{}`", requested)});
}

std::vector<std::string> variable_alias_outside_map(std::span<const model::Variable> variables,
                                                    const std::set<std::string, std::less<>>& held) {
    return aliases_outside(variables, held);
}

std::vector<std::string> variable_alias_outside_imports(std::span<const model::Variable> variables,
                                                        const model::Libraries& libraries) {
    // Gathers the ids of the local copies of imported variables, so that only aliases of the
    // document's other variables are reported.
    std::set<std::string, std::less<>> local;
    for (const auto& r : libraries.variables)
        local.insert(r.local);
    return aliases_outside(variables, local);
}

std::vector<model::SetVariableMode> set_variable_mode_actions(const model::Document& doc) {
    std::vector<model::SetVariableMode> out;
    for (NodeId id : layers_depth_first(doc)) {
        auto node = model::node_by_id(doc, id);
        ModeSettingActions walk(node->interactions);
        // The walk returns null when no action is left; each action found is copied into the
        // result.
        while (const model::SetVariableMode* a = walk.next())
            out.push_back(*a);
    }
    return out;
}

}  // namespace brendosta::engine
