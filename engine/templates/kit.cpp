/*
 * Turns short helper calls into engine commands for building template documents. Each helper that
 * changes the document packs its arguments as JSON and goes through kit_run, directly or by way of
 * kit_create and kit_set, and a failed command comes back as an error instead of being thrown
 * away. Style ids are the shared state: creating a style stores its id under its name in the
 * session, and later props that use the name are rewritten to the id. Styles must therefore be
 * created before the layers that name them. Nothing is rolled back when a later step fails.
 */
#include "engine/templates/kit.h"

#include <fmt/format.h>

#include "engine/dispatcher.h"
#include "model/colour.h"
#include "model/document.h"
#include "model/json/colour_codec.h"

namespace brendosta::engine {
namespace {

using json::Json;

// Copies the view into a string the JSON value owns, so params do not depend on the caller's
// buffer.
Json text(std::string_view s) {
    return Json(std::string(s));
}

// Several commands take a list under "ids" even for one layer; this wraps the single id.
Json id_list(NodeId id) {
    Json out = Json::array();
    out.push_back(json::json_uint(id));
    return out;
}

// Null, a non-object and an empty object all count as nothing to send, which lets kit_instance
// skip a command.
bool has_entries(const Json& v) {
    return v.is_object() && !v.empty();
}

}  // namespace

Json kit_number(double v) {
    return json::json_f64(v);
}

CommandResult kit_run(TemplateSession& t, std::string_view command, Json params) {
    return execute_command(t.session, command, std::move(params));
}

// For commands that create something and report its id. The result may hold the id as a number or
// as text, so both forms are read.
EngineResult<NodeId> kit_run_for_id(TemplateSession& t, std::string_view command, Json params) {
    auto result = kit_run(t, command, std::move(params));
    if (!result) return fail(result.error());
    if (result->is_object()) {
        auto it = result->find("id");
        if (it != result->end()) {
            if (it->is_number_unsigned()) return it->get<NodeId>();
            // A signed integer is accepted only from zero up. A value such as -1 would turn into a
            // huge id if cast, so it falls through to the error at the end.
            if (it->is_number_integer() && it->get<std::int64_t>() >= 0)
                return static_cast<NodeId>(it->get<std::int64_t>());
            if (it->is_string()) {
                auto id = model::parse_node_id(it->get_ref<const std::string&>());
                if (id) return *id;
            }
        }
    }
    // Reached when the command succeeded but gave no usable id: no object, no "id" member, a
    // negative number or text that does not parse.
    return fail(Message{fmt::format("`{}` made no layer", command)});
}

// With no tabs, size is 0 and any active index fails the check, so the vector is never read out of
// range.
EngineResult<NodeId> kit_current_page(const TemplateSession& t) {
    const Session& s = t.session;
    if (s.active >= s.tabs.size()) return fail(NoOpenDocument{});
    return s.tabs[s.active].page;
}

// Keys in extra replace those in base, which is how callers override a helper's defaults:
// {"sizingH": "hug"} merged with {"sizingH": "fixed"} gives "fixed". The merge is shallow, so a
// nested object is replaced whole. If either side is not an object, base comes back unchanged.
Json merge_props(Json base, Json extra) {
    if (!base.is_object() || !extra.is_object()) return base;
    for (auto it = extra.begin(); it != extra.end(); ++it)
        base[it.key()] = std::move(it.value());
    return base;
}

// Rewrites style names to ids. With a style "Surface/Card" on record, {"fill": "Surface/Card"}
// becomes {"fillStyle": id}. A string with no entry, such as a plain hex colour, is passed on as
// it is, so callers can use either in the same place. A mistyped style name is passed on too,
// without an error here.
Json kit_resolve_styles(const TemplateSession& t, Json props) {
    if (!props.is_object()) return props;
    Json out = Json::object();
    for (auto it = props.begin(); it != props.end(); ++it) {
        const std::string& key = it.key();
        if (it->is_string()) {
            auto style = t.style_ids.find(it->get_ref<const std::string&>());
            if (style != t.style_ids.end()) {
                // The key decides along with the value. A layer property like "name" may happen to
                // equal a style's name and must stay text, so only these three keys are
                // translated.
                if (key == "fill") {
                    out["fillStyle"] = style->second;
                    continue;
                }
                if (key == "stroke") {
                    out["strokeStyle"] = style->second;
                    continue;
                }
                // Unlike the paints, a text style keeps its key; only the value changes from name
                // to id.
                if (key == "textStyle") {
                    out[key] = style->second;
                    continue;
                }
            }
        }
        out[key] = std::move(it.value());
    }
    return out;
}

// Only the first seven characters are parsed, so "#14201C14" is read as "#14201C" and its alpha
// digits are dropped. A string that does not parse gives the colour {0, 0, 0, 1} instead of an
// error.
Json kit_color_stop(double position, std::string_view colour) {
    const model::Color c = model::parse_colour(colour.substr(0, 7)).value_or(model::Color{0, 0, 0, 1});
    return Json{{"color", model::json::color_to_value(c)}, {"position", kit_number(position)}};
}

// Returned as a list with one entry, so it can be used directly as a layer's list of effects. The
// shadow falls 4 down with no sideways shift.
Json kit_drop_shadow() {
    Json offset = Json::array();
    offset.push_back(json::json_uint(0));
    offset.push_back(json::json_uint(4));
    Json effect = Json::object();
    effect["color"] = "#14201C14";
    effect["offset"] = std::move(offset);
    effect["radius"] = json::json_uint(16);
    effect["type"] = "dropShadow";
    Json out = Json::array();
    out.push_back(std::move(effect));
    return out;
}

// ---- Document-level operations

EngineResult<void> kit_set(TemplateSession& t, NodeId id, Json props) {
    // Style names are resolved here as well, so a later change to a layer accepts the same props
    // as its creation. Only the keys given are sent.
    Json params = Json::object();
    params["ids"] = id_list(id);
    params["props"] = kit_resolve_styles(t, std::move(props));
    auto r = kit_run(t, "node.set", std::move(params));
    if (!r) return fail(r.error());
    return {};
}

EngineResult<void> kit_rename_page(TemplateSession& t, std::string_view name) {
    // No page id is sent. Callers rename straight after the build starts, while the page they mean
    // is the current one.
    auto r = kit_run(t, "page.rename", Json{{"name", text(name)}});
    if (!r) return fail(r.error());
    return {};
}

EngineResult<void> kit_select_page(TemplateSession& t, NodeId page) {
    auto r = kit_run(t, "page.select", Json{{"id", json::json_uint(page)}});
    if (!r) return fail(r.error());
    return {};
}

// The command's result is not read for an id. The new page is taken to be the session's current
// one after page.add, so this depends on that command switching to it.
EngineResult<NodeId> kit_add_page(TemplateSession& t, std::string_view name) {
    auto r = kit_run(t, "page.add", Json{{"name", text(name)}});
    if (!r) return fail(r.error());
    return kit_current_page(t);
}

// Stores the id so that kit_resolve_styles can find it. A result without a text id is skipped
// silently, and the name then stays unresolved. A second style of the same name replaces the first
// for layers made afterwards.
void kit_remember_style(TemplateSession& t, std::string_view name, const Json& result) {
    if (!result.is_object()) return;
    auto it = result.find("id");
    if (it == result.end() || !it->is_string()) return;
    t.style_ids.insert_or_assign(std::string(name), it->get<std::string>());
}

EngineResult<void> kit_text_styles(TemplateSession& t, std::span<const KitTextStyle> rows) {
    for (const KitTextStyle& row : rows) {
        // style.create reads a text style in the document's own form: snake_case members and the line
        // height as a unit with its value (other members are passed over without a word).
        Json value = Json::object();
        value["font_size"] = kit_number(row.font_size);
        value["font_style"] = text(row.font_style);
        value["line_height"] = Json{{"unit", "pixels"}, {"value", kit_number(row.line_height)}};
        // Each style is created and remembered before the next, so on failure the earlier rows
        // exist and can still be looked up.
        auto r = kit_run(t, "style.create",
                         Json{{"name", text(row.name)}, {"type", "text"}, {"value", std::move(value)}});
        if (!r) return fail(r.error());
        kit_remember_style(t, row.name, *r);
    }
    return {};
}

EngineResult<void> kit_paint_styles(TemplateSession& t, std::span<const KitPaintStyle> rows) {
    for (const KitPaintStyle& row : rows) {
        // A paint style holds a list of paints, so even a single colour is wrapped in an array.
        Json value = Json::array();
        value.push_back(text(row.colour));
        auto r = kit_run(t, "style.create",
                         Json{{"name", text(row.name)}, {"type", "paint"}, {"value", std::move(value)}});
        if (!r) return fail(r.error());
        kit_remember_style(t, row.name, *r);
    }
    return {};
}

// Creates the collection first, because each variable names it as its home. Values are matched to
// modes by position, not by name.
EngineResult<void> kit_variables(TemplateSession& t, std::string_view collection,
                                 std::span<const std::string_view> modes,
                                 std::span<const KitVariable> variables) {
    Json mode_list = Json::array();
    for (std::string_view m : modes)
        mode_list.push_back(text(m));
    auto made = kit_run(t, "variable.createCollection",
                        Json{{"modes", std::move(mode_list)}, {"name", text(collection)}});
    if (!made) return fail(made.error());
    for (const KitVariable& v : variables) {
        Json values = Json::object();
        // Stops at the shorter list. With modes Light and Dark and only one value, just Light is
        // sent; surplus values are ignored. Neither case is reported.
        for (std::size_t i = 0; i < modes.size() && i < v.values.size(); ++i)
            values[std::string(modes[i])] = v.values[i];
        auto r = kit_run(t, "variable.create",
                         Json{{"collection", text(collection)},
                              {"name", text(v.name)},
                              {"type", text(v.type)},
                              {"values", std::move(values)}});
        if (!r) return fail(r.error());
    }
    return {};
}

// Sends one command per binding and returns the layer, so the call can end a function that yields
// an id. An empty list changes nothing and still succeeds.
EngineResult<NodeId> kit_bind_variable(TemplateSession& t, NodeId layer,
                                       std::span<const KitBinding> bindings) {
    for (const KitBinding& b : bindings) {
        auto r =
            kit_run(t, "variable.bind",
                    Json{{"field", text(b.field)}, {"ids", id_list(layer)}, {"variable", text(b.variable)}});
        if (!r) return fail(r.error());
    }
    return layer;
}

EngineResult<void> kit_set_mode(TemplateSession& t, NodeId id, std::string_view mode) {
    // The collection is always "Theme". A template that sets modes must have created a collection
    // with exactly that name through kit_variables.
    auto r = kit_run(t, "variable.setMode",
                     Json{{"collection", "Theme"}, {"ids", id_list(id)}, {"mode", text(mode)}});
    if (!r) return fail(r.error());
    return {};
}

EngineResult<void> kit_flow(TemplateSession& t, NodeId start, std::string_view name) {
    auto r = kit_run(t, "proto.flow.add", Json{{"name", text(name)}, {"start", json::json_uint(start)}});
    if (!r) return fail(r.error());
    return {};
}

// Links two layers so that activating the source leads to dest, with a dissolve of 200 ms each
// time.
EngineResult<void> kit_interaction(TemplateSession& t, NodeId source, NodeId dest) {
    Json params = Json::object();
    params["action"] = Json{{"dest", json::json_uint(dest)}, {"type", "navigate"}};
    params["durationMs"] = json::json_uint(200);
    params["id"] = json::json_uint(source);
    params["transition"] = Json{{"type", "dissolve"}};
    auto r = kit_run(t, "proto.interaction.add", std::move(params));
    if (!r) return fail(r.error());
    return {};
}

// ---- Layers

EngineResult<NodeId> kit_create(TemplateSession& t, std::string_view type, NodeId parent, Json extra,
                                Json props) {
    // Two groups of values go in: members of the command itself, such as name, text and position,
    // and the layer's props. Only props pass through style resolution, so a layer named like a
    // style keeps its name. Extra is merged last and could replace even the parent or the type.
    Json params = Json::object();
    params["parent"] = json::json_uint(parent);
    params["props"] = kit_resolve_styles(t, std::move(props));
    // Template layers are made in bulk, so creating one asks not to become the selection.
    params["select"] = false;
    params["type"] = text(type);
    return kit_run_for_id(t, "node.create", merge_props(std::move(params), std::move(extra)));
}

// Shared by frames, rectangles, ellipses and icons. Position and size travel beside the props, not
// in them, so a width in props does not replace the one in r.
EngineResult<NodeId> kit_shape(TemplateSession& t, std::string_view type, NodeId parent,
                               std::string_view name, KitRect r, Json props) {
    Json extra = Json::object();
    extra["height"] = kit_number(r.height);
    extra["name"] = text(name);
    extra["width"] = kit_number(r.width);
    extra["x"] = kit_number(r.x);
    extra["y"] = kit_number(r.y);
    return kit_create(t, type, parent, std::move(extra), std::move(props));
}

EngineResult<NodeId> kit_frame(TemplateSession& t, NodeId parent, std::string_view name, KitRect r,
                               Json props) {
    return kit_shape(t, "frame", parent, name, r, std::move(props));
}

EngineResult<NodeId> kit_rect(TemplateSession& t, NodeId parent, std::string_view name, KitRect r,
                              Json props) {
    return kit_shape(t, "rectangle", parent, name, r, std::move(props));
}

EngineResult<NodeId> kit_ellipse(TemplateSession& t, NodeId parent, std::string_view name, KitRect r,
                                 Json props) {
    return kit_shape(t, "ellipse", parent, name, r, std::move(props));
}

EngineResult<NodeId> kit_stack(TemplateSession& t, std::string_view type, NodeId parent,
                               std::string_view name, std::string_view direction, double gap, Json padding,
                               Json props) {
    // Defaults for an auto layout container that hugs its content and does not clip. The caller's
    // props are merged over them, so any key here can be overridden. Padding may be a single
    // number or a list of four.
    Json base = Json::object();
    base["clip"] = false;
    base["gap"] = kit_number(gap);
    base["layout"] = text(direction);
    base["padding"] = std::move(padding);
    base["sizingH"] = "hug";
    base["sizingV"] = "hug";
    // An empty fill list is added only if the caller gave neither form of fill. Sending both
    // "fill" and "fills" would leave two competing values, and leaving both out would hand the
    // choice to the engine's default.
    const bool has_fill = props.is_object() && (props.contains("fill") || props.contains("fills"));
    if (!has_fill) base["fills"] = Json::array();
    return kit_create(t, type, parent, Json{{"name", text(name)}},
                      merge_props(std::move(base), std::move(props)));
}

EngineResult<NodeId> kit_stack_frame(TemplateSession& t, NodeId parent, std::string_view name,
                                     std::string_view direction, double gap, Json padding, Json props) {
    return kit_stack(t, "frame", parent, name, direction, gap, std::move(padding), std::move(props));
}

// Fill and style may be style names, since both go through the props. Neither is checked here: an
// unknown name is sent on unchanged.
EngineResult<NodeId> kit_text(TemplateSession& t, NodeId parent, std::string_view characters,
                              std::string_view style, std::string_view fill, Json props) {
    Json base = Json{{"fill", text(fill)}, {"textStyle", text(style)}};
    return kit_create(t, "text", parent, Json{{"text", text(characters)}},
                      merge_props(std::move(base), std::move(props)));
}

// For text that should break into lines: width from the parent, height from the content. It takes
// no further props; use kit_text to combine wrapping with others.
EngineResult<NodeId> kit_wrap_text(TemplateSession& t, NodeId parent, std::string_view characters,
                                   std::string_view style, std::string_view fill) {
    return kit_text(t, parent, characters, style, fill,
                    Json{{"sizingH", "fill"}, {"textAutoResize", "height"}});
}

EngineResult<NodeId> kit_text_plain(TemplateSession& t, NodeId parent, std::string_view characters,
                                    std::string_view style, std::string_view fill) {
    return kit_text(t, parent, characters, style, fill, Json::object());
}

EngineResult<NodeId> kit_free_text(TemplateSession& t, NodeId parent, std::string_view characters,
                                   KitTextMetrics m, std::string_view font_style, std::string_view fill,
                                   Json more) {
    // Sets size, style and line height directly instead of naming a text style, so later edits to
    // the text styles do not reach this layer.
    Json base = Json::object();
    base["fill"] = text(fill);
    base["fontSize"] = kit_number(m.font_size);
    base["fontStyle"] = text(font_style);
    base["lineHeight"] = kit_number(m.line_height);
    return kit_create(t, "text", parent, Json{{"text", text(characters)}},
                      merge_props(std::move(base), std::move(more)));
}

// Adds no paint of its own, so fill and stroke are up to props. kit_vector is the variant for line
// drawings.
EngineResult<NodeId> kit_path(TemplateSession& t, NodeId parent, std::string_view name, std::string_view path,
                              Json props) {
    return kit_create(t, "vector", parent, Json{{"name", text(name)}, {"path", text(path)}},
                      std::move(props));
}

EngineResult<NodeId> kit_vector(TemplateSession& t, NodeId parent, std::string_view name,
                                std::string_view path, std::string_view stroke, double weight) {
    // An empty fill list keeps closed outlines hollow, and round caps and joins soften the line
    // ends and corners.
    Json props = Json::object();
    props["fills"] = Json::array();
    props["stroke"] = text(stroke);
    props["strokeCap"] = "round";
    props["strokeJoin"] = "round";
    props["strokeWeight"] = kit_number(weight);
    return kit_create(t, "vector", parent, Json{{"name", text(name)}, {"path", text(path)}},
                      std::move(props));
}

// Draws the icon at its native size and only then scales it. Both ids are returned, because
// callers restyle the glyph separately from the frame, for instance to thicken its stroke.
EngineResult<KitIconIds> kit_icon(TemplateSession& t, std::string_view type, NodeId parent,
                                  const KitIcon& icon, double x, double y, double size,
                                  std::string_view stroke) {
    // The frame starts at 24 by 24 whatever size was asked for, because the path is written in
    // those units.
    auto frame = kit_shape(t, type, parent, icon.name, KitRect{x, y, 24, 24},
                           Json{{"clip", false}, {"fills", Json::array()}});
    if (!frame) return fail(frame.error());
    auto glyph = kit_vector(t, *frame, "Glyph", icon.path, stroke, 2);
    if (!glyph) return fail(glyph.error());
    // Must come before the resize below: the glyph follows the frame only if its constraints
    // already say "scale". They also serve later instances that are given another size.
    if (auto r =
            kit_set(t, *glyph, Json{{"constraints", Json{{"horizontal", "scale"}, {"vertical", "scale"}}}});
        !r)
        return fail(r.error());
    // Skipped at the native size. Only width and height change, so the position given above holds
    // and the stroke weight of 2 is not adjusted here.
    if (size != 24) {
        if (auto r = kit_set(t, *frame, Json{{"height", kit_number(size)}, {"width", kit_number(size)}}); !r)
            return fail(r.error());
    }
    return KitIconIds{*frame, *glyph};
}

// For icons inside a stack, where the layout decides the position and zero will do for x and y.
// The glyph's id is dropped.
EngineResult<NodeId> kit_glyph(TemplateSession& t, NodeId parent, const KitIcon& icon, double size,
                               std::string_view stroke) {
    auto ids = kit_icon(t, "frame", parent, icon, 0, 0, size, stroke);
    if (!ids) return fail(ids.error());
    return ids->icon;
}

// ---- Components

EngineResult<NodeId> kit_instance(TemplateSession& t, NodeId component, NodeId parent, Json properties,
                                  Json overrides) {
    // Works in up to three steps: place the instance, set its component properties, then override
    // layer props. The first picks the component, the second covers texts and variants, the third
    // things like size. A failure in the later steps leaves the instance in the document.
    auto id = kit_run_for_id(t, "instance.create",
                             Json{{"component", json::json_uint(component)},
                                  {"parent", json::json_uint(parent)},
                                  {"x", json::json_uint(0)},
                                  {"y", json::json_uint(0)}});
    if (!id) return fail(id.error());
    if (has_entries(properties)) {
        auto r = kit_run(t, "instance.setProperties",
                         Json{{"ids", id_list(*id)}, {"properties", std::move(properties)}});
        if (!r) return fail(r.error());
    }
    if (has_entries(overrides)) {
        if (auto r = kit_set(t, *id, std::move(overrides)); !r) return fail(r.error());
    }
    return *id;
}

// Merges existing components into one set and returns the set's id. Each component's name should
// already carry its variant values. The set is named in a second command, and a "name" in props
// would win over the argument.
EngineResult<NodeId> kit_combine_variants(TemplateSession& t, std::string_view name,
                                          std::span<const NodeId> components, Json props) {
    Json ids = Json::array();
    for (NodeId c : components)
        ids.push_back(json::json_uint(c));
    auto set = kit_run_for_id(t, "component.combineVariants", Json{{"ids", std::move(ids)}});
    if (!set) return fail(set.error());
    if (auto r = kit_set(t, *set, merge_props(Json{{"name", text(name)}}, std::move(props))); !r)
        return fail(r.error());
    return *set;
}

// The first layer creates the property and the others are bound to it by name, so one value drives
// them all. With nine button labels that makes one addProperty and eight bindProperty commands.
EngineResult<void> kit_component_property(TemplateSession& t, NodeId component, std::string_view name,
                                          std::string_view fallback, std::span<const NodeId> layers) {
    // Without a layer there is nothing to attach to, so this succeeds without creating a property.
    if (layers.empty()) return {};
    auto added = kit_run(t, "component.addProperty",
                         Json{{"default", text(fallback)},
                              {"id", json::json_uint(component)},
                              {"layer", json::json_uint(layers[0])},
                              {"name", text(name)},
                              {"type", "text"}});
    if (!added) return fail(added.error());
    // Starts at 1, since layer 0 was attached when the property was added. Binding goes to
    // "characters", which fits the fixed "text" type above.
    for (std::size_t i = 1; i < layers.size(); ++i) {
        auto r = kit_run(
            t, "component.bindProperty",
            Json{{"field", "characters"}, {"layer", json::json_uint(layers[i])}, {"property", text(name)}});
        if (!r) return fail(r.error());
    }
    return {};
}

}  // namespace brendosta::engine
