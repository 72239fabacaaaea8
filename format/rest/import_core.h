#pragma once
// The import core shared by the two roads in from the foreign design tool: its REST API file JSON, and
// `.fig` files mapped onto the same JSON form first. The core builds a document from the tree's roots,
// pages and layers, the style definitions a `.fig` source brings, and links instances to their main
// components; what it cannot represent becomes a note, never an error.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "json/json_type.h"

#include "format/archive_entries.h"
#include "format/rest/import_notes.h"
#include "geom/geom.h"
#include "model/document.h"

namespace brendosta::format::rest {

// Image bytes by the image reference paints name; none when the source does not have them.
using ImageSource = std::function<std::optional<std::span<const std::uint8_t>>(std::string_view ref)>;
using VectorNetworkList = std::vector<std::optional<model::VectorNetwork>>;

inline constexpr std::uint64_t kRestLayerBudget = 200000;
inline constexpr int kMaxRestDepth = 256;

struct ImportResult {
    model::Document document;
    std::vector<std::string> notes;
};

// A layer whose `type` is INSTANCE waits for the finishing step, which needs every component mapped.
// The members that step reads are looked up while the layer is mapped, when its object is still in
// the cache (for an instance; the other pending lists leave them empty).
struct PendingInstance {
    model::NodeId layer = 0;
    const brendosta::json::Json* node = nullptr;
    const std::string* component_id = nullptr;          // `componentId` when it is text
    const brendosta::json::Json* properties = nullptr;  // `componentProperties` when it is an object
    const brendosta::json::Json* overrides = nullptr;   // `overrides` when it is an array
    std::int32_t enclosing = -1;  // innermost component around it, in `component_frames`
};

// A solid paint of a plain layer, as its REST-form object would hold it: the channels (alpha 1 when the
// object has none), and the members the object would have.
struct PlainSolid {
    bool has_color = false;
    double r = 0, g = 0, b = 0, a = 1;
    std::optional<double> opacity;  // never 1 (the object leaves that out)
    bool hidden = false;            // `visible: false`
    std::optional<std::string> blend;
};

enum class PlainKind : std::uint8_t { frame, rectangle, ellipse, text };

// The text of a plain text layer: what map_rest_text reads of its REST-form object, less the cut of long
// characters and the style runs, which the import makes as it does of the object.
struct PlainText {
    // Boxed as the layer keeps it, made where the layer is read: the import hands the box over.
    model::Text data;
    // As layout_sizing_of reads the object's `style.textAutoResize`.
    bool hug_width = false, hug_height = false;
    // Null, or an object with the `characterStyleOverrides` and `styleOverrideTable` members.
    brendosta::json::Json runs;
};

// Members of a plain layer that its REST-form object would hold, as that object holds them. Texts view
// interned names or static texts, which outlive the decoded message.
struct PlainExtras {
    std::optional<std::string_view> blend;  // blendMode
    std::optional<double> stroke_weight, miter_angle, corner_radius;
    std::optional<std::string_view> stroke_align, stroke_join, stroke_cap;
    std::string_view horizontal, vertical;  // constraints; both empty for left and top
    bool arc = false;                       // arcData, with what it holds
    std::optional<double> arc_start, arc_end, arc_inner;
};

// A layer the `.fig` map hands over as values instead of a REST-form object, for the common case of a
// frame, rectangle, ellipse or text with only these members: the import makes the same layer of them. In the
// tree it stands as its index in the list (an unsigned number).
struct PlainLayer {
    std::string id;
    PlainKind kind = PlainKind::frame;
    std::optional<bool> visible, locked;
    std::optional<bool> clips;  // clipsContent
    std::optional<std::string> name;
    std::optional<double> opacity;
    std::optional<geom::Vec2> size;
    geom::Affine relative;  // relativeTransform
    // The fills: `fill_count` solids of the list's `solids` from `first_fill` on.
    std::size_t first_fill = 0, fill_count = 0;
    PlainExtras extras;
    std::unique_ptr<PlainText> text;  // of a text, in the block the map read it into
    brendosta::json::Json children;   // null or an array of layers (objects or indexes)
};
// The REST-form type of a plain layer.
std::string_view plain_kind_type(PlainKind kind);

// The layers, in blocks that can be made side by side (layer i is item i % kBlock of block i / kBlock;
// every block but the last is full), and in one list rather than a block per layer, their fills. The
// list may hold layers the tree never names (read ahead, then not taken): only the named ones are read.
struct PlainLayerList {
    static constexpr std::size_t kBlock = 8192;
    std::vector<std::vector<PlainLayer>> blocks;
    std::vector<PlainSolid> solids;
    PlainLayer& operator[](std::size_t i) { return blocks[i / kBlock][i % kBlock]; }
    // The layer of the index, or null.
    PlainLayer* find(std::size_t i) {
        const std::size_t b = i / kBlock;
        return b < blocks.size() && i % kBlock < blocks[b].size() ? &blocks[b][i % kBlock] : nullptr;
    }
    // Adds a layer after the others; its index.
    std::size_t add(PlainLayer layer) {
        if (blocks.empty() || blocks.back().size() == kBlock) blocks.emplace_back();
        blocks.back().push_back(std::move(layer));
        return (blocks.size() - 1) * kBlock + blocks.back().size() - 1;
    }
    // How many layers of each block the tree names, counted by the map as it names them; the import
    // frees a block once it has read every one (see read()). Blocks not counted stay to the end.
    std::vector<std::uint32_t> named;
    void name(std::size_t i) {
        const std::size_t b = i / kBlock;
        if (named.size() <= b) named.resize(b + 1);
        ++named[b];
    }
    // Layer i was read: its block goes when it was the last named one.
    void read(std::size_t i) {
        const std::size_t b = i / kBlock;
        if (b >= named.size() || named[b] == 0 || --named[b] > 0) return;
        // Objects among the children stay: the import's later passes view what it read of them.
        for (PlainLayer& layer : blocks[b])
            if (layer.children.is_array())
                for (const brendosta::json::Json& child : layer.children)
                    if (!child.is_number_unsigned()) {
                        kept_children.push_back(std::move(layer.children));
                        break;
                    }
        std::vector<PlainLayer>().swap(blocks[b]);
    }
    std::vector<brendosta::json::Json> kept_children;
};

// Hashes texts and the views of texts alike, so a look-up by a view builds no string.
struct TextHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
};

