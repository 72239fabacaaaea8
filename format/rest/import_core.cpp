/*
 * Turns REST-style file JSON into a document. The walk collects the roots, indexes their
 * components and styles, maps variables and style definitions, and then maps pages and layers,
 * which are staged and put into the document between steps. When the layers are in, bindings move
 * from layers to the styles they use, and the finishing step maps components and renders the
 * notes. The id table defined first links source ids to layers, with compact slots for numeric
 * guids and a map for other text. The import entry points share this walk and differ in whether
 * the finishing step runs and whether the tree is given up on the way.
 */
#include "format/rest/import_core.h"

#include <algorithm>
#include <set>
#include <tuple>

#include <fmt/format.h>

#include "base/unicode.h"
#include "format/import_note_texts.h"
#include "format/rest/json_access.h"
#include "format/rest/rest_layers.h"
#include "model/json/import_support.h"
#include "model/style_runs.h"
#include "model/tree.h"

namespace brendosta::format::rest {

using json = brendosta::json::Json;

namespace {

// The number a `.fig` guid's text stands for when both parts fit 32 bits: session << 32 | local; none
// for any other text.
std::optional<std::uint64_t> guid_number(std::string_view id) {
    // Both parts must fit 32 bits or two different guids could pack to the same number. Session 1
    // with local 2 gives 4294967298, that is 2^32 + 2.
    const auto g = model::json::parse_fig_guid_text(id);
    if (!g || g->session > 0xFFFFFFFFu || g->local > 0xFFFFFFFFu) return std::nullopt;
    return g->session << 32 | g->local;
}

}  // namespace

void RestIds::reserve(std::size_t n) {
    // Half full at most, as the table grows.
    std::size_t size = 256;
    // The size doubles from 256 and so stays a power of two, as the mask needs. For 1000 ids it
    // reaches 2048; for 128 or fewer it stays at 256 and nothing is allocated until the first
    // insert. The upper bound ends the doubling for huge requests.
    while (size < 2 * n && size < (std::size_t{1} << 40))
        size *= 2;
    if (size > 256 && size > slots_.size()) grow(size);
}

// `size` must be a power of two, since size - 1 serves as the mask that wraps the probing. The
// count restarts at zero because insert_guid counts each entry again as it finds its new place.
// Pointers that `find` returned earlier no longer hold after this.
void RestIds::grow(std::size_t size) {
    std::vector<Slot> old = std::exchange(slots_, std::vector<Slot>(size));
    mask_ = size - 1;
    count_ = 0;
    for (const Slot& s : old)
        if (s.guid != kFree) insert_guid(s.guid, s.layer);
}

// Returns false for a guid already present and keeps the layer it had, so the first layer to claim
// an id wins.
bool RestIds::insert_guid(std::uint64_t guid, model::NodeId layer) {
    // kFree marks an empty slot, so a guid with that very value can't be kept in the table and has
    // a field of its own.
    if (guid == kFree) {
        if (free_guid_) return false;
        free_guid_ = layer;
        return true;
    }
    // Checked before probing, so that the table is at most half full: with 256 slots the 129th
    // guid makes it 512. The free slots this leaves are also what ends the probing loops here and
    // in `find`.
    if (4 * (count_ + 1) > 2 * slots_.size()) grow(slots_.empty() ? 256 : 2 * slots_.size());
    std::size_t i = slot_of(guid);
    for (; slots_[i].guid != kFree; i = (i + 1) & mask_)
        if (slots_[i].guid == guid) return false;
    slots_[i] = {guid, layer};
    ++count_;
    return true;
}

bool RestIds::insert(std::string_view id, model::NodeId layer) {
    if (const auto number = guid_number(id)) return insert_guid(*number, layer);
    return others_.emplace(std::string(id), layer).second;
}

// Does the work of `insert` for a whole run, and appends the index of each entry whose id was
// already taken, be it by an earlier call or earlier in the same run. `repeated` isn't cleared
// first.
void RestIds::insert_each(std::span<const std::pair<std::string_view, model::NodeId>> entries,
                          std::vector<std::size_t>& repeated) {
    constexpr std::size_t kAhead = 16;
    // Kept from call to call, as the caller's runs are alike.
    std::vector<std::optional<std::uint64_t>>& numbers = numbers_;
    numbers.resize(entries.size());
    for (std::size_t i = 0; i < entries.size(); ++i)
        numbers[i] = guid_number(entries[i].first);
    // Grown ahead, so that the slots fetched stay the slots written.
    std::size_t guids = 0;
    for (const auto& n : numbers)
        guids += n.has_value();
    // Repeated guids are counted as well, so this may grow a little more than needed, but
    // insert_guid then has no cause to grow the table during the loop below.
    while (4 * (count_ + guids) > 2 * slots_.size())
        grow(slots_.empty() ? 256 : 2 * slots_.size());
    for (std::size_t i = 0; i < entries.size(); ++i) {
        // Asks for the slot of the entry 16 places ahead, for writing, so that it can be in the
        // cache when its turn comes. It is only a hint and has no effect on the result.
        if (i + kAhead < entries.size() && numbers[i + kAhead])
            __builtin_prefetch(&slots_[slot_of(*numbers[i + kAhead])], 1);
        const bool fresh = numbers[i]
                               ? insert_guid(*numbers[i], entries[i].second)
                               : others_.emplace(std::string(entries[i].first), entries[i].second).second;
        if (!fresh) repeated.push_back(i);
    }
}

// Null means the id is unknown. The pointer leads into the table itself, so it should be used
// before the next insert, which may move the slots.
const model::NodeId* RestIds::find(std::string_view id) const {
    if (const auto number = guid_number(id)) {
        if (*number == kFree) return free_guid_ ? &*free_guid_ : nullptr;
        if (slots_.empty()) return nullptr;
        // Follows the same steps as insert_guid from the guid's home slot; reaching a free slot
        // proves the guid absent, since entries are not removed singly.
        for (std::size_t i = slot_of(*number);; i = (i + 1) & mask_) {
            if (slots_[i].guid == *number) return &slots_[i].layer;
            if (slots_[i].guid == kFree) return nullptr;
        }
    }
    const auto it = others_.find(id);
    return it == others_.end() ? nullptr : &it->second;
}

std::string_view plain_kind_type(PlainKind kind) {
    switch (kind) {
        case PlainKind::frame:
            return "FRAME";
        case PlainKind::rectangle:
            return "RECTANGLE";
        case PlainKind::text:
            return "TEXT";
        case PlainKind::ellipse:
            break;
    }
    return "ELLIPSE";
}

namespace {

// emplace keeps the entry already there, so when several roots define the same key the first root
// wins. The index holds pointers into the JSON, which has to outlive it.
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
        // Counts entries looked at, not styles made, so skipped definitions use up the limit too.
        if (n++ == kMaxStyleDefinitions) break;
        const std::string* id_text = text_of(def, "id");
        const json* node = member(def, "node");
        if (!id_text || id_text->empty() || !node) continue;
        // The id is cut before the duplicate check, so that the check sees the same text that is
        // stored. Of two definitions with the same cut id, the first is kept.
        std::string id = cut_200(*id_text);
        if (state.doc.styles.find(id)) continue;
        const std::string* type = text_of(def, "styleType");
        if (!type) continue;
        model::StyleKind kind;
        // A scratch layer holding what was read takes the definition's bindings.
        model::Node scratch = model::new_node(0, model::Rectangle{}, std::string(), 0, 0);
        std::string_view kind_key;
        if (*type == "FILL") {
            scratch.fills = read_rest_paints(state, *node, "fills").value_or(std::vector<model::Paint>{});
            // The style's node may hold its paints as strokes too, for the layers that stroke with it.
            scratch.strokes = scratch.fills;
            kind = model::StylePaint{scratch.fills};
            kind_key = "fill";
        } else if (*type == "TEXT") {
            auto text = map_rest_text(state, *node);
            kind = model::StyleText{
                model::text_style_for_style(text ? text->style : model::default_text_style())};
            if (text) scratch.kind = model::Text{std::move(*text)};
            kind_key = "text";
        } else if (*type == "EFFECT") {
            scratch.effects = read_rest_effects(state, *node);
            kind = model::StyleEffect{scratch.effects};
            kind_key = "effect";
        } else if (*type == "GRID") {
            model::set_extra(scratch, &model::NodeExtras::grids, read_rest_layout_grids(*node));
            kind = model::StyleGrid{scratch.grids()};
            kind_key = "grid";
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
        map_rest_bound_variables(state, scratch, *node);
        // Only keys that make sense for this kind of style are taken over, in the spelling styles
        // use; the others are dropped.
        for (const auto& [key, variable] : *scratch.bound)
            if (auto style_key = style_binding_key(kind_key, key)) style.bound[*style_key] = variable;
        state.doc.styles.push_back(std::move(style));
    }
}

// The first layer (in id order) that uses a style without bindings gives the style the bindings it
// has for that style's kind; bindings that repeat the style's are dropped from the layers.
void move_style_bindings(RestImportState& state) {
    // Without styles no reference resolves: nothing moves, and the layers need not be walked.
    if (state.doc.styles.empty()) return;
    // The ids are gathered before any layer is changed, so that the loop below doesn't edit the
    // node table while walking it.
    std::vector<model::NodeId> layers;
    for (const auto& [id, node] : state.doc.nodes)
        if (!model::style_refs_is_empty(*node.styles) && !node.bound->empty()) layers.push_back(id);
    for (model::NodeId id : layers) {
        const auto node = model::node_by_id(state.doc, id);
        // The references and bindings are copied because the layer is changed at the end of this
        // pass; the pointers in `kinds` lead into the copy.
        const model::StyleRefs refs = *node->styles;
        const std::map<std::string, std::string> bound = *node->bound;
        std::set<std::string> marked;
        const std::pair<std::string_view, const std::optional<std::string>*> kinds[] = {
            {"fill", &refs.fill},
            {"stroke", &refs.stroke},
            {"effect", &refs.effect},
            {"grid", &refs.grid},
            {"text", &refs.text}};
        for (const auto& [kind, ref] : kinds) {
            if (!*ref) continue;
            std::vector<std::tuple<std::string, std::string, std::string>> candidates;
            for (const auto& [key, variable] : bound)
                if (auto style_key = style_binding_key(kind, key))
                    candidates.emplace_back(key, *style_key, variable);
            if (candidates.empty()) continue;
            model::Style* style = state.doc.styles.mutate(**ref);
            if (!style) continue;
            // Taken once before the loop, so that a style without bindings receives all of this
            // layer's candidates. Asked inside the loop, it would turn false after the first.
            const bool fresh = style->bound.empty();
            for (const auto& [key, style_key, variable] : candidates) {
                if (fresh) {
                    style->bound[style_key] = variable;
                    marked.insert(key);
                } else if (auto it = style->bound.find(style_key);
                           it != style->bound.end() && it->second == variable) {
                    marked.insert(key);
                }
            }
        }
        // Leaves the layer untouched when nothing moved, so it is opened for writing only when
        // there is a key to erase.
        if (marked.empty()) continue;
        if (model::Node* layer = model::node_mut(state.doc, id))
            for (const std::string& key : marked)
                layer->bound->erase(key);
    }
}

}  // namespace

