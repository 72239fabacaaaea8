#pragma once
// Small look-up and collection steps commands share: annotation categories in document order, the
// filters of an image paint, font axis values, dev resources, export name parts, layer names, the first
// existing layer, the library an update names, aliases that leave a variable set, and the mode-setting
// prototype actions of a document.

#include <cstddef>
#include <map>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/errors.h"
#include "json/value.h"
#include "model/document.h"
#include "text/font_face.h"

namespace brendosta::engine {

using model::NodeId;

// The category ids of every categorised annotation: pages in order, layers depth first, annotations in
// order.
std::vector<std::string> annotation_category_ids(const model::Document& doc);
std::map<std::string, std::size_t, std::less<>> annotation_category_counts(const model::Document& doc);

// The filters of the first image paint of the layers, in order (their strokes with `strokes`); with
// `index`, only the paint at that position counts, and only when it is an image.
std::optional<model::ImageFilters> image_paint_filters(const model::Document& doc,
                                                       std::span<const NodeId> ids, bool strokes,
                                                       std::optional<std::size_t> index);

// (axis tag, coordinate) pairs for as many axes as both lists cover; a non-finite coordinate is null.
std::vector<std::pair<std::string, json::Json>> font_axis_values(std::span<const text::FontAxis> axes,
                                                                 std::span<const double> coords);

struct DevResourceEntry {
    std::size_t index = 0;
    std::string name;
    std::string link;
    std::optional<NodeId> origin;  // none for the layer's own resources
    bool operator==(const DevResourceEntry&) const = default;
};
std::vector<DevResourceEntry> dev_resource_entries(const model::Node& layer);

// Control characters and / \ : * ? " < > | become "_"; only the first 200 characters are kept.
std::string file_name_part_clean(std::string_view text);
// The non-empty parts of an export name split at "/", each cleaned, trimmed and without trailing dots.
std::vector<std::string> export_name_parts(std::string_view name);

// (name, id) per id; the name is empty for a layer that no longer exists.
std::vector<std::pair<std::string, NodeId>> layer_name_pairs(const model::Document& doc,
                                                             std::span<const NodeId> ids);
// The first layer the document holds, taking each listed layer followed by its descendants.
std::optional<NodeId> first_existing_layer(const model::Document& doc, std::span<const NodeId> ids);

// The enabled library with this id, else one with this name or path; "no enabled library `{}`".
EngineResult<model::LibraryLink> library_update_target(const model::Document* doc,
                                                       std::string_view requested);

// For each variable not held by the map (by id), the first alias met taking its values from the last mode
// backwards; the ids in variable order.
std::vector<std::string> variable_alias_outside_map(std::span<const model::Variable> variables,
                                                    const std::set<std::string, std::less<>>& held);
// The same, skipping the variables that are the local copy of one of the library's imported records.
std::vector<std::string> variable_alias_outside_imports(std::span<const model::Variable> variables,
                                                        const model::Libraries& libraries);

// Every `setVariableMode` action of the document: layers depth first from the pages, interactions and
// actions in order, conditional branches opened down to the walk's depth limit.
std::vector<model::SetVariableMode> set_variable_mode_actions(const model::Document& doc);

}  // namespace brendosta::engine
