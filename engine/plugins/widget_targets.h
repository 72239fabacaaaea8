#pragma once
// Plug-in widgets as the document holds them: a frame whose plug-in data names the plug-in that draws it,
// with layers inside that stand for named click targets. Read-only questions; nothing here fails.

#include <optional>
#include <string_view>

#include "engine/tool_state.h"
#include "geom/geom.h"
#include "model/document.h"

namespace brendosta::engine {

inline constexpr std::string_view kWidgetKey = "brendosta.widget";
inline constexpr std::string_view kWidgetTargetKey = "brendosta.widget.target";

bool is_widget(const model::Node& n);
// The layer itself when it is a widget, else its nearest widget ancestor.
std::optional<model::NodeId> enclosing_widget(const model::Document& doc, model::NodeId id);
// The click target under a page point in the widget the layer belongs to: among the layers that contain
// the point (left and top edges in, right and bottom out), are visible themselves and name a target, the
// last in pre-order, so the deepest and then the one drawn on top.
std::optional<WidgetTargetHit> widget_target_at(const model::Document& doc, model::NodeId layer,
                                                geom::Point p);

}  // namespace brendosta::engine
