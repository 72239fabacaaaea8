#include "format/fig/map/fig_map.h"

#include <algorithm>
#include <array>
#include <stdexcept>
#include <unordered_map>

#include "format/fig/map/fig_map_context.h"

namespace brendosta::format::fig {

using json = brendosta::json::Json;
using model::json::KiwiArray;

void note(FigMapContext& ctx, std::string text) {
    model::json::push_unique_warning(ctx.notes, std::move(text));
}

const std::vector<std::string>& fig_child_keys(const FigMapContext& ctx, std::string_view parent) {
    static const std::vector<std::string> kNone;
    auto g = model::json::parse_fig_guid_text(parent);
    if (!g) return kNone;
    auto it = ctx.children.find(*g);
    return it == ctx.children.end() ? kNone : it->second;
}

void FigNodeTable::sort() {
    std::vector<std::pair<model::json::FigGuidTextKey, Entry>> keyed;
    keyed.reserve(order_.size());
    for (const Entry& e : order_)
        keyed.emplace_back(model::json::fig_guid_text_key(e.guid), e);
    std::sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (std::size_t i = 0; i < keyed.size(); ++i)
        order_[i] = keyed[i].second;
}

const KiwiValue* FigNodeTable::find(std::string_view id) const {
    auto g = model::json::parse_fig_guid_text(id);
    return g ? find(*g) : nullptr;
}

const KiwiValue& FigNodeTable::at(std::string_view id) const {
    const KiwiValue* node = find(id);
    if (node == nullptr) throw std::out_of_range("no layer of that id");
    return *node;
}

namespace {

bool is_text(const KiwiValue* v, std::string_view s) {
    return fig_text(v) == s;
}

// The entries of a change the index reads, each the first of its name, found in one pass.
struct IndexedFields {
    const KiwiValue* guid = nullptr;
    const KiwiValue* phase = nullptr;
    const KiwiValue* parent = nullptr;
    const KiwiValue* prop_defs = nullptr;
    const KiwiValue* key = nullptr;
    const KiwiValue* version = nullptr;
};

IndexedFields indexed_fields(const KiwiValue& change) {
    static constexpr std::array<std::string_view, 6> kNames{
        "guid", "phase", "parentIndex", "componentPropDefs", "key", "version"};
    const auto f = fig_fields(change, kNames);
    return {f[0], f[1], f[2], f[3], f[4], f[5]};
}

// Each change's guid is read once, as numbers; the text of an id is made only for the child lists (the
// texts the mapping writes). The last change of an id decides (a removal drops it), so the ids are sorted
// once to find it.
void index_nodes(FigMapContext& ctx, const KiwiArray& changes) {
    using model::json::fig_guid_text;
    using model::json::read_fig_guid_numbers;
    std::vector<std::optional<FigGuid>> ids(changes.size());
    std::vector<IndexedFields> fields(changes.size());
    std::vector<std::size_t> order;
    order.reserve(changes.size());
    for (std::size_t i = 0; i < changes.size(); ++i) {
        const KiwiValue& change = changes[i];
        if (!fig_is_object(&change)) continue;
        fields[i] = indexed_fields(change);
        ids[i] = fields[i].guid ? read_fig_guid_numbers(*fields[i].guid) : std::nullopt;
        if (ids[i]) order.push_back(i);
    }
    // Any order that keeps equal ids together serves; stable, so the last change of an id comes last.
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        return std::tie(ids[a]->session, ids[a]->local) < std::tie(ids[b]->session, ids[b]->local);
    });
    // live[i]: change i is the one its id maps to.
    std::vector<bool> live(changes.size());
    ctx.nodes.reserve(order.size());
    for (std::size_t k = 0; k < order.size(); ++k) {
        const std::size_t i = order[k];
        if (k + 1 < order.size() && *ids[order[k + 1]] == *ids[i]) continue;
        if (is_text(fields[i].phase, "REMOVED")) continue;
        live[i] = true;
        ctx.nodes.add(*ids[i], &changes[i]);
    }
    ctx.nodes.sort();
    struct Child {
        std::string_view position;
        FigGuid id;
        model::json::FigGuidTextKey order;
    };
    std::unordered_map<FigGuid, std::vector<Child>, model::json::FigGuidHash> lists;
    for (std::size_t i = 0; i < changes.size(); ++i) {
        if (!ids[i]) continue;
        if (!live[i]) continue;
        if (const KiwiValue* parent = fields[i].parent; fig_is_object(parent)) {
            const KiwiValue* pg = kiwi_field(*parent, "guid");
            if (auto pid = pg ? read_fig_guid_numbers(*pg) : std::nullopt)
                lists[*pid].push_back({fig_text(kiwi_field(*parent, "position")).value_or(""), *ids[i],
                                       model::json::fig_guid_text_key(*ids[i])});
        }
        if (const KiwiArray* defs = fig_array(fields[i].prop_defs))
            for (const KiwiValue& def : *defs) {
                if (!fig_is_object(&def)) continue;
                const KiwiValue* def_id = kiwi_field(def, "id");
                auto did = def_id ? read_fig_guid(*def_id) : std::nullopt;
                if (!did) continue;
                auto name = fig_text(kiwi_field(def, "name"));
                auto type = fig_text(kiwi_field(def, "type"));
                if (name && type) {
                    ctx.prop_defs.insert_or_assign(
                        *did, PropDefInfo{std::string(*name) + "#" + *did, std::string(*type)});
                } else if (const KiwiValue* p = kiwi_field(def, "parentPropDefId")) {
                    if (auto pid = read_fig_guid(*p)) ctx.prop_parents.insert_or_assign(*did, *pid);
                }
            }
    }
    for (std::size_t i = 0; i < changes.size(); ++i) {
        if (!ids[i]) continue;
        auto key = fig_text(fields[i].key);
        if (!key || key->empty() || key->size() > 256) continue;
        auto version = fig_text(fields[i].version);
        const std::string v =
            version && !version->empty() && version->size() <= 256 ? std::string(*version) : "";
        ctx.assets[std::string(*key)].emplace(v, fig_guid_text(*ids[i]));
    }
    ctx.children.reserve(lists.size());
    for (auto& [parent, list] : lists) {
        // By position, then id text.
        std::stable_sort(list.begin(), list.end(), [](const Child& a, const Child& b) {
            if (a.position != b.position) return a.position < b.position;
            return a.order < b.order;
        });
        std::vector<std::string> keys;
        keys.reserve(list.size());
        for (std::size_t k = 0; k < list.size(); ++k)
            if (k == 0 || !(list[k - 1].id == list[k].id)) keys.push_back(fig_guid_text(list[k].id));
        ctx.children.emplace(parent, std::move(keys));
    }
}

