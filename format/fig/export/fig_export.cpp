/*
 * Turns a document into the bytes of a .fig archive in two stages: numbers are handed out first,
 * then node changes are encoded with them. number_fig_layers fills the id maps of the shared
 * FigExporter, and walk_fig_node and write_internal_canvas look ids up there, so numbering has to
 * be finished before writing starts. A layer without a number is skipped when writing, which is
 * how the layer limit and instances' inherited children take effect. export_fig_file fixes the
 * order: document node, pages, library page, internal canvas, blobs, then the zip entries.
 */
#include "format/fig/export/fig_export.h"

#include <cmath>
#include <unordered_set>

#include "format/fig/export/fig_exporter.h"
#include "format/fig/fig_file.h"
#include "format/zip.h"
#include "json/writer.h"
#include "model/style_runs.h"

namespace brendosta::format::fig {

namespace {

using model::Node;
using model::NodeId;

// Room reserved for fields in walk_fig_node; a layer with more still works, its list just grows.
constexpr std::size_t kFieldsPerLayer = 48;
constexpr std::size_t kBytesPerLayer = 256;  // a little over what a layer of a usual design takes encoded
constexpr std::string_view kTooManyLayers =
    "the document has more layers than a .fig file is read with; the rest were left out";

// Every layer below the given pages, instances' own layers included; gathered when first asked, as
// only instances ask.
class ReachableLayers {
  public:
    ReachableLayers(const FigExporter& ex, std::vector<NodeId> roots) : ex_(ex), roots_(std::move(roots)) {}
    // The first call walks the pages and later calls reuse that set, so the document must not
    // change between calls.
    bool contains(NodeId id) {
        if (!seen_) gather();
        return seen_->contains(id);
    }

