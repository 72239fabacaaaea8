/*
 * Turns the `tool.*` commands, and `edit.pickColor`, into changes of the session's tool state.
 * `tool_commands` pairs names and help texts with handlers; the handlers read the JSON parameters,
 * refuse bad ones before storing them, and answer with a small JSON object. Tool changes go
 * through `choose_tool`, which is where the check for an uneditable tab sits. The brush and the
 * anchor live in the session's tool state, and their commands double as readers when the deciding
 * parameter is left out.
 */
#include "engine/cmd/tool/tool_module.h"

#include <fmt/format.h>

#include "base/ascii.h"
#include "engine/cmd/tool/canvas_events.h"
#include "engine/live/live.h"
#include "engine/params/param_readers.h"
#include "engine/params/params.h"
#include "engine/session.h"
#include "model/json/stroke_codec.h"

namespace brendosta::engine {
namespace {

// Listed row by row, three to a row, so an index is row * 3 + column. `tool_scale_anchor` relies
// on this order in both directions.
constexpr std::array<std::string_view, 9> kAnchorNames = {"tl", "t", "tr", "l", "c", "r", "bl", "b", "br"};
constexpr std::string_view kBrushMessage =
    "brush: a preset (taper|ink|ribbon|bristle: stretched; dots|stars|confetti|leaves: scattered), {preset, "
    "spacing? (× weight), sizeJitter? (0-1), rotationJitter? (0-1), scatter? (0-4 × weight), seed?}, or null "
    "(a "
    "plain stroke)";

// The enum value is used directly as an index, so `kToolNames` has to follow the order of `Tool`.
std::string_view tool_name(Tool t) {
    return kToolNames[static_cast<std::size_t>(t)];
}

// `command` serves the error only, so that the message names the command that was called.
EngineResult<Tool> read_tool(std::string_view command, std::string_view text) {
    if (auto t = parse_tool_name(text)) return *t;
    return invalid_params(command, fmt::format("unknown tool `{}`", text));
}

CommandResult tool_set(Session& s, const json::Json& params) {
    auto text = required_text_param("tool.set", params, "tool");
    if (!text) return fail(text.error());
    auto tool = read_tool("tool.set", *text);
    if (!tool) return fail(tool.error());
    return choose_tool(s, *tool);
}

// One instantiation per tool gives the table a plain function for its row; the parameters are
// ignored.
template <Tool T>
CommandResult choose_row(Session& s, const json::Json&) {
    return choose_tool(s, T);
}

CommandResult tool_place(Session& s, const json::Json& params) {
    // The tool is switched before anything is placed, and it stays chosen if the placing then
    // fails.
    if (auto text = text_param(params, "tool")) {
        auto tool = read_tool("tool.place", *text);
        if (!tool) return fail(tool.error());
        if (auto r = choose_tool(s, *tool); !r) return r;
    }
    std::optional<geom::Point> at;
    const json::Json* x = param_value(params, "x");
    const json::Json* y = param_value(params, "y");
    // A position needs both coordinates, and both must read as numbers. With one missing or
    // unreadable `at` stays empty, and the placing picks its default spot.
    if (x && y) {
        auto vx = value_as_number(*x), vy = value_as_number(*y);
        if (vx && vy) at = geom::Point{*vx, *vy};
    }
    json::Json out = json::Json::object();
    out["ids"] = json::Json::array();
    // Without an open tab this is not an error: the answer is an empty `ids` list.
    if (!current_tab(s)) return out;
    if (auto r = place_with_tool(s, at); !r) return fail(r.error());
    for (NodeId id : selected_ids(s))
        out["ids"].push_back(json::json_uint(id));
    return out;
}

CommandResult tool_pencil_brush(Session& s, const json::Json& params) {
    // Without `preset` nothing is stored, even if other brush fields are given; the call then just
    // reports the brush.
    if (const json::Json* preset = param_value(params, "preset")) {
        if (preset->is_null()) {
            s.tools.pencil_brush.reset();
        } else {
            // The whole parameter object is read, so spacing, jitter and the rest may stand beside
            // `preset`. A brush that can't be read leaves the earlier one in place.
            auto brush = brush_from_value(params);
            if (!brush) return invalid_params("tool.pencilBrush", std::string(kBrushMessage));
            s.tools.pencil_brush = *brush;
        }
    }
    json::Json out = json::Json::object();
    out["brush"] = s.tools.pencil_brush ? model::json::brush_to_value(*s.tools.pencil_brush) : json::Json();
    return out;
}

CommandResult tool_scale_anchor(Session& s, const json::Json& params) {
    if (auto text = text_param(params, "anchor")) {
        const std::string trimmed = base::ascii_lowered(base::trim_blanks(*text));
        std::optional<std::size_t> found;
        for (std::size_t i = 0; i < kAnchorNames.size(); ++i)
            if (kAnchorNames[i] == trimmed) found = i;
        if (!found) return invalid_params("tool.scaleAnchor", fmt::format("unknown anchor `{}`", *text));
        // Splits the index into its place in the grid: `br` is 8, giving column 2 and row 2; `l`
        // is 3, giving column 0 and row 1.
        s.tools.scale_anchor_column = static_cast<std::uint8_t>(*found % 3);
        s.tools.scale_anchor_row = static_cast<std::uint8_t>(*found / 3);
        // The anchor belongs to the session, not to the tab; the revision goes up so that the tab
        // counts as changed.
        if (auto tab = current_tab(s)) ++(*tab)->revision;
    }
    json::Json out = json::Json::object();
    out["anchor"] = std::string(kAnchorNames[s.tools.scale_anchor_row * 3u + s.tools.scale_anchor_column]);
    return out;
}

}  // namespace

CommandResult choose_tool(Session& s, Tool tool) {
    // Move and Hand pass even when editing is blocked, and with no tab open there is nothing to
    // check. A refusal returns before `set_tool`, so the old tool stays current.
    if (tool != Tool::move && tool != Tool::hand && !s.tabs.empty()) {
        if (auto reason = edit_block_reason(s))
            return unavailable(fmt::format("tool.{}", tool_name(tool)), std::string(*reason));
    }
    set_tool(s, tool);
    json::Json out = json::Json::object();
    out["tool"] = std::string(tool_name(tool));
    return out;
}

// Apart from the four commands with parameters, a row is `choose_row` bound to one tool.
// `edit.pickColor` is such a row too: it chooses the eyedropper under a name outside the `tool.`
// group.
std::vector<CommandRecord> tool_commands() {
    return {
        {"tool.set", "Choose tool",
         "{tool: "
         "move|scale|hand|frame|section|slice|rectangle|line|arrow|ellipse|polygon|star|pen|pencil|text|"
         "comment|shapeBuilder}",
         tool_set, false},
        {"tool.place", "Place with the tool",
         "{tool? (a shape or frame tool; default the current one), x?, y? (its centre, page coords; default "
         "the middle of the view)} — what a click with the tool makes, selected (Enter with the tool chosen)",
         tool_place, false},
        {"tool.pencilBrush", "Pencil brush",
         "{preset? (taper|ink|ribbon|bristle|dots|stars|confetti|leaves | null: plain), spacing?, "
         "sizeJitter?, rotationJitter?, scatter?, seed?} (the brush new Pencil strokes get; omit `preset` to "
         "read it)",
         tool_pencil_brush, false},
        {"tool.scaleAnchor", "Scale anchor",
         "{anchor?: tl|t|tr|l|c|r|bl|b|br} (the point of the selection that stays put when the Scale tool "
         "scales; omit to read it)",
         tool_scale_anchor, false},
        {"tool.move", "Move", "{}", choose_row<Tool::move>, false},
        {"tool.scale", "Scale", "{}", choose_row<Tool::scale>, false},
        {"tool.hand", "Hand", "{}", choose_row<Tool::hand>, false},
        {"tool.frame", "Frame", "{}", choose_row<Tool::frame>, false},
        {"tool.section", "Section", "{}", choose_row<Tool::section>, false},
        {"tool.slice", "Slice", "{}", choose_row<Tool::slice>, false},
        {"tool.rectangle", "Rectangle", "{}", choose_row<Tool::rectangle>, false},
        {"tool.line", "Line", "{}", choose_row<Tool::line>, false},
        {"tool.arrow", "Arrow", "{}", choose_row<Tool::arrow>, false},
        {"tool.ellipse", "Ellipse", "{}", choose_row<Tool::ellipse>, false},
        {"tool.polygon", "Polygon", "{}", choose_row<Tool::polygon>, false},
        {"tool.star", "Star", "{}", choose_row<Tool::star>, false},
        {"tool.pen", "Pen", "{}", choose_row<Tool::pen>, false},
        {"tool.pencil", "Pencil", "{}", choose_row<Tool::pencil>, false},
        {"tool.text", "Text", "{}", choose_row<Tool::text>, false},
        {"tool.comment", "Comment", "{}", choose_row<Tool::comment>, false},
        {"tool.shapeBuilder", "Shape builder", "{}", choose_row<Tool::shapeBuilder>, false},
        {"edit.pickColor", "Pick color", "{}", choose_row<Tool::eyedropper>, false},
    };
}

}  // namespace brendosta::engine
