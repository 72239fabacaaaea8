#pragma once
// The template toolkit: the only code of the templates that builds command parameters. Every operation
// turns names, sizes, colours and texts into one engine command (or a short fixed sequence) run through
// execute_command on the build's off-screen session, and hands back nothing, the id of the layer it made,
// or the command's error unchanged. Style names are turned into style ids where a property takes a style.

#include <map>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/errors.h"
#include "engine/session.h"
#include "json/value.h"

namespace brendosta::engine {

// One template build: the off-screen session whose active tab holds the document being built, and the
// ids of the styles made so far, by name (a later style of the same name replaces the entry).
struct TemplateSession {
    Session session;
    std::map<std::string, std::string, std::less<>> style_ids;
};

struct KitTextStyle {
    std::string_view name;
    std::string_view font_style;
    double font_size = 0;
    double line_height = 0;
};
struct KitPaintStyle {
    std::string_view name;
    std::string_view colour;
};
struct KitRect {
    double x = 0, y = 0, width = 0, height = 0;
};
struct KitTextMetrics {
    double font_size = 0;
    double line_height = 0;
};
// A layer name and SVG path data drawn on a 24-unit grid.
struct KitIcon {
    std::string_view name;
    std::string_view path;
};
struct KitIconIds {
    NodeId icon = 0;
    NodeId glyph = 0;
};
// A field that variable.bind takes and the variable's name (or id).
struct KitBinding {
    std::string_view field;
    std::string_view variable;
};
// One value per mode, in the order of the collection's modes.
struct KitVariable {
    std::string_view name;
    std::string_view type;
    std::vector<json::Json> values;
};

// A number as command parameters carry it: null when not finite.
json::Json kit_number(double v);

// ---- Issue and read back

CommandResult kit_run(TemplateSession& t, std::string_view command, json::Json params);
// The id in the result's `id` (an unsigned number, or a text the layer-id parser reads); else the plain
// message "`{command}` made no layer".
EngineResult<NodeId> kit_run_for_id(TemplateSession& t, std::string_view command, json::Json params);
// The current page of the active tab; "no open document" without one.
EngineResult<NodeId> kit_current_page(const TemplateSession& t);

// ---- Property objects

// Shallow: every key of `extra` replaces the same key of `base` whole. A base that is not an object comes
// back unchanged, and an extra that is not one is dropped.
json::Json merge_props(json::Json base, json::Json extra);
// A text naming a style made in this build becomes its id: `textStyle` keeps its key, `fill` becomes
// `fillStyle`, `stroke` becomes `strokeStyle`; everything else passes unchanged.
json::Json kit_resolve_styles(const TemplateSession& t, json::Json props);
// {"color": {r, g, b, a}, "position"}; a colour text that does not read gives opaque black.
json::Json kit_color_stop(double position, std::string_view colour);
// The templates' card shadow.
json::Json kit_drop_shadow();

// ---- Document-level operations

EngineResult<void> kit_set(TemplateSession& t, NodeId id, json::Json props);
EngineResult<void> kit_rename_page(TemplateSession& t, std::string_view name);
EngineResult<void> kit_select_page(TemplateSession& t, NodeId page);
// The page that is current afterwards: the new one.
EngineResult<NodeId> kit_add_page(TemplateSession& t, std::string_view name);
EngineResult<void> kit_text_styles(TemplateSession& t, std::span<const KitTextStyle> rows);
EngineResult<void> kit_paint_styles(TemplateSession& t, std::span<const KitPaintStyle> rows);
void kit_remember_style(TemplateSession& t, std::string_view name, const json::Json& result);
EngineResult<void> kit_variables(TemplateSession& t, std::string_view collection,
                                 std::span<const std::string_view> modes,
                                 std::span<const KitVariable> variables);
EngineResult<NodeId> kit_bind_variable(TemplateSession& t, NodeId layer,
                                       std::span<const KitBinding> bindings);
EngineResult<void> kit_set_mode(TemplateSession& t, NodeId id, std::string_view mode);
EngineResult<void> kit_flow(TemplateSession& t, NodeId start, std::string_view name);
EngineResult<void> kit_interaction(TemplateSession& t, NodeId source, NodeId dest);

// ---- Layers

// node.create with `type`, `parent`, `select` false and the resolved props; the keys of `extra` win.
EngineResult<NodeId> kit_create(TemplateSession& t, std::string_view type, NodeId parent, json::Json extra,
                                json::Json props);
EngineResult<NodeId> kit_shape(TemplateSession& t, std::string_view type, NodeId parent,
                               std::string_view name, KitRect r, json::Json props);
EngineResult<NodeId> kit_frame(TemplateSession& t, NodeId parent, std::string_view name, KitRect r,
                               json::Json props);
EngineResult<NodeId> kit_rect(TemplateSession& t, NodeId parent, std::string_view name, KitRect r,
                              json::Json props);
EngineResult<NodeId> kit_ellipse(TemplateSession& t, NodeId parent, std::string_view name, KitRect r,
                                 json::Json props);
// An auto-layout stack that hugs its content, does not clip and has no fill unless props give one.
EngineResult<NodeId> kit_stack(TemplateSession& t, std::string_view type, NodeId parent,
                               std::string_view name, std::string_view direction, double gap,
                               json::Json padding, json::Json props);
EngineResult<NodeId> kit_stack_frame(TemplateSession& t, NodeId parent, std::string_view name,
                                     std::string_view direction, double gap, json::Json padding,
                                     json::Json props);
EngineResult<NodeId> kit_text(TemplateSession& t, NodeId parent, std::string_view text,
                              std::string_view style, std::string_view fill, json::Json props);
// A text that spans its auto-layout parent and grows downwards as it wraps.
EngineResult<NodeId> kit_wrap_text(TemplateSession& t, NodeId parent, std::string_view text,
                                   std::string_view style, std::string_view fill);
EngineResult<NodeId> kit_text_plain(TemplateSession& t, NodeId parent, std::string_view text,
                                    std::string_view style, std::string_view fill);
// A text with its own size, line height and font style instead of a text style.
EngineResult<NodeId> kit_free_text(TemplateSession& t, NodeId parent, std::string_view text, KitTextMetrics m,
                                   std::string_view font_style, std::string_view fill, json::Json more);
EngineResult<NodeId> kit_path(TemplateSession& t, NodeId parent, std::string_view name, std::string_view path,
                              json::Json props);
// A stroked, unfilled vector with round caps and joins.
EngineResult<NodeId> kit_vector(TemplateSession& t, NodeId parent, std::string_view name,
                                std::string_view path, std::string_view stroke, double weight);
// An icon layer of `type` named after the icon holding its "Glyph", scaled from 24 to `size`.
EngineResult<KitIconIds> kit_icon(TemplateSession& t, std::string_view type, NodeId parent,
                                  const KitIcon& icon, double x, double y, double size,
                                  std::string_view stroke);
// The icon as a frame at its parent's origin; answers the frame.
EngineResult<NodeId> kit_glyph(TemplateSession& t, NodeId parent, const KitIcon& icon, double size,
                               std::string_view stroke);

// ---- Components

EngineResult<NodeId> kit_instance(TemplateSession& t, NodeId component, NodeId parent, json::Json properties,
                                  json::Json overrides);
EngineResult<NodeId> kit_combine_variants(TemplateSession& t, std::string_view name,
                                          std::span<const NodeId> components, json::Json props);
EngineResult<void> kit_component_property(TemplateSession& t, NodeId component, std::string_view name,
                                          std::string_view fallback, std::span<const NodeId> layers);

}  // namespace brendosta::engine
