/*
 * Answers the control methods from an engine session held in this process, with no window behind
 * it. `call` picks a handler by method name; commands pass through `run_engine_command`, which
 * puts the optional service hooks around them, while the reports and pictures are made by
 * functions in `services_`. Handlers that need a document look up the session's current tab on
 * each call, so they follow whatever the last command left there. Some services are tested before
 * use, but `inspect_report`, `node_report` and `render_png` are called directly and have to be
 * supplied.
 */
#include "mcp/headless.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "base/base64.h"
#include "engine/dispatcher.h"
#include "engine/file_access.h"
#include "engine/file_bytes.h"
#include "engine/param_names.h"
#include "engine/params/params.h"
#include "engine/registry.h"
#include "model/node_geometry.h"
#include "model/tree.h"

namespace brendosta::mcp {
namespace {

constexpr std::uint32_t kMaxReportDepth = 64;
// The first limit bounds the scale a caller asks for, the second the longer side of a whole page
// in pixels. A page can therefore come out below the asked scale, while layers named by id meet
// only the first limit.
constexpr double kMaxLayerScale = 64;
constexpr double kMaxPageSide = 4096;
constexpr double kCaptureMargin = 32;
constexpr double kMaxCaptureSide = 1600;
constexpr double kMaxCaptureScale = 2;

// Params that are not an object, a missing key and an explicit null all give a null pointer, so
// the handlers treat them alike. The result borrows from `params`.
const Json* member(const Json& params, std::string_view key) {
    if (!params.is_object()) return nullptr;
    auto it = params.find(key);
    return it == params.end() || it->is_null() ? nullptr : &*it;
}

// A whole, non-negative depth capped at 64; anything else gives the default.
std::uint32_t depth_param(const Json& params, std::uint32_t fallback) {
    const Json* v = member(params, "depth");
    if (!v) return fallback;
    auto n = engine::value_as_number(*v);
    // The last test turns down fractions and also NaN, which is unequal to itself. With a fallback
    // of 8, 2.5 gives 8 and 100 gives 64.
    if (!n || *n < 0 || std::floor(*n) != *n) return fallback;
    // The cap comes before the cast, since converting a double that does not fit the integer type
    // is undefined. Infinity passes the tests above and ends at 64.
    return static_cast<std::uint32_t>(std::min(*n, static_cast<double>(kMaxReportDepth)));
}

// A node id text or a non-negative whole JSON number.
std::optional<model::NodeId> node_id_value(const Json& v) {
    if (v.is_string()) {
        auto id = model::parse_node_id(v.get_ref<const std::string&>());
        if (id) return *id;
        return std::nullopt;
    }
    // Tested before the signed case because `is_number_integer` is also true for unsigned values,
    // and an id above the signed maximum would turn negative there. A float such as 5.0 matches
    // neither branch and is refused.
    if (v.is_number_unsigned()) return v.get<std::uint64_t>();
    if (v.is_number_integer() && v.get<std::int64_t>() >= 0)
        return static_cast<std::uint64_t>(v.get<std::int64_t>());
    return std::nullopt;
}

// The keys are spelled out apart from the field names, and some differ, as `outline_hidden` does
// from `outlines_hidden`. Renaming a field leaves the reply's key as it is.
Json view_state_json(const engine::ViewState& v) {
    return Json{{"cx", json::json_f64(v.center_x)},
                {"cy", json::json_f64(v.center_y)},
                {"zoom", json::json_f64(v.zoom)},
                {"vw", json::json_f64(v.width)},
                {"vh", json::json_f64(v.height)},
                {"pixel_grid", v.pixel_grid},
                {"layout_grids", v.layout_grids},
                {"rulers", v.rulers},
                {"outlines", v.outlines},
                {"outlines_selection", v.outlines_selection},
                {"outline_hidden", v.outlines_hidden},
                {"outline_bounds", v.outlines_object_bounds},
                {"mask_outlines", v.mask_outlines},
                {"show_slices", v.slices},
                {"comments", v.comments},
                {"multiplayer_cursors", v.multiplayer_cursors},
                {"frame_outlines", v.frame_outlines},
                {"proof_srgb", v.proof_srgb},
                {"snap_geometry", v.snap_geometry},
                {"snap_objects", v.snap_objects},
                {"snap_pixel", v.snap_pixel}};
}

std::uint32_t image_side(double units, double scale) {
    // Rounds up so that a partly covered pixel is kept: 100.2 units at scale 1.5 make 150.3, so
    // 151.
    const double px = std::ceil(units * scale);
    // Written as a negation so that NaN, as well as zero and negative sizes, gives one pixel. The
    // upper bound below keeps the cast in range.
    if (!(px >= 1)) return 1;
    return px >= 4294967295.0 ? 4294967295u : static_cast<std::uint32_t>(px);
}

}  // namespace

engine::Session new_headless_session() {
    model::Document doc = model::new_document("Untitled");
    model::add_page(doc, "Page 1");
    // The page has to be added first, because the current page is taken from the front of the page
    // list.
    doc.current_page = doc.pages.front();
    return engine::session_with_document(std::move(doc));
}

HeadlessBackend::HeadlessBackend() : HeadlessBackend(new_headless_session()) {}

HeadlessBackend::HeadlessBackend(engine::Session session, HeadlessServices services)
    : session_(std::move(session)), services_(std::move(services)) {}

// Background jobs are polled before the command, so it runs on a session that has already taken in
// their results. The command's error is looked at last, so flushing and clearing happen after a
// failed command too.
Outcome<Json> HeadlessBackend::run_engine_command(std::string_view id, const Json& params) {
    if (services_.poll_background_jobs) services_.poll_background_jobs(session_);
    auto result = engine::execute_command(session_, id, params);
    if (services_.flush_live_sessions) services_.flush_live_sessions(session_);
    // Dropped after each command, so requests do not pile up in the session from one call to the
    // next.
    session_.ui_requests.clear();
    if (!result) return failure(result.error().text());
    return std::move(*result);
}

Outcome<ExportedFile> HeadlessBackend::export_file(const Json& params) {
    // Has to exist before the command runs, because `take` is asked afterwards for the bytes
    // caught meanwhile. When there are none, the reply itself is searched for the data.
    engine::FileBytesCatch file;
    auto result = run_engine_command("file.export", params.is_object() ? params : Json::object());
    if (!result) return failure(std::move(result.error()));
    if (auto bytes = file.take()) {
        // Read before the bytes are moved into the result, when the size would no longer be
        // reliable.
        const std::size_t size = bytes->size();
        return ExportedFile{std::move(*result), std::move(*bytes), false, size};
    }
    // A command of the session's own table may still answer Base64.
    return take_reply_data(std::move(*result));
}

Outcome<Json> HeadlessBackend::call(std::string_view method, const Json& params) {
    if (method == "engine.execute") {
        const Json* command = member(params, "command");
        if (!command || !command->is_string()) return failure("`command` required");
        const Json* p = member(params, "params");
        const std::string& id = command->get_ref<const std::string&>();
        // Gives the reference below something that outlives the expression, so the caller's params
        // need no copy.
        static const Json kNoParams = Json::object();
        const Json& call_params = p ? *p : kNoParams;
        // A misspelled key is told, never refused: the command runs as it would without it.
        engine::CallWarnings warnings = engine::call_parameter_warnings(session_, id, call_params);
        auto result = run_engine_command(id, call_params);
        // The warnings were gathered before the command could change the session, and are added
        // only to a successful answer. A failure carries its own error alone.
        if (result) engine::add_warnings(*result, std::move(warnings));
        return result;
    }
    if (method == "engine.commands") return command_catalogue();
    if (method == "document.inspect") return document_inspect(params);
    if (method == "node.get") return node_get(params);
    if (method == "ui.inspect") return ui_inspect();
    if (method == "ui.key") return ui_key(params);
    if (method == "ui.type") return ui_type(params);
    if (method == "ui.pointer") return ui_pointer(params);
    if (method == "ui.render") return ui_render(params, false);
    if (method == "ui.screenshot") return ui_render(params, true);
    // Only acknowledges the request; the session stays as it is.
    if (method == "app.quit") return Json{{"ok", true}};
    return failure(fmt::format("unknown method `{}`", method));
}

Json HeadlessBackend::command_catalogue() const {
    // A session with its own registry lists that one's commands in place of the engine's general
    // set.
    std::span<const engine::CommandRecord> records =
        session_.registry ? session_.registry->commands() : engine::all_commands();
    Json out = Json::array();
    for (const auto& r : records) {
        auto menu = services_.menu_path ? services_.menu_path(r.id) : std::nullopt;
        auto shortcut = services_.shortcut ? services_.shortcut(r.id) : std::nullopt;
        // `list_commands_tool` reads these keys by name, so a renamed key would silently vanish
        // from its text. It skips a null menu or shortcut because it accepts only strings.
        out.push_back(Json{{"id", std::string(r.id)},
                           {"label", std::string(r.title)},
                           {"params", std::string(r.params)},
                           {"menu", menu ? Json(*menu) : Json(nullptr)},
                           {"shortcut", shortcut ? Json(*shortcut) : Json(nullptr)},
                           {"undoable", r.mutates}});
    }
    return out;
}

Outcome<Json> HeadlessBackend::document_inspect(const Json& params) {
    // Stays empty when the caller says nothing, so the report can tell that from an explicit
    // false.
    std::optional<bool> all_pages;
    if (const Json* v = member(params, "allPages")) all_pages = engine::value_as_bool(*v);
    return services_.inspect_report(session_, depth_param(params, 8), all_pages);
}

// Shared by `node_get` and `call_text`, so the JSON and text forms refuse the same ids in the same
// words. The returned document pointer is borrowed from the session and must be used before
// another command runs.
Outcome<HeadlessBackend::AskedLayer> HeadlessBackend::asked_layer(const Json& params) {
    const Json* v = member(params, "id");
    auto id = v ? node_id_value(*v) : std::nullopt;
    if (!id) return failure("`id` required (a node id)");
    auto tab = engine::current_tab(session_);
    if (!tab) return failure(tab.error().text());
    const model::Document& doc = *(*tab)->document;
    if (!doc.nodes.contains(*id)) return failure(fmt::format("no such node {}", *id));
    return AskedLayer{&doc, *id, depth_param(params, 1)};
}

Outcome<Json> HeadlessBackend::node_get(const Json& params) {
    auto asked = asked_layer(params);
    if (!asked) return failure(std::move(asked.error()));
    return services_.node_report(*asked->doc, asked->id, asked->depth);
}

Outcome<std::string> HeadlessBackend::call_text(std::string_view method, const Json& params) {
    // Only `node.get` has a direct text form, and only if that service is set; everything else
    // goes to the base class.
    if (method != "node.get" || !services_.node_report_text) return ControlBackend::call_text(method, params);
    auto asked = asked_layer(params);
    if (!asked) return failure(std::move(asked.error()));
    return services_.node_report_text(*asked->doc, asked->id, asked->depth);
}

Outcome<Json> HeadlessBackend::ui_inspect() {
    Json out = Json::object();
    out["backend"] = "headless";
    out["status"] = engine::session_summary(session_);
    auto tool = services_.tool_state_report ? services_.tool_state_report(session_) : std::nullopt;
    out["tool"] = tool ? std::move(*tool) : Json(nullptr);
    auto tab = engine::current_tab(session_);
    // Having no open tab is not an error here: the view is null and the rest of the state is still
    // reported.
    out["view"] = tab ? view_state_json((*tab)->view) : Json(nullptr);
    out["message"] = session_.notice ? Json(*session_.notice) : Json(nullptr);
    return out;
}

Outcome<std::string> HeadlessBackend::render_layers(std::span<const std::uint64_t> ids, double scale) {
    auto tab = engine::current_tab(session_);
    if (!tab) return failure(tab.error().text());
    const model::Document& doc = *(*tab)->document;
    // NaN, infinity, zero and negative scales become 1, and 100 becomes 64.
    scale = std::isfinite(scale) && scale > 0 ? std::min(scale, kMaxLayerScale) : 1.0;
    if (!ids.empty()) {
        // All ids are checked before drawing, so one unknown id fails the whole request instead of
        // giving a partial picture.
        for (std::uint64_t id : ids)
            if (!doc.nodes.contains(id)) return failure(fmt::format("no such node {}", id));
        return services_.render_png(doc, LayersRender{{ids.begin(), ids.end()}, scale});
    }
    const model::NodeId page = (*tab)->page;
    auto bounds = model::children_page_bounds(doc, page);
    if (!bounds) return failure("the current page is empty: nothing to render");
    const double w = bounds->width();
    const double h = bounds->height();
    // A page of 8192 by 2048 at scale 1 is reduced to 0.5, giving 4096 by 1024 pixels. The 1.0
    // keeps the division sound when the content has no width or height.
    scale = std::min(scale, kMaxPageSide / std::max({w, h, 1.0}));
    return services_.render_png(
        doc, RegionRender{page, {bounds->x0, bounds->y0}, scale, image_side(w, scale), image_side(h, scale)});
}

Outcome<std::string> HeadlessBackend::capture_front_window() {
    auto tab = engine::current_tab(session_);
    if (!tab) return failure(tab.error().text());
    const model::Document& doc = *(*tab)->document;
    const model::NodeId page = (*tab)->page;
    auto content = model::children_page_bounds(doc, page);
    // An empty page still gives a picture, of a fixed region, where `render_layers` would fail.
    const geom::Rect region = content ? content->inflate(kCaptureMargin, kCaptureMargin)
                                      : geom::Rect{-kCaptureMargin, -kCaptureMargin, 832, 632};
    const double w = region.width();
    const double h = region.height();
    // A region of 3200 by 800 gets scale 0.5 and 1600 by 400 pixels; one of 400 by 300 would allow
    // 4 but stops at 2, giving 800 by 600.
    const double scale = std::min(kMaxCaptureScale, kMaxCaptureSide / std::max({w, h, 1.0}));
    return services_.render_png(
        doc, RegionRender{page, {region.x0, region.y0}, scale, image_side(w, scale), image_side(h, scale)});
}

// A screenshot chooses its own region and scale, so `scale` and `ids` are read only for a plain
// render.
Outcome<Json> HeadlessBackend::ui_render(const Json& params, bool screenshot) {
    Outcome<std::string> png;
    if (screenshot) {
        png = capture_front_window();
    } else {
        double scale = 1;
        if (const Json* s = member(params, "scale"))
            if (auto n = engine::value_as_number(*s)) scale = *n;
        // Left empty when no `ids` are given, which `render_layers` takes as the whole current
        // page.
        std::vector<std::uint64_t> ids;
        if (const Json* list = member(params, "ids"); list && list->is_array())
            for (const auto& v : *list)
                if (auto id = node_id_value(v)) ids.push_back(*id);
        png = render_layers(ids, scale);
    }
    if (!png) return failure(std::move(png.error()));
    // Taken from the finished PNG, because the renderers may have lowered the scale that was asked
    // for.
    const PngSize size = png_size(*png);
    // With a path the image goes to that file and the reply holds only its measurements; without
    // one, or when it is not a string, the image travels in the reply as Base64.
    if (const Json* path = member(params, "path"); path && path->is_string()) {
        const std::string& p = path->get_ref<const std::string&>();
        if (auto w = engine::write_file_checked(p, *png); !w) return failure(w.error().text());
        Json out{
            {"path", p}, {"width", json::json_uint(size.width)}, {"height", json::json_uint(size.height)}};
        if (!screenshot) out["bytes"] = json::json_uint(png->size());
        return out;
    }
    return Json{{"format", "png"},
                {"width", json::json_uint(size.width)},
                {"height", json::json_uint(size.height)},
                {"data", base::base64_encode(*png)}};
}

bool HeadlessBackend::text_editing() const {
    auto tab = engine::current_tab(session_);
    // No open tab counts as not editing, and the test order keeps the tab from being read in that
    // case.
    return tab && (*tab)->text_edit.has_value();
}

}  // namespace brendosta::mcp
