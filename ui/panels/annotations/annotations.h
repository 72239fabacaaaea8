#pragma once
// The dev-mode annotation views as models and commands: the annotations section of a layer (notes,
// categories, pinned properties, the add field), the entries of the category, canvas-filter, colour and
// pin menus, the categories editor, and the canvas filter as the control server reads and reports it.
// The drawing lives in annotations_draw.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/dev/pinned_properties.h"
#include "json/value.h"
#include "model/document.h"
#include "tl/expected.hpp"
#include "ui/panels/ui_step.h"
#include "ui/state/annotations_state.h"

namespace brendosta::ui {

// The document's categories, or the built-in ones when it has no list (an emptied list stays empty).
std::span<const model::AnnotationCategory> shown_categories(const model::Document& doc);

// ---- The section of a layer

struct PinnedRowModel {
    std::string key;
    std::string label;
    std::string value;  // "—" when the layer lacks the property
    std::optional<std::string> color;
    std::optional<std::string> token;
    bool missing = false;
    bool operator==(const PinnedRowModel&) const = default;
};
struct AnnotationModel {
    std::size_t index = 0;
    std::string title;  // "Note {n}"
    std::string label;
    std::optional<model::AnnotationCategory> category;
    std::vector<std::string> properties;
    std::vector<PinnedRowModel> pinned;
    bool operator==(const AnnotationModel&) const = default;
};
struct AnnotationsSectionModel {
    model::NodeId layer = 0;
    bool dimmed = false;  // no annotations
    std::vector<AnnotationModel> annotations;
    bool add_field = false;  // fewer than 64
};
// None when the layer is not in the document.
std::optional<AnnotationsSectionModel> build_annotations_section(const model::Document& doc,
                                                                 model::NodeId layer);
// The rows of the pinned properties still in the table, in pin order.
std::vector<PinnedRowModel> pinned_rows(const model::Document& doc, model::NodeId layer,
                                        const model::Annotation& annotation);

Command remove_annotation_command(model::NodeId layer, std::size_t index);
// `category` is JSON null ("No category") or a category id.
Command annotation_category_command(model::NodeId layer, std::size_t index, const json::Json& category);
// The note as typed, or the removal of an annotation left with neither note nor pins.
Command annotation_note_command(model::NodeId layer, std::size_t index, const model::Annotation& annotation,
                                const std::string& text);
// The key toggled in the pinned list, or the removal of an annotation left with neither.
Command annotation_pin_command(model::NodeId layer, std::size_t index, const model::Annotation& annotation,
                               std::string_view key);
// None for a blank text.
std::optional<Command> add_annotation_command(model::NodeId layer, const std::string& text);

// ---- Menus

struct CategoryMenuRow {
    std::string label;
    bool checked = false;
    json::Json value;  // null for "No category", else the id
    std::optional<model::Color> color;
};
// "No category", then the shown categories.
std::vector<CategoryMenuRow> annotation_category_menu_rows(const model::Document& doc,
                                                           const std::optional<std::string>& current);
// "✓ {name}" for the current choice, else four spaces and the name.
std::string category_menu_item_text(std::string_view name, bool current);

struct PinMenuRow {
    std::string key;
    std::string label;
    bool checked = false;
    bool operator==(const PinMenuRow&) const = default;
};
// Every pinnable property pinned or that the layer has, in table order.
std::vector<PinMenuRow> pin_menu_rows(const model::Document& doc, model::NodeId layer,
                                      std::span<const std::string> pinned);

// The palette swatch marked for a category colour (six hex digits compared); none when no swatch matches.
std::optional<std::size_t> marked_palette_swatch(const model::Color& color);
Command category_color_command(std::string_view id, const model::Color& color);

// ---- The categories editor and the canvas filter

// "Category {k}" for the first k in 1 … n + 1 that names no shown category (ignoring case); empty when
// all are taken.
std::string next_category_name(std::span<const model::AnnotationCategory> categories);
Command add_category_command(std::span<const model::AnnotationCategory> categories);
// The trimmed name when it differs and is not blank.
std::optional<Command> rename_category_command(const model::AnnotationCategory& category,
                                               std::string_view text);
Command remove_category_command(std::string_view id);

// A filter naming a category the document no longer has becomes all.
AnnotationFilter valid_annotation_filter(const AnnotationFilter& filter, const model::Document& doc);
// ui.set `annotationFilter`: "all", "none", or a category's id or name.
tl::expected<AnnotationFilter, std::string> parse_annotation_filter(const model::Document* doc,
                                                                    const json::Json& value);
json::Json annotation_filter_json(const AnnotationFilter& filter);
// The annotation passes the filter.
bool filter_passes(const AnnotationFilter& filter, const model::AnnotationCategory* category);

// The category of the filter in the document's categories (the built-in ones when it has none).
const model::AnnotationCategory* annotation_filter_category(const AnnotationFilter& filter,
                                                            const model::Document& doc);
// "All categories", "No category" (translated) or the category's name as stored; an id that is not
// found reads "All categories".
std::string annotation_category_filter_label(const AnnotationFilter& filter, const model::Document& doc);

}  // namespace brendosta::ui
