/*
 * Turns export commands into file bytes, or into files on disk. The handlers resolve the current
 * tab, the layer ids and a setting for each output, work out a raster scale, then call export_item
 * for bytes in memory or export_item_to_file for a path. Both go through plan_export, which
 * finishes vector formats outright and hands raster formats back as layers plus an area, so its
 * refusals come before any pixels or files. The frames PDF command skips that path and calls the
 * PDF driver directly. Where colours must be converted, the work is done on a copy of the
 * document, because the handlers borrow the open one from the tab.
 */
#include "engine/cmd/file/export_commands.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <set>
#include <variant>

#include <fmt/format.h>

#include "base/ascii.h"
#include "base/base64.h"
#include "engine/cmd/file/export_plan.h"
#include "engine/cmd/file/fig_export_command.h"
#include "engine/cmd/file/png_strips.h"
#include "engine/document_open.h"
#include "engine/file_access.h"
#include "engine/file_bytes.h"
#include "engine/layers/layer_lists.h"
#include "engine/params/command_errors.h"
#include "engine/params/export_params.h"
#include "engine/params/params.h"
#include "engine/session.h"
#include "json/value.h"
#include "model/colour_profile.h"
#include "model/export_depth.h"
#include "model/node_geometry.h"
#include "model/outlines.h"
#include "model/tree.h"
#include "pdf/pdf_export.h"
#include "render/codecs/raster_export.h"
#include "render/image_notes.h"
#include "render/render.h"
#include "svg/export_svg.h"