json map_style_definitions(FigMapContext& ctx) {
    struct StyleNode {
        std::string position;
        std::string id;
        const KiwiValue* node;
        std::string_view type;
    };
    std::vector<StyleNode> found;
    static constexpr std::array<std::string_view, 3> kNames{"isSoftDeleted", "isSoftDeletedStyle",
                                                            "styleType"};
    for (const auto& [id, node] : ctx.nodes.walk()) {
        const auto f = fig_fields(*node, kNames);
        if (fig_bool(f[0]) == true || fig_bool(f[1]) == true) continue;
        auto type = fig_text(f[2]);
        if (!type || (*type != "EFFECT" && *type != "FILL" && *type != "TEXT" && *type != "GRID")) continue;
        found.push_back(
            {std::string(fig_text(kiwi_field(*node, "sortPosition")).value_or("")), id, node, *type});
    }
    std::stable_sort(found.begin(), found.end(), [](const StyleNode& a, const StyleNode& b) {
        return std::tie(a.position, a.id) < std::tie(b.position, b.id);
    });
    json defs = json::array();
    for (const StyleNode& s : found) {
        auto mapped = map_fig_node(ctx, s.id, nullptr, geom::Affine{}, nullptr, {}, 0, nullptr);
        if (!mapped) break;
        auto text_or_empty = [](const KiwiValue* v) { return std::string(fig_text(v).value_or("")); };
        std::string description;
        if (const KiwiValue* d = kiwi_field(*s.node, "styleDescription"))
            description = text_or_empty(d);
        else if (const KiwiValue* d2 = kiwi_field(*s.node, "description"))
            description = text_or_empty(d2);
        auto name = fig_text(kiwi_field(*s.node, "name"));
        json def = json::object();
        def["id"] = s.id;
        def["name"] = name ? std::string(*name) : std::string("Style");
        def["description"] = description;
        def["styleType"] = std::string(s.type);
        def["node"] = std::move(*mapped);
        defs.push_back(std::move(def));
    }
    return defs;
}

}  // namespace

