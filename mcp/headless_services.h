#pragma once
// The engine steps the headless back end hands its work to. The steps whose subsystems are in this
// build are filled in by `default_headless_services`; each of the others answers a text naming what is
// missing, so a tool that needs it fails honestly. A host (or a test) replaces any slot.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "engine/errors.h"
#include "engine/session.h"
#include "geom/geom.h"
#include "json/value.h"
#include "mcp/backend.h"

namespace brendosta::mcp {

// One synthetic pointer event for the canvas handling.
enum class PointerPhase : std::uint8_t { down = 0, move = 1, up = 2, hover = 3, double_click = 4 };
struct CanvasPointerEvent {
    bool pressure_present = false;
    float pressure = 0;
    double page_x = 0, page_y = 0;
    double scaled_x = 0, scaled_y = 0;
    double zoom = 1;
    bool shift = false, alt = false, cmd = false, ctrl = false;
    PointerPhase phase = PointerPhase::down;
    bool operator==(const CanvasPointerEvent&) const = default;
};

struct KeyChord {
    std::string key;
    bool shift = false, alt = false, cmd = false, ctrl = false;
};
enum class KeyContext : std::uint8_t { canvas = 0, text_editing = 1 };

// What to draw: listed layers together, or a page region with its top-left corner.
struct LayersRender {
    std::vector<model::NodeId> ids;
    double scale = 1;
};
struct RegionRender {
    model::NodeId page = 0;
    geom::Point origin;
    double scale = 1;
    std::uint32_t width = 1;
    std::uint32_t height = 1;
};
using RenderJob = std::variant<LayersRender, RegionRender>;

struct HeadlessServices {
    // Reports.
    // The layer report: null for a missing layer.
    std::function<Outcome<Json>(const model::Document&, model::NodeId, std::uint32_t depth)> node_report;
    // The same report as its compact JSON text, written without building it; when left empty the
    // report above is printed.
    std::function<Outcome<std::string>(const model::Document&, model::NodeId, std::uint32_t depth)>
        node_report_text;
    std::function<Outcome<Json>(const engine::Session&, std::uint32_t depth, std::optional<bool> all_pages)>
        inspect_report;
    // None when the tool-state report is not in this build.
    std::function<std::optional<Json>(const engine::Session&)> tool_state_report;
    // The command catalogue's menu path and shortcut of a command.
    std::function<std::optional<std::string>(std::string_view id)> menu_path;
    std::function<std::optional<std::string>(std::string_view id)> shortcut;
    // PNG bytes.
    std::function<Outcome<std::string>(const model::Document&, const RenderJob&)> render_png;
    // The after-command passes.
    std::function<void(engine::Session&)> poll_background_jobs;
    std::function<void(engine::Session&)> flush_live_sessions;
    // Keyboard and pointer steps.
    std::function<std::optional<std::string>(KeyContext, const KeyChord&)> command_for_key_chord;
    std::function<std::optional<std::string>(std::string_view key)> parse_key;
    std::function<engine::EngineResult<void>(engine::Session&, std::string_view key, bool shift, bool word,
                                             bool whole)>
        text_edit_key;
    std::function<engine::EngineResult<void>(engine::Session&, std::string_view text)> apply_text_edit;
    std::function<engine::EngineResult<bool>(engine::Session&, std::string_view key, bool shift, bool alt,
                                             bool cmd)>
        tool_mode_key;
    std::function<engine::EngineResult<void>(engine::Session&)> escape_key_step;
    std::function<engine::EngineResult<void>(engine::Session&)> confirm_edit_step;
    std::function<bool(const engine::Session&)> path_or_vector_edit_active;
    std::function<bool(const engine::Session&)> number_keys_opacity;
    std::function<engine::EngineResult<void>(engine::Session&, const CanvasPointerEvent&)>
        handle_canvas_event;
};

HeadlessServices default_headless_services();

// The raster step of the headless back end: PNG bytes of the job. Rendering is not in this build, so it
// answers that; this is the one place to connect the renderer.
Outcome<std::string> render_job_png(const model::Document& doc, const RenderJob& job);

}  // namespace brendosta::mcp
