#pragma once
// The dev-mode table of one layer: titled sections of human-readable rows (size and place, auto layout,
// typography, fills, strokes, effects), each value already written as text, with the colour swatch and
// the name of the style or variable that drives it. The inspect tab, pinned annotation properties and
// change comparisons read it.

#include <concepts>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "engine/dev/inspect_reports.h"
#include "engine/dev/inspect_texts.h"
#include "model/document.h"

namespace brendosta::engine {

// Sections in the order Layout, Auto layout, Typography, Fills, Strokes, Effects, each only with rows;
// empty for a layer the document does not hold.
std::vector<InspectSection> layer_property_rows(const model::Document& doc, model::NodeId id,
                                                ColorFormat format = ColorFormat::hex);
// Only the sections of these titles, in the same order ("Layout", "Auto layout", "Typography", "Fills",
// "Strokes", "Effects"); none given: all of them.
std::vector<InspectSection> layer_property_rows(const model::Document& doc, model::NodeId id,
                                                ColorFormat format, std::span<const std::string_view> titles);
// The same, without the "Top" and "Left" rows of "Layout" when `position` is false.
std::vector<InspectSection> layer_property_rows(const model::Document& doc, model::NodeId id,
                                                ColorFormat format, std::span<const std::string_view> titles,
                                                bool position);

// A call for each row, borrowing the callable for the length of the call: no copy, no allocation.
class RowVisitor {
  public:
    template <class F>
    requires(!std::same_as<std::remove_cvref_t<F>, RowVisitor>)
        RowVisitor(F&& f)  // NOLINT: a lambda converts
        : object_(const_cast<void*>(static_cast<const void*>(&f))), call_([](void* o, InspectRow&& r) {
              (*static_cast<std::remove_reference_t<F>*>(o))(std::move(r));
          }) {}
    void operator()(InspectRow&& r) const { call_(object_, std::move(r)); }

  private:
    void* object_;
    void (*call_)(void*, InspectRow&&);
};

// The rows of the section of this title as the table shows them ("Layout" with "Top" and "Left"), handed
// to `visit` in order; "Fills" and "Strokes" without a list in between. Nothing for a section the table
// leaves out.
void visit_layer_property_section(const model::Document& doc, const model::Node& layer,
                                  std::string_view title, ColorFormat format, RowVisitor visit);
// The row of this label in the section of this title, as the table shows it, built alone: pinned
// properties of thousands of layers read one row each. None when the table has no such row.
std::optional<InspectRow> layer_property_row(const model::Document& doc, const model::Node& layer,
                                             std::string_view title, std::string_view label,
                                             ColorFormat format = ColorFormat::hex);

// The variable bound to the layer's property key ("fill" and "stroke" try their longer keys too); the
// first key present decides.
const model::Variable* bound_variable_for(const model::Document& doc, const model::Node& layer,
                                          std::string_view key);
std::optional<std::string> bound_variable_name(const model::Document& doc, const model::Node& layer,
                                               std::string_view key);

// A row per visible paint of the fills (else the strokes), in list order, each named after the variable
// bound to its colour.
std::vector<InspectRow> paint_rows(const model::Document& doc, const model::Node& layer, bool fills,
                                   ColorFormat format = ColorFormat::hex);
// One paint as a row: label by kind, the value in the colour format, the swatch; no token.
InspectRow paint_row(const model::Paint& paint, ColorFormat format);

}  // namespace brendosta::engine