namespace brendosta::engine {
namespace {

// Bounds the climb from a layer to its page, so a parent chain that loops ends the walk instead of
// hanging it.
constexpr std::size_t kMaxPageWalk = 10000;

// An id with no node counts as not a slice, so a stale id does not switch an export to whole-page
// content.
bool is_slice(const model::Document& doc, model::NodeId id) {
    auto n = model::node_by_id(doc, id);
    return n && model::is_kind<model::Slice>(n->kind);
}

// NaN coordinates drop out: fmin and fmax keep the other operand.
geom::Rect union_ignoring_nan(const geom::Rect& a, const geom::Rect& b) {
    // With a.x0 = NaN and b.x0 = 10 the result's x0 is 10; NaN stays only where both operands have
    // it. With std::min the answer would depend on the operand order.
    return {std::fmin(a.x0, b.x0), std::fmin(a.y0, b.y0), std::fmax(a.x1, b.x1), std::fmax(a.y1, b.y1)};
}

// The page the first id lies on when a whole page's content is drawn, else the ids in layer order.
std::vector<model::NodeId> layers_to_draw(const model::Document& doc, std::span<const model::NodeId> ids,
                                          const model::ExportSetting& setting, bool any_slice) {
    // A slice marks out an area rather than content of its own, so one slice among the ids makes
    // the page's children the drawing list even when contentsOnly is set. The export area still
    // limits what lands in the file.
    const bool only_given = setting.contentsOnly && !any_slice;
    if (!only_given) {
        // front() needs a non-empty list, which plan_export ensures before it calls here. The
        // first id alone picks the page.
        model::NodeId at = ids.front();
        for (std::size_t step = 0; step <= kMaxPageWalk; ++step) {
            auto n = model::node_by_id(doc, at);
            // A missing node, or a root that is not a page, ends the climb and falls through to
            // the given ids in document order.
            if (!n) break;
            if (model::is_kind<model::Page>(n->kind)) return n->children;
            if (!n->parent) break;
            at = *n->parent;
        }
    }
    return sort_by_document_order(doc, ids);
}

bool is_frame_like_id(const model::Document& doc, model::NodeId id) {
    auto n = model::node_by_id(doc, id);
    return n && model::is_frame_like(n->kind);
}

// PDF pages of an export: the chosen layers, one page per frame when every one is frame-like and no
// bounding box is asked for; otherwise one page over the area a raster export would cover.
EngineResult<std::string> export_pdf_item(const model::Document& doc, std::span<const model::NodeId> ids,
                                          const std::vector<model::NodeId>& layers,
                                          const model::ExportSetting& setting, bool any_slice,
                                          const std::optional<geom::Rect>& area) {
    pdf::PdfExportOptions options;
    options.title = doc.name;
    options.print = setting.print;
    options.raster_scale = 2.0;
    std::vector<std::vector<model::NodeId>> pages;
    // Only a plain contents-only export leaves page_area unset. A slice, a bounding box or
    // whole-page content each need the page cut to a given rectangle, so they take the other
    // branch.
    if (setting.contentsOnly && !any_slice && !setting.includeBoundingBox) {
        // Three frames a, b and c give the pages {a}, {b}, {c}. Two frames and a loose text layer
        // give one page holding all three, because a single layer that is not frame-like fails the
        // test for the whole list.
        if (std::all_of(layers.begin(), layers.end(),
                        [&](model::NodeId id) { return is_frame_like_id(doc, id); }))
            for (model::NodeId id : layers)
                pages.push_back({id});
        else
            pages.push_back(layers);
    } else {
        pages.push_back(layers);
        // The area can be empty here, since plan_export calls this function before its own check
        // for a missing area.
        options.page_area = area;
    }
    (void)ids;
    auto bytes = pdf::export_pdf(doc, pages, options);
    if (!bytes) return fail(Message{pdf::pdf_export_error_text(bytes.error())});
    return std::move(*bytes);
}

// Display P3 colours go to the file as sRGB.
EngineResult<std::string> export_svg_item(const model::Document& doc,
                                          const std::vector<model::NodeId>& layers,
                                          const model::ExportSetting& setting, const geom::Rect& area) {
    // The conversion changes a document in place, so it runs on a copy and the open document keeps
    // its profile. Documents in other profiles skip the cost of copying and are read directly.
    std::optional<model::Document> converted;
    if (doc.color_profile == model::ColorProfile::displayP3) {
        converted = doc;
        model::set_color_profile(*converted, model::ColorProfile::srgb, true);
    }
    svg::SvgExportOptions options;
    options.bounds = area;
    options.id_attribute = setting.svgIdAttribute;
    options.outline_text = setting.svgOutlineText;
    options.simplify_stroke = setting.svgSimplifyStroke;
    auto text = svg::export_svg(converted ? *converted : doc, layers, options);
    if (!text) {
        // An SVG with nothing in it gets the same answer as an export that covers no area, so
        // callers see one kind of error for both. Other SVG errors are passed on as text.
        if (std::holds_alternative<svg::NothingToExport>(text.error()))
            return fail(nothing_to_export_unavailable("file.export"));
        return fail(Message{svg::svg_export_error_text(text.error())});
    }
    return std::move(*text);
}

// The enum value indexes kExportFormatNames, so that table has to stay in the order of the enum.
json::Json format_name_json(model::ExportFormat format) {
    return json::Json(std::string(model::kExportFormatNames[static_cast<std::size_t>(format)]));
}

// `warnings`, when some images of the exported layers are too large to draw (each is a placeholder) or
// some strokes have more points than the outliner takes.
void add_left_out_warnings(json::Json& out, const model::Document& doc, std::span<const model::NodeId> ids) {
    // Without notes the `warnings` key is left out altogether, not set to an empty array.
    const std::vector<std::string> notes = render::left_out_notes(doc, ids);
    if (notes.empty()) return;
    json::Json warnings = json::Json::array();
    for (const std::string& note : notes)
        warnings.push_back(note);
    out["warnings"] = std::move(warnings);
}

// Makes one file from the given ids, else the selection, else the children of the current page.
// With a path the answer holds the path and the byte count; without one it holds the file data
// itself.
CommandResult file_export(Session& s, const json::Json& params) {
    const std::optional<std::string> format_text = text_param(params, "format");
    const std::optional<std::string> path = text_param(params, "path");
    // An explicit format outranks the extension: format "png" with path "a.fig" does not take the
    // fig branch, while "a.fig" with no format does. This is settled before the tab, ids and
    // settings are read, because the fig export covers the whole file and needs none of them.
    const bool fig =
        format_text ? base::ascii_lowered(*format_text) == "fig" : path && name_extension(*path) == "fig";
    if (fig) return export_fig_copy(s, path ? std::optional<std::string_view>(*path) : std::nullopt);
    auto tab = current_tab(s);
    if (!tab) return fail(tab.error());
    const model::Document& doc = *(*tab)->document;
    std::vector<model::NodeId> ids = ids_or_selection(s, params);
    if (ids.empty()) {
        auto page = model::node_by_id(doc, (*tab)->page);
        if (!page) return fail(NoSuchNode{(*tab)->page});
        // A page with no children leaves ids empty, and plan_export is what refuses that.
        ids = page->children;
    }
    auto setting = export_setting_from_params("file.export", params, default_export_setting());
    if (!setting) return fail(setting.error());
    // The extension counts only when no format was given. One that names no known format leaves
    // the setting's format alone.
    if (!format_text && path)
        if (auto by_path = model::export_format_from_name(name_extension(*path))) setting->format = *by_path;
    auto size = export_size_param("file.export", params);
    if (!size) return fail(size.error());
    double scale = 1;
    // `size` wins over `scale`, which is then not read. For an area 200 wide, a width of 512 gives
    // 512 / 200 = 2.56.
    if (*size) {
        scale = export_raster_scale(export_bounds(doc, ids, *setting), **size);
    } else {
        const json::Json* given = param_value(params, "scale");
        const std::optional<double> number = given ? value_as_number(*given) : std::nullopt;
        // A scale that is missing or gives no number means 1. Zero and negative values are raised
        // to 0.01, so the image keeps a positive size, and large ones stop at kMaxExportScale.
        scale = std::clamp(number.value_or(1.0), 0.01, model::kMaxExportScale);
    }
    json::Json out = json::Json::object();
    if (!path) {
        auto bytes = export_item(doc, ids, *setting, scale);
        if (!bytes) return fail(bytes.error());
        out["format"] = format_name_json(setting->format);
        add_left_out_warnings(out, doc, ids);
        answer_file_data(out, std::move(*bytes));
        return out;
    }
    // The answer is filled in only after the write has succeeded, so a failed export returns its
    // error and never a path to a file that was not made.
    auto written = export_item_to_file(doc, ids, *setting, scale, *path);
    if (!written) return fail(written.error());
    out["format"] = format_name_json(setting->format);
    add_left_out_warnings(out, doc, ids);
    out["path"] = *path;
    out["bytes"] = json::json_uint(*written);
    return out;
}

CommandResult file_export_svg(Session& s, const json::Json& params) {
    // Parameters that are not an object become an empty one, so that the key can be set. The
    // format is overwritten on the copy, so neither a caller's own `format` nor a path ending in
    // "fig" steers this command away from SVG.
    json::Json copy = params.is_object() ? params : json::Json::object();
    copy["format"] = "svg";
    return file_export(s, copy);
}

// A key set to null counts as not given, but `cropMarks: false` counts as given: it is a real
// choice that has to replace what the export settings say.
bool has_print_override(const json::Json& params) {
    for (const char* key : {"bleed", "cropMarks", "bleedMarks", "cmyk"})
        if (const json::Json* v = param_value(params, key); v && !v->is_null()) return true;
    return false;
}

// Makes one file per layer and export setting, in plan order. The first failure ends the command
// with its error, and files written by earlier items stay on disk.
CommandResult file_export_layers(Session& s, const json::Json& params) {
    constexpr std::string_view command = "file.exportLayers";
    auto tab = current_tab(s);
    if (!tab) return fail(tab.error());
    const model::Document& doc = *(*tab)->document;
    if (bool_param(params, "assets").value_or(false))
        return unavailable(command, "exporting the Inspect tab's assets is not available in this build");
    std::vector<model::NodeId> ids = ids_or_selection(s, params);
    // Only this fallback list is filtered to layers that have settings. Ids that were given or
    // selected stay in the list without them, drop out of the plan, and are later counted as
    // skipped.
    if (ids.empty()) ids = layers_with_export_settings(doc, (*tab)->page);
    std::vector<ExportItem> plan = plan_layer_exports(doc, ids);
    if (plan.empty()) return unavailable(command, "no export settings (add one with export.add)");
    const std::optional<std::string> dir = text_param(params, "dir");
    // A single override replaces the print settings of every item as a whole. Parsing starts from
    // a default PrintSettings, not from the item's own, so passing just `bleed` does not keep the
    // other print options stored on the layer.
    if (has_print_override(params)) {
        auto print = print_settings_param(command, params, model::PrintSettings{});
        if (!print) return fail(print.error());
        for (ExportItem& item : plan)
            item.setting.print = *print;
    }
    json::Json files = json::Json::array();
    // A set, because a layer with three export settings appears in three plan items but must count
    // once towards `skipped` and be checked once for warnings.
    std::set<model::NodeId> exported;
    std::uint64_t inline_bytes = 0;
    for (const ExportItem& item : plan) {
        const model::NodeId one[] = {item.id};
        // Worked out per item, since settings on the same layer can differ in size and in which
        // bounds they use. A layer 50 high exported at a height of 512 gets 512 / 50 = 10.24.
        const double scale = export_raster_scale(export_bounds(doc, one, item.setting), item.setting.size);
        json::Json entry = json::Json::object();
        entry["name"] = item.name;
        entry["id"] = json::json_uint(item.id);
        if (dir) {
            const std::string file = fmt::format("{}/{}", *dir, item.name);
            // The folders are made once the export has passed its checks.
            auto written = export_item_to_file(doc, one, item.setting, scale, file, [&] {
                // For "out/icons/home.png" this makes "out/icons", which is needed because layer
                // names can bring in folders of their own. A slash at position 0 means the file
                // sits directly under the root, where there is no folder to make. The result is
                // dropped here, and the write that follows reports its own error.
                if (const std::size_t slash = file.rfind('/'); slash != std::string::npos && slash > 0)
                    (void)create_folder_checked(std::string_view(file).substr(0, slash));
            });
            if (!written) return fail(written.error());
            entry["bytes"] = json::json_uint(*written);
            entry["path"] = file;
        } else {
            auto bytes = export_item(doc, one, item.setting, scale);
            if (!bytes) return fail(bytes.error());
            entry["bytes"] = json::json_uint(bytes->size());
            inline_bytes += bytes->size();
            // The limit applies to the raw bytes, before base64 adds about a third. It is tested
            // after each file, so the command stops at the item that crosses it, before encoding
            // that one or drawing the rest. A total of exactly the limit still passes.
            if (inline_bytes > kMaxInlineExportBytes)
                return invalid_params(command,
                                      fmt::format("the files come to more than {} MiB: pass `dir` to write "
                                                  "them into a folder",
                                                  kMaxInlineExportBytes >> 20));
            entry["data"] = base::base64_encode(*bytes);
        }
        files.push_back(std::move(entry));
        exported.insert(item.id);
    }
    json::Json out = json::Json::object();
    out["files"] = std::move(files);
    add_left_out_warnings(out, doc, std::vector<model::NodeId>(exported.begin(), exported.end()));
    // With five ids of which two were exported this gives 3. The comparison keeps the unsigned
    // subtraction from wrapping round.
    out["skipped"] = json::json_uint(ids.size() > exported.size() ? ids.size() - exported.size() : 0);
    return out;
}

// The page named by `page` (an id as a number or text), or none to use the current one.
EngineResult<std::optional<model::NodeId>> frames_pdf_page(const model::Document& doc,
                                                           const json::Json& params) {
    const json::Json* given = param_value(params, "page");
    std::optional<model::NodeId> id;
    // A non-negative integer can be held as signed or unsigned, depending on how the JSON value
    // was built, so both forms are accepted.
    if (given && given->is_number_unsigned()) {
        id = given->get<std::uint64_t>();
    } else if (given && given->is_number_integer() && given->get<std::int64_t>() >= 0) {
        id = static_cast<model::NodeId>(given->get<std::int64_t>());
    } else if (given && given->is_string()) {
        if (auto parsed = model::parse_node_id(given->get<std::string>())) id = *parsed;
    }
    // A value that yields no id, such as -1 or text that does not parse, is treated like an absent
    // `page`. An id that does parse but belongs to no page is refused below.
    if (!id) return std::optional<model::NodeId>{};
    auto n = model::node_by_id(doc, *id);
    if (!n || !model::is_kind<model::Page>(n->kind))
        return invalid_params("file.exportFramesPdf", "`page` is not a page");
    return id;
}

// Takes its frames from the page alone; `ids` and the selection play no part. It builds the page
// list itself, so the single-page rules of export_pdf_item do not apply.
CommandResult file_export_frames_pdf(Session& s, const json::Json& params) {
    constexpr std::string_view command = "file.exportFramesPdf";
    auto tab = current_tab(s);
    if (!tab) return fail(tab.error());
    const model::Document& doc = *(*tab)->document;
    auto page = frames_pdf_page(doc, params);
    if (!page) return fail(page.error());
    auto print = print_settings_param(command, params, model::PrintSettings{});
    if (!print) return fail(print.error());
    std::vector<std::vector<model::NodeId>> pages;
    // Each visible frame becomes a list of one id, which is what gives it a PDF page of its own.
    // Hidden frames are left out here, so `pages` in the answer counts only visible ones.
    for (model::NodeId id : model::top_level_frames(doc, page->value_or((*tab)->page)))
        if (auto n = model::node_by_id(doc, id); n && n->visible) pages.push_back({id});
    if (pages.empty()) return unavailable(command, "the page has no visible frames");
    // Display P3 colours go to the file as sRGB.
    std::optional<model::Document> converted;
    // Done after the checks above, so a page without visible frames never costs a copy of the
    // document.
    if (doc.color_profile == model::ColorProfile::displayP3) {
        converted = doc;
        model::set_color_profile(*converted, model::ColorProfile::srgb, true);
    }
    pdf::PdfExportOptions options;
    options.title = doc.name;
    options.print = *print;
    options.raster_scale = 2.0;
    auto bytes = pdf::export_pdf(converted ? *converted : doc, pages, options);
    if (!bytes) return fail(Message{pdf::pdf_export_error_text(bytes.error())});
    json::Json out = json::Json::object();
    out["pages"] = json::json_uint(pages.size());
    if (const std::optional<std::string> path = text_param(params, "path")) {
        if (auto written = write_file_checked(*path, *bytes); !written) return fail(written.error());
        out["path"] = *path;
        out["bytes"] = json::json_uint(bytes->size());
        return out;
    }
    out["format"] = "pdf";
    out["data"] = base::base64_encode(*bytes);
    return out;
}

}  // namespace

// Joins one box per id. Ids without a node, hidden layers that are passed over and nodes without
// bounds add nothing. An empty result makes plan_export refuse SVG and raster formats, and makes
// export_raster_scale fall back to 1.
std::optional<geom::Rect> export_bounds(const model::Document& doc, std::span<const model::NodeId> ids,
                                        const model::ExportSetting& setting) {
    // Found before the loop, because whether a hidden layer counts depends on the whole list and
    // not just on the ids already seen. A hidden layer listed first would otherwise be judged too
    // early.
    const bool any_visible = std::any_of(ids.begin(), ids.end(), [&](model::NodeId id) {
        auto n = model::node_by_id(doc, id);
        return n && n->visible;
    });
    std::optional<geom::Rect> area;
    for (model::NodeId id : ids) {
        auto n = model::node_by_id(doc, id);
        if (!n) continue;
        std::optional<geom::Rect> r;
        // This test comes before the one for visibility, so a hidden slice still sets the export
        // area.
        if (setting.includeBoundingBox || model::is_kind<model::Slice>(n->kind)) {
            r = model::node_page_bounds(doc, id);
        } else if (n->visible || !any_visible) {
            r = model::node_render_bounds(doc, id);
        }
        // The first box is taken as it is. Joining it to a zero rectangle would pull the origin
        // in: boxes spanning 10 to 20 and 50 to 60 should give 10 to 60, not 0 to 60.
        if (r) area = area ? union_ignoring_nan(*area, *r) : *r;
    }
    return area;
}

namespace {

// A raster export past every check, to be drawn: the layers over the area at the scale.
struct RasterExport {
    // Held by value so that the list outlives plan_export, and kept in the drawing order that
    // layers_to_draw chose.
    std::vector<model::NodeId> layers;
    geom::Rect area;
};

// The file bytes of a vector export, or the raster export to draw; everything an export refuses is
// refused here, before anything is drawn or a file is begun.
EngineResult<std::variant<std::string, RasterExport>> plan_export(const model::Document& doc,
                                                                  std::span<const model::NodeId> ids,
                                                                  const model::ExportSetting& setting,
                                                                  double scale) {
    // Has to come first, because layers_to_draw reads the first id without testing for one.
    if (ids.empty()) return fail(nothing_to_export_unavailable("file.export"));
    const bool any_slice =
        std::any_of(ids.begin(), ids.end(), [&](model::NodeId id) { return is_slice(doc, id); });
    std::vector<model::NodeId> layers = layers_to_draw(doc, ids, setting, any_slice);
    const std::optional<geom::Rect> area = export_bounds(doc, ids, setting);
    // The PDF driver checks the layers itself and names a missing one.
    if (setting.format == model::ExportFormat::pdf) {
        auto pdf = export_pdf_item(doc, ids, layers, setting, any_slice, area);
        if (!pdf) return fail(pdf.error());
        return std::move(*pdf);
    }
    // The depth check runs on the layers to be drawn, not on the ids, since a whole-page export
    // draws more than was asked for. Raster formats share the SVG wording for this error.
    if (auto deep = model::check_export_depth(doc, layers))
        return fail(Message{svg::svg_export_error_text(svg::TooDeep{deep->root, deep->layer})});
    if (!area) return fail(nothing_to_export_unavailable("file.export"));
    if (setting.format == model::ExportFormat::svg) {
        auto svg = export_svg_item(doc, layers, setting, *area);
        if (!svg) return fail(svg.error());
        return std::move(*svg);
    }
    // A size the encoder refuses is refused before anything is drawn.
    if (const auto size = render::region_pixel_size(*area, scale))
        if (auto refused = render::export_size_error(setting.format, size->width, size->height))
            return fail(Message{std::move(*refused)});
    return RasterExport{std::move(layers), *area};
}

// Shared by the strip and whole-image paths, so that the same failure reads the same whichever way
// the image was to be drawn.
Message render_failed() {
    return Message{"render failed (empty or too large)"};
}

// JPEG and WebP: their encoders take the whole image.
EngineResult<std::string> whole_image_bytes(const model::Document& doc, const RasterExport& raster,
                                            model::ExportFormat format, double scale) {
    auto pixmap = render::render_region(doc, raster.layers, raster.area, scale);
    if (!pixmap) return fail(render_failed());
    // The last argument tells the encoder whether the document is in Display P3. Unlike the SVG
    // path, no converted copy of the document is made here.
    auto encoded =
        render::export_raster(*pixmap, format, doc.color_profile == model::ColorProfile::displayP3);
    if (!encoded) return fail(Message{encoded.error()});
    // The string serves as a plain byte buffer: the iterator pair copies zero bytes too, where a C
    // string would stop at the first one.
    return std::string(encoded->begin(), encoded->end());
}

}  // namespace

// The plan's variant decides the route. A string is a finished SVG or PDF and is returned at once;
// a RasterExport still has to be drawn, and only then does the format choose between PNG strips
// and a whole image.
EngineResult<std::string> export_item(const model::Document& doc, std::span<const model::NodeId> ids,
                                      const model::ExportSetting& setting, double scale) {
    auto planned = plan_export(doc, ids, setting, scale);
    if (!planned) return fail(planned.error());
    if (auto* bytes = std::get_if<std::string>(&*planned)) return std::move(*bytes);
    const RasterExport& raster = std::get<RasterExport>(*planned);
    if (setting.format != model::ExportFormat::png)
        return whole_image_bytes(doc, raster, setting.format, scale);
    // A PNG is drawn a strip at a time into the encoder: a tall image is never held whole.
    auto strips = PngStrips::make(doc, raster.layers, raster.area, scale);
    if (!strips) return fail(render_failed());
    auto bytes = strips->bytes();
    if (!bytes) return fail(Message{std::move(bytes.error())});
    return std::move(*bytes);
}

// For every format but PNG the encoding is finished before `checked` runs, so its side effects,
// such as making folders, do not happen for an export that fails. PNG strips are encoded while
// they are written, so an error there can still come after it.
EngineResult<std::uint64_t> export_item_to_file(const model::Document& doc,
                                                std::span<const model::NodeId> ids,
                                                const model::ExportSetting& setting, double scale,
                                                std::string_view path, const std::function<void()>& checked) {
    auto planned = plan_export(doc, ids, setting, scale);
    if (!planned) return fail(planned.error());
    // Only one of these gets filled: strips for PNG, whole for the rest. The final write picks its
    // route by testing strips.
    std::optional<PngStrips> strips;
    std::string whole;
    if (auto* bytes = std::get_if<std::string>(&*planned)) {
        whole = std::move(*bytes);
    } else if (setting.format == model::ExportFormat::png) {
        // The layers belong to `planned`, which lives until this function returns and so stays
        // valid while the strips are written.
        strips = PngStrips::make(doc, std::get<RasterExport>(*planned).layers,
                                 std::get<RasterExport>(*planned).area, scale);
        if (!strips) return fail(render_failed());
    } else {
        auto bytes = whole_image_bytes(doc, std::get<RasterExport>(*planned), setting.format, scale);
        if (!bytes) return fail(bytes.error());
        whole = std::move(*bytes);
    }
    // The default argument is an empty std::function, and calling one of those throws.
    if (checked) checked();
    // Each strip's bytes go to the staging file as the encoder makes them.
    if (strips) return strips->write(path);
    if (auto written = write_file_checked(path, whole); !written) return fail(written.error());
    // The size comes from the buffer, since the result of the write is used only for its error.
    return whole.size();
}

// Goes round plan_export, so it draws just the given ids, even when one is a slice, and never the
// rest of the page. Empty ids give no area and therefore no image.
std::optional<render::Pixmap> render_layers_2x(const model::Document& doc,
                                               std::span<const model::NodeId> ids) {
    const std::optional<geom::Rect> area = export_bounds(doc, ids, model::ExportSetting{});
    if (!area) return std::nullopt;
    const std::vector<model::NodeId> ordered = sort_by_document_order(doc, ids);
    // An area of 100 by 40 comes out at about 200 by 80 pixels.
    return render::render_region(doc, ordered, *area, 2);
}

// The names here are repeated in the handlers, which pass them to their error answers, so a rename
// has to be made in both places. The help texts state defaults and answer keys that the handlers
// implement, and need changing along with them.
std::vector<CommandRecord> export_commands() {
    return {
        {"file.export", "Export",
         "{ids? (default selection, else the page), format? (png|jpg|svg|pdf|webp, or fig: the whole file as "
         ".fig, experimental, with `warnings` for what was left out; other apps may not open every file), "
         "scale? (default 1) | size? (2x|512w|512h or {by: scale|width|height, value}: a scale, or a width "
         "or "
         "height in pixels), path? (else returns base64 `data`), bleed? (PDF: points, or with a unit: "
         "\"3mm\", "
         "\"0.125in\", \"9pt\"), cropMarks?, bleedMarks?, cmyk? (PDF print options), suffix? (added to the "
         "file name)}",
         file_export, false},
        {"file.exportLayers", "Export layers",
         "{ids? (default the selection, else every layer on the page with export settings), assets? (true: "
         "the "
         "Inspect tab's assets in and under them instead: layers with export settings, icons as SVG, images "
         "as PNG), dir? (folder to write into; else each file comes back as base64 `data`), bleed? (PDF: "
         "points, or with a unit: \"3mm\", \"0.125in\", \"9pt\"), cropMarks?, bleedMarks?, cmyk? (PDF print "
         "options): for every PDF instead of each setting's own}  every layer once per export setting, named "
         "`<layer><suffix>.<format>` (\"@2x\" when a scaled export has no suffix; repeats get \" 2\"; "
         "slashes "
         "in a layer name make folders). Returns {files: [{name, id, bytes, path | data}], skipped (layers "
         "without settings)}",
         file_export_layers, false},
        {"file.exportSvg", "Export selection as SVG", "{ids?, path?, scale?, size?, suffix?}",
         file_export_svg, false},
        {"file.exportFramesPdf", "Export frames to PDF",
         "{path?, page? (page id, default the current page), bleed? (PDF: points, or with a unit: \"3mm\", "
         "\"0.125in\", \"9pt\"), cropMarks?, bleedMarks?, cmyk? (PDF print options)}  every top-level frame "
         "in "
         "reading order, one PDF page each; returns base64 `data` without a path",
         file_export_frames_pdf, false},
    };
}

}  // namespace brendosta::engine