const json* rest_entry_has_document(const json& v) {
    const json* doc = member(v, "document");
    return doc && text_of(*doc, "type") ? &v : nullptr;
}

// A tree whose own document is a DOCUMENT is the single root, and "nodes" is then not looked at.
// Otherwise each entry of "nodes" that has a typed document becomes a root. The pointers are to
// the enclosing objects, since those also hold the components and styles.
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

namespace {

LoadResult<RestImportState> walk(const json& tree, const json* variables, ImageSource images,
                                 VectorNetworkList networks, std::uint64_t layer_budget, bool fig_source,
                                 bool release_read_layers, std::uint64_t expected_layers,
                                 PlainLayerList plain = {}) {
    const std::vector<const json*> roots = collect_rest_roots(tree);
    if (roots.empty()) return invalid_file("not a REST API file JSON (no `document`)");

    const std::string* tree_name = text_of(tree, "name");
    std::string name =
        tree_name && !trim_whitespace(*tree_name).empty() ? cut_200(*tree_name) : "Imported file";

    RestImportState state;
    state.doc = model::new_document(name);
    // A stand-by page, so that the document has one even if the import yields none. It is deleted
    // near the end once there is another.
    const model::NodeId default_page = model::add_page(state.doc, "Page 1");
    state.images = std::move(images);
    state.networks = std::move(networks);
    state.layer_budget = layer_budget;
    state.fig = fig_source;
    state.release_read_layers = release_read_layers;
    state.plain = std::move(plain);
    // The id table is one of the largest parts of the state: grown a layer at a time it is rehashed
    // over and over, each time through cold entries.
    state.ids.reserve(std::min(expected_layers, layer_budget));
    state.staged.reserve(std::min(expected_layers, layer_budget));

    for (const json* root : roots) {
        index_entries(*root, "components", state.components);
        index_entries(*root, "componentSets", state.component_sets);
        index_entries(*root, "styles", state.styles);
    }
    // Variables come before the style definitions and layers, whose bindings refer to them. The
    // file's own are mapped first, then those of the separate variables JSON.
    map_rest_variables(state, tree);
    if (variables) map_rest_variables(state, *variables);
    if (variables) {
        const json* meta = member(*variables, "meta");
        // The collections may sit under "meta" or at the top level. The note below is added only
        // if neither place has an object.
        const json* collections = meta ? member(*meta, "variableCollections") : nullptr;
        if (!collections || !collections->is_object())
            collections = member(*variables, "variableCollections");
        if (!collections || !collections->is_object())
            model::json::push_import_note(
                state.notes, std::string(interface_text(
                                 "the variables JSON has no `variableCollections` (expected the local "
                                 "variables response) and was ignored")));
    }
    map_style_definitions(state, tree);

    // Made when the first root that is neither a page nor a document turns up, and shared by all
    // such roots after it.
    std::optional<model::NodeId> loose_page;
    for (const json* root : roots) {
        put_staged_layers_in(state);
        const json& doc = (*root)["document"];
        // collect_rest_roots lets through only roots whose document has a text type, which is why
        // this is dereferenced without a check.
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
                        model::json::push_import_note(
                            state.notes,
                            std::string(interface_text("document children other than pages were skipped")));
                }
        } else {
            if (!loose_page) loose_page = model::add_page(state.doc, "Imported layers");
            map_rest_node(state, doc, *loose_page, {}, std::nullopt, 0, true);
        }
    }
    put_staged_layers_in(state);
    if (fig_source) {
        const json* library = member(tree, "_figLibraryContexts");
        if (library && library->is_array()) {
            const model::NodeId page = model::library_components_page(state.doc);
            for (const json& layer : *library)
                map_rest_node(state, layer, page, {}, std::nullopt, 0, false);
        }
    }
    // Layers still staged have to be in the document before the default page is judged and the
    // bindings are moved, as both work on the document alone.
    put_staged_layers_in(state);
    if (state.doc.pages.size() >= 2 && model::contains_node(state.doc, default_page))
        (void)model::delete_node(state.doc, default_page);
    // The first page other than the library components page is opened. If that is the only kind
    // there is, the first page serves after all.
    for (model::NodeId page : state.doc.pages)
        if (!model::in_library_components_page(state.doc, page)) {
            state.doc.current_page = page;
            break;
        }
    if (!state.doc.current_page && !state.doc.pages.empty()) state.doc.current_page = state.doc.pages.front();

    // Runs last because a style takes its bindings from the lowest layer id that uses it, which is
    // known only when all layers are in.
    move_style_bindings(state);
    return state;
}

