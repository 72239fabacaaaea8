#pragma once
// The instance header's buttons, its menus, the swap lists in their scrolling frames and the overrides
// list, drawn through the toolkit; and the component section the Design panel hosts, which keeps the
// pop-up a row asked for open across frames.

#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/errors.h"
#include "model/document.h"
#include "ui-support/ui.h"
#include "ui/panels/components/component_rows.h"
#include "ui/panels/components/component_rows_draw.h"
#include "ui/panels/components/instance_actions.h"
#include "ui/state/app_state.h"

namespace brendosta::ui {

// The icon buttons at the right end of the header row `row`, right to left; a click on More asks for
// its menu (the outcome's pop-up), the others add their command.
void instance_header_actions(ui_support::Ui& ui, ui_support::Rect row, NodeId instance, bool nested,
                             ComponentRowsOutcome& out);
// Menu bodies: a choice runs its command and closes the pop-up.
void instance_more_menu(AppState& app, ui_support::Ui& ui, bool main_missing, NodeId instance, bool nested);
void variant_value_menu(AppState& app, ui_support::Ui& ui, std::span<const std::string> values,
                        NodeId instance, std::string_view property);
// One entry of an instance-swap property's menu; a click on the current entry only closes the menu.
void instance_property_menu(AppState& app, ui_support::Ui& ui, std::optional<NodeId> current, NodeId instance,
                            std::string_view property, NodeId component, std::string_view name);

// A scrolling frame at most 320 high that takes only `content_height` when that is less.
void swap_list_scroll(ui_support::Ui& ui, ui_support::WidgetId id, float content_height,
                      const std::function<void(ui_support::Ui&)>& body);
float swap_list_scroll_height(float content_height);
// Preferred components under their captions (when there are any), then every component in a scrolling
// frame.
void instance_swap_picker(AppState& app, ui_support::Ui& ui, const model::Document& doc, NodeId instance,
                          const InstancePropertyRow& property, std::span<const ComponentChoice> all);

// The slot's content as a drop-down (hover "Add content to this slot") whose menu puts an instance of
// a preferred or any local component into the slot; the menu is at least 200 wide.
void slot_content_row(AppState& app, ui_support::Ui& ui, const model::Document& doc, NodeId slot,
                      std::span<const NodeId> preferred, float width);

// The "Overrides" title with the button that resets every override of the layer; one group's row with
// its own reset. Each returns the rectangle it took.
ui_support::Rect overrides_header_row(AppState& app, ui_support::Ui& ui, float height, float padding,
                                      ui_support::Colour title, NodeId layer);
ui_support::Rect override_row(AppState& app, ui_support::Ui& ui, float height, float padding,
                              std::string_view group, ui_support::Colour label, NodeId layer);

// The Design panel's component slot: one selected instance's section with its pop-ups, and the overrides
// of a selected layer inside an instance.
void component_section(AppState& app, ui_support::Ui& ui, const model::Document& doc,
                       std::span<const NodeId> ids);

}  // namespace brendosta::ui
