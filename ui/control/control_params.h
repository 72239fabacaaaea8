#pragma once
// Small steps the control methods share: pointer events made from request parameters and fed to the
// engine, and the top-level layer a changed layer belongs to in a branch review.

#include <optional>
#include <string>

#include "engine/session.h"
#include "json/value.h"
#include "model/document.h"
#include "render/pixmap.h"
#include "ui/state/app_state.h"

namespace brendosta::ui {

// The walk up from a layer stops here: a longer chain is a damaged tree.
inline constexpr int kMaxAncestorSteps = 10000;

// `shift`, `alt`, `cmd`, `ctrl` true only when JSON true; `pressure` a finite number clamped to 0..1.
engine::CanvasPointerEvent pointer_event_from_params(engine::CanvasPointerEventKind phase, double x, double y,
                                                     double scale, const json::Json& params);
// None, or the engine's error text.
std::optional<std::string> feed_pointer_event(engine::Session& session,
                                              const engine::CanvasPointerEvent& event);

// The colour picker's target from a `colorPicker` object: `fills` false picks the strokes (true otherwise),
// `index` a non-negative integer capped at 1000 (0 otherwise), the layers those selected now.
LayerPaintTarget color_picker_target_from_params(const json::Json& picker, const engine::Session& session);

// A layer's preview for the branch review: its painted area on the page and its image, at most this many
// pixels on the longer side.
inline constexpr double kNodePreviewSide = 1400;
struct NodePreview {
    geom::Rect area;
    render::Pixmap image;
};
// None when the layer is not in the document or paints nothing.
std::optional<NodePreview> node_preview(const model::Document& doc, model::NodeId id);

// The layer's preview in the main document and in the branch, side by side.
struct BranchPreviewPair {
    model::NodeId id = 0;
    std::optional<NodePreview> main, branch;
};
BranchPreviewPair branch_preview_pair(const model::Document& main, const model::Document& branch,
                                      model::NodeId id);

}  // namespace brendosta::ui