LoadResult<ImportResult> finish(LoadResult<RestImportState> walked) {
    if (!walked) return tl::unexpected(std::move(walked.error()));
    RestImportState& state = *walked;
    map_rest_components(state);
    ImportResult out;
    out.document = std::move(state.doc);
    // The raw texts are copied before the notes are moved away: note_layers is keyed by them, and
    // the rendered text may differ. Rendered notes are paired with raw ones by position.
    std::vector<std::string> texts;
    for (const auto& n : state.notes)
        texts.push_back(n.text);
    out.notes = render_import_notes(std::move(state.notes));
    for (std::size_t i = 0; i < texts.size() && i < out.notes.size(); ++i)
        if (auto it = state.note_layers.find(texts[i]); it != state.note_layers.end())
            out.notes[i] = note_naming(out.notes[i], it->second);
    return out;
}

}  // namespace

// Stops before the components are mapped and the notes rendered, and hands the caller the raw
// state. Zero expected layers means no space is reserved ahead.
LoadResult<RestImportState> walk_rest_file(const json& tree, const json* variables, ImageSource images,
                                           VectorNetworkList networks, std::uint64_t layer_budget,
                                           bool fig_source) {
    return walk(tree, variables, std::move(images), std::move(networks), layer_budget, fig_source, false, 0);
}

