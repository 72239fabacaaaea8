#pragma once
// The state of one `.fig` export and the writers that share it. Not for use outside format/fig.

#include <cmath>
#include <cstdint>
#include <deque>
#include <initializer_list>
#include <map>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "format/fig/export/fig_export.h"
#include "format/fig/kiwi.h"
#include "format/rest/import_notes.h"
#include "geom/geom.h"
#include "model/document.h"

namespace brendosta::format::fig {

using model::json::KiwiArray;
using model::json::KiwiBytes;
using model::json::KiwiEnum;
using model::json::KiwiName;
using Entry = model::json::KiwiField;
using model::json::KiwiObject;
using model::json::KiwiStr;

inline constexpr std::uint32_t kMaxFigExportLayers = 200000;
inline constexpr std::uint64_t kMaxFigBlobTotal = 268435456;  // 256 MiB
inline constexpr int kMaxFigExportDepth = 256;
inline constexpr std::size_t kMaxFigOutlineCache = 4096;

// The variable bindings of one layer, sorted for the writers that carry them.
struct FigBindings {
    KiwiArray consumption;
    std::map<std::pair<bool, std::uint64_t>, KiwiValue> paint_colors;  // (is fill, paint index)
    std::map<std::tuple<bool, std::uint64_t, std::uint64_t>, KiwiValue> stop_colors;
    std::map<std::pair<std::uint64_t, std::string>, KiwiValue> effect_fields;
    std::map<std::pair<std::uint64_t, std::string>, KiwiValue> grid_fields;
};

// The overlay settings the format keeps on the layer an overlay opens.
struct FigOverlay {
    model::OverlayPosition position = model::OverlayPosition::center;
    bool close_on_outside = true;
    std::optional<model::Color> background;
    bool operator==(const FigOverlay&) const = default;
};

struct FigExporter {
    explicit FigExporter(const model::Document& d) : doc(d) {}

    const model::Document& doc;
    const FigPatternTiles* tiles = nullptr;
    geom::Vec2 paint_box;  // the size of the layer whose paints are being written
    KiwiArray node_changes;
    // When set, each node change is encoded as it is made and not kept.
    KiwiMessageWriter* writer = nullptr;

    std::vector<std::string> notes;
    std::unordered_map<std::string, rest::NoteLayers> note_layers;  // the layers each note is about
    const model::Node* current = nullptr;  // the layer being written, which notes name

    std::unordered_map<model::NodeId, std::uint32_t> guids;
    std::uint32_t layers_numbered = 0;
    std::optional<model::NodeId> library_page;  // the hidden page of library components, when written

    std::deque<std::string> blobs;  // by index
    std::unordered_map<std::string_view, std::uint32_t> blob_index;
    std::uint64_t blob_total = 0;

    std::vector<std::pair<std::string, std::shared_ptr<const model::ImageBytes>>> images;
    std::map<std::string, std::optional<std::string>, std::less<>> image_cache;  // key -> digest

    std::map<std::string, std::uint32_t, std::less<>> styles;
    std::map<std::string, std::uint32_t, std::less<>> collections;
    std::map<std::string, std::uint32_t, std::less<>> variables;
    std::map<std::pair<std::string, std::string>, std::uint32_t> modes;
    std::map<std::pair<std::string, std::string>, std::uint32_t> prop_defs;
    std::uint32_t second_counter = 0;
    std::uint32_t internal_canvas_id = 0;

    std::map<model::NodeId, std::pair<std::uint32_t, std::string>> flows;  // start -> (index, name)
    std::map<model::NodeId, FigOverlay> overlays;                          // destination -> first settings
    std::map<model::NodeId, std::pair<std::vector<std::uint32_t>, std::vector<std::uint32_t>>> grid_tracks;

    // Variables by id or name, the first in list order for each text: built once per export.
    std::unordered_map<std::string_view, const model::Variable*> variable_by_ref;
    // Comparison lists of the layers instances are compared with, by layer id.
    std::unordered_map<model::NodeId, KiwiObject> comparison_cache;
    // A main component's list without the fields instances never carry, by component id.
    std::unordered_map<model::NodeId, KiwiObject> symbol_cache;
    // Field numbers of the NodeChange definition, by name.
    std::unordered_map<std::string, std::uint32_t> node_field_numbers;
    // Font style names as the format spells them, by our own.
    std::unordered_map<std::string, std::string> font_style_names;
    // Outlines of vector networks written before, by the exact bits of the network (and, for strokes, of
    // the stroke settings the outline uses): copies of one icon are outlined once. At most
    // kMaxFigOutlineCache of each.
    std::unordered_map<std::string, geom::Path> fill_outlines;
    std::unordered_map<std::string, std::optional<geom::Path>> stroke_outlines;

