/*
 * Computes what the Export section shows and sends, and runs the preview's cycle of rendering and
 * uploading. build_export_section reads the selection into a model, from which the plus and export
 * buttons get their command or dialog steps. For the preview, export_preview_frame collects a
 * finished job, asks export_preview_decision whether another render is due and starts at most one
 * on the pool; export_preview_texture then gives the image to draw. ExportPreviewState carries
 * this between frames and keeps the render last started apart from the image shown, since the two
 * differ while a job runs.
 */
#include "ui/panels/export/export_section.h"

#include <algorithm>
#include <cmath>
#include <set>

#include "engine/cmd/file/export_plan.h"
#include "render/codecs/raster_export.h"
#include "render/render.h"
#include "ui/canvas/render_worker.h"
#include "ui/panels/document_values.h"
#include "ui/panels/export/export_options.h"
#include "ui/panels/section/section_status.h"
#include "ui/widgets/translate.h"

namespace brendosta::ui {

using json::Json;

ExportSectionModel build_export_section(const model::Document& doc, std::span<const NodeId> ids) {
    ExportSectionModel m;
    m.ids.assign(ids.begin(), ids.end());
    const std::optional<std::vector<model::ExportSetting>> shared = common_exports(doc, ids);
    // A single layer is never mixed, even when common_exports returns nothing for it.
    m.mixed = ids.size() >= 2 && !shared;
    if (shared) m.rows = *shared;
    m.dimmed = m.rows.empty();
    m.plus_tooltip = m.mixed ? tr_owned("Replace mixed export settings") : tr_owned("Add export setting");

    const std::vector<engine::ExportItem> items = engine::plan_layer_exports(doc, m.ids);
    m.has_items = !items.empty();
    // Leaves the preview layer and the button label empty, so callers must check has_items before
    // using them.
    if (!m.has_items) return m;
    m.preview_layer = items.front().id;
    // One layer can yield several items, for instance at 1x and 2x. The set counts it once, so the
    // button still shows its name rather than a number of layers.
    std::set<NodeId> layers;
    for (const engine::ExportItem& item : items)
        layers.insert(item.id);
    // Null for several layers, and also when the one layer is not found; both cases take the
    // counted label.
    const model::Node* only = layers.size() == 1 ? doc.nodes.find(*layers.begin()) : nullptr;
    m.button_label = only != nullptr ? tr_format("Export {name}", {{"name", only->name}})
                                     : tr_plural("Export {n} layer", "Export {n} layers", layers.size());
    return m;
}

// Each field is written out, so the replacement stays the same if the defaults of the structs
// change.
model::ExportSetting mixed_replacement_setting() {
    model::ExportSetting s;
    s.size = model::ExportScale{1};
    s.suffix.clear();
    s.format = model::ExportFormat::png;
    s.print = model::PrintSettings{};
    s.contentsOnly = true;
    s.includeBoundingBox = false;
    s.svgOutlineText = true;
    s.svgIdAttribute = false;
    s.svgSimplifyStroke = true;
    return s;
}

Command export_plus_command(const ExportSectionModel& m) {
    if (!m.mixed) return Command{"export.add", Json{{"ids", ids_json(m.ids)}}};
    // The array holds the complete new list: the differing lists are replaced by this one setting,
    // not extended.
    Json props = one_prop("exports", Json::array({export_setting_to_json(mixed_replacement_setting())}));
    return Command{"node.set", Json{{"ids", ids_json(m.ids)}, {"props", std::move(props)}}};
}

std::vector<UiStep> export_button_steps(const model::Document& doc, const ExportSectionModel& m) {
    return export_nodes_steps(doc, m.ids, false);
}

json::Json export_with_setting_params(std::span<const NodeId> ids, const model::ExportSetting& setting) {
    Json params = export_setting_to_json(setting);
    // The erasures and assignments below need an object to work on.
    if (!params.is_object()) params = Json::object();
    // The nested print object goes for every format; a PDF gets its print values back below as
    // separate keys.
    params.erase("print");
    params.erase("suffix");
    // Every flag as the setting has it: the document form leaves defaults out, and the export's own
    // defaults need not be the setting's.
    for (const OptionBox& box : kExportOptionBoxes)
        params[std::string(box.key)] = export_option_value(setting, box.key);
    if (setting.format == model::ExportFormat::pdf) {
        const Json keys = print_options_to_json(setting.print);
        for (const auto& [key, value] : keys.items())
            params[key] = value;
    }
    // Written last, so no key taken from the setting can stand in for the layers.
    params["ids"] = ids_json(ids);
    return params;
}

std::vector<UiStep> export_with_setting_steps(std::span<const NodeId> ids,
                                              const model::ExportSetting& setting,
                                              std::string_view default_name) {
    FileDialog d;
    d.kind = FileDialog::Kind::save;
    d.title = tr("Export");
    d.extensions = {std::string(model::kExportFormatNames[static_cast<std::size_t>(setting.format)])};
    d.suggested_name = std::string(default_name);
    d.then = Command{"file.export", export_with_setting_params(ids, setting)};
    return {d};
}

// With a render at 10.0 s, a new revision at 10.1 s keeps the old image and asks for a repaint in
// 0.2 s, while at 10.4 s it renders. Without that repaint request the last change of a burst could
// stay undrawn until something else caused a frame.
PreviewDecision export_preview_decision(const std::optional<ExportPreviewRecord>& cached, NodeId layer,
                                        std::uint64_t revision, double now) {
    if (!cached || cached->layer != layer) return {};
    // Tested before the clock, so an unchanged document is not rendered again however old the
    // image is.
    if (cached->revision == revision) return {PreviewChoice::reuse, 0};
    const double since = now - cached->rendered_at;
    // A clock that went back counts as a render just now.
    if (since < kPreviewInterval)
        return {PreviewChoice::reuse_and_repaint, kPreviewInterval - std::max(since, 0.0)};
    return {};
}

std::optional<PreviewPixels> export_preview_pixels(const model::Document& doc, NodeId layer, float side) {
    const std::optional<geom::Rect> bounds = render::node_bounds_with_effects(doc, layer);
    // Written as a negated comparison so that a NaN side is turned down too.
    if (!bounds || !(side >= 1)) return std::nullopt;
    const double longest = std::max(bounds->width(), bounds->height());
    if (!(longest > 0) || !std::isfinite(longest)) return std::nullopt;
    // For a side of 168, a layer 400 units long gets scale 0.42. One of 24 units would get 7, is
    // held to 4 and comes out 96 pixels long.
    const double scale = std::min(static_cast<double>(side) / longest, 4.0);
    const std::optional<render::Pixmap> pixmap = render::render_node_image(doc, layer, scale);
    if (!pixmap || pixmap->width == 0 || pixmap->height == 0) return std::nullopt;
    const std::vector<std::uint8_t> straight = render::unpremultiply_pixels(*pixmap);
    ColorImage image = color_image_from_rgba8(pixmap->width, pixmap->height, straight, doc.color_profile);
    // An upload reads width × height × 4 bytes, so a buffer of another length must not get
    // through. The cast makes the product wider than 32 bits before it can wrap.
    if (image.rgba.size() != static_cast<std::size_t>(image.width) * image.height * 4 || image.rgba.empty())
        return std::nullopt;
    return PreviewPixels{image.width, image.height, std::move(image.rgba)};
}

ExportPreviewFrame export_preview_frame(ExportPreviewState& s, const model::Document& doc,
                                        ExportPreviewTarget target, std::uint64_t revision, float side,
                                        double now, const PreviewUpload& upload,
                                        const PreviewRenderer& render) {
    ExportPreviewFrame out;
    // Collected before the timing is read, so the slot is free and a render that is due can start
    // in this same frame.
    if (s.running && s.running->job->done()) {
        // The outer optional is whether the job gave a result, the inner one whether the renderer
        // produced an image.
        std::optional<std::optional<PreviewPixels>> result = s.running->job->take();
        // The revision is not compared: an image of the right layer that is already one edit
        // behind is still shown until the next render replaces it.
        if (s.running->target == target) {
            s.shown = target;
            s.shown_revision = s.running->revision;
            // The old image goes before the new one is known to be good, so after a failed render
            // the target shows nothing rather than an outdated picture.
            s.texture.reset();
            s.texture_width = s.texture_height = 0;
            const bool whole =
                result && *result && !(*result)->rgba.empty() &&
                (*result)->rgba.size() == std::size_t{(*result)->width} * (*result)->height * 4;
            // An empty upload function is allowed and leaves the target without a texture.
            if (whole && upload) {
                s.texture = upload(**result);
                if (s.texture) {
                    s.texture_width = (*result)->width;
                    s.texture_height = (*result)->height;
                }
            }
            out.uploaded = true;
        } else {
            out.dropped = true;
        }
        s.running.reset();
    }
    // The timing's record counts only for the same tab: layer ids of another document are other layers.
    const std::optional<ExportPreviewRecord> record =
        s.record_target == target ? s.record : std::optional<ExportPreviewRecord>{};
    const PreviewDecision d = export_preview_decision(record, target.layer, revision, now);
    if (d.choice == PreviewChoice::reuse_and_repaint) out.repaint_after = d.repaint_after;
    // Returning before the record is written keeps a blocked render due, so a later frame starts
    // it once the running one has been collected.
    if (d.choice != PreviewChoice::render || s.running) return out;
    s.record_target = target;
    // Stamped at the start, so the interval runs from start to start, however long the render
    // takes. A failed render also counts: the same revision is not tried again while this record
    // stands.
    s.record = ExportPreviewRecord{target.layer, revision, now};
    // The worker keeps its own snapshot: copying a document shares its records.
    auto job = PoolJob<std::optional<PreviewPixels>>::start([doc, layer = target.layer, side, render] {
        // Runs on a pool thread, so everything it uses is captured by value and the preview state
        // is not among it.
        return render ? render(doc, layer, side) : std::nullopt;
    });
    s.running = ExportPreviewState::Running{target, revision, std::move(job)};
    out.started = true;
    return out;
}

const std::shared_ptr<void>* export_preview_texture(const ExportPreviewState& s, ExportPreviewTarget target) {
    // The pointer leads into `s` and holds only until the state's texture changes or the state
    // goes away.
    return s.shown == target && s.texture ? &s.texture : nullptr;
}

float export_preview_scale(float frame_width, float frame_height, float texture_width, float texture_height,
                           float ppp) {
    const float w = std::max(texture_width, 1.0f), h = std::max(texture_height, 1.0f);
    // A 600 × 300 texture in a 316 × 168 frame at 1 pixel per point gives min(0.5, 0.507, 1) =
    // 0.5. A frame under 16 points makes a term negative, which the last line raises to 0. Holding
    // `ppp` to at least 0.5 limits the scale to 2.
    const float scale = std::min({(frame_width - 16) / w, (frame_height - 16) / h, 1 / std::max(ppp, 0.5f)});
    return std::isfinite(scale) ? std::max(scale, 0.0f) : 0.0f;
}

}  // namespace brendosta::ui
