#pragma once
// Bound variables written into layers: each binding of a layer's `bound` map takes its variable's value in
// the modes chosen at that layer and writes it into the bound property (paint colours and gradient stops,
// effect and grid fields, component property values, and the scalar properties of the layer). Every
// writer compares before it writes, so a run that finds everything in place leaves the layers shared.

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/sync.h"
#include "json/value.h"
#include "model/document.h"
#include "model/variables.h"

namespace brendosta::engine {

using model::NodeId;

enum class PaintColorKind { solid, stop };

struct PaintColorEntry {
    bool strokes = false;  // else fills
    std::uint64_t index = 0;
    PaintColorKind kind = PaintColorKind::solid;
    std::uint64_t stop = 0;
    model::Color color;
};
struct EffectEntry {
    std::uint64_t index = 0;
    std::string field;
    model::VariableValue value;
};
struct GridEntry {
    std::uint64_t index = 0;
    std::string field;
    double value = 0;
};
struct ComponentPropertyEntry {
    std::string name;
    model::VariableValue value;
};

// Solid: the paint becomes solid with the colour (alpha included), keeping opacity, visibility and blend.
// Stop: only an existing stop of a gradient changes. Past the end only a solid entry 0 on an empty list
// adds a paint (rgb of the colour, alpha 1, paint opacity = the colour's alpha).
// The stop of a gradient colour binding's rest of path: "stops/<j>/color", an optional '+' before j.
std::optional<std::uint64_t> stop_color_index(std::string_view rest);

void set_paint_color(std::vector<model::Paint>& paints, std::uint64_t index, PaintColorKind kind,
                     std::uint64_t stop, const model::Color& color);
// color/offsetX/offsetY/spread of shadows, radius of shadows and blurs (at least 0), startRadius of blurs
// (at least 0); numbers count only when finite. Anything else changes nothing.
void set_effect_value(std::vector<model::Effect>& effects, std::uint64_t index, std::string_view field,
                      const model::VariableValue& value);
// size and gutter at least 0, offset as given, count rounded into 1..1000; finite numbers only.
void set_grid_value(std::vector<model::LayoutGrid>& grids, std::uint64_t index, std::string_view field,
                    double value);

// Each writes the layer only when its list (or property values) would change.
void apply_paint_color_values(model::Document& doc, NodeId id, std::span<const PaintColorEntry> entries);
void apply_effect_values(model::Document& doc, NodeId id, std::span<const EffectEntry> entries);
void apply_grid_values(model::Document& doc, NodeId id, std::span<const GridEntry> entries);
// Only on an instance: variant values pick another variant of the main's set; boolean and text properties
// of the main take boolean and text values.
void apply_component_property_values(model::Document& doc, NodeId id,
                                     std::span<const ComponentPropertyEntry> entries);

// The variant property names of a component set, as its variants' names spell them, in order met.
std::vector<std::string> variant_property_names(const model::Document& doc, const model::Node& set);

// Writes a JSON object of layer properties into the layer, the scalar keys a binding can name (width,
// height, opacity 0..1, visible, corner radii, stroke weight, gaps and paddings, size limits, the arc,
// characters, font size, paragraph spacing and indent). A key it does not know, or a value of the wrong
// type, is skipped.
void write_bound_properties(model::Document& doc, NodeId id, const json::Json& props);
using PropertyWriter = std::function<void(model::Document&, NodeId, const json::Json&)>;

// The text a number bound to `characters` shows: two decimals at most, integers without a point, huge
// values in full digits.
std::string bound_number_text(double value);

// Whether a layer's bindings name one of the refs, the text asked last remembered: layers bound alike
// name the same variables in a row.
class BoundRefMemo {
  public:
    explicit BoundRefMemo(const VariableRefs& refs) : refs_(refs) {}
    bool contains(const std::string& text) {
        if (!known_ || text != text_) {
            text_ = text;
            answer_ = refs_.contains(text);
            known_ = true;
        }
        return answer_;
    }
    bool binds_any(const std::map<std::string, std::string>& bound) {
        for (const auto& [key, var] : bound)
            if (contains(var)) return true;
        return false;
    }

  private:
    const VariableRefs& refs_;
    bool known_ = false;
    bool answer_ = false;
    std::string text_;
};

// `ids` joined by every layer with a binding that names one of the refs, ascending, each once.
std::vector<NodeId> join_layers_bound_to(const model::Document& doc, std::vector<NodeId> ids,
                                         const VariableRefs& refs);

// The layers given (or every layer), in ascending id order. Never records instance overrides. With
// `styled`, the layers given that link a style or are texts go there, ascending (bindings change neither);
// when the document has no variables, every layer given does. With `repaintable`, the layers given that
// bindings and styles could only repaint go there (none when the document has no variables). With
// `bound_to`, the layers given are the ids joined by every layer with a binding that names one of its
// refs (as `join_layers_bound_to` finds them), found as the layers are read.
void apply_bound_variables(model::Document& doc, std::optional<std::span<const NodeId>> ids,
                           const PropertyWriter& writer = write_bound_properties,
                           std::vector<NodeId>* styled = nullptr, RepaintableLayers* repaintable = nullptr,
                           const VariableRefs* bound_to = nullptr);
// The stock step of the synchronisation: the layers given, with the stock writer.
void apply_bound_variables_in_scope(model::Document& doc, std::span<const NodeId> ids);
inline void apply_bound_variables_to_all(model::Document& doc) {
    apply_bound_variables(doc, std::nullopt);
}

// Only the colour bindings of fills and strokes, on every layer; the touched set is kept as it was.
void refresh_bound_paint_colors(model::Document& doc);

// The fix-up of variables a document gets when it becomes a tab.
void settle_variables(model::Document& doc);

// The auto-layout keys that a layer without auto layout skips.
bool is_auto_layout_key(std::string_view key);

}  // namespace brendosta::engine
