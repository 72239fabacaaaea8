/*
 * Prepares the comparison of a frame with its stored ready-for-dev copy: a change report, a
 * rendered image with layer boxes for each side, list rows and texts. refresh_dev_compare controls
 * the life of the result, dropping it when the frame is gone and recomputing it through
 * compute_dev_comparison when the document snapshot has changed. The layout functions only
 * calculate from their arguments, so they can be called in any order. apply_dev_compare_action
 * turns an action code back into commands on the app.
 */
#include "ui/panels/dev/dev_compare.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/dev/compare_inputs.h"
#include "engine/reports/dev_compare.h"
#include "model/node_geometry.h"
#include "render/codecs/raster_export.h"
#include "render/render.h"
#include "ui/canvas/render_worker.h"
#include "ui/state/app_state.h"
#include "ui/widgets/translate.h"

namespace brendosta::ui {

using engine::LayerChangeKind;

void open_dev_compare(DevModeState& dev, engine::NodeId frame) {
    // A fresh state also discards the cached result of a frame compared earlier, so the next
    // refresh computes a new one.
    dev.compare = DevCompareState{};
    dev.compare->frame = frame;
}

// Gives null when the frame has no usable bounds or can't be rendered, so users of a DevComparison
// must expect either side to be missing.
std::shared_ptr<const CompareSide> compare_snapshot(const model::Document& doc, engine::NodeId frame,
                                                    const engine::CompareReport& report, bool before) {
    const std::optional<geom::Rect> bounds = model::node_render_bounds(doc, frame);
    if (!bounds) return nullptr;
    const double longest = std::max(bounds->width(), bounds->height());
    // Written as a negation so that NaN is refused along with zero and negative sizes.
    if (!(longest > 0) || !std::isfinite(longest)) return nullptr;
    // The longest side is fitted to kCompareSideMaxPixels, but a small frame is enlarged at most 4
    // times. The cap takes effect once the longest side is below a quarter of that limit.
    const double scale = std::min(kCompareSideMaxPixels / longest, 4.0);
    const model::NodeId ids[1] = {frame};
    const std::optional<render::Pixmap> pixmap = render::render_region(doc, ids, *bounds, scale);
    if (!pixmap || pixmap->width == 0 || pixmap->height == 0) return nullptr;
    auto side = std::make_shared<CompareSide>();
    // The renderer's pixels are premultiplied, so the alpha is divided out before the colour
    // conversion.
    const std::vector<std::uint8_t> straight = render::unpremultiply_pixels(*pixmap);
    ColorImage image = color_image_from_rgba8(pixmap->width, pixmap->height, straight, doc.color_profile);
    side->image = DevImage{image.width, image.height, std::move(image.rgba)};
    side->bounds = *bounds;
    for (const engine::LayerChange& c : report.changes) {
        // A changed layer gets a box on both sides, a removed one only on the earlier side and an
        // added one only on the current side.
        const bool here =
            c.change == LayerChangeKind::changed ||
            (before ? c.change == LayerChangeKind::removed : c.change == LayerChangeKind::added);
        if (!here || !doc.nodes.find(c.id)) continue;
        if (auto r = model::node_page_bounds(doc, c.id)) side->boxes.push_back({c.id, c.change, *r});
    }
    return side;
}

std::vector<ReviewLayerChange> dev_change_rows(const engine::CompareReport& report) {
    std::vector<ReviewLayerChange> rows;
    rows.reserve(report.changes.size());
    for (const engine::LayerChange& c : report.changes) {
        ReviewLayerChange& r = rows.emplace_back();
        r.name = c.name;
        r.id = c.id;
        // The depth is capped before narrowing; a plain cast would wrap 4294967296 to 0 and put a
        // very deep layer at the root.
        r.depth = static_cast<std::uint32_t>(
            std::min<std::uint64_t>(c.depth, std::numeric_limits<std::uint32_t>::max()));
        r.change = c.change == LayerChangeKind::added     ? ReviewChange::added
                   : c.change == LayerChangeKind::removed ? ReviewChange::removed
                                                          : ReviewChange::changed;
        r.layers = c.layers;
        r.properties.reserve(c.properties.size());
        for (const engine::PropertyChange& p : c.properties)
            r.properties.push_back(p.text);
    }
    return rows;
}

std::shared_ptr<const DevComparison> compute_dev_comparison(const engine::Snapshot& document,
                                                            engine::NodeId frame) {
    auto out = std::make_shared<DevComparison>();
    // The snapshot is stored even when it is null, since refresh_dev_compare compares it to decide
    // whether the result is stale.
    out->document = document;
    if (!document) return out;
    out->report = engine::compare_with_dev_snapshot(*document, frame);
    // The earlier side stays null unless a differing stored copy exists. Both sides use the same
    // report, so their boxes and the rows agree.
    if (std::optional<model::Document> was = engine::dev_snapshot_if_changed(*document, frame))
        out->before = compare_snapshot(*was, frame, out->report, true);
    out->now = compare_snapshot(*document, frame, out->report, false);
    out->rows = dev_change_rows(out->report);
    return out;
}

const DevComparison* refresh_dev_compare(AppState& app) {
    DevModeState& dev = app.dev;
    if (!dev.compare) return nullptr;
    const engine::DocumentTab* tab = active_tab(app);
    // Closing the tab, switching to a document without the frame or deleting the frame ends the
    // comparison here, before anything uses the old id.
    if (!tab || !tab->document || !tab->document->nodes.find(dev.compare->frame)) {
        dev.compare.reset();
        return nullptr;
    }
    // Rendering both sides is costly, so calls with the same snapshot reuse the cached result.
    if (!dev.compare->cached || dev.compare->cached->document != tab->document) {
        dev.compare->cached = compute_dev_comparison(tab->document, dev.compare->frame);
        ++dev.work.compare;
    }
    // The cache owns the result. A caller shouldn't keep the pointer past a later refresh or a
    // reset of the comparison.
    return dev.compare->cached.get();
}

// Only the size matters, so the origin is 0. A screen of 1000 by 800 gives 936 by 700, and the
// lower limits hold even when the screen is smaller than they are.
ui_support::Rect dev_compare_window_size(float screen_width, float screen_height) {
    return {0, 0, std::clamp(screen_width - 64, 560.0f, 1120.0f),
            std::clamp(screen_height - 96, 320.0f, 700.0f)};
}

std::string dev_change_summary(const engine::CompareReport& report) {
    // This has to come before the test for an empty list, or a report with no stored copy would
    // claim that nothing changed.
    if (!report.snapshot) return tr_owned("Changes unknown");
    if (report.changes.empty()) return tr_owned("No changes");
    std::string parts;
    auto add = [&](std::uint64_t n, std::string text) {
        if (n == 0) return;
        if (!parts.empty()) parts += ", ";
        parts += text;
    };
    add(report.modified, tr_plural("{n} changed", "{n} changed", report.modified));
    add(report.added, tr_plural("{n} added", "{n} added", report.added));
    add(report.removed, tr_plural("{n} removed", "{n} removed", report.removed));
    // With three entries, of which modified is 2 and added is 1, the text reads "3 layers · 2
    // changed, 1 added". Counts of zero are left out of the parts.
    const std::string head = tr_plural("{n} layer · {parts}", "{n} layers · {parts}", report.changes.size());
    return format_placeholders(head, {{"parts", parts}});
}

std::string dev_change_row_label(std::string_view name, std::uint64_t layers) {
    if (layers < 2) return std::string(name);
    return format_placeholders(tr("{name} ({layers} layers)"),
                               {{"name", std::string(name)}, {"layers", std::to_string(layers)}});
}

float dev_change_row_indent(std::uint64_t depth) {
    // Depth 0 gives 16 and depth 3 gives 46; from depth 6 on it stays at 76, so deep layers keep
    // room for their names.
    return 16 + 10 * static_cast<float>(std::min<std::uint64_t>(depth, 6));
}

std::optional<std::string_view> dev_compare_message(const engine::CompareReport& report) {
    // With a stored copy there is nothing to explain. Without one, the changed flag separates an
    // unknown starting point from no change at all.
    if (report.snapshot) return std::nullopt;
    if (report.changed)
        return tr(
            "What this changed from isn't known: it changed before Pelto kept a copy of ready-for-dev "
            "frames. Resolve the change (or mark it ready again) to compare from now on.");
    return tr("Nothing changed since this was marked ready for dev.");
}

namespace {

float clamp_scale(float s) {
    // NaN would pass through std::clamp unchanged, so values that aren't finite are replaced by
    // the smallest scale first.
    return std::isfinite(s) ? std::clamp(s, 0.001f, 2.0f) : 0.001f;
}
float side_w(const CompareSide& s) {
    // The tiny lower limit, here and in side_h, keeps the divisions in compare_view_layout from
    // dividing by zero.
    return std::max(static_cast<float>(s.bounds.width()), 0.000001f);
}
float side_h(const CompareSide& s) {
    return std::max(static_cast<float>(s.bounds.height()), 0.000001f);
}

}  // namespace

ComparePlacement compare_view_layout(ui_support::Rect rect, const CompareSide& left, const CompareSide& right,
                                     CompareMode mode) {
    ComparePlacement p;
    p.area = {rect.x0 + 24, rect.y0 + 42, rect.x1 - 24, rect.y1 - 20};
    const float aw = std::max(p.area.x1 - p.area.x0, 0.0f), ah = std::max(p.area.y1 - p.area.y0, 0.0f);
    if (mode == CompareMode::side_by_side) {
        // Each side is fitted to its own half, so their scales can differ. An area 800 by 500
        // gives halves of 388, and a frame of 776 by 500 is then drawn at 0.5, centred vertically.
        const float half = std::max((aw - 24) / 2, 0.0f);
        auto place = [&](const CompareSide& s, float x0, ui_support::Point& at, float& scale) {
            scale = clamp_scale(std::min(half / side_w(s), ah / side_h(s)));
            at = {x0 + (half - side_w(s) * scale) / 2, p.area.y0 + (ah - side_h(s) * scale) / 2};
        };
        place(left, p.area.x0, p.left_at, p.left_scale);
        place(right, p.area.x0 + half + 24, p.right_at, p.right_scale);
        return p;
    }
    // Overlaid sides share one scale and one top left corner so that they line up. Frames of 400
    // by 300 and 500 by 200 in an area of 800 by 500 need a box of 500 by 300, which gives a scale
    // of 1.6. Only this mode sets the box.
    const float bw = std::max(side_w(left), side_w(right)), bh = std::max(side_h(left), side_h(right));
    const float scale = clamp_scale(std::min(aw / bw, ah / bh));
    const float x0 = p.area.x0 + (aw - bw * scale) / 2, y0 = p.area.y0 + (ah - bh * scale) / 2;
    p.box = {x0, y0, x0 + bw * scale, y0 + bh * scale};
    p.left_at = p.right_at = {x0, y0};
    p.left_scale = p.right_scale = scale;
    return p;
}

float compare_split_at(const ui_support::Rect& box, float x) {
    // The result is a fraction of the box's width: x = 150 in a box from 100 to 300 gives 0.25.
    // Positions outside the box end at 0 or 1, and one that isn't finite gives the middle.
    const float s = (x - box.x0) / std::max(box.x1 - box.x0, 1.0f);
    return std::isfinite(s) ? std::clamp(s, 0.0f, 1.0f) : 0.5f;
}

bool apply_dev_compare_action(AppState& app, engine::NodeId frame, const DevCompareAction& action) {
    switch (action.code) {
        case 0:
            (void)run_ui_command(app, "select.set",
                                 json::Json{{"ids", ids_json(std::span(&action.value, 1))}});
            return true;
        case 1: {
            const engine::NodeId ids[1] = {frame};
            // If the command fails, the result is true and no status appears. Only a resolved
            // change is announced and returns false.
            if (!run_ui_command(app, "dev.resolveChange", json::Json{{"ids", ids_json(ids)}})) return true;
            set_status(app, tr("Change resolved"));
            return false;
        }
        case 2:
            return false;
        default:
            return true;
    }
}

float review_property_indent(std::uint32_t depth) {
    // The depth is unsigned, so 0 is handled before subtracting, which would otherwise wrap.
    // Depths 0 and 1 both give 16, depth 4 gives 46, and 7 or more gives 76.
    const std::uint32_t steps = std::min<std::uint32_t>(depth > 0 ? depth - 1 : 0, 6);
    return static_cast<float>(steps) * 10 + 16;
}

float review_property_wrap(float available, float indent) {
    // A width of 300 with an indent of 16 leaves 256 for the text. The minimum of 40 keeps the
    // wrap width positive in a very narrow panel.
    return std::max(available - indent - 28, 40.0f);
}

}  // namespace brendosta::ui
