#pragma once
// The style picker popup, the applied-style rows of the design panel and the local styles list.

#include <span>

#include "model/document.h"
#include "ui-support/ui.h"
#include "ui/panels/styles/style_picker_model.h"
#include "ui/state/app_state.h"

namespace brendosta::ui {

// Once a frame, after the panels: the open request's popup, its closing rules and its action.
// `window`: the application window's content rectangle.
void style_picker_popup(AppState& app, ui_support::Ui& ui, ui_support::Rect window);
// The row naming the style the targets share (nothing when none, or mixed outside text), opening the
// picker on a click and detaching on its button.
void style_row(AppState& app, ui_support::Ui& ui, const model::Document& doc, std::span<const NodeId> ids,
               StylePickerKind kind);
// The file's own styles by kind and folder: edit, duplicate, delete, rename a folder, drag to reorder.
void local_styles_section(AppState& app, ui_support::Ui& ui, const model::Document& doc);

}  // namespace brendosta::ui
