#pragma once
// Compares a document with itself after a `.fig` round trip: layers paired by their place in the tree,
// style, variable and mode ids mapped by name, numbers equal to the precision the format keeps.

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include <fmt/format.h>

#include "engine/layers/paint_slots.h"
#include "json/value.h"
#include "model/document.h"
#include "model/json/layout_codec.h"
#include "model/json/node_codec.h"
#include "model/json/stroke_codec.h"
#include "model/tree.h"
#include "render/pixmap.h"

namespace brendosta::engine::testing {

using json::Json;
using model::NodeId;

// The layer fields the round trip must keep; geometry is checked by the renders.
inline const std::set<std::string, std::less<>> kCompared = {
    "type",         "fills",      "strokes", "stroke",  "effects", "corners",   "constraints", "layout",
    "child_layout", "grids",      "clip",    "styles",  "bound",   "var_modes", "characters",  "style",
    "runs",         "paragraphs", "list",    "align_h", "align_v", "props",     "component"};

// What the format cannot hold, each with the note its export or import gives. When the notes hold it,
// the members it names are left out of both sides of a field before they are compared again, so
// that any other difference in the field still counts.
struct FormatLimit {
    std::string_view field;
    std::string_view note;
    std::string_view reason;
    void (*strip)(Json& field);
};
inline const std::vector<FormatLimit> kLimits = {
    {"layout", "grid tracks of fixed or content size were written as equal tracks",
     "the format keeps a grid's track counts, not the size of each track",
     [](Json& v) {
         if (!v.is_object()) return;
         v.erase("column_tracks");
         v.erase("row_tracks");
     }},
    {"child_layout", "layers' own alignment in their grid cell was left out",
     "the format has no field for a layer's own alignment in its grid cell",
     [](Json& v) {
         if (!v.is_object()) return;
         v.erase("grid_align_h");
         v.erase("grid_align_v");
     }},
    {"fills", "pattern fills were written as tiled images of their cells",
     "the format has no pattern fills: the nearest is the pattern's cell as a tiled image",
     [](Json& v) {
         if (!v.is_array()) return;
         for (Json& paint : v)
             if (paint.is_object() &&
                 (paint.value("type", "") == "pattern" ||
                  (paint.value("type", "") == "image" && paint.value("scale_mode", "") == "tile")))
                 paint = Json{{"type", "tiled cell"}};
     }},
};

// Ids that change in a round trip, imported -> original: styles by kind and name, collections and
// variables by name, modes by collection and name, layers by their place in the tree.
struct IdMap {
    std::map<std::string, std::string> text;
    std::map<NodeId, NodeId> nodes;
};

inline void map_styles_and_variables(const model::Document& before, const model::Document& after,
                                     IdMap& ids) {
    std::map<std::pair<std::size_t, std::string>, std::string> styles;
    for (const model::Style& s : before.styles)
        styles.emplace(std::pair{s.kind.index(), s.name}, s.id);
    for (const model::Style& s : after.styles)
        if (auto it = styles.find({s.kind.index(), s.name}); it != styles.end()) ids.text[s.id] = it->second;
    std::map<std::string, const model::Collection*> collections;
    for (const model::Collection& c : before.variables.collections)
        collections.emplace(c.name, &c);
    std::map<std::string, std::string> collection_names;
    for (const model::Collection& c : after.variables.collections) {
        auto it = collections.find(c.name);
        if (it == collections.end()) continue;
        ids.text[c.id] = it->second->id;
        collection_names[c.id] = c.name;
        for (const auto& m : c.modes)
            for (const auto& om : it->second->modes)
                if (om.name == m.name) ids.text[m.id] = om.id;
    }
    std::map<std::pair<std::string, std::string>, std::string> variables;
    for (const model::Variable& v : before.variables.variables)
        for (const model::Collection& c : before.variables.collections)
            if (c.id == v.collection) variables.emplace(std::pair{c.name, v.name}, v.id);
    for (const model::Variable& v : after.variables.variables)
        if (auto it = variables.find({collection_names[v.collection], v.name}); it != variables.end())
            ids.text[v.id] = it->second;
}

inline Json mapped(const Json& v, const IdMap& ids) {
    if (v.is_string()) {
        auto it = ids.text.find(v.get<std::string>());
        return it == ids.text.end() ? v : Json(it->second);
    }
    if (v.is_array()) {
        Json out = Json::array();
        for (const Json& e : v)
            out.push_back(mapped(e, ids));
        return out;
    }
    if (v.is_object()) {
        Json out = Json::object();
        for (auto it = v.begin(); it != v.end(); ++it) {
            auto key = ids.text.find(it.key());
            out[key == ids.text.end() ? it.key() : key->second] = mapped(*it, ids);
        }
        return out;
    }
    return v;
}

inline bool near(double a, double b) {
    return std::abs(a - b) <= 1e-4 * std::max(1.0, std::abs(a));
}

// The first path where the two differ, or empty when they match.
inline std::string first_difference(const Json& a, const Json& b, const std::string& path) {
    if (a.is_number() && b.is_number()) return near(a.get<double>(), b.get<double>()) ? "" : path;
    if (a.is_object() && b.is_object()) {
        for (auto it = a.begin(); it != a.end(); ++it) {
            if (!b.contains(it.key())) return path + "/" + it.key();
            if (auto d = first_difference(*it, b.at(it.key()), path + "/" + it.key()); !d.empty()) return d;
        }
        for (auto it = b.begin(); it != b.end(); ++it)
            if (!a.contains(it.key())) return path + "/" + it.key();
        return "";
    }
    if (a.is_array() && b.is_array()) {
        if (a.size() != b.size()) return path;
        for (std::size_t i = 0; i < a.size(); ++i)
            if (auto d = first_difference(a[i], b[i], path + "/" + std::to_string(i)); !d.empty()) return d;
        return "";
    }
    return a == b ? "" : path;
}

// "fill" and "fills/0/color" name the same colour: bindings compare in the long spelling.
inline Json bound_in_one_spelling(const Json& bound) {
    if (!bound.is_object()) return bound;
    Json out = Json::object();
    for (auto it = bound.begin(); it != bound.end(); ++it) {
        std::string key = it.key();
        if (auto slot = parse_paint_slot(key))
            key = fmt::format("{}/{}/{}", paint_list_word(slot->list), slot->index,
                              slot->property.empty() ? "color" : slot->property);
        out[key] = *it;
    }
    return out;
}

inline const model::Node& node(const model::Document& doc, NodeId id) {
    return *model::node_by_id(doc, id);
}

// Pairs layers by their place under each page; a layer whose children differ in number ends its walk.
inline void pair_layers(const model::Document& before, const model::Document& after, NodeId a, NodeId b,
                        IdMap& ids, std::vector<std::string>& structure) {
    ids.nodes[b] = a;
    const auto& ka = node(before, a).children;
    const auto& kb = node(after, b).children;
    if (ka.size() != kb.size()) {
        structure.push_back(node(before, a).name);
        return;
    }
    for (std::size_t i = 0; i < ka.size(); ++i)
        pair_layers(before, after, ka[i], kb[i], ids, structure);
}

struct Loss {
    std::size_t count = 0;
    std::string example;
};

struct Comparison {
    std::vector<std::string> structure;   // layers whose children differ
    std::map<std::string, Loss> losses;   // by field
    std::map<std::string, Loss> limited;  // by field, explained by a format limit
};

inline bool has_note(const std::vector<std::string>& notes, std::string_view note) {
    for (const std::string& n : notes)
        if (n.find(note) != std::string::npos) return true;
    return false;
}

inline Comparison compare(const model::Document& before, const model::Document& after,
                          const std::vector<std::string>& notes) {
    Comparison out;
    IdMap ids;
    map_styles_and_variables(before, after, ids);
    if (before.pages.size() != after.pages.size()) {
        out.structure.push_back("pages");
        return out;
    }
    for (std::size_t p = 0; p < before.pages.size(); ++p)
        pair_layers(before, after, before.pages[p], after.pages[p], ids, out.structure);
    for (const auto& [b, a] : ids.nodes) {
        const model::Node& na = node(before, a);
        if (model::is_kind<model::Page>(na.kind)) continue;
        const model::Node& nb = node(after, b);
        Json va = model::json::node_to_value(na);
        Json vb = mapped(model::json::node_to_value(nb), ids);
        // Settings a layer holds at their defaults are left out of its record; compare them whole.
        va["stroke"] = model::json::stroke_props_to_value(*na.stroke);
        vb["stroke"] = model::json::stroke_props_to_value(*nb.stroke);
        va["child_layout"] = model::json::child_layout_to_value(*na.child_layout);
        vb["child_layout"] = model::json::child_layout_to_value(*nb.child_layout);
        va["constraints"] = model::json::constraints_to_value(na.constraints);
        vb["constraints"] = model::json::constraints_to_value(nb.constraints);
        va["corners"] = model::json::corners_to_value(na.corners);
        vb["corners"] = model::json::corners_to_value(nb.corners);
        va["bound"] = bound_in_one_spelling(va["bound"]);
        vb["bound"] = bound_in_one_spelling(vb["bound"]);
        if (auto c = vb.find("component"); c != vb.end() && c->is_number_unsigned())
            if (auto it = ids.nodes.find(c->get<NodeId>()); it != ids.nodes.end())
                *c = json::json_uint(it->second);
        for (const std::string& key : kCompared) {
            const Json none;
            const Json& fa = va.contains(key) ? va.at(key) : none;
            const Json& fb = vb.contains(key) ? vb.at(key) : none;
            std::string d = first_difference(fa, fb, key);
            if (d.empty()) continue;
            Json ca = fa, cb = fb;
            for (const FormatLimit& l : kLimits)
                if (l.field == key && has_note(notes, l.note)) {
                    l.strip(ca);
                    l.strip(cb);
                }
            const std::string left = first_difference(ca, cb, key);
            const bool limited = left.empty();
            if (!limited) d = left;
            Loss& loss = (limited ? out.limited : out.losses)[key];
            if (loss.count++ == 0)
                loss.example = fmt::format("{} at {}: {} became {}", na.name, d, fa.dump(), fb.dump());
        }
    }
    return out;
}

// Mean difference per channel, in levels of 0..255; infinite when the sizes differ.
inline double mean_difference(const render::Pixmap& a, const render::Pixmap& b) {
    if (a.width != b.width || a.height != b.height) return INFINITY;
    double sum = 0;
    for (std::size_t i = 0; i < a.data.size(); ++i)
        sum += std::abs(int(a.data[i]) - int(b.data[i]));
    return a.data.empty() ? 0 : sum / double(a.data.size());
}

}  // namespace brendosta::engine::testing
