#pragma once
// What a plug-in hands over to draw a widget (a tree of simple layers and an optional state) or to show a
// panel (a title and controls), and their readers. Reading checks only form and JSON types; counts, depth,
// ranges, colours and which keys fit which layer are validation.h's.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "json/json_fwd.h"

#include "base/enum_names.h"
#include "json/errors.h"
#include "json/json_type.h"
#include "plugin/manifest.h"

namespace brendosta::plugin {

enum class WidgetNodeType : std::uint8_t { frame, text, rectangle, ellipse, image };
inline constexpr std::array<std::string_view, 5> kWidgetNodeTypeNames = {"frame", "text", "rectangle",
                                                                         "ellipse", "image"};
base::EnumNames<kWidgetNodeTypeNames> enum_names(WidgetNodeType);
// "Frame", "Text", ...: the kind as messages and new layers name it.
std::string_view widget_node_type_display(WidgetNodeType type);

enum class WidgetLayout : std::uint8_t { horizontal, vertical };
inline constexpr std::array<std::string_view, 2> kWidgetLayoutNames = {"horizontal", "vertical"};
base::EnumNames<kWidgetLayoutNames> enum_names(WidgetLayout);

enum class WidgetAlign : std::uint8_t { min, center, max };
inline constexpr std::array<std::string_view, 3> kWidgetAlignNames = {"min", "center", "max"};
base::EnumNames<kWidgetAlignNames> enum_names(WidgetAlign);

struct WidgetNode {
    WidgetNodeType type = WidgetNodeType::frame;
    std::string name;
    std::string target;
    std::optional<double> x;
    std::optional<double> y;
    std::optional<double> width;
    std::optional<double> height;
    std::optional<std::string> fill;
    std::optional<std::string> stroke;
    std::optional<double> stroke_weight;  // `strokeWeight`
    std::optional<double> radius;
    std::optional<double> opacity;
    std::optional<WidgetLayout> layout;
    std::optional<double> gap;
    std::optional<double> padding;
    std::optional<WidgetAlign> align;
    std::optional<WidgetAlign> justify;
    std::string text;
    std::optional<double> size;
    std::optional<std::string> color;
    bool bold = false;
    std::string data;  // an image file in standard base64
    std::vector<WidgetNode> children;
};

struct WidgetRender {
    std::optional<Json> state;  // an object; none keeps the state the widget has
    WidgetNode root;
};

struct Panel {
    std::string title;
    std::vector<Param> controls;
};

// A whole text each: one record, then only white space. Errors carry line and column.
CodecResult<WidgetRender> read_widget_render(std::string_view text);
CodecResult<Panel> read_panel(std::string_view text);

// The written forms (members sorted; absent keys left out), for tests and for handing a cleaned record on.
Json widget_node_to_json(const WidgetNode& node);
Json widget_render_to_json(const WidgetRender& render);
Json panel_to_json(const Panel& panel);

}  // namespace brendosta::plugin
