#pragma once
// The dev-mode table of one layer: titled sections of human-readable rows (size and place, auto layout,
// typography, fills, strokes, effects), each value already written as text, with the colour swatch and
// the name of the style or variable that drives it. The inspect tab, pinned annotation properties and
// change comparisons read it.

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/support/inspect_reports.h"
#include "engine/support/inspect_texts.h"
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
