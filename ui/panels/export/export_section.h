#pragma once
// The Export section of the design panel, as values: the settings every selected layer shares (one row
// each), whether they differ, the header's action, the export button's label and the layer the preview
// shows; what the plus button and the export button send; the save dialog of one setting; and when the
// preview renders again. The drawing lives in export_section_draw.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "model/document.h"
#include "model/export_settings.h"
#include "ui/files/pool_job.h"
#include "ui/panels/ui_step.h"

namespace brendosta::ui {

using model::NodeId;

inline constexpr float kExportRowHeight = 32;
inline constexpr float kPrintRowHeight = 26;
inline constexpr float kPreviewToggleHeight = 28;
inline constexpr float kPreviewStripHeight = 168;
inline constexpr double kPreviewInterval = 0.3;

struct ExportSectionModel {
    std::vector<NodeId> ids;
    std::vector<model::ExportSetting> rows;  // shared by every existing layer, in list order
    bool mixed = false;                      // two or more layers whose lists differ
    bool dimmed = false;                     // no rows
    std::string plus_tooltip;
    bool has_items = false;               // something to export: the preview row and the button show
    std::optional<NodeId> preview_layer;  // the first item's layer
    std::string button_label;
};
ExportSectionModel build_export_section(const model::Document& doc, std::span<const NodeId> ids);

// What replaces differing lists: 1x PNG, contents only, outlined text and simplified strokes.
model::ExportSetting mixed_replacement_setting();
// Not mixed: export.add, the engine's own default; mixed: one node.set replacing every list.
Command export_plus_command(const ExportSectionModel& m);
// The export button: one item through a save dialog, several through a folder dialog.
std::vector<UiStep> export_button_steps(const model::Document& doc, const ExportSectionModel& m);

// The save dialog of exporting the layers with one setting; its answer runs file.export with the
// setting (no print, no suffix), a PDF's print keys at the top level, the ids and the path.
json::Json export_with_setting_params(std::span<const NodeId> ids, const model::ExportSetting& setting);
std::vector<UiStep> export_with_setting_steps(std::span<const NodeId> ids,
                                              const model::ExportSetting& setting,
                                              std::string_view default_name);

// The preview's one cached render.
struct ExportPreviewRecord {
    NodeId layer = 0;
    std::uint64_t revision = 0;
    double rendered_at = 0;
};
enum class PreviewChoice : std::uint8_t { reuse, reuse_and_repaint, render };
struct PreviewDecision {
    PreviewChoice choice = PreviewChoice::render;
    double repaint_after = 0;  // seconds, for reuse_and_repaint
    bool operator==(const PreviewDecision&) const = default;
};
// The same layer and revision reuse; a newer revision within 0.3 s of the last render reuses and asks
// for a repaint when the 0.3 s are up; anything else renders.
PreviewDecision export_preview_decision(const std::optional<ExportPreviewRecord>& cached, NodeId layer,
                                        std::uint64_t revision, double now);
// The layer rendered `side` pixels across its larger side (never above 4 pixels a unit), as straight
// sRGB bytes; none when it paints nothing or the byte count is not w × h × 4.
struct PreviewPixels {
    std::uint32_t width = 0, height = 0;
    std::vector<std::uint8_t> rgba;
};
std::optional<PreviewPixels> export_preview_pixels(const model::Document& doc, NodeId layer, float side);
// The preview between frames, kept in the toolkit's memory under "export_preview_tex": the last render
// started (what the timing above reads), the one render running on the render pool, and the image shown
// with what it shows. The UI thread only uploads: pixels are made on the pool.
struct ExportPreviewTarget {
    std::uint64_t tab = 0;  // the document tab's id
    NodeId layer = 0;
    bool operator==(const ExportPreviewTarget&) const = default;
};
struct ExportPreviewState {
    struct Running {
        ExportPreviewTarget target;
        std::uint64_t revision = 0;
        std::shared_ptr<PoolJob<std::optional<PreviewPixels>>> job;
    };
    std::optional<ExportPreviewTarget> record_target;
    std::optional<ExportPreviewRecord> record;
    std::optional<Running> running;
    std::optional<ExportPreviewTarget> shown;  // what the texture shows (none shown yet)
    std::uint64_t shown_revision = 0;
    std::shared_ptr<void> texture;  // none: the render failed or the upload did
    std::uint32_t texture_width = 0, texture_height = 0;
};
using PreviewRenderer =
    std::function<std::optional<PreviewPixels>(const model::Document&, NodeId layer, float side)>;
using PreviewUpload = std::function<std::shared_ptr<void>(const PreviewPixels&)>;
struct ExportPreviewFrame {
    bool started = false;   // a render went to the pool
    bool uploaded = false;  // a finished render became the shown image (or its failure the empty one)
    bool dropped = false;   // a finished render of a layer or tab no longer previewed
    std::optional<double> repaint_after;
};
// One frame of the preview of `target` at `revision`: the pool's finished render is taken first (kept when
// it is of the target, dropped otherwise), then a render of the document starts when the timing says so
// and none is running; one that is due while another runs starts on the frame after that one finishes.
ExportPreviewFrame export_preview_frame(ExportPreviewState& s, const model::Document& doc,
                                        ExportPreviewTarget target, std::uint64_t revision, float side,
                                        double now, const PreviewUpload& upload,
                                        const PreviewRenderer& render = export_preview_pixels);
// The image to draw for the target: none while only another layer's is held.
const std::shared_ptr<void>* export_preview_texture(const ExportPreviewState& s, ExportPreviewTarget target);

// The drawn scale of a w × h texture in the frame: fits inside 8 points of margin, never more than one
// texture pixel per screen pixel, never below 0.
float export_preview_scale(float frame_width, float frame_height, float texture_width, float texture_height,
                           float ppp);

}  // namespace brendosta::ui
