/*
 * Turns JSON text into widget trees and panels, and turns those back into JSON. Reading is driven
 * by tables: each record lists its JSON keys with the member and codec behind each, and a node's
 * children go back through the node's own codec. Writing is done by hand, key by key, with small
 * helpers that leave out absent values. The two directions share no field list, so a field added
 * to a table has to be added to the matching writer as well, under the same key.
 */
#include "plugin/widget_render.h"

#include <utility>

#include "base/unicode.h"
#include "json/name_table.h"
#include "json/record.h"
#include "json/scalars.h"
#include "json/text_reader.h"
#include "plugin/json_any.h"

namespace brendosta::plugin {

using namespace json;

std::string_view widget_node_type_display(WidgetNodeType type) {
    // Indexed by the enumerator's numeric value, so the order here must follow WidgetNodeType, and
    // a new enumerator needs an entry or the index runs past the end.
    static constexpr std::array<std::string_view, 5> kDisplay = {"Frame", "Text", "Rectangle", "Ellipse",
                                                                 "Image"};
    return kDisplay[static_cast<std::size_t>(type)];
}

namespace {

inline constexpr NameTable kNodeTypeTable{"WidgetNodeType", kWidgetNodeTypeNames};
inline constexpr NameTable kLayoutTable{"WidgetLayout", kWidgetLayoutNames};
inline constexpr NameTable kAlignTable{"WidgetAlign", kWidgetAlignNames};
using NodeTypeCodec = UnitEnumCodec<WidgetNodeType, kNodeTypeTable>;
using LayoutCodec = UnitEnumCodec<WidgetLayout, kLayoutTable>;
using AlignCodec = UnitEnumCodec<WidgetAlign, kAlignTable>;
using OptNumber = OptCodec<F64Codec>;
using OptText = OptCodec<TextCodec>;

// Declared first: a node's children are nodes.
struct NodeCodec {
    using Value = WidgetNode;
    static CodecResult<WidgetNode> from_value(const Json& v);
    static CodecResult<WidgetNode> from_buffered(const BufferedValue& v);
    static CodecResult<WidgetNode> from_text(TextReader& r);
};

struct NodeRecord : RecordCodec<NodeRecord, WidgetNode> {
    // Members that are std::optional use an Opt codec, so that an absent value stays distinct from
    // zero or empty text. Keys need not match member names: stroke_weight is "strokeWeight" here
    // and in widget_node_to_json.
    static constexpr FieldDesc kFields[] = {
        field<&WidgetNode::type, NodeTypeCodec>("type"),
        field<&WidgetNode::name, TextCodec>("name"),
        field<&WidgetNode::target, TextCodec>("target"),
        field<&WidgetNode::x, OptNumber>("x"),
        field<&WidgetNode::y, OptNumber>("y"),
        field<&WidgetNode::width, OptNumber>("width"),
        field<&WidgetNode::height, OptNumber>("height"),
        field<&WidgetNode::fill, OptText>("fill"),
        field<&WidgetNode::stroke, OptText>("stroke"),
        field<&WidgetNode::stroke_weight, OptNumber>("strokeWeight"),
        field<&WidgetNode::radius, OptNumber>("radius"),
        field<&WidgetNode::opacity, OptNumber>("opacity"),
        field<&WidgetNode::layout, OptCodec<LayoutCodec>>("layout"),
        field<&WidgetNode::gap, OptNumber>("gap"),
        field<&WidgetNode::padding, OptNumber>("padding"),
        field<&WidgetNode::align, OptCodec<AlignCodec>>("align"),
        field<&WidgetNode::justify, OptCodec<AlignCodec>>("justify"),
        field<&WidgetNode::text, TextCodec>("text"),
        field<&WidgetNode::size, OptNumber>("size"),
        field<&WidgetNode::color, OptText>("color"),
        field<&WidgetNode::bold, BoolCodec>("bold"),
        field<&WidgetNode::data, TextCodec>("data"),
        field<&WidgetNode::children, ListCodec<NodeCodec>>("children"),
    };
    static constexpr RecordDesc kRecord{"struct WidgetNode", kFields};
};

// Stands after NodeRecord because the codec works through that record's table, which itself names
// NodeCodec for the children.
BRENDOSTA_JSON_CODEC_BY(NodeCodec, NodeRecord)

struct RenderRecord : RecordCodec<RenderRecord, WidgetRender> {
    // Only the root is marked as required; a render without a state is accepted.
    static constexpr FieldDesc kFields[] = {
        field<&WidgetRender::state, OptCodec<JsonObjectCodec>>("state"),
        field<&WidgetRender::root, NodeCodec>("root", Presence::Required),
    };
    static constexpr RecordDesc kRecord{"struct WidgetRender", kFields};
};

struct PanelRecord : RecordCodec<PanelRecord, Panel> {
    static constexpr FieldDesc kFields[] = {
        field<&Panel::title, TextCodec>("title"),
        field<&Panel::controls, ListCodec<ParamCodec>>("controls"),
    };
    static constexpr RecordDesc kRecord{"struct Panel", kFields};
};

// Tests presence, not value: an x of 0 is written, an unset x leaves no key.
void put_number(Json& o, const char* key, const std::optional<double>& v) {
    if (v) o[key] = json_f64(*v);
}
// An optional text that is set but empty is still written, unlike the plain string overload below,
// which treats empty as absent. So a fill of "" gives a key and a name of "" gives none.
void put_text(Json& o, const char* key, const std::optional<std::string>& v) {
    if (v) o[key] = *v;
}
void put_text(Json& o, const char* key, const std::string& v) {
    if (!v.empty()) o[key] = v;
}

}  // namespace

CodecResult<WidgetRender> read_widget_render(std::string_view text) {
    return read_whole_text<RenderRecord>(text);
}

CodecResult<Panel> read_panel(std::string_view text) {
    return read_whole_text<PanelRecord>(text);
}

// Calls itself for each child, so the call depth equals the depth of the tree. A node with only x
// = 0 and text "Hi" set gives just "type", "x" and "text".
Json widget_node_to_json(const WidgetNode& n) {
    Json o = Json::object();
    // Written unconditionally, whatever else the node holds.
    o["type"] = std::string(base::name_of(n.type));
    put_text(o, "name", n.name);
    put_text(o, "target", n.target);
    put_number(o, "x", n.x);
    put_number(o, "y", n.y);
    put_number(o, "width", n.width);
    put_number(o, "height", n.height);
    put_text(o, "fill", n.fill);
    put_text(o, "stroke", n.stroke);
    put_number(o, "strokeWeight", n.stroke_weight);
    put_number(o, "radius", n.radius);
    put_number(o, "opacity", n.opacity);
    if (n.layout) o["layout"] = std::string(base::name_of(*n.layout));
    put_number(o, "gap", n.gap);
    put_number(o, "padding", n.padding);
    if (n.align) o["align"] = std::string(base::name_of(*n.align));
    if (n.justify) o["justify"] = std::string(base::name_of(*n.justify));
    put_text(o, "text", n.text);
    put_number(o, "size", n.size);
    put_text(o, "color", n.color);
    // False is left out, so a reader of the output must take a missing "bold" as false.
    if (n.bold) o["bold"] = true;
    put_text(o, "data", n.data);
    if (!n.children.empty()) {
        Json children = Json::array();
        for (const WidgetNode& c : n.children)
            children.push_back(widget_node_to_json(c));
        // Moved, since a copy here would duplicate the whole subtree again at every level.
        o["children"] = std::move(children);
    }
    return o;
}

Json widget_render_to_json(const WidgetRender& render) {
    Json o = Json::object();
    // Tests presence only: a state that is set but holds an empty object is still written.
    if (render.state) o["state"] = *render.state;
    o["root"] = widget_node_to_json(render.root);
    return o;
}

// Unlike a node's fields, the title and the controls are written even when empty, so both keys are
// present in every result.
Json panel_to_json(const Panel& panel) {
    Json o = Json::object();
    o["title"] = panel.title;
    Json controls = Json::array();
    for (const Param& p : panel.controls)
        controls.push_back(param_to_json(p));
    o["controls"] = std::move(controls);
    return o;
}

}  // namespace brendosta::plugin