json map_fig_pages(FigMapContext& ctx) {
    std::string doc_id = "0:0";
    std::vector<std::string> pages;
    bool has_document = false;
    for (const auto& [id, node] : ctx.nodes.walk())
        if (is_text(kiwi_field(*node, "type"), "DOCUMENT")) {
            doc_id = id;
            pages = fig_child_keys(ctx, id);
            has_document = true;
            break;
        }
    if (!has_document)
        for (const auto& [id, node] : ctx.nodes.walk())
            if (is_text(kiwi_field(*node, "type"), "CANVAS")) pages.push_back(id);

    json page_list = json::array();
    std::vector<std::string> internal_pages;
    for (const std::string& key : pages) {
        const KiwiValue* found = ctx.nodes.find(key);
        if (found == nullptr) continue;
        const KiwiValue& page = *found;
        if (!is_text(kiwi_field(page, "type"), "CANVAS")) {
            note(ctx, "document children other than pages were skipped");
            continue;
        }
        if (fig_bool(kiwi_field(page, "internalOnly")) == true) {
            internal_pages.push_back(key);
            continue;
        }
        const LayerStack stack{&page};
        json out = json::object();
        out["id"] = key;
        out["type"] = "CANVAS";
        copy_fig_string(out, stack, "name", "name");
        if (const KiwiValue* bg = kiwi_field(page, "backgroundColor"))
            out["backgroundColor"] = read_fig_color(bg);
        if (const KiwiValue* bg = kiwi_field(page, "prototypeBackgroundColor"))
            out["prototypeBackgrounds"] = json::array({read_fig_color(bg)});
        map_fig_variable_bindings(ctx, out, stack);
        struct FlowStart {
            std::string position, name, id;
        };
        std::vector<FlowStart> flows;
        json children = json::array();
        for (const std::string& child : fig_child_keys(ctx, key)) {
            if (const KiwiValue* c = ctx.nodes.find(child))
                if (const KiwiValue* start = kiwi_field(*c, "prototypeStartingPoint")) {
                    FlowStart f{"", "Flow", child};
                    if (fig_is_object(start)) {
                        if (auto n = fig_text(kiwi_field(*start, "name")); n && !n->empty()) f.name = *n;
                        if (auto p = fig_text(kiwi_field(*start, "position"))) f.position = *p;
                    }
                    flows.push_back(std::move(f));
                }
            if (auto mapped = map_fig_node(ctx, child, nullptr, geom::Affine{}, nullptr, {}, 0, nullptr))
                children.push_back(std::move(*mapped));
        }
        std::stable_sort(flows.begin(), flows.end(),
                         [](const FlowStart& a, const FlowStart& b) { return a.position < b.position; });
        if (!flows.empty()) {
            json list = json::array();
            for (auto& f : flows)
                list.push_back(json{{"nodeId", f.id}, {"name", f.name}});
            out["flowStartingPoints"] = std::move(list);
        }
        out["children"] = std::move(children);
        page_list.push_back(std::move(out));
    }
    // Layers of internal pages hold the file's library components; they go to the hidden library page.
    // Only components and component sets: internal pages also hold the style nodes.
    for (const std::string& key : internal_pages)
        for (const std::string& child : fig_child_keys(ctx, key)) {
            const KiwiValue* found = ctx.nodes.find(child);
            if (found == nullptr) continue;
            const KiwiValue& node = *found;
            const bool component = is_text(kiwi_field(node, "type"), "SYMBOL") ||
                                   (is_text(kiwi_field(node, "type"), "FRAME") &&
                                    fig_bool(kiwi_field(node, "isStateGroup")) == true);
            if (!component) continue;
            if (auto mapped = map_fig_node(ctx, child, nullptr, geom::Affine{}, nullptr, {}, 0, nullptr))
                ctx.library.push_back(std::move(*mapped));
        }
    if (page_list.empty()) note(ctx, "the file has no pages");
    return json{{"id", doc_id}, {"type", "DOCUMENT"}, {"children", std::move(page_list)}};
}

FigMapResult map_fig_document(const KiwiValue& message, std::string name, std::uint64_t layer_budget,
                              FigTreeForm form) {
    FigMapContext ctx;
    ctx.for_import = form != FigTreeForm::whole;
    ctx.layer_budget = layer_budget;
    ctx.work_budget = layer_budget * 4;
    static const KiwiArray kNone;
    const KiwiArray* changes = fig_array(kiwi_field(message, "nodeChanges"));
    if (!changes) changes = &kNone;
    index_nodes(ctx, *changes);
    if (const KiwiArray* blobs = fig_array(kiwi_field(message, "blobs")))
        for (const KiwiValue& blob : *blobs) {
            const KiwiValue* bytes = kiwi_field(blob, "bytes");
            const auto* b = bytes ? std::get_if<model::json::KiwiBytes>(&bytes->v) : nullptr;
            ctx.blobs.push_back(b ? std::span<const std::uint8_t>(b->bytes)
                                  : std::span<const std::uint8_t>());
        }

    json tree = json::object();
    tree["name"] = name;
    // Style nodes are read apart from the pages, as objects.
    ctx.direct = form == FigTreeForm::direct;
    if (ctx.direct) ctx.plain.reserve(std::min<std::uint64_t>(ctx.nodes.size(), layer_budget));
    tree["document"] = map_fig_pages(ctx);
    ctx.direct = false;
    json defs = map_style_definitions(ctx);
    if (!ctx.library.empty()) tree["_figLibraryContexts"] = std::move(ctx.library);
    if (!ctx.styles.empty()) tree["styles"] = std::move(ctx.styles);
    if (!ctx.components.empty()) tree["components"] = std::move(ctx.components);
    if (!ctx.component_sets.empty()) tree["componentSets"] = std::move(ctx.component_sets);
    if (auto meta = map_fig_variables(ctx)) tree["meta"] = std::move(*meta);
    if (!defs.empty()) tree["styleDefinitions"] = std::move(defs);

    FigMapResult out;
    out.notes = std::move(ctx.notes);
    out.tree = std::move(tree);
    out.networks = std::move(ctx.networks);
    out.layers = ctx.layers;
    out.plain = std::move(ctx.plain);
    return out;
}

}  // namespace brendosta::format::fig
