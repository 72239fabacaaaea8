#pragma once
// Widgets as the document holds them and as their plug-ins draw them: the state and targets a widget
// frame carries, its summary, and the drawing of a plug-in's description into layers inside the frame.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/errors.h"
#include "engine/session.h"
#include "json/value.h"
#include "model/document.h"
#include "plugin/manifest.h"
#include "plugin/sandbox.h"
#include "plugin/widget_render.h"

namespace brendosta::engine {

inline constexpr std::string_view kWidgetStateKey = "brendosta.widget.state";
inline constexpr std::size_t kMaxWidgetStateBytes = 16384;
inline constexpr std::size_t kMaxWidgetImageBytes = 1u << 20;
inline constexpr std::uint32_t kMaxWidgetImageSide = 4096;
inline constexpr std::string_view kWidgetRender = "widget.render";

// The stored state when it is a JSON object of at most 16 KB, else an empty object.
json::Json widget_state(const model::Document& doc, NodeId widget);
// The distinct targets of the widget and its layers, first occurrence first; hidden layers count.
std::vector<std::string> widget_targets(const model::Document& doc, NodeId widget);
// Whether `target` is one of them.
bool widget_has_target(const model::Document& doc, NodeId widget, std::string_view target);
// {id, plugin, name, page, state, targets}, for a widget frame only.
std::optional<json::Json> widget_summary(const model::Document& doc, NodeId id);

// The `node.set` properties that a description node sets on the layer drawn for it.
json::Json widget_node_properties(const plugin::WidgetNode& node, bool root);
// The layer for the node and, below it, for its children, at the end of the parent's children.
EngineResult<void> create_widget_layer(model::Document& doc, NodeId parent, const plugin::WidgetNode& node);

// Runs the widget's plug-in on the widget's state (and the clicked target) and draws what it hands over
// into the frame of the current tab. Changes the document in place; the caller's frame records or puts
// back everything. `targets`, when given, is set to the widget's targets as drawn (as `widget_targets`
// lists them) where the drawing tells them without a walk, and left empty otherwise.
EngineResult<plugin::RunOutput> run_widget(Session& s, const plugin::Manifest& manifest, NodeId widget,
                                           std::optional<std::string> target, std::optional<double> fuel,
                                           std::optional<std::vector<std::string>>* targets = nullptr);

}  // namespace brendosta::engine
