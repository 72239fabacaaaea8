// export and screenshot: the tools that hand back pictures and files.

#include <algorithm>
#include <cmath>
#include <memory>

#include <fmt/format.h>

#include "base/ascii.h"
#include "base/base64.h"
#include "base/unicode.h"
#include "geom/geom.h"
#include "mcp/page_layers.h"
#include "mcp/png_size.h"
#include "mcp/tools.h"

namespace brendosta::mcp {
namespace {

// Limits the fetches screenshot_tool makes to find the picture's extent. Layers past the limit do
// not count in the first scale; the check on the rendered size still catches a picture that comes
// out too large.
constexpr std::size_t kMaxMeasuredLayers = 500;
// Counts every render of one screenshot, the first included, so at most four are retries.
constexpr int kMaxRenders = 5;
// The longer side in pixels that a screenshot is held to when `maxSize` is not given.
constexpr double kDefaultMaxSize = 1600;

// Gives no value both for a missing key and for one that is not a number. The caller makes sure
// `object` is an object first.
std::optional<double> number_member(const Json& object, std::string_view key) {
    auto it = object.find(key);
    if (it == object.end() || !it->is_number()) return std::nullopt;
    return it->get<double>();
}

}  // namespace

// Depth 1 is enough to list each page with its direct children, which is what
// current_page_children reads.
Outcome<std::vector<std::uint64_t>> current_page_layer_ids(ControlBackend& backend) {
    auto report = backend.call("document.inspect", Json{{"depth", json::json_uint(1)}});
    if (!report) return failure(std::move(report.error()));
    return current_page_children(*report);
}

// Validates the arguments into one set of parameters, then takes one of two routes: with `path`
// the engine writes the file and its answer is returned, without it the bytes come back and are
// wrapped by format.
ToolOutcome export_tool(ControlBackend& backend, const Json& args) {
    Json params = Json::object();
    auto ids = read_layer_ids(args);
    if (!ids) return failure(std::move(ids.error()));
    if (*ids) params["ids"] = id_array(**ids);
    if (const Json* f = present_arg(args, "format")) {
        if (!f->is_string()) return failure("`format` must be a string");
        // Lowered once for both the check and the engine, so "PNG" is accepted and sent as "png".
        const std::string format = base::ascii_lowered(f->get_ref<const std::string&>());
        constexpr std::string_view kFormats[] = {"png", "jpg", "jpeg", "svg", "webp", "pdf", "fig"};
        if (std::find(std::begin(kFormats), std::end(kFormats), format) == std::end(kFormats))
            return failure(fmt::format("unknown format `{}` (png|jpg|svg|webp|pdf|fig)", format));
        params["format"] = format;
    }
    auto scale = optional_number_arg(args, "scale");
    if (!scale) return failure(std::move(scale.error()));
    if (*scale) {
        // Written as a negated comparison so that a NaN, which compares false with everything,
        // would be refused along with zero and negatives.
        if (!(**scale > 0)) return failure("`scale` must be positive");
        params["scale"] = json::json_f64(**scale);
    }
    auto size = optional_string_arg(args, "size");
    if (!size) return failure(std::move(size.error()));
    if (*size) params["size"] = **size;
    // These options are forwarded as given, with no type check here; one that is absent is left
    // out of the parameters.
    for (std::string_view key :
         {"bleed", "cropMarks", "bleedMarks", "cmyk", "contentsOnly", "includeBoundingBox", "svgOutlineText",
          "svgIdAttribute", "svgSimplifyStroke"})
        if (const Json* v = present_arg(args, key)) params[std::string(key)] = *v;
    auto path = optional_string_arg(args, "path");
    if (!path) return failure(std::move(path.error()));

    if (*path) {
        params["path"] = **path;
        auto written = engine_execute(backend, "file.export", params);
        if (!written) return failure(std::move(written.error()));
        return json_result(*written);
    }
    auto file = backend.export_file(params);
    if (!file) return failure(std::move(file.error()));
    const Json& result = file->result;
    // The format is read from the result, not from the request, because the caller may have named
    // none. If the result names none either, the data is handled as PNG.
    std::string format = "png";
    if (auto f = result.find("format"); f != result.end() && f->is_string()) format = f->get<std::string>();
    // Taken from the file's own size and not from the length of the data, which is longer than the
    // file when it is base64: 24 bytes take 32 characters.
    const auto n = json::json_uint(file->size);
    // Base64 from the editor goes into the reply as it came; only what is read here is decoded.
    const bool base64 = file->base64;
    if (format == "png") {
        // The size is in the first 24 bytes: 32 characters, no padding among them in a longer text.
        const std::string head =
            base64 ? base::base64_decode(std::string_view(file->data).substr(0, 32)).value_or(std::string())
                   : "";
        // Measured before the next statement moves the data away.
        const PngSize s = png_size(base64 ? std::string_view(head) : std::string_view(file->data));
        return image_result(std::move(file->data), "image/png",
                            Json{{"bytes", n},
                                 {"format", "png"},
                                 {"height", json::json_uint(s.height)},
                                 {"width", json::json_uint(s.width)}},
                            base64);
    }
    // Both spellings are reported back as "jpg".
    if (format == "jpg" || format == "jpeg")
        return image_result(std::move(file->data), "image/jpeg", Json{{"bytes", n}, {"format", "jpg"}},
                            base64);
    if (format == "webp")
        return image_result(std::move(file->data), "image/webp", Json{{"bytes", n}, {"format", "webp"}},
                            base64);
    // SVG goes back as text and not as an image, with invalid UTF-8 replaced so that it can stand
    // in a JSON string.
    if (format == "svg")
        return text_result(lossy_utf8(base64 ? *base::base64_decode(file->data) : file->data));
    // The warnings stay inside `file->result`, which is untouched when the data is moved into the
    // shared string, so a pointer to them is good for the call.
    const auto w = result.find("warnings");
    return encoded_file_result(
        EncodedFile{std::make_shared<const std::string>(std::move(file->data)), base64}, file->size, format,
        w != result.end() ? &*w : nullptr);
}

// Either captures a window as it is on screen or renders layers. Rendering estimates a scale from
// the layers' bounds first, then corrects it by the size of the PNG that comes out, so that the
// picture fits `maxSize`.
ToolOutcome screenshot_tool(ControlBackend& backend, const Json& args) {
    // When the backend cannot capture windows, `window` is ignored and the layers are rendered
    // instead.
    if (const Json* window = present_arg(args, "window"); window && backend.can_capture_window()) {
        Outcome<std::string> png = failure("");
        // Cleared when `window` is neither a non-negative integer nor true. False, a string or -1
        // therefore falls through to the layer render and gives no error.
        bool capture = true;
        if (window->is_number_unsigned()) {
            png = backend.capture_window(window->get<std::uint64_t>());
        } else if (window->is_number_integer() && window->get<std::int64_t>() >= 0) {
            png = backend.capture_window(static_cast<std::uint64_t>(window->get<std::int64_t>()));
        } else if (window->is_boolean() && window->get<bool>()) {
            png = backend.capture_front_window();
        } else {
            capture = false;
        }
        if (capture) {
            if (!png) return failure(std::move(png.error()));
            const PngSize s = png_size(*png);
            return image_result(std::move(*png), "image/png",
                                Json{{"height", json::json_uint(s.height)},
                                     {"source", "window"},
                                     {"width", json::json_uint(s.width)}});
        }
    }
    auto max_size = optional_number_arg(args, "maxSize");
    if (!max_size) return failure(std::move(max_size.error()));
    auto requested = optional_number_arg(args, "scale");
    if (!requested) return failure(std::move(requested.error()));
    double scale = requested->value_or(1);
    if (!(scale > 0)) return failure("`scale` must be positive");
    auto ids = read_layer_ids(args);
    if (!ids) return failure(std::move(ids.error()));
    std::vector<std::uint64_t> render_list = *ids ? **ids : std::vector<std::uint64_t>();
    // Two lists are kept because an empty render list means the whole page. The page's layers are
    // looked up for measuring alone, and the renderer still gets the empty list.
    std::vector<std::uint64_t> measure_list = render_list;
    if (measure_list.empty()) {
        auto page = current_page_layer_ids(backend);
        if (!page) return failure(std::move(page.error()));
        measure_list = std::move(*page);
    }
    // Bounds the request on both sides: a `maxSize` of 5 becomes 16, and 20000 becomes 8192.
    const double limit = std::clamp(max_size->value_or(kDefaultMaxSize), 16.0, 8192.0);

    std::optional<geom::Rect> joined;
    for (std::size_t i = 0; i < measure_list.size() && i < kMaxMeasuredLayers; ++i) {
        auto node = fetch_layer(backend, measure_list[i]);
        // Measuring is only an estimate, so a layer that cannot be read or has incomplete bounds
        // is passed over without failing the screenshot.
        if (!node || !node->is_object()) continue;
        auto bounds = node->find("absoluteBounds");
        if (bounds == node->end() || !bounds->is_object()) continue;
        auto x = number_member(*bounds, "x"), y = number_member(*bounds, "y");
        auto w = number_member(*bounds, "width"), h = number_member(*bounds, "height");
        if (!x || !y || !w || !h) continue;
        // The rectangle takes edges, not a size: x 10 with width 30 gives a right edge of 40.
        const geom::Rect box{*x, *y, *x + *w, *y + *h};
        joined = joined ? joined->union_with(box) : box;
    }
    // With nothing measured the requested scale is used as it is, and the loop after the first
    // render does the fitting.
    if (joined) {
        const double extent = std::max(joined->width(), joined->height());
        // Only ever lowers the scale. An extent of 4000 with a limit of 1600 turns 1 into 0.4,
        // while an extent of 800 would allow 2 and so leaves 1. The tiny floor avoids a division
        // by zero for layers with no size.
        scale = std::min(scale, limit / std::max(extent, 0.000001));
    }

    auto png = backend.render_layers(render_list, scale);
    if (!png) return failure(std::move(png.error()));
    PngSize s = png_size(*png);
    // Shrinks by the overshoot and renders again: 2000 pixels against a limit of 1600 turns 0.4
    // into 0.32. After the last permitted render the picture is returned whatever its size. An
    // unreadable header measures 0 and ends the loop at once.
    for (int renders = 1; std::max(s.width, s.height) > limit && renders < kMaxRenders; ++renders) {
        scale *= limit / std::max(s.width, s.height);
        png = backend.render_layers(render_list, scale);
        if (!png) return failure(std::move(png.error()));
        s = png_size(*png);
    }
    // `scale` is the one finally used, which may be below the one requested, so a client can map
    // pixels back to page units.
    return image_result(std::move(*png), "image/png",
                        Json{{"height", json::json_uint(s.height)},
                             {"ids", id_array(render_list)},
                             {"scale", json::json_f64(scale)},
                             {"source", render_list.empty() ? "page" : "layers"},
                             {"width", json::json_uint(s.width)}});
}

}  // namespace brendosta::mcp