LoadResult<ImportResult> import_rest_file(const json& tree, const json* variables, ImageSource images,
                                          VectorNetworkList networks, std::uint64_t layer_budget,
                                          bool fig_source) {
    return finish(
        walk(tree, variables, std::move(images), std::move(networks), layer_budget, fig_source, false, 0));
}

LoadResult<ImportResult> import_rest_file_releasing(json&& tree, const json* variables, ImageSource images,
                                                    VectorNetworkList networks, std::uint64_t layer_budget,
                                                    bool fig_source, std::uint64_t expected_layers,
                                                    PlainLayerList plain) {
    // The walk reads the tree as const; the layers it frees are this non-const tree's own.
    auto result = finish(walk(tree, variables, std::move(images), std::move(networks), layer_budget,
                              fig_source, true, expected_layers, std::move(plain)));
    // Cleared only after the finishing step, since the state's component and style indexes point
    // into the tree. It is emptied on failure too, so the caller can't use it again either way.
    tree = json();
    return result;
}

// Translates a layer's binding key into the key a style uses, or nothing if the key doesn't belong
// to that kind of style. A paint style keeps its paints as fills, so stroke keys are rewritten:
// "strokes/1/color" becomes "fills/1/color", and the short forms "fill" and "stroke" become
// "fills/0/color".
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

// Reduces a style name to a form for comparing: spaces, hyphens and underscores go and ASCII
// capitals become small, so "Semi-Bold" and "semi bold" both give "semibold". Other characters
// stay as they are.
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

// Brings a known style name to its usual spelling: "SemiBoldItalic" loses its last six letters,
// matches "Semi Bold" and comes back as "Semi Bold Italic". Synonyms are not merged, so "DemiBold"
// gives "Demi Bold". Regular with italic is plain "Italic".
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
    // An unknown name comes back exactly as given, with its italic part, because only the
    // comparison key was shortened.
    return std::string(style);
}

}  // namespace brendosta::format::rest