  private:
    void gather() {
        seen_.emplace();
        seen_->reserve(ex_.doc.nodes.size());
        // An explicit stack instead of recursion, so a deeply nested document cannot exhaust the
        // call stack.
        std::vector<NodeId> stack(roots_.begin(), roots_.end());
        while (!stack.empty()) {
            const NodeId id = stack.back();
            stack.pop_back();
            const Node* n = ex_.node(id);
            // A failed insert means the layer was already seen, so shared layers and cycles in the
            // child lists end here instead of looping.
            if (n == nullptr || !seen_->insert(id).second) continue;
            stack.insert(stack.end(), n->children.begin(), n->children.end());
        }
    }
    const FigExporter& ex_;
    std::vector<NodeId> roots_;
    // Unset means not gathered yet, which differs from a gathered but empty set; testing for
    // emptiness instead would repeat the walk.
    std::optional<std::unordered_set<NodeId>> seen_;
};

// Numbers the layers under the roots parent first, in document order, continuing from
// ex.layers_numbered so that a second pass never reuses a number. On the way it collects prototype
// flows, overlays and component property definitions, which therefore exist before the first layer
// is written. At the layer limit it sets stopped, adds one note and leaves the remaining layers
// unnumbered.
void number_pass(FigExporter& ex, const std::vector<NodeId>& roots, ReachableLayers& reachable,
                 bool& stopped) {
    // Reversed because the stack pops from its end: pages A, B, C are pushed as C, B, A, and A is
    // numbered first.
    std::vector<NodeId> stack(roots.rbegin(), roots.rend());
    while (!stack.empty() && !stopped) {
        const NodeId id = stack.back();
        stack.pop_back();
        const Node* n = ex.node(id);
        if (n == nullptr) continue;
        if (ex.layers_numbered >= kMaxFigExportLayers) {
            add_export_note(ex, kTooManyLayers);
            stopped = true;
            return;
        }
        // Numbers start at 1. The counter moves only when the insert succeeds, so a layer met
        // twice keeps its first number, leaves no gap and does not have its children pushed again.
        if (!ex.guids.emplace(id, ex.layers_numbered + 1).second) continue;
        ++ex.layers_numbered;
        bool children = true;
        if (const auto* inst = std::get_if<model::Instance>(&n->kind)) {
            // Children come from the main component only when it is written too; otherwise they are
            // numbered like a frame's, so that the instance, written as a frame, keeps its layers.
            const Node* main = ex.node(inst->component);
            children = main == nullptr || !std::holds_alternative<model::Component>(main->kind) ||
                       !reachable.contains(inst->component);
        }
        // When the children are not pushed they get no number, and walk_fig_node then passes over
        // them.
        if (children)
            for (auto it = n->children.rbegin(); it != n->children.rend(); ++it)
                stack.push_back(*it);
        // A flow is stored under its starting layer with its index in the page's list. If two
        // flows start at the same layer, the first one met is kept.
        if (const auto* page = std::get_if<model::Page>(&n->kind))
            for (std::size_t i = 0; i < page->flows.size(); ++i)
                ex.flows.try_emplace(page->flows[i].start, static_cast<std::uint32_t>(i),
                                     page->flows[i].name);
        collect_fig_overlays(ex, *n);
        if (const auto* c = std::get_if<model::Component>(&n->kind))
            for (const auto& [key, def] : c->props) {
                // Stays empty for a property definition of another kind, which then gets no
                // number.
                std::string_view type;
                if (std::holds_alternative<model::PropBoolean>(def)) type = "BOOL";
                if (std::holds_alternative<model::PropText>(def)) type = "TEXT";
                if (std::holds_alternative<model::PropInstanceSwap>(def)) type = "INSTANCE_SWAP";
                if (type.empty()) continue;
                // The key is the property key together with its type, so two components that share
                // both share one number. second_counter also numbers the variable modes later,
                // which keeps the two sets of numbers apart.
                if (ex.prop_defs.try_emplace({key, std::string(type)}, ex.second_counter + 1).second)
                    ++ex.second_counter;
            }
    }
}

// Returns the next free number, stopping at the largest 32-bit value instead of wrapping round to
// 0.
std::uint32_t next_local(std::uint32_t& counter) {
    if (counter < 4294967295u) ++counter;
    return counter;
}

// Builds the opening fields shared by styles, variable collections and variables on the internal
// canvas. The caller's position counter is raised before use, so the first child gets position 1,
// and passing the same counter throughout keeps the order of writing as the order of siblings. The
// same position string serves as parentIndex position and sortPosition.
KiwiObject child_header(std::uint32_t& position, std::uint32_t parent, std::uint32_t own,
                        std::string_view type, std::string_view name) {
    ++position;
    const std::string pos = fig_position(position);
    return fig_fields(
        {{"guid", fig_guid(1, own)},
         {"phase", fig_enum("CREATED")},
         {"parentIndex", fig_object({{"guid", fig_guid(1, parent)}, {"position", fig_str_value(pos)}})},
         {"type", fig_enum(type)},
         {"name", fig_str_value(name)},
         {"sortPosition", fig_str_value(pos)}});
}

bool default_prototype(const model::PrototypeSettings& p) {
    return p == model::PrototypeSettings{};
}

std::string_view resolved_type_name(model::VariableType t) {
    // Indexed by the enumerator's value, so the order here must match the order in which
    // VariableType declares its types. The remainder keeps an unexpected value inside the table.
    static constexpr std::array<std::string_view, 4> kNames = {"COLOR", "FLOAT", "STRING", "BOOLEAN"};
    return kNames[static_cast<std::size_t>(t) % 4];
}

// Builds meta.json from the document name, the first page's background and the thumbnail's size.
// Without a first page the background stays opaque white, and without a usable thumbnail the size
// is left out.
std::string meta_json(const model::Document& doc, std::optional<std::span<const std::uint8_t>> thumbnail) {
    model::Color bg{1, 1, 1, 1};
    if (!doc.pages.empty())
        if (const Node* page = doc.nodes.find(doc.pages.front()))
            if (const auto* p = std::get_if<model::Page>(&page->kind)) bg = p->background;
    std::string out;
    json::JsonWriter w(out);
    json::JsonObject o = w.object();
    {
        json::JsonObject client = o.key("client_meta").object();
        json::JsonObject color = client.key("background_color").object();
        // JSON has no notation for NaN or infinity, so such a channel is passed on as no value.
        auto channel = [](float v) { return std::isfinite(v) ? std::optional<double>(v) : std::nullopt; };
        color.key("a").value(channel(bg.a));
        color.key("b").value(channel(bg.b));
        color.key("g").value(channel(bg.g));
        color.key("r").value(channel(bg.r));
        color.end();
        // A PNG begins with an 8-byte signature, a 4-byte chunk length and the 4-byte chunk name
        // IHDR, so width is at byte 16 and height at byte 20. Reading both takes 24 bytes; a
        // shorter thumbnail gets no size.
        if (thumbnail && thumbnail->size() >= 24) {
            // Reads a big-endian 32-bit number, the byte order PNG uses: bytes 0, 0, 1, 144 give
            // 256 + 144 = 400.
            auto be = [&](std::size_t at) {
                return (std::uint32_t{(*thumbnail)[at]} << 24) | (std::uint32_t{(*thumbnail)[at + 1]} << 16) |
                       (std::uint32_t{(*thumbnail)[at + 2]} << 8) | std::uint32_t{(*thumbnail)[at + 3]};
            };
            json::JsonObject size = client.key("thumbnail_size").object();
            size.key("height").value(be(20));
            size.key("width").value(be(16));
            size.end();
        }
        client.end();
    }
    o.key("file_name").value(doc.name);
    o.end();
    return out;
}

}  // namespace

// Fills the id maps that the writing stage reads. Layers, the internal canvas, styles, collections
// and variables draw from one run of numbers because they share the guid space whose first part is
// 1: with 10 layers, the canvas gets 11 and the first style 12.
void number_fig_layers(FigExporter& ex) {
    bool stopped = false;
    std::vector<NodeId> roots = ex.doc.pages;
    const auto store = model::existing_library_components_page(ex.doc);
    // The library page counts as reachable already in the first pass, although its layers are
    // numbered in the second. Without it, instances of library components on ordinary pages would
    // be numbered and written as frames.
    if (store) roots.push_back(*store);
    ReachableLayers reachable(ex, std::move(roots));
    ex.guids.reserve(std::min<std::size_t>(ex.doc.nodes.size(), kMaxFigExportLayers) + 1);
    number_pass(ex, ex.doc.pages, reachable, stopped);
    // Library components live on a hidden page; written as an internal canvas, their instances stay
    // instances instead of turning into empty frames.
    if (store && !stopped) {
        const Node* page = ex.node(*store);
        // A library page that is also listed among the pages has its number by now and is written
        // as an ordinary page. An empty one is not written at all.
        if (page != nullptr && !page->children.empty() && !ex.guids.contains(*store)) {
            number_pass(ex, {*store}, reachable, stopped);
            // The pass can hit the layer limit before it numbers the page itself; library_page is
            // then left unset, so nothing tries to write it.
            if (ex.guids.contains(*store)) ex.library_page = *store;
        }
    }
    // A copy, so that ex.layers_numbered stays the count of layers, from which export_fig_file
    // estimates the message size.
    std::uint32_t counter = ex.layers_numbered;
    ex.internal_canvas_id = next_local(counter);
    // The check comes before emplace because next_local would use up a number even if the insert
    // then failed on a repeated id.
    for (const auto& style : ex.doc.styles)
        if (!ex.styles.contains(style.id)) ex.styles.emplace(style.id, next_local(counter));
    for (const auto& c : ex.doc.variables.collections)
        if (!ex.collections.contains(c.id)) ex.collections.emplace(c.id, next_local(counter));
    for (const auto& v : ex.doc.variables.variables) {
        // Bindings and aliases may name a variable by id or by name, so both lead to it.
        // try_emplace keeps the first entry, so a later variable with the same name does not take
        // it over.
        ex.variable_by_ref.try_emplace(v.id, &v);
        ex.variable_by_ref.try_emplace(v.name, &v);
        // Needs the collections numbered above. A variable of an unknown collection gets no
        // number, and references to it are then treated like references to a missing variable.
        if (ex.collections.contains(v.collection) && !ex.variables.contains(v.id))
            ex.variables.emplace(v.id, next_local(counter));
    }
    // Keyed by collection and mode together, since a mode id need not be unique across
    // collections. The numbers go on from those of the component properties.
    for (const auto& c : ex.doc.variables.collections)
        for (const auto& m : c.modes)
            if (ex.modes.try_emplace({c.id, m.id}, ex.second_counter + 1).second) ++ex.second_counter;
}

// Writes one page or layer and what lies below it as node changes, a parent before its children.
// The caller supplies the parent's guid and the index among siblings, from which the position
// string is made. Layers without a number are passed over together with their subtrees.
void walk_fig_node(FigExporter& ex, NodeId id, KiwiValue parent_guid, std::uint64_t index, const Node* parent,
                   int depth) {
    // An explicit stack: documents nest as deep as their files say.
    struct Item {
        NodeId id;
        KiwiValue parent_guid;
        std::uint64_t index;
        const Node* parent;
        int depth;
    };
    std::vector<Item> stack;
    stack.push_back({id, std::move(parent_guid), index, parent, depth});
    while (!stack.empty()) {
        Item item = std::move(stack.back());
        stack.pop_back();
        const Node* n = ex.node(item.id);
        auto local = ex.guid_of(item.id);
        // Without a number there is no guid to write. Skipping here also keeps the children off
        // the stack, so nothing is written that points to a missing parent.
        if (n == nullptr || !local) continue;
        // The starting page has depth 0 and its direct children depth 1. Skipping the layer drops
        // its whole subtree, since its children are never pushed.
        if (item.depth > kMaxFigExportDepth) {
            add_export_note(ex, "layers nested deeper than 256 levels were left out");
            continue;
        }
        // Room for the usual count: growing one field at a time moves every field many times.
        KiwiObject f = take_fig_object(kFieldsPerLayer);
        add_fig_field(f, "guid", fig_guid(1, *local));
        add_fig_field(f, "phase", fig_enum("CREATED"));
        add_fig_field(f, "parentIndex",
                      fig_object({{"guid", std::move(item.parent_guid)},
                                  {"position", fig_str_value(fig_position(item.index))}}));
        bool children = true;
        const FigNoteLayer named(ex, *n);
        if (const auto* page = std::get_if<model::Page>(&n->kind)) {
            // The library page was unset or set by number_fig_layers; a match means this canvas
            // must be kept out of the visible pages.
            const bool hidden = ex.library_page == item.id;
            add_fig_field(f, "type", fig_enum("CANVAS"));
            add_fig_field(f, "name", fig_str_value(n->name));
            write_fig_default_fields(f);
            if (hidden) {
                // Overwrites a default by its place: guid, phase, parentIndex, type and name hold
                // 0 to 4, so 5 is the first field write_fig_default_fields adds. A field inserted
                // before it, or a new order of the defaults, would make this change the wrong one.
                f[3 + 2].value = fig_bool(false);
                add_fig_field(f, "internalOnly", fig_bool(true));
            }
            add_fig_field(f, "backgroundColor", fig_color_value(page->background));
            add_fig_field(f, "backgroundOpacity", fig_float(page->background.a));
            add_fig_field(f, "backgroundEnabled", fig_bool(true));
            if (!page->guides.empty()) add_export_note(ex, "ruler guides were left out");
            if (!default_prototype(*page->prototype))
                add_export_note(ex, "prototype device settings were left out");
            write_fig_variable_modes(ex, *n, f);
        } else {
            // The result says whether the children are to be walked as well.
            children = write_fig_layer(ex, *n, item.parent, f, false);
        }
        add_node_change(ex, std::move(f));
        if (!children) continue;
        // Pushed from last to first so that child 0 is popped and written first, while k keeps the
        // child's real index for its position string.
        for (std::size_t k = n->children.size(); k-- > 0;)
            stack.push_back({n->children[k], fig_guid(1, *local), k, n, item.depth + 1});
    }
}

// Writes the hidden canvas that holds styles, variable collections and variables, in that order,
// under the numbers reserved by number_fig_layers. It follows the pages at the given position and
// is left out when there are neither styles nor collections.
void write_internal_canvas(FigExporter& ex, std::uint64_t position) {
    if (ex.styles.empty() && ex.collections.empty()) return;
    const std::uint32_t canvas = ex.internal_canvas_id;
    KiwiObject c = fig_fields(
        {{"guid", fig_guid(1, canvas)},
         {"phase", fig_enum("CREATED")},
         {"parentIndex",
          fig_object({{"guid", fig_guid(0, 0)}, {"position", fig_str_value(fig_position(position))}})},
         {"type", fig_enum("CANVAS")},
         {"name", fig_str_value("Internal Only Canvas")}});
    write_fig_default_fields(c);
    // Index 5 is again the first default field, after the five listed above; the two must change
    // together.
    c[5].value = fig_bool(false);
    add_fig_field(c, "internalOnly", fig_bool(true));
    add_node_change(ex, std::move(c));
    // Runs on through styles, collections and variables, so their positions on the canvas do not
    // collide.
    std::uint32_t counter = 0;
    for (const auto& style : ex.doc.styles) {
        auto it = ex.styles.find(style.id);
        if (it == ex.styles.end()) continue;
        // Gives the layer type that stands for the style and its styleType, picked by the index of
        // the variant's alternative. The rows must therefore follow the order of alternatives in
        // the style's kind: paint, text, effect, grid.
        static constexpr std::array<std::pair<std::string_view, std::string_view>, 4> kTypes = {
            {{"ROUNDED_RECTANGLE", "FILL"},
             {"TEXT", "TEXT"},
             {"ROUNDED_RECTANGLE", "EFFECT"},
             {"FRAME", "GRID"}}};
        const auto& [type, style_type] = kTypes[style.kind.index()];
        KiwiObject f = child_header(counter, canvas, it->second, type, style.name);
        add_fig_field(f, "styleType", fig_enum(style_type));
        add_fig_field(f, "visible", fig_bool(true));
        add_fig_field(f, "opacity", fig_float(1));
        add_fig_field(f, "size", fig_vector_value(100, 100));
        add_fig_field(f, "transform", fig_matrix_value(geom::Affine::identity()));
        add_fig_field(f, "strokeWeight", fig_float(0));
        add_fig_field(f, "strokeAlign", fig_enum("INSIDE"));
        add_fig_field(f, "strokeJoin", fig_enum("MITER"));
        if (!style.description.empty()) add_fig_field(f, "description", fig_str_value(style.description));
        FigBindings bindings;
        if (!style.bound.empty()) {
            bindings = fig_variable_bindings(ex, style.bound);
            // Only the plain field bindings are moved out here; the paint, effect and grid
            // bindings stay in place for the writers below.
            if (!bindings.consumption.empty())
                add_fig_field(f, "variableConsumptionMap",
                              fig_object({{"entries", KiwiValue{std::move(bindings.consumption)}}}));
        }
        if (const auto* p = std::get_if<model::StylePaint>(&style.kind)) {
            add_fig_field(f, "fillPaints", write_fig_paint_list(ex, p->paints, true, bindings));
            // A layer that takes its strokes from this style reads them from the style's own stroke list.
            add_fig_field(f, "strokePaints", write_fig_paint_list(ex, p->paints, true, bindings));
        } else if (const auto* t = std::get_if<model::StyleText>(&style.kind)) {
            // A text style needs a text layer to carry it, so a short sample text is written with
            // the style applied.
            model::TextData data;
            data.characters = "Ag";
            data.style = model::text_style_for_style(t->style);
            std::vector<model::Paint> fills;
            // A style with no fill list gets opaque black, while one whose list is present but
            // empty keeps it empty.
            if (t->style.fills)
                fills = *t->style.fills;
            else
                fills.push_back(model::paint_solid(model::Color{0, 0, 0, 1}));
            add_fig_field(f, "fillPaints", write_fig_paint_list(ex, fills, true, bindings));
            write_fig_text(ex, data, fills, f);
        } else if (const auto* e = std::get_if<model::StyleEffect>(&style.kind)) {
            add_fig_field(f, "fillPaints", KiwiValue{KiwiArray{}});
            KiwiArray effects;
            // The index goes along because bindings such as effects/1/radius are stored under the
            // effect's index and field name.
            for (std::size_t i = 0; i < e->effects.size(); ++i)
                effects.push_back(write_fig_effect(ex, e->effects[i], i, bindings));
            add_fig_field(f, "effects", KiwiValue{std::move(effects)});
        } else if (const auto* g = std::get_if<model::StyleGrid>(&style.kind)) {
            add_fig_field(f, "fillPaints", KiwiValue{KiwiArray{}});
            KiwiArray grids;
            for (std::size_t i = 0; i < g->grids.size(); ++i)
                grids.push_back(write_fig_layout_grid(g->grids[i], i, bindings));
            add_fig_field(f, "layoutGrids", KiwiValue{std::move(grids)});
        }
        add_node_change(ex, std::move(f));
    }
    for (const auto& col : ex.doc.variables.collections) {
        auto it = ex.collections.find(col.id);
        if (it == ex.collections.end()) continue;
        KiwiObject f = child_header(counter, canvas, it->second, "VARIABLE_SET", col.name);
        KiwiArray modes;
        // Advances only for modes that are written, so the sort positions have no gaps.
        std::uint64_t index = 0;
        for (const auto& m : col.modes) {
            auto mode = ex.modes.find({col.id, m.id});
            if (mode == ex.modes.end()) continue;
            modes.push_back(fig_object({{"id", fig_guid(2, mode->second)},
                                        {"name", fig_str_value(m.name)},
                                        {"sortPosition", fig_str_value(fig_position(index++))}}));
        }
        add_fig_field(f, "variableSetModes", KiwiValue{std::move(modes)});
        add_node_change(ex, std::move(f));
        if (col.extends)
            add_export_note(ex, "extended variable collections were written as collections of their own");
    }
    // Scope names that are written; others are dropped with a note.
    static const std::set<std::string_view> kScopes = {
        "ALL_SCOPES",      "TEXT_CONTENT", "CORNER_RADIUS", "WIDTH_HEIGHT",   "GAP",
        "ALL_FILLS",       "FRAME_FILL",   "SHAPE_FILL",    "TEXT_FILL",      "STROKE_COLOR",
        "STROKE_FLOAT",    "EFFECT_FLOAT", "EFFECT_COLOR",  "OPACITY",        "FONT_STYLE",
        "FONT_FAMILY",     "FONT_SIZE",    "LINE_HEIGHT",   "LETTER_SPACING", "PARAGRAPH_SPACING",
        "PARAGRAPH_INDENT"};
    for (const auto& v : ex.doc.variables.variables) {
        const model::Collection* col = ex.doc.variables.collections.find(v.collection);
        if (col == nullptr) {
            add_export_note(ex, "variables whose collection isn't in the document were left out");
            continue;
        }
        auto vit = ex.variables.find(v.id);
        auto cit = ex.collections.find(v.collection);
        if (vit == ex.variables.end() || cit == ex.collections.end()) continue;
        KiwiArray entries;
        const std::string_view resolved = resolved_type_name(v.resolved_type);
        for (const auto& m : col->modes) {
            auto mode = ex.modes.find({col->id, m.id});
            auto value = v.values.find(m.id);
            // A mode in which the variable has no value gets no entry.
            if (mode == ex.modes.end() || value == v.values.end()) continue;
            // Pairs the value, under its field name, with its dataType. It stays empty when an
            // alias leads nowhere, and the mode is then skipped.
            std::optional<std::pair<Entry, std::string_view>> one;
            std::visit(
                [&](const auto& val) {
                    using V = std::decay_t<decltype(val)>;
                    if constexpr (std::is_same_v<V, model::ColorValue>) {
                        one.emplace(Entry{"colorValue", fig_color_value(val.value)}, "COLOR");
                    } else if constexpr (std::is_same_v<V, model::NumberValue>) {
                        one.emplace(Entry{"floatValue", fig_float(val.value)}, "FLOAT");
                    } else if constexpr (std::is_same_v<V, model::StringValue>) {
                        std::string s;
                        // Kiwi strings end at a zero byte, so one inside the text would cut it
                        // short and shift what is read after it.
                        for (char ch : val.value)
                            if (ch != '\0') s.push_back(ch);
                        one.emplace(Entry{"textValue", fig_str_value(s)}, "STRING");
                    } else if constexpr (std::is_same_v<V, model::BooleanValue>) {
                        one.emplace(Entry{"boolValue", fig_bool(val.value)}, "BOOLEAN");
                    } else {
                        const model::Variable* target = nullptr;
                        if (auto t = ex.variable_by_ref.find(val.value); t != ex.variable_by_ref.end())
                            target = t->second;
                        // Two steps: the reference finds the variable, then its id finds the
                        // number. A target whose collection is unknown fails at the second step
                        // and counts as absent.
                        auto local = target != nullptr ? ex.variables.find(target->id) : ex.variables.end();
                        if (local == ex.variables.end()) {
                            add_export_note(
                                ex,
                                "variable aliases to variables that aren't in the document were left out");
                            return;
                        }
                        one.emplace(Entry{"alias", fig_object({{"guid", fig_guid(1, local->second)}})},
                                    "ALIAS");
                    }
                },
                value->second);
            if (!one) continue;
            // dataType tells how the value is stored and resolvedDataType what the variable
            // yields: a number variable that points to another is written as ALIAS and FLOAT.
            entries.push_back(
                fig_object({{"modeID", fig_guid(2, mode->second)},
                            {"variableData", fig_object({{"value", fig_object({std::move(one->first)})},
                                                         {"dataType", fig_enum(one->second)},
                                                         {"resolvedDataType", fig_enum(resolved)}})}}));
        }
        KiwiObject f = child_header(counter, canvas, vit->second, "VARIABLE", v.name);
        add_fig_field(f, "variableSetID", fig_object({{"guid", fig_guid(1, cit->second)}}));
        add_fig_field(f, "variableResolvedType", fig_enum(resolved));
        add_fig_field(f, "variableDataValues", fig_object({{"entries", KiwiValue{std::move(entries)}}}));
        if (!v.description.empty()) add_fig_field(f, "description", fig_str_value(v.description));
        // An absent list writes no field, whereas a present one is written even if it ends up
        // empty.
        if (v.scopes) {
            KiwiArray scopes;
            // STROKE_COLOR is the one name that is written differently, as STROKE.
            for (const auto& s : *v.scopes)
                if (kScopes.contains(s)) scopes.push_back(fig_enum(s == "STROKE_COLOR" ? "STROKE" : s));
            if (scopes.size() < v.scopes->size())
                add_export_note(ex, "variable scopes the format has no name for were left out");
            add_fig_field(f, "variableScopes", KiwiValue{std::move(scopes)});
        }
        if (v.hidden_from_publishing || !v.code_syntax.empty() || v.extends || !v.overrides.empty())
            add_export_note(ex, "variables' publishing, code syntax and inheritance settings were left out");
        add_node_change(ex, std::move(f));
    }
}

// Runs the whole export and returns the archive with its notes, or the first error met. The
// exporter lives just for this call and holds pointers into the document and to tiles, so both
// must stay unchanged until it returns.
LoadResult<FigExport> export_fig_file(const model::Document& document,
                                      std::optional<std::span<const std::uint8_t>> thumbnail,
                                      const FigPatternTiles& tiles) {
    auto schema = parse_schema_text(fig_schema_text());
    if (!schema) return load_other(".fig export: " + schema.error());
    const auto message_def = find_kiwi_definition(*schema, "Message");
    if (!message_def) return load_other(".fig export: the schema has no Message");
    FigExporter ex(document);
    if (tiles) ex.tiles = &tiles;
    // Variable bindings refer to node fields by their number in the schema, so this table has to
    // be filled before anything is written.
    if (auto nc = find_kiwi_definition(*schema, "NodeChange"))
        for (const auto& field : schema->definitions[*nc].fields)
            ex.node_field_numbers.try_emplace(field.name.str(), field.value);
    number_fig_layers(ex);

    // Each node change is encoded as it is made, so the message is never held as one tree.
    KiwiMessageWriter writer(*schema, *message_def);
    // An estimate that saves regrowing the buffer: 1,000 layers reserve 256,000 + 4,096 bytes.
    writer.reserve(std::size_t{ex.layers_numbered} * kBytesPerLayer + 4096);
    writer.field("type", fig_enum("NODE_CHANGES"));
    writer.field("sessionID", fig_uint(0));
    writer.begin_list("nodeChanges");
    // Must be set before the first add_node_change, and is cleared again once the list of node
    // changes is complete.
    ex.writer = &writer;
    KiwiObject doc_node = fig_fields({{"guid", fig_guid(0, 0)},
                                      {"phase", fig_enum("CREATED")},
                                      {"type", fig_enum("DOCUMENT")},
                                      {"name", fig_str_value(document.name)}});
    write_fig_default_fields(doc_node);
    doc_node.push_back(
        {"documentColorProfile",
         fig_enum(document.color_profile == model::ColorProfile::srgb ? "SRGB" : "DISPLAY_P3")});
    add_node_change(ex, std::move(doc_node));
    for (std::size_t i = 0; i < document.pages.size(); ++i)
        walk_fig_node(ex, document.pages[i], fig_guid(0, 0), i, nullptr, 0);
    // Canvases continue the pages' positions: with 3 pages at 0 to 2, the library page takes 3 and
    // the internal canvas 4, or 3 when there is no library page.
    std::uint64_t canvases = document.pages.size();
    if (ex.library_page) walk_fig_node(ex, *ex.library_page, fig_guid(0, 0), canvases++, nullptr, 0);
    write_internal_canvas(ex, canvases);
    if (!document.comments.empty()) add_export_note(ex, "comments were left out");
    ex.writer = nullptr;
    release_fig_spare_lists();
    writer.end_list();
    // These caches served the node changes; emptying them now lowers the memory held while blobs
    // and the archive are built.
    ex.comparison_cache.clear();
    ex.symbol_cache.clear();

    ex.blob_index.clear();
    // Blobs collect while layers are written, so their list can only follow the finished node
    // changes.
    writer.begin_list("blobs");
    // Each blob is dropped once written, so the queue shrinks as the message grows.
    while (!ex.blobs.empty()) {
        std::string& b = ex.blobs.front();
        writer.item(
            fig_object({{"bytes", KiwiValue{KiwiBytes{std::vector<std::uint8_t>(b.begin(), b.end())}}}}));
        ex.blobs.pop_front();
    }
    writer.end_list();
    auto message_bytes = writer.finish();
    if (!message_bytes) return load_other(".fig export: " + message_bytes.error());
    const auto schema_bytes = encode_kiwi_schema(*schema);
    auto canvas = write_fig_container(schema_bytes, *message_bytes);
    if (!canvas) return tl::unexpected(canvas.error());
    *message_bytes = {};

    ZipWriter zip;
    auto add = [&](std::string_view name, bool stored, std::string_view bytes) -> LoadResult<void> {
        return write_entry_bytes(zip, name, stored ? kStored : kDeflated, bytes);
    };
    if (auto r = add("canvas.fig", true, *canvas); !r) return tl::unexpected(r.error());
    if (thumbnail)
        if (auto r =
                add("thumbnail.png", true,
                    std::string_view(reinterpret_cast<const char*>(thumbnail->data()), thumbnail->size()));
            !r)
            return tl::unexpected(r.error());
    if (auto r = add("meta.json", false, meta_json(document, thumbnail)); !r)
        return tl::unexpected(r.error());
    // Taken before the canvas data is released, since its size would be 0 afterwards.
    std::uint64_t total = canvas->size();
    *canvas = std::string();
    for (const auto& [digest, bytes] : ex.images) {
        total += bytes->size();
        // The limit is 2 GiB for canvas data and images together; a total of exactly 2,147,483,648
        // bytes still passes. Testing before the image is added avoids copying one that cannot
        // fit.
        if (total > 2147483648ull) return load_other("the document is too large for a .fig file");
        if (auto r = add("images/" + digest, true,
                         std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()));
            !r)
            return tl::unexpected(r.error());
    }
    auto bytes = zip.finish();
    if (!bytes) return load_other(bytes.error());
    return FigExport{std::move(*bytes), named_export_notes(ex)};
}

}  // namespace brendosta::format::fig