// REST id -> the first layer with it; filled for every layer. An id in the form of a `.fig` guid
// (decimal session and local numbers below 2^32, no leading zeros) is held as one number in a flat
// table: no block per layer to allocate, search and free. Such a text has no other form, so every id
// has one place.
class RestIds {
  public:
    void reserve(std::size_t n);
    // False when the id is held already (its first layer stays).
    bool insert(std::string_view id, model::NodeId layer);
    // insert() of each in turn, the slots of the next ones fetched ahead (in a large table nearly every
    // insert misses the cache); the positions of those held already are added to `repeated`.
    void insert_each(std::span<const std::pair<std::string_view, model::NodeId>> entries,
                     std::vector<std::size_t>& repeated);
    const model::NodeId* find(std::string_view id) const;

  private:
    // Open addressing with linear probing, at most half full; the number kFree is held aside.
    static constexpr std::uint64_t kFree = ~std::uint64_t{0};
    struct Slot {
        std::uint64_t guid = kFree;
        model::NodeId layer = 0;
    };
    std::size_t slot_of(std::uint64_t guid) const {
        return static_cast<std::size_t>((guid * 0x9E3779B97F4A7C15ull) >> 32) & mask_;
    }
    bool insert_guid(std::uint64_t guid, model::NodeId layer);
    void grow(std::size_t size);

    std::vector<Slot> slots_;
    std::size_t mask_ = 0, count_ = 0;
    std::optional<model::NodeId> free_guid_;
    std::vector<std::optional<std::uint64_t>> numbers_;  // scratch of insert_each
    std::unordered_map<std::string, model::NodeId, TextHash, std::equal_to<>> others_;
};

struct RestImportState {
    model::Document doc;
    ImportNotes notes;
    std::map<std::string, NoteLayers, std::less<>> note_layers;  // of a `.fig` import: whom notes are about
    std::vector<std::uint64_t> note_counts;                      // scratch of the naming
    std::map<std::string, const brendosta::json::Json*, std::less<>> components, component_sets, styles;
    ImageSource images;
    VectorNetworkList networks;
    std::uint64_t layer_budget = kRestLayerBudget;
    std::uint64_t layers = 0;
    bool fig = false;
    // The import owns the tree: each layer's members are freed once the layer is read (see
    // `layer_refs`), while they are still in the cache, rather than the whole tree at the end.
    bool release_read_layers = false;
    // The layers a `.fig` map handed over as values, which tree entries name by index.
    PlainLayerList plain;
    // Plain layers made but not yet in the document's node map, in id order, every id above those of
    // the map: they go in at once (`put_staged_layers_in`) before anything else reads the map, the way
    // a whole map is built from sorted records, not one insertion each.
    std::vector<std::pair<model::NodeId, std::shared_ptr<model::Node>>> staged;
    std::size_t staged_hint = 0;  // where the last staged parent was found
    // Plain layers placed in the tree (id, parent, transform, notes) but not yet made: the walk does in
    // order what reads or writes the import's state, then a run of them is made and staged at once.
    struct PlacedPlain {
        std::size_t index = 0;  // in `plain`
        model::NodeId id = 0, parent = 0;
        geom::Affine transform;  // against the parent
        // Its children among the placed (positions in `placed`, -1 for none) in order.
        std::int32_t first_child = -1, last_child = -1, next_sibling = -1;
        bool walked = false;  // its children were walked: its entry of `plain` is done with once made
    };
    std::vector<PlacedPlain> placed;
    std::size_t placed_hint = 0;
    std::uint64_t placed_runs = 0;                                       // runs made so far
    std::vector<std::pair<std::string_view, model::NodeId>> placed_ids;  // scratch of the making

