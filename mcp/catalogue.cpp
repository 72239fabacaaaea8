/*
 * Builds the list of tools offered to an agent, each a JSON record with a name, a title, a
 * description, an input schema and behaviour hints, and reports arguments that a tool's schema
 * does not name. Small helpers make the schema pieces, `object_schema` joins them, and
 * `tool_record` wraps the result. The warnings read their argument names out of the same table, so
 * a property added to a schema is known to them without further work. Nothing here runs a tool:
 * the rules about defaults and combinations are mostly told in the description texts.
 */
#include "mcp/catalogue.h"

#include <map>
#include <string>

#include <fmt/format.h>

namespace brendosta::mcp {
namespace {

using json::Json;

// Puts the title in two places, on the record and in its annotations, from the one parameter, so
// they can't drift apart. Only the read-only hint varies by tool; the destructive and open-world
// hints are false for every record.
Json tool_record(std::string_view name, std::string_view title, std::string_view description, Json schema,
                 bool read_only) {
    return Json{{"name", std::string(name)},
                {"title", std::string(title)},
                {"description", std::string(description)},
                {"inputSchema", std::move(schema)},
                {"annotations", Json{{"title", std::string(title)},
                                     {"readOnlyHint", read_only},
                                     {"destructiveHint", false},
                                     {"openWorldHint", false}}}};
}

// Shared by the single-id and id-list properties, so both take the same forms: 3 and "3" each fit.
// The array is spelled out with Json::array because `anyOf` needs a list of schemas.
Json id_any_of() {
    return Json::array({Json{{"type", "integer"}}, Json{{"type", "string"}}});
}

// A closed list of words: a value outside it does not fit the schema. Use it only where the list
// is complete; an open or merely suggested list belongs in a string property's description.
Json string_enum(std::initializer_list<std::string_view> values, std::string_view description) {
    Json e = Json::array();
    for (auto v : values)
        e.push_back(std::string(v));
    return Json{{"type", "string"}, {"enum", std::move(e)}, {"description", std::string(description)}};
}

// Names no properties, so any keys fit. It serves `params` and `props`, whose keys depend on the
// command or layer and are explained in text instead.
Json described_object(std::string_view description) {
    return Json{{"type", "object"}, {"description", std::string(description)}};
}

}  // namespace

// Says nothing about additional properties, so a misspelled argument still fits the schema;
// `unknown_argument_warnings` is what points it out. The names in `required` are not compared with
// `properties`, so a typo there would demand an argument that the schema doesn't describe.
Json object_schema(Json properties, std::vector<std::string_view> required) {
    // A null value becomes an empty object, so `properties` is present for every tool and can be
    // read without a test when the argument names are collected.
    Json s{{"type", "object"}, {"properties", properties.is_null() ? Json::object() : std::move(properties)}};
    // Left out when nothing is required, since older JSON Schema drafts don't allow an empty
    // `required` array.
    if (!required.empty()) {
        Json r = Json::array();
        for (auto n : required)
            r.push_back(std::string(n));
        s["required"] = std::move(r);
    }
    return s;
}

Json string_property(std::string_view d) {
    return Json{{"type", "string"}, {"description", std::string(d)}};
}
// Sets no bounds, so -12.5 fits. Where a description gives a range, such as 0-1 for pen pressure
// or at most 64 for the export scale, the schema itself does not enforce it.
Json number_property(std::string_view d) {
    return Json{{"type", "number"}, {"description", std::string(d)}};
}
// For counts and positions: 0 fits, -1 and 1.5 do not. Layer ids go through `id_any_of` instead,
// which sets no minimum and takes text too.
Json integer_property(std::string_view d) {
    return Json{{"type", "integer"}, {"minimum", json::json_uint(0)}, {"description", std::string(d)}};
}
Json boolean_property(std::string_view d) {
    return Json{{"type", "boolean"}, {"description", std::string(d)}};
}
Json layer_id_property(std::string_view d) {
    return Json{{"description", std::string(d)}, {"anyOf", id_any_of()}};
}
// Sets no least length, so an empty array fits; `select` relies on that for deselecting.
Json layer_ids_property(std::string_view d) {
    return Json{{"type", "array"}, {"description", std::string(d)}, {"items", Json{{"anyOf", id_any_of()}}}};
}

// Makes the whole table anew on each call and returns it by value, so a caller can change its copy
// freely. Each entry gives name, title, description, schema and the read-only flag, in that order.
// The long texts are adjacent literals that the language joins with nothing between them, so each
// piece needs its own blank at the break or two words run together.
std::vector<Json> build_tool_table() {
    std::vector<Json> t;
    // The starting point for `run_command` and `batch`: both take the command ids this tool lists.
    // The filter is optional, so a call with no arguments fits the schema.
    t.push_back(tool_record(
        "list_commands", "List commands",
        "List Pelto commands: id, label, menu path, shortcut, whether it is undoable, and a parameter "
        "description. "
        "Every menu item, panel action and shortcut is a command; run one with run_command (or several as "
        "one undo "
        "step with batch). Most commands act on `ids` when given, else on the selection. Use `filter` to "
        "narrow "
        "(e.g. \"align\", \"layout\", \"variable\", \"style\", \"component\", \"proto\").",
        object_schema(
            Json{{"filter",
                  string_property(
                      "Case-insensitive substring matched against id, label, menu path and parameter docs")}},
            {}),
        true));
    // Only `command` is required, so {"command":"align.left"} fits by itself. The keys inside
    // `params` are neither in the schema nor seen by `unknown_argument_warnings`, which looks at
    // the top level only; the text therefore has to send the agent to list_commands for them.
    t.push_back(tool_record(
        "run_command", "Run command",
        "Execute one Pelto command by id with JSON params (ids and params from list_commands). Mutating "
        "commands are "
        "one undo step each; a failing command leaves the document unchanged. Examples: "
        "{\"command\":\"align.left\",\"params\":{\"ids\":[3,4]}}, "
        "{\"command\":\"layout.add\",\"params\":{\"ids\":[2],\"direction\":\"vertical\"}}, "
        "{\"command\":\"style.create\",\"params\":{\"type\":\"paint\",\"name\":\"Brand/"
        "Primary\",\"from\":5}}. "
        "Returns the command's result (creation commands return {\"id\"}). Programmatic calls never open "
        "dialogs.",
        object_schema(
            Json{{"command", string_property("Command id, e.g. node.create, align.left, component.create, "
                                             "file.export")},
                 {"params", described_object("Command parameters (see list_commands)")}},
            {"command"}),
        false));
    // The schema asks for at least one step and a `command` in each, so an empty array does not
    // fit. References between steps are explained in the text alone: in its example, if the first
    // step returned id 12, {"$step":0} as the second step's `parent` stands for 12. Steps count
    // from zero, so the number is always that of an earlier entry in the array.
    t.push_back(tool_record(
        "batch", "Run commands as one step",
        "Run several commands in order as ONE undo step (engine `command.batch`). If any command fails, "
        "everything is "
        "rolled back and the error names the failing step. Returns an array of the results in order. A later "
        "step "
        "can use a layer an earlier step created: anywhere in its params, {\"$step\": n} stands for the `id` "
        "in step "
        "n's result (zero-based; {\"$step\": n, \"field\": \"\u2026\"} picks another field). Example: "
        "[{\"command\":\"node.create\",\"params\":{\"type\":\"frame\"}}, "
        "{\"command\":\"node.create\",\"params\":{\"type\":\"text\",\"text\":\"Hi\",\"parent\":{\"$step\":0}}"
        "}] "
        "builds a frame and a text inside it in one call.",
        object_schema(
            Json{{"commands", Json{{"type", "array"},
                                   {"minItems", json::json_uint(1)},
                                   {"description", "Steps to run"},
                                   {"items", object_schema(Json{{"command", string_property("Command id")},
                                                                {"params", Json{{"type", "object"}}}},
                                                           {"command"})}}},
                 {"label", string_property("Undo history label (default \"Batch\")")}},
            {"commands"}),
        false));
    // Only `type` is required. Which other arguments make sense depends on it, and the schema
    // doesn't express that: `text` beside a rectangle still fits, so each description names the
    // type it is for. A triangle can be given as
    // {"type":"vector","points":[[0,0],[100,0],[50,80]],"closed":true} or through `path`. The
    // defaults for width and height are told in words because they differ between text, vectors
    // and the rest.
    t.push_back(tool_record(
        "create_node", "Create layer",
        "Create a layer (engine `node.create`) and return its id and inspected properties. Coordinates are "
        "page "
        "units, y down; x/y are relative to the parent frame (the page when there is none, so then they are "
        "page "
        "coordinates; groups don't count). Inside an auto-layout frame the position is decided by the "
        "layout. The "
        "new layer becomes the selection.",
        object_schema(
            Json{{"type", string_enum({"frame", "rectangle", "ellipse", "polygon", "star", "line", "arrow",
                                       "text", "vector", "section", "component", "slice"},
                                      "Layer type")},
                 {"x", number_property("Left, relative to the parent frame (default 0)")},
                 {"y", number_property("Top, relative to the parent frame (default 0)")},
                 {"width",
                  number_property("Width (default 100; text hugs its content unless width is set, which "
                                  "makes it wrap; for a vector with path, width/height scale the path, one "
                                  "alone keeping its proportion, and without them the path's own box is "
                                  "used)")},
                 {"height",
                  number_property("Height (default 100; ignored for lines/arrows and auto-height text)")},
                 {"parent", layer_id_property("Parent frame/group/component id (default: the current page)")},
                 {"index", integer_property("Z-index among the parent's children (default: on top)")},
                 {"name", string_property("Layer name")},
                 {"text", string_property("Characters, for type text")},
                 {"path", string_property("SVG path data, for type vector (e.g. \"M0 0 L100 0 L50 80 Z\")")},
                 {"points", Json{{"type", "array"},
                                 {"items", Json{{"type", "array"}, {"items", Json{{"type", "number"}}}}},
                                 {"description", "For type vector, in place of `path`: [[x, y], ...]"}}},
                 {"closed", boolean_property("For type vector with `points`: close the path")},
                 {"select", boolean_property("Select the new layer (default true)")},
                 {"props",
                  described_object("Any set_properties keys applied at creation, e.g. "
                                   "{\"fill\":\"#3366FF\",\"cornerRadius\":12,\"fontSize\":24,\"layout\":"
                                   "\"vertical\",\"gap\":8,\"padding\":16}")}},
            {"type"}),
        false));
    // Only `props` is required; without `ids` the selection is meant. The property keys stand in
    // this description and not in the schema, and `create_node` refers to them for its own
    // `props`, so a key added or renamed must be changed here by hand for both tools.
    t.push_back(tool_record(
        "set_properties", "Set properties",
        "Set properties on one or more layers as one undo step (engine `node.set`). Keys: name, visible, "
        "locked, "
        "opacity (0-1), blend, x, y (relative to the parent frame; groups don't count), width, height, "
        "rotation "
        "(degrees), fill (colour) / fills (array of paints: \"#hex\" or "
        "{\"type\":\"solid\",\"color\":\"#hex\"} or "
        "{\"type\":\"linearGradient\",\"stops\":[\"#hex\",\"#hex\"]} or stops "
        "[{\"position\":0..1,\"color\":\"#hex\"}], "
        "optional from/to handles in the unit box; radialGradient too), stroke / strokes, strokeWeight, "
        "strokeAlign "
        "(inside|center|outside), cornerRadius (n or [tl,tr,br,bl]), effects (array, e.g. "
        "{\"type\":\"dropShadow\",\"color\":\"#00000040\",\"offset\":[0,4],\"radius\":8}), clip, layout "
        "(null|horizontal|vertical|grid), gap, padding (n or [t,r,b,l]), mainAlign "
        "(min|center|max|spaceBetween|spaceAround|spaceEvenly), crossAlign, wrap, contentAlign "
        "(auto|spaceBetween: "
        "wrapped lines), sizingH / sizingV (fixed|hug|fill), constraints {horizontal, vertical}, characters, "
        "fontFamily, fontStyle, fontSize, lineHeight, letterSpacing, textAlign, textAutoResize. Auto layout "
        "keys "
        "(gap, padding, mainAlign, crossAlign, wrap, \u2026) apply to frames, components and instances only: "
        "other "
        "layers among the ids are skipped and named in `warnings`, and with none that can take them the call "
        "is an "
        "error. A fontStyle draws in the family's nearest face; `warnings` says when that face has another "
        "weight or "
        "slant than the name asks for. Run list_commands with filter \"node.set\" for the full list. Unknown "
        "keys are "
        "an error. Returns the updated layers.",
        object_schema(Json{{"ids", layer_ids_property("Layer ids (default: the selection)")},
                           {"props", described_object("Property values to set")}},
                      {"props"}),
        false));
    // Its list of layer fields also serves `get_node`, whose description only points here, so a
    // changed field needs this text alone updated. Neither argument is required: an empty call
    // asks for the current page to the default depth.
    t.push_back(tool_record(
        "inspect_document", "Inspect document",
        "The active document as JSON: name, path, dirty flag, current page, selection, the current page's "
        "layer tree "
        "(id, name, type, x/y relative to the parent frame (groups don't count), width, height, "
        "absoluteBounds in "
        "page coordinates, fills, strokes, effects, cornerRadius, layout, sizing, text properties, component "
        "links, "
        "overrides, bound variables), other pages summarised, styles, variable count and the undo history. "
        "Use it to "
        "verify every change.",
        object_schema(Json{{"depth", integer_property("Tree depth for the current page (default 4)")},
                           {"allPages", boolean_property("Expand every page, not only the current one")}},
                      {}),
        true));
    // Takes one id where most tools take a list, and requires it, so there is no fallback to the
    // selection. Its default depth is 1, against 4 for the whole document, and is told in the
    // description because the schema carries no default.
    t.push_back(
        tool_record("get_node", "Get layer",
                    "One layer as JSON (same fields as inspect_document) with its children to `depth`.",
                    object_schema(Json{{"id", layer_id_property("Layer id")},
                                       {"depth", integer_property("Child depth (default 1)")}},
                                  {"id"}),
                    true));
    // Here `ids` is required, unlike in `set_properties` or `export`, where leaving it out means
    // the selection. Deselecting has to be asked for with an explicit empty array. It is not
    // marked read-only: it leaves the layers alone but changes the selection that later calls fall
    // back on.
    t.push_back(tool_record("select", "Select layers",
                            "Replace the selection with `ids` (switching to their page). An empty array "
                            "deselects everything. Most "
                            "commands act on the selection when no `ids` are passed.",
                            object_schema(Json{{"ids", layer_ids_property("Layer ids to select")}}, {"ids"}),
                            false));
    // Most options belong to one format, and the schema does not tie them to it: `cmyk` beside png
    // still fits, so the descriptions begin with PDF or SVG. `bleed` takes two types because a
    // bare number is in points while a text carries its unit, so 9 and "3mm" both fit. What comes
    // back depends on `path` and the format, which is why the main text spells out each case.
    t.push_back(tool_record(
        "export", "Export",
        "Export layers (default: the selection, else every top-level layer of the current page) as png, jpg, "
        "svg, "
        "webp or pdf at `scale`, or the whole file as `fig` (experimental: written from public format "
        "knowledge, with "
        "`warnings` for what was left out; other apps may not open every file) (PDF: with `bleed`, "
        "`cropMarks`, "
        "`bleedMarks` and `cmyk` for print; options `contentsOnly`, `includeBoundingBox`, and for SVG "
        "`svgOutlineText`, `svgIdAttribute`, `svgSimplifyStroke`). With `path` the file is written there "
        "(absolute "
        "path recommended) and the result says where. Without `path`: png/jpg/webp come back as an image "
        "content "
        "block, svg as text, other formats as base64 `data`.",
        object_schema(
            Json{{"ids", layer_ids_property("Layers to export (several are composited into one image)")},
                 {"format", string_enum({"png", "jpg", "svg", "webp", "pdf", "fig"},
                                        "Format (default png, or from the path's extension)")},
                 {"scale", number_property("Pixel scale for raster formats (default 1, max 64)")},
                 {"size",
                  string_property("Instead of `scale`: `2x`, or a width or height in pixels like `512w` / "
                                  "`512h`")},
                 {"path", string_property("Output file path")},
                 {"bleed", Json{{"anyOf", Json::array({Json{{"type", "number"}}, Json{{"type", "string"}}})},
                                {"description",
                                 "PDF: bleed around each page, in points or as a length like `3mm` or "
                                 "`0.125in`"}}},
                 {"cropMarks", boolean_property("PDF: crop marks")},
                 {"bleedMarks", boolean_property("PDF: bleed marks")},
                 {"cmyk", boolean_property("PDF: CMYK colour instead of RGB")},
                 {"contentsOnly",
                  boolean_property("Only the layers themselves (default true); false also draws every "
                                   "other layer that shows in their area")},
                 {"includeBoundingBox",
                  boolean_property("Export the layers' own boxes, cutting off shadows and "
                                   "outside strokes (default false)")},
                 {"svgOutlineText",
                  boolean_property("SVG: text as outlines (default true); false keeps `<text>` "
                                   "elements")},
                 {"svgIdAttribute",
                  boolean_property("SVG: layer names as unique `id` attributes (default false)")},
                 {"svgSimplifyStroke",
                  boolean_property("SVG: strokes as `stroke` attributes where exact (default "
                                   "true); false writes outlines")}},
            {}),
        true));
    // `window` takes a boolean or an integer: true for the window in front, 7 for the window with
    // that id as listed by `inspect_ui`. `scale` is a request and `maxSize` the limit: by the
    // text, a page of 4000 by 1000 at scale 1 with the default 1600 comes out at scale 0.4, as
    // 1600 by 400.
    t.push_back(tool_record(
        "screenshot", "Screenshot",
        "Look at the design: renders the given layers (or the whole current page, with its background) to "
        "PNG and "
        "returns it as image content, plus its size and the scale used. The image is scaled down to fit "
        "`maxSize` "
        "pixels. With `window: true` (or a window id from `inspect_ui`'s `windows`) and an attached app, "
        "captures "
        "that app window including the UI instead.",
        object_schema(
            Json{{"ids", layer_ids_property("Layers to render (default: the whole current page)")},
                 {"scale", number_property("Requested scale (default 1; reduced to fit maxSize)")},
                 {"maxSize", integer_property("Largest side in pixels (default 1600)")},
                 {"window",
                  Json{{"description",
                        "Capture the app window: true for the one in front, or a window id "
                        "(attached app only; headless renders the page)"},
                       {"anyOf", Json::array({Json{{"type", "boolean"}}, Json{{"type", "integer"}}})}}}},
            {}),
        true));
    // `variables` takes either a text, read as a path, or the JSON object itself, so the two are
    // told apart by type alone. It concerns one of the input kinds only, and the schema can't say
    // so; the description does.
    t.push_back(tool_record(
        "open_file", "Open file",
        "Open a .pelto or .json document (Pelto or REST API file JSON), a .fig file (best effort, with "
        "`warnings` for "
        "what wasn't imported), an .svg (becomes vectors) or an image (becomes an image layer) as the active "
        "document. Returns the new document's summary.",
        object_schema(Json{{"path", string_property("File path")},
                           {"variables",
                            Json{{"anyOf", Json::array({Json{{"type", "string"}}, Json{{"type", "object"}}})},
                                 {"description",
                                  "REST API file JSON only: the local variables JSON (`GET "
                                  "/v1/files/:key/variables/local`) as a path or the JSON object. Default: "
                                  "`<name>.variables.json` or `variables.json` next to the file."}}}},
                      {"path"}),
        false));
    // `path` is not in the required list although a first save needs it: whether it may be left
    // out depends on the open document, which a fixed schema can't know. The extension matters
    // too, since a .fig path writes a copy and leaves the document's own path as it was.
    t.push_back(tool_record(
        "save_file", "Save file",
        "Save the active document as a .pelto file. `path` is required the first time (an untitled document "
        "has no "
        "path); later saves reuse it. A `path` ending in .fig writes an experimental .fig export copy "
        "instead and "
        "leaves the document's own path and unsaved changes alone.",
        object_schema(
            Json{{"path", string_property("Output .pelto path, or a .fig path for an experimental export "
                                          "copy")}},
            {}),
        false));
    // Takes no arguments: the empty object and empty list give {"type":"object","properties":{}}
    // with no `required`. The empty properties still count as a known tool when argument names are
    // collected.
    t.push_back(tool_record("undo", "Undo",
                            "Undo the last change (one command, batch or gesture). Returns {undone: bool}.",
                            object_schema(Json::object(), {}), false));
    t.push_back(tool_record("redo", "Redo", "Redo the last undone change. Returns {redone: bool}.",
                            object_schema(Json::object(), {}), false));
    // `x` and `y` are required for every kind, and `to` is not, though a drag needs an end. Equal
    // least and greatest lengths make `to` a pair: [200,100] fits, [200] does not. `kind` is a
    // closed list, while `tool` is plain text whose names stand in the description, so an unknown
    // tool name is not caught by the schema.
    t.push_back(tool_record(
        "pointer", "Pointer gesture",
        "Drive the canvas with the mouse in page coordinates, exactly as a user would with the current tool: "
        "click "
        "to select, drag to move/resize/marquee, or draw with a shape tool (set `tool` first, e.g. "
        "{\"tool\":\"rectangle\",\"kind\":\"drag\",\"x\":0,\"y\":0,\"to\":[200,100]}). `double` on a text "
        "layer "
        "starts editing it. Returns the selection and tool.",
        object_schema(
            Json{{"kind", string_enum({"click", "double", "drag", "down", "move", "up", "hover"},
                                      "Gesture (default click)")},
                 {"x", number_property("Page x")},
                 {"y", number_property("Page y")},
                 {"to", Json{{"type", "array"},
                             {"items", Json{{"type", "number"}}},
                             {"minItems", json::json_uint(2)},
                             {"maxItems", json::json_uint(2)},
                             {"description", "Drag end [x, y] (page)"}}},
                 {"steps", integer_property("Intermediate move events for drag (default 8)")},
                 {"tool",
                  string_property("Tool to choose first: "
                                  "move|scale|hand|frame|section|slice|rectangle|line|arrow|ellipse|polygon|"
                                  "star|pen|pencil|text|comment")},
                 {"shift", boolean_property("Shift held")},
                 {"alt", boolean_property("Alt/Option held")},
                 {"cmd", boolean_property("Cmd (macOS) / Ctrl held")},
                 {"ctrl", boolean_property("Ctrl held (macOS: the Control key)")},
                 {"pressure", number_property("Pen pressure 0-1 (the Pencil records it as the stroke's width "
                                              "profile; a drag starts with it)")},
                 {"pressureTo", number_property("Pen pressure 0-1 at a drag's end (interpolated along it)")}},
            {"x", "y"}),
        false));
    // `cmd` and `ctrl` are separate because macOS has both keys; elsewhere `cmd` already means
    // Ctrl. The key is plain text and not a closed list, since letters, digits and named keys all
    // go through it, and what a name does depends on whether text is being edited.
    t.push_back(tool_record(
        "key", "Press key",
        "Press a key or shortcut as if typed on the canvas: a menu shortcut (e.g. "
        "{\"key\":\"G\",\"cmd\":true} "
        "groups, {\"key\":\"A\",\"alt\":true,\"shift\":false} \u2026), a tool key (R, O, T, F, V\u2026), "
        "Escape, "
        "Delete, Enter, arrows (nudge; shift = big nudge). While editing text, keys go to the text editor "
        "(Backspace, Delete, Left, Right, Home, End, Enter, Escape, SelectAll).",
        object_schema(
            Json{{"key", string_property("Key name: a letter/digit, Escape, Delete, Backspace, Enter, "
                                         "ArrowLeft\u2026")},
                 {"shift", boolean_property("Shift")},
                 {"alt", boolean_property("Alt/Option")},
                 {"cmd", boolean_property("Cmd/Ctrl")},
                 {"ctrl", boolean_property("Ctrl (macOS: the Control key)")}},
            {"key"}),
        false));
    // Whether `id` is present chooses between two behaviours: with it the layer's whole text is
    // replaced, without it the typing goes to the caret of an edit already under way. Only `text`
    // is required for that reason. The doubled backslash in its description puts a visible \n in
    // front of the agent instead of a real line break.
    t.push_back(
        tool_record("type_text", "Type text",
                    "Type into a text layer. With `id`, starts editing that layer with all of its text "
                    "selected (so the typed "
                    "text replaces it), types, then stops editing. Without `id`, types at the caret of the "
                    "text currently being "
                    "edited (after a double-click with pointer, or after drawing with the text tool).",
                    object_schema(Json{{"text", string_property("Text to type (\\n for a new line)")},
                                       {"id", layer_id_property("Text layer to replace the contents of")}},
                                  {"text"}),
                    false));
    // The window ids it returns are what `screenshot` takes as `window`, so the `windows` name in
    // both descriptions must stay the same.
    t.push_back(tool_record("inspect_ui", "Inspect UI",
                            "UI state: current tool, view (zoom, centre), status, panels, timings and the "
                            "app's windows (`windows`: id, "
                            "title, files) when attached to the app; headless reports the session status.",
                            object_schema(Json::object(), {}), true));
    return t;
}

// Returns one text for each argument the tool does not take, and an empty list when there is
// nothing to say. It refuses nothing; the caller decides what to do with the texts. Only top-level
// names are compared, so keys inside `params` or `props` go unremarked.
std::vector<std::string> unknown_argument_warnings(std::string_view tool, const Json& arguments) {
    // The schemas are fixed: their property names are read once.
    static const std::map<std::string, std::vector<std::string>, std::less<>> names = [] {
        // Filled on the first call and constant afterwards; the language makes this first filling
        // happen once even when several threads arrive together.
        std::map<std::string, std::vector<std::string>, std::less<>> out;
        for (const Json& t : build_tool_table()) {
            // The lookup creates the entry even if the loop below adds no name, so a tool without
            // arguments, such as `undo`, is told apart from an unknown tool.
            std::vector<std::string>& list = out[t.at("name").get<std::string>()];
            for (const auto& [key, value] : t.at("inputSchema").at("properties").items()) {
                (void)value;
                list.push_back(key);
            }
        }
        return out;
    }();
    std::vector<std::string> warnings;
    // The map's transparent comparison lets the string_view be looked up without making a string
    // of it.
    const auto known = names.find(tool);
    // An unknown tool gives no warnings, and neither do arguments that are null or otherwise not
    // an object, since they have no names to compare.
    if (known == names.end() || !arguments.is_object()) return warnings;
    for (const auto& [key, value] : arguments.items()) {
        (void)value;
        // A linear search is enough here, as the longest list holds only a few dozen names at
        // most.
        if (std::find(known->second.begin(), known->second.end(), key) != known->second.end()) continue;
        // Two wordings, since joining an empty list would leave "it takes" with nothing after it.
        // For `undo` with `count` the text ends in "(it takes none)"; for `get_node` with `layer`
        // it names `id` and `depth`, so the agent can correct the call from the warning alone.
        warnings.push_back(known->second.empty()
                               ? fmt::format("{} has no argument `{}` (it takes none)", tool, key)
                               : fmt::format("{} has no argument `{}` (it takes {})", tool, key,
                                             fmt::join(known->second, ", ")));
    }
    return warnings;
}

}  // namespace brendosta::mcp
