#include "format/rest/import_core.h"

#include <fmt/format.h>

#include "base/unicode.h"
#include "format/rest/json_access.h"
#include "format/rest/rest_layers.h"
#include "model/style_runs.h"
#include "model/tree.h"

namespace brendosta::format::rest {

using nlohmann::json;

namespace {

void index_entries(const json& root, std::string_view key,
                   std::map<std::string, const json*, std::less<>>& index) {
    const json* m = member(root, key);
    if (!m || !m->is_object()) return;
    for (auto it = m->begin(); it != m->end(); ++it)
        index.emplace(it.key(), &it.value());
}

constexpr std::size_t kMaxStyleDefinitions = 256;

void map_style_definitions(RestImportState& state, const json& tree) {
    const json* defs = member(tree, "styleDefinitions");
    if (!defs || !defs->is_array()) return;
    std::size_t n = 0;
    for (const json& def : *defs) {
        if (n++ == kMaxStyleDefinitions) break;
        const std::string* id_text = text_of(def, "id");
        const json* node = member(def, "node");
        if (!id_text || id_text->empty() || !node) continue;
        std::string id = cut_200(*id_text);
        if (state.doc.styles.find(id)) continue;
        const std::string* type = text_of(def, "styleType");
        if (!type) continue;
        model::StyleKind kind;
        if (*type == "FILL") {
            kind = model::StylePaint{
                read_rest_paints(state, *node, "fills").value_or(std::vector<model::Paint>{})};
        } else if (*type == "TEXT") {
            auto text = map_rest_text(state, *node);
            kind = model::StyleText{
                model::text_style_for_style(text ? text->style : model::default_text_style())};
        } else if (*type == "EFFECT") {
            kind = model::StyleEffect{read_rest_effects(state, *node)};
        } else if (*type == "GRID") {
            kind = model::StyleGrid{read_rest_layout_grids(*node)};
        } else {
            continue;
        }
        model::Style style;
        style.id = id;
        const std::string* name = text_of(def, "name");
        style.name = name && !name->empty() ? cut_200(*name) : fmt::format("Style {}", id);
        const std::string* description = text_of(def, "description");
        style.description = description ? cut_200(*description) : std::string();
        style.kind = std::move(kind);
        state.doc.styles.push_back(std::move(style));
    }
}

}  // namespace

const json* rest_entry_has_document(const json& v) {
    const json* doc = member(v, "document");
    return doc && text_of(*doc, "type") ? &v : nullptr;
}

std::vector<const json*> collect_rest_roots(const json& tree) {
    std::vector<const json*> roots;
    const json* doc = member(tree, "document");
    if (doc && doc->is_object()) {
        const std::string* type = text_of(*doc, "type");
        if (type && *type == "DOCUMENT") return {&tree};
    }
    const json* nodes = member(tree, "nodes");
    if (nodes && nodes->is_object())
        for (const json& entry : *nodes)
            if (rest_entry_has_document(entry)) roots.push_back(&entry);
    return roots;
}

LoadResult<ImportResult> import_rest_file(const json& tree, const json* variables, ImageSource images,
                                          VectorNetworkList networks, std::uint64_t layer_budget,
                                          bool fig_source) {
    const std::vector<const json*> roots = collect_rest_roots(tree);
    if (roots.empty()) return invalid_file("not a REST API file JSON (no `document`)");

    const std::string* tree_name = text_of(tree, "name");
    std::string name =
        tree_name && !trim_whitespace(*tree_name).empty() ? cut_200(*tree_name) : "Imported file";

    RestImportState state;
    state.doc = model::new_document(name);
    const model::NodeId default_page = model::add_page(state.doc, "Page 1");
    state.images = std::move(images);
    state.networks = std::move(networks);
    state.layer_budget = layer_budget;
    state.fig = fig_source;

    for (const json* root : roots) {
        index_entries(*root, "components", state.components);
        index_entries(*root, "componentSets", state.component_sets);
        index_entries(*root, "styles", state.styles);
    }
    map_rest_variables(state, tree);
    if (variables) map_rest_variables(state, *variables);
    if (variables) {
        const json* meta = member(*variables, "meta");
        const json* collections = meta ? member(*meta, "variableCollections") : nullptr;
        if (!collections || !collections->is_object())
            collections = member(*variables, "variableCollections");
        if (!collections || !collections->is_object())
            model::json::push_import_note(
                state.notes,
                "the variables JSON has no `variableCollections` (expected the local "
                "variables response) and was ignored");
    }
    map_style_definitions(state, tree);

    std::optional<model::NodeId> loose_page;
    for (const json* root : roots) {
        const json& doc = (*root)["document"];
        const std::string& type = *text_of(doc, "type");
        if (type == "CANVAS") {
            map_rest_page(state, doc);
        } else if (type == "DOCUMENT") {
            const json* children = member(doc, "children");
            if (children && children->is_array())
                for (const json& child : *children) {
                    const std::string* t = text_of(child, "type");
                    if (t && *t == "CANVAS")
                        map_rest_page(state, child);
                    else
                        model::json::push_import_note(state.notes,
                                                      "document children other than pages were skipped");
                }
        } else {
            if (!loose_page) loose_page = model::add_page(state.doc, "Imported layers");
            map_rest_node(state, doc, *loose_page, {}, std::nullopt, 0, true);
        }
    }
    if (fig_source) {
        const json* library = member(tree, "_figLibraryContexts");
        if (library && library->is_array()) {
            const model::NodeId page = model::library_components_page(state.doc);
            for (const json& layer : *library)
                map_rest_node(state, layer, page, {}, std::nullopt, 0, false);
        }
    }
    if (state.doc.pages.size() >= 2 && model::contains_node(state.doc, default_page))
        (void)model::delete_node(state.doc, default_page);
    for (model::NodeId page : state.doc.pages)
        if (!model::in_library_components_page(state.doc, page)) {
            state.doc.current_page = page;
            break;
        }
    if (!state.doc.current_page && !state.doc.pages.empty()) state.doc.current_page = state.doc.pages.front();

    map_rest_components(state);
    ImportResult out;
    out.document = std::move(state.doc);
    out.notes = render_import_notes(std::move(state.notes));
    return out;
}

std::optional<std::string> style_binding_key(std::string_view kind, std::string_view key) {
    if (kind == "fill") {
        if (key == "fill" || key == "fills" || key == "fills/0") return "fills/0/color";
        if (key.starts_with("fills/")) return std::string(key);
    } else if (kind == "stroke") {
        if (key == "stroke") return "fills/0/color";
        if (key.starts_with("strokes/")) return "fills/" + std::string(key.substr(8));
    } else if (kind == "effect") {
        if (key.starts_with("effects/")) return std::string(key);
    } else if (kind == "grid") {
        if (key.starts_with("layoutGrids/")) return std::string(key);
    } else if (kind == "text") {
        if (key == "fontSize" || key == "fontStyle" || key == "fontFamily" || key == "lineHeight" ||
            key == "letterSpacing")
            return std::string(key);
    }
    return std::nullopt;
}

namespace {

std::string style_key(std::string_view s) {
    std::string key;
    for (char32_t c : base::decode_utf8(s)) {
        if (c == ' ' || c == '-' || c == '_') continue;
        if (c >= 'A' && c <= 'Z') c = c - 'A' + 'a';
        base::append_utf8(key, c);
    }
    return key;
}

}  // namespace

std::string canonical_font_style_name(std::string_view style) {
    static constexpr std::string_view kNames[] = {"Thin",    "Extra Light", "Ultra Light", "Light",
                                                  "Regular", "Medium",      "Semi Bold",   "Demi Bold",
                                                  "Bold",    "Extra Bold",  "Ultra Bold",  "Black"};
    std::string key = style_key(style);
    bool italic = false;
    if (key.ends_with("italic")) {
        if (key == "italic") return "Italic";
        key.resize(key.size() - 6);
        italic = true;
    }
    for (std::string_view name : kNames)
        if (style_key(name) == key) {
            if (!italic) return std::string(name);
            return name == "Regular" ? std::string("Italic") : fmt::format("{} Italic", name);
        }
    return std::string(style);
}

}  // namespace brendosta::format::rest