    RestIds ids;
    std::vector<PendingInstance> instances;
    // A component was made or a layer references a component property: the names are then shortened
    // (a document without either has none to look for).
    bool property_names = false;
    // The components mapped so far, each with the index of the component around it (-1 for none), and
    // the innermost one around the layer being mapped: which components enclose an instance, without
    // walking up the document.
    struct ComponentFrame {
        model::NodeId id = 0;
        std::int32_t parent = -1;
    };
    std::vector<ComponentFrame> component_frames;
    std::int32_t current_component = -1;
    std::vector<PendingInstance> slots;  // layers of `type` SLOT, made as frames
    // The default content of each slot property, by its owner and name.
    std::map<std::pair<model::NodeId, std::string>, const brendosta::json::Json*> slot_defaults;
    std::set<std::string, std::less<>> repeated_ids;  // REST ids met on more than one layer
    // Layers of `.fig` instance expansions, linked to their main's layers once every layer is in.
    struct FigLink {
        model::NodeId layer = 0;
        std::string rest_id;
        std::string origin;  // the id of the layer in the main that this one was copied from
        bool slot_content = false;
    };
    std::vector<FigLink> fig_links;
    std::uint64_t unrecorded_fig_links = 0;  // `_figSource` links that could not be read
    // INSTANCE_SWAP defaults: the component, the property and the REST id of the default component.
    struct SwapDefault {
        model::NodeId component = 0;
        std::string prop;
        std::string rest_id;
    };
    std::vector<SwapDefault> swap_defaults;
    // Flow starting points of the pages, made into flows once every layer is in.
    struct FlowStart {
        std::string name;
        model::NodeId page = 0;
        std::string rest_id;
    };
    std::vector<FlowStart> flow_starts;
    std::map<model::NodeId, std::map<std::string, model::PropDef>> set_props;  // component set -> definitions
    std::vector<PendingInstance> pending_interactions;                         // layers with prototype data
    std::map<std::string, const brendosta::json::Json*, std::less<>>
        overlay_nodes;  // REST id -> overlay settings
    std::map<std::string, model::VariableType, std::less<>> variable_types;
    std::map<std::string, std::vector<std::string>, std::less<>> collection_modes;  // default mode first
    std::map<std::string, std::string, std::less<>> stored_images;  // image reference -> store hash
    std::uint64_t missing_images = 0;
    std::uint64_t refused_images = 0;
    std::uint64_t image_bytes = 0;  // held by the document's image store
};

// How many pointers into layer objects the state holds for the finishing pass. A layer that gains one
// while it is mapped keeps its members; every list or map that points into layers counts here.
inline std::size_t layer_refs(const RestImportState& state) {
    return state.instances.size() + state.slots.size() + state.pending_interactions.size() +
           state.overlay_nodes.size() + state.slot_defaults.size();
}

// The tree's roots: the tree itself when its `document` is a DOCUMENT, else the entries of `nodes`
// whose `document` has a text `type`, in key order.
std::vector<const brendosta::json::Json*> collect_rest_roots(const brendosta::json::Json& tree);
// The value when its `document` has a `type` that is a string.
const brendosta::json::Json* rest_entry_has_document(const brendosta::json::Json& v);

// The walk of an import: variables, styles, pages and layers mapped, the finishing pass still to run
// (`map_rest_components`). The state points into the tree. Fails as `import_rest_file` does.
LoadResult<RestImportState> walk_rest_file(const brendosta::json::Json& tree,
                                           const brendosta::json::Json* variables, ImageSource images,
                                           VectorNetworkList networks, std::uint64_t layer_budget,
                                           bool fig_source);

// Fails only for a tree without a document: "not a REST API file JSON (no `document`)".
LoadResult<ImportResult> import_rest_file(const brendosta::json::Json& tree,
                                          const brendosta::json::Json* variables, ImageSource images,
                                          VectorNetworkList networks, std::uint64_t layer_budget,
                                          bool fig_source);
// The same import of a tree it takes over: the layers are freed as they are read, so what is left of
// the tree when it returns is what the finishing pass needed. The same document and notes.
// `expected_layers`: about how many layers the tree holds, when the caller knows (tables are sized for
// them ahead). `plain`: the layers the tree names by index.
LoadResult<ImportResult> import_rest_file_releasing(brendosta::json::Json&& tree,
                                                    const brendosta::json::Json* variables,
                                                    ImageSource images, VectorNetworkList networks,
                                                    std::uint64_t layer_budget, bool fig_source,
                                                    std::uint64_t expected_layers = 0,
                                                    PlainLayerList plain = {});

// The style key a binding of a layer takes on a style of the kind ("fill", "stroke", "effect", "grid",
// "text"), or none.
std::optional<std::string> style_binding_key(std::string_view kind, std::string_view layer_key);

// "SemiBold" -> "Semi Bold", "bold italic" -> "Bold Italic"; unknown styles come back unchanged.
std::string canonical_font_style_name(std::string_view style);

}  // namespace brendosta::format::rest
