/*
 * Connects the headless back end to the engine and the renderer. `default_headless_services` fills
 * a table of callbacks, most of them thin adapters that convert arguments, call one engine
 * function and convert its answer back. The callbacks capture nothing: the session or document
 * they work on is passed in with each call, so the table holds no state of its own. Rendering goes
 * through `render_job_png`, which draws a job into a pixmap and encodes that as PNG bytes.
 */
#include "mcp/headless_services.h"

#include "engine/cmd/text/text_edit_session.h"
#include "engine/cmd/tool/canvas_events.h"
#include "engine/cmd/tool/canvas_keys.h"
#include "engine/jobs.h"
#include "engine/keys/key_bindings.h"
#include "engine/live/live_events.h"
#include "engine/menu_model.h"
#include "engine/reports/document_report.h"
#include "engine/reports/layer_report.h"
#include "render/codecs/raster_export.h"
#include "render/render.h"

// GCC 12 at -O2 reports the error variant inside tl::expected as maybe uninitialised when these
// lambdas return it through std::function; it is always constructed (a known false positive).
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif

namespace brendosta::mcp {
// Both kinds of job fill the same optional pixmap, and one left empty becomes the `render failed`
// error. Encoding therefore starts only once there is an image.
Outcome<std::string> render_job_png(const model::Document& doc, const RenderJob& job) {
    std::optional<render::Pixmap> pixmap;
    if (const auto* layers = std::get_if<LayersRender>(&job)) {
        // The layers together over the area they paint, nothing behind them.
        auto painted = render::painted_layers(doc, layers->ids);
        if (!painted) return failure("nothing to render: the layers paint nothing");
        // Draws the ids and area that `painted_layers` returned, not the ids of the job, so the
        // image is sized by what is actually painted.
        pixmap = render::render_region(doc, painted->ids, painted->area, layers->scale);
    } else {
        // Relies on `RenderJob` having exactly two alternatives. With a third one, `std::get`
        // would throw here for it.
        const auto& region = std::get<RegionRender>(job);
        const render::RenderView view{region.origin.x, region.origin.y, region.scale, region.width,
                                      region.height};
        render::Pixmap drawn = render::render_scene(doc, region.page, view, render::RenderOptions{});
        // An invalid pixmap is dropped, so a failed scene draw ends in the same error as a failed
        // layer draw.
        if (drawn.valid()) pixmap = std::move(drawn);
    }
    if (!pixmap) return failure("render failed");
    // The last argument is true only for documents with the Display P3 profile, so the exporter is
    // told which colour space the pixels belong to.
    auto png = render::export_raster(*pixmap, model::ExportFormat::png,
                                     doc.color_profile == model::ColorProfile::displayP3);
    if (!png) return failure(std::move(png.error()));
    // The string is a byte container here. PNG data contains zero bytes, so use its size and never
    // treat it as C text.
    return std::string(png->begin(), png->end());
}

// Every slot gets a value. Calling an empty `std::function` throws, so a slot added to the struct
// needs a default here or a check where it is called.
HeadlessServices default_headless_services() {
    HeadlessServices s;
    s.node_report = [](const model::Document& doc, model::NodeId id, std::uint32_t depth) -> Outcome<Json> {
        return engine::node_report(doc, id, depth);
    };
    s.node_report_text = [](const model::Document& doc, model::NodeId id,
                            std::uint32_t depth) -> Outcome<std::string> {
        std::string text;
        engine::append_node_report_text(text, doc, id, depth);
        return text;
    };
    s.inspect_report = [](const engine::Session& session, std::uint32_t depth,
                          std::optional<bool> all_pages) -> Outcome<Json> {
        // An unset `all_pages` counts as false.
        return engine::inspect_report(session, depth, all_pages.value_or(false));
    };
    s.tool_state_report = [](const engine::Session&) { return std::optional<Json>(); };
    // The menu text is copied into an owned string, and a command without a menu entry gives no
    // value instead of an empty string.
    s.menu_path = [](std::string_view id) -> std::optional<std::string> {
        auto menu = engine::menu_of_command(id);
        return menu ? std::optional<std::string>(std::string(*menu)) : std::nullopt;
    };
    s.shortcut = [](std::string_view id) -> std::optional<std::string> {
        auto chord = engine::shortcut_for(id, true);
        return chord ? std::optional<std::string>(std::string(*chord)) : std::nullopt;
    };
    s.render_png = render_job_png;
    s.poll_background_jobs = [](engine::Session& session) { engine::poll_background_jobs(session); };
    s.flush_live_sessions = [](engine::Session& session) { engine::refresh_live_sessions(session); };
    // The context crosses over as its number, canvas 0 and text editing 1, so the values of
    // `KeyContext` must stay in step with what the engine expects. A null binding becomes no
    // value, which `ui_key` takes as its cue to try the fallbacks.
    s.command_for_key_chord = [](KeyContext context, const KeyChord& chord) -> std::optional<std::string> {
        const engine::KeyModifiers held{chord.shift, chord.alt, chord.cmd, chord.ctrl};
        const engine::KeyBinding* b =
            engine::command_for_key_chord(true, static_cast<std::uint8_t>(context), chord.key, held);
        return b ? std::optional<std::string>(std::string(b->id)) : std::nullopt;
    };
    s.parse_key = [](std::string_view key) -> std::optional<std::string> {
        auto parsed = engine::parse_key(key);
        return parsed ? std::optional<std::string>(std::move(parsed->key)) : std::nullopt;
    };
    // The text editor reads a word step from Alt and a whole-text step from Cmd.
    s.text_edit_key = [](engine::Session& session, std::string_view key, bool shift, bool word, bool whole) {
        return engine::text_edit_key(session, key, shift, word, whole);
    };
    s.apply_text_edit = [](engine::Session& session, std::string_view text) {
        return engine::apply_text_edit(session, text);
    };
    // Ctrl is not part of this call, so a tool mode cannot tell a key with Ctrl from the same key
    // without it.
    s.tool_mode_key = [](engine::Session& session, std::string_view key, bool shift, bool alt, bool cmd) {
        return engine::handle_canvas_key(session, key, shift, alt, cmd);
    };
    s.escape_key_step = [](engine::Session& session) { return engine::escape_key_step(session); };
    s.confirm_edit_step = [](engine::Session& session) { return engine::confirm_edit_step(session); };
    // The pen belongs to the session's tools and vector editing to the tab, so an active pen
    // counts even with no tab open. `ui_key` uses the answer to choose between confirming an edit
    // and acting on the selection.
    s.path_or_vector_edit_active = [](const engine::Session& session) {
        auto tab = engine::current_tab(session);
        return session.tools.pen.has_value() || (tab && (*tab)->vector_edit.has_value());
    };
    // The number-keys-for-opacity preference is not in this build's session: off.
    s.number_keys_opacity = [](const engine::Session&) { return false; };
    s.handle_canvas_event = [](engine::Session& session, const CanvasPointerEvent& e) {
        using Kind = engine::CanvasPointerEventKind;
        engine::CanvasPointerEvent event;
        // Pressure is set only when the caller gave one; otherwise the engine event keeps its own
        // default.
        if (e.pressure_present) event.pressure = e.pressure;
        event.x = e.page_x;
        event.y = e.page_y;
        event.screen_x = e.scaled_x;
        event.screen_y = e.scaled_y;
        event.zoom = e.zoom;
        event.shift = e.shift;
        event.alt = e.alt;
        event.cmd = e.cmd;
        event.ctrl = e.ctrl;
        // A `move` phase becomes a Drag, while movement without a press has its own `hover` phase.
        // The switch has no default case, so a new phase needs a case here or the event keeps its
        // initial kind.
        switch (e.phase) {
            case PointerPhase::down:
                event.kind = Kind::Press;
                break;
            case PointerPhase::double_click:
                event.kind = Kind::DoubleClick;
                break;
            case PointerPhase::move:
                event.kind = Kind::Drag;
                break;
            case PointerPhase::up:
                event.kind = Kind::Release;
                break;
            case PointerPhase::hover:
                event.kind = Kind::Hover;
                break;
        }
        return engine::handle_canvas_event(session, event);
    };
    return s;
}

}  // namespace brendosta::mcp
