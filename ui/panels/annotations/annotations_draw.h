#pragma once
// The annotations section of the Inspect tab for the selected layer, the categories editor shown with no
// selection, their two selects and the popups they open.

#include <optional>
#include <span>
#include <string>

#include "json/value.h"
#include "model/document.h"
#include "ui-support/ui.h"
#include "ui/panels/annotations/annotations.h"

namespace brendosta::ui {

struct AppState;

// A category as a menu entry ("✓ " or four spaces before its name, a dot in its colour); true on a click.
bool category_menu_item(ui_support::Ui& ui, const model::AnnotationCategory& category, bool current);

// The popup bodies: each writes its slot and closes its popup on a choice.
void annotation_category_menu(ui_support::Ui& ui, const std::optional<std::string>& current,
                              std::optional<json::Json>& slot, const model::Document& doc);
// "All categories", "No category", then each category; true when an entry was chosen.
bool canvas_annotation_filter_menu(ui_support::Ui& ui, AnnotationFilter& filter,
                                   std::span<const model::AnnotationCategory> categories);
void category_color_swatches(ui_support::Ui& ui, const model::AnnotationCategory& category,
                             std::optional<Command>& slot);
void pin_property_menu(ui_support::Ui& ui, std::span<const PinMenuRow> rows,
                       std::optional<std::string>& slot);
// One row per string of the definition's "options" array.
void playground_option_menu(ui_support::Ui& ui, const json::Json& definition,
                            std::optional<json::Json>& slot);

// The select of the annotation filter on an inset row; a choice is written into `filter`.
void annotation_filter_row(ui_support::Ui& ui, AnnotationFilter& filter, const model::Document& doc,
                           float field_width);
// The two selects of an annotation, each on an inset row; the rectangles they take.
ui_support::Rect annotation_category_select(ui_support::Ui& ui, float row_height, float padding,
                                            const std::optional<model::AnnotationCategory>& current,
                                            ui_support::WidgetId salt, float width,
                                            std::optional<json::Json>& slot, const model::Document& doc);
ui_support::Rect pin_property_select(ui_support::Ui& ui, float row_height, float padding,
                                     ui_support::WidgetId salt, float width, std::span<const PinMenuRow> rows,
                                     std::optional<std::string>& slot);

void annotations_section(AppState& app, ui_support::Ui& ui, const model::Document& doc, model::NodeId layer);
void annotation_categories_editor(AppState& app, ui_support::Ui& ui);

}  // namespace brendosta::ui