    const model::Node* node(model::NodeId id) const { return doc.nodes.find(id); }
    std::optional<std::uint32_t> guid_of(model::NodeId id) const {
        auto it = guids.find(id);
        if (it == guids.end()) return std::nullopt;
        return it->second;
    }
};

// Once per text, naming the layer being written (each once).
void add_export_note(FigExporter& ex, std::string_view text);
// The notes with the layers they name: "text: “A”, “B” and 3 other layers".
std::vector<std::string> named_export_notes(const FigExporter& ex);

// Makes `layer` the one notes name while it is being written.
class FigNoteLayer {
  public:
    FigNoteLayer(FigExporter& ex, const model::Node& layer) : ex_(ex), saved_(ex.current) {
        ex.current = &layer;
    }
    ~FigNoteLayer() { ex_.current = saved_; }
    FigNoteLayer(const FigNoteLayer&) = delete;
    FigNoteLayer& operator=(const FigNoteLayer&) = delete;

  private:
    FigExporter& ex_;
    const model::Node* saved_;
};
// None when refused (the blob total past 256 MiB).
std::optional<std::uint32_t> intern_blob(FigExporter& ex, std::string bytes);
std::string fig_position(std::uint64_t index);

// Value writers.
// Non-finite numbers are 0, the rest within ±1e30.
inline float fig_float_number(double v) {
    if (!std::isfinite(v)) return 0.0f;
    if (v > 1e30) v = 1e30;
    if (v < -1e30) v = -1e30;
    return static_cast<float>(v);
}
KiwiValue fig_float(double v);
KiwiValue fig_str_value(std::string_view s);
[[gnu::always_inline]] inline KiwiValue fig_enum(std::string_view s) {
    return KiwiValue{KiwiEnum{KiwiName(s)}};
}
KiwiValue fig_bool(bool b);
KiwiValue fig_uint(std::uint64_t v);
KiwiValue fig_int(std::int64_t v);
KiwiValue fig_guid(std::uint32_t session, std::uint32_t local);
// One entry of a braced object list. The items of a braced list are const, so a list of KiwiField
// would copy every value (and a nested object once per level); this keeps the value's address so it
// can be moved. Only for the argument lists below: it points at temporaries of the calling expression.
struct FigField {
    FigField(KiwiName n, KiwiValue&& v) : name(n), value(&v) {}
    FigField(KiwiName n, const KiwiValue& v) : name(n), copied(&v) {}
    FigField(Entry&& e) : name(e.name), value(&e.value) {}  // NOLINT: implicit for braced lists
    KiwiName name;
    KiwiValue* value = nullptr;
    const KiwiValue* copied = nullptr;
};
// Lists of node changes already encoded are emptied and kept for the next ones (per thread, up to a
// fixed count): a node change is some thirty small lists, and allocating each anew was much of the time.
// take_ hands out an empty list with room for `n`; recycle_ empties a value's lists into the spares.
KiwiObject take_fig_object(std::size_t n);
KiwiArray take_fig_array(std::size_t n);
void recycle_fig_value(KiwiValue& value);
void release_fig_spare_lists();
// Appends a field, made in place where the compiler can initialise an aggregate from parentheses (a
// braced push makes a temporary field and moves it).
inline void add_fig_field(KiwiObject& fields, KiwiName name, KiwiValue&& value) {
#if defined(__cpp_aggregate_paren_init)
    fields.emplace_back(name, std::move(value));
#else
    fields.push_back({name, std::move(value)});
#endif
}
inline void add_fig_field(KiwiObject& fields, KiwiName name, const KiwiValue& value) {
#if defined(__cpp_aggregate_paren_init)
    fields.emplace_back(name, value);
#else
    fields.push_back({name, value});
#endif
}
KiwiObject fig_fields(std::initializer_list<FigField> entries);
KiwiValue fig_object(std::initializer_list<FigField> entries);
KiwiValue fig_object(KiwiObject entries);
// The node changes go to the message writer when there is one, else into `node_changes`.
void add_node_change(FigExporter& ex, KiwiObject fields);
KiwiValue fig_vector_value(double x, double y);
KiwiValue fig_color_value(const model::Color& c);
KiwiValue fig_matrix_value(const geom::Affine& m);
void write_fig_default_fields(KiwiObject& fields);
std::string_view fig_blend_mode_name(model::BlendMode mode);
KiwiValue write_fig_layout_grid(const model::LayoutGrid& grid, std::uint64_t index,
                                const FigBindings& bindings);
void write_fig_text_style(FigExporter& ex, const model::TextStyle& style, KiwiObject& fields);
bool fig_values_close(const KiwiValue& x, const KiwiValue& y, double s, double t);
KiwiObject fig_reset_entries(const KiwiObject& component_fields, const KiwiObject& instance_fields);
KiwiObject merge_fig_entries(KiwiObject first, const KiwiObject& second);
KiwiArray paints_for_comparison(const KiwiValue& value);
KiwiObject override_source_fields(const KiwiObject& fields, bool keep_name);
const KiwiValue* fig_entry(const KiwiObject& fields, std::string_view name);
// The id the REST form gives layer `q` inside instance `p`: "I{p};{q}"; none past 11,350 bytes.
std::optional<std::string> instance_child_rest_id(std::string_view p, std::string_view q);
// Two runs of ASCII digits joined by one colon, each fitting 64 bits, shorter than 42 bytes.
bool is_fig_node_id(std::string_view text);

// Bindings and modes.
std::optional<KiwiValue> fig_variable_alias(FigExporter& ex, std::string_view reference);
FigBindings fig_variable_bindings(FigExporter& ex, const std::map<std::string, std::string>& bound);
void write_fig_variable_modes(FigExporter& ex, const model::Node& node, KiwiObject& fields);

// Layers.
KiwiValue write_fig_paint_list(FigExporter& ex, const std::vector<model::Paint>& paints, bool is_fill,
                               const FigBindings& bindings);
KiwiValue write_fig_effect(FigExporter& ex, const model::Effect& effect, std::uint64_t index,
                           const FigBindings& bindings);
void write_fig_layer_props(FigExporter& ex, const model::Node& layer, const model::Node* parent,
                           KiwiObject& fields);
void write_fig_text(FigExporter& ex, const model::TextData& text, const std::vector<model::Paint>& node_fills,
                    KiwiObject& fields);
void write_fig_geometry(FigExporter& ex, std::string_view field, const geom::Path& path, bool even_odd,
                        KiwiObject& fields);
std::optional<geom::Path> offset_box_outline(const model::Node& layer, double w, double h, bool ellipse,
                                             double d);
// A shape whose stroke is wider on one side: a copy whose fill is that stroke's outline, and the stroke
// as it was in our own JSON text (kept in the plug-in data so it can come back).
std::optional<std::pair<model::Node, std::string>> outline_one_sided_stroke(const model::Node& layer);
// The centred stroke of a layer that is not box-shaped, expanded into an outline.
std::optional<geom::Path> centred_stroke_outline(const model::Node& layer);
// The exact bits of a vector network, a key for the outline caches.
std::string vector_network_key(const model::VectorNetwork& net);
// True when the layer's children are written as node changes of their own.
bool write_fig_layer(FigExporter& ex, const model::Node& layer, const model::Node* parent, KiwiObject& fields,
                     bool as_override);
void write_fig_instance(FigExporter& ex, const model::Node& instance, KiwiObject& fields);
// The instance's main component qualifies: a component of the document with a GUID.
bool fig_instance_qualifies(const FigExporter& ex, const model::Node& instance);

// Prototype settings.
void write_fig_prototype_fields(FigExporter& ex, const model::Node& layer, KiwiObject& fields);
void collect_fig_overlays(FigExporter& ex, const model::Node& node);

// Driver steps.
void number_fig_layers(FigExporter& ex);
void walk_fig_node(FigExporter& ex, model::NodeId id, KiwiValue parent_guid, std::uint64_t index,
                   const model::Node* parent, int depth);
void write_internal_canvas(FigExporter& ex, std::uint64_t position);

}  // namespace brendosta::format::fig
