#pragma once
// The overlay pass of the canvas: everything drawn over the rendered page each frame (pixel grid,
// hover and outline views, the selection box with its handles and size label, tool previews, guides
// and rulers). It only reads the session and draws through a Painter; the engine's tools leave the
// state it shows.

#include <array>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/session.h"
#include "render/outlines.h"
#include "ui-support/galley.h"
#include "ui-support/painter.h"
#include "ui-support/theme.h"
#include "ui-support/ui.h"
#include "ui-support/widget_memory.h"
#include "ui/canvas/canvas_points.h"
#include "ui/state/app_state.h"

namespace brendosta::ui {

inline constexpr ui_support::Colour kComponentPurple{0x97, 0x47, 0xFF, 255};
inline constexpr ui_support::Colour kSpacingPink{0xF2, 0x48, 0x8C, 255};
inline constexpr ui_support::Colour kPixelGridColour{0, 0, 0, 18};
inline constexpr ui_support::Colour kWhite{255, 255, 255, 255};
inline constexpr float kDash = 4;
inline constexpr float kDashGap = 3;

// What one frame of the overlay pass draws with.
struct OverlayContext {
    ui_support::Painter& painter;
    ui_support::GalleyCache* galleys = nullptr;  // none: texts are not drawn (and measure 0)
    float ppp = 1;
    const ui_support::ThemeTokens& tokens;
    ui_support::Colour accent = ui_support::kFocusGreen;
    ScreenRect canvas;
    double now = 0;                      // the input clock, seconds
    std::optional<ScreenPoint> pointer;  // over the window
};

using ScreenQuad = std::array<ScreenPoint, 4>;

// A frame title label drawn this frame, its corners in page space.
struct FrameLabelHit {
    engine::NodeId layer = 0;
    std::array<PagePoint, 4> corners;
};

// What the canvas hands a frame label to draw with.
struct FrameLabelColours {
    ui_support::Colour label;         // frames and instances, neither selected nor hovered
    ui_support::Colour section_text;  // a section's title
    ui_support::Colour section_fill;  // the pill behind it
    ui_support::Colour hidden_note;   // "Contents hidden" over a section that hides them
};
inline constexpr ui_support::Colour kSelectedSectionFill{0x00, 0x87, 0x5F, 255};

// The name of a frame, component, component set, instance or section, drawn above its top edge (a
// section's in a pill inside it) and turned with it; a frame only mirrored keeps it upright at its visual
// top-left. Names longer than the top edge end in an ellipsis. The label's box as four screen points
// (top-left, top-right, bottom-right, bottom-left before turning); none when the layer is missing.
std::optional<ScreenQuad> frame_label(OverlayContext& ctx, const AppState& app,
                                      ui_support::WidgetMemory& memory, const FrameLabelColours& colours,
                                      const model::Document& doc, engine::NodeId id, bool selected,
                                      bool hovered);

// Where the field of the frame label being renamed goes this frame: left at the label box's leftmost point
// on the screen, bottom at its lowest, 16 high, as wide as the name at 11 points plus 24 or as the box
// (80..480). None while no rename runs; none, ending the rename, when the label was not drawn this
// frame (scrolled out of view), there is no tab or the layer is gone.
std::optional<ui_support::Rect> frame_label_rename_rect(AppState& app, ui_support::GalleyCache& galleys,
                                                        float ppp);
// The rename field in `field` while a rename runs; a new name renames the layer through `object.rename`.
void frame_label_rename(AppState& app, ui_support::Ui& ui, ui_support::Rect field);

// Each channel (alpha too) of the premultiplied colour times f, rounded, at most 255: a translucent
// variant, handed back in the painter's straight form.
ui_support::Colour scaled_colour(ui_support::Colour c, double f);

// Rounded to two decimals (half away from zero); whole numbers without a point, others in their
// shortest decimal form.
std::string format_dimension(double value);

// A polyline drawn as dashes of 4 points with gaps of 3, the pattern running on across corners.
void dashed_polyline(ui_support::Painter& painter, std::span<const ScreenPoint> points, bool closed,
                     ui_support::Colour colour, float width);

// The text chip with its top at y and its left at x (or centred on x): text size + (8, 4), corner
// radius 3, "semibold" 11 points in white; #02DA96 is drawn #00875F.
ui_support::Rect draw_label_chip(OverlayContext& ctx, float x, float y, bool centred, std::string_view text,
                                 ui_support::Colour colour);
// The pink value chip centred on a point, "semibold" 10 points.
void draw_centered_chip(OverlayContext& ctx, ScreenPoint centre, std::string_view text);

// The layer's (0, 0)–(width, height) on the screen; none when the document lacks it.
std::optional<ScreenQuad> node_screen_quad(const AppState& app, const model::Document& doc, engine::NodeId id,
                                           ScreenPoint origin);
// Outlines one layer: the flattened outline of ellipses, polygons, stars, vectors and boolean
// operations, else its quad.
void draw_node_outline(OverlayContext& ctx, const AppState& app, const model::Document& doc,
                       engine::NodeId id, ui_support::Colour colour, float width);
// #9747FF for component sets and layers that are or lie in a main component or an instance.
// The outline of a layer the context menu offers among those under its point; none when the candidate is
// selected or contains a selected layer (walks at most 10001 layers up from each), or has no outline.
std::optional<render::OutlinePath> overlap_candidate_bounds(const model::Document& doc,
                                                            std::span<const model::NodeId> selected,
                                                            model::NodeId candidate);
ui_support::Colour component_tint(const model::Document& doc, engine::NodeId id, ui_support::Colour fallback);

// The size label of the selection box: "w × h", the length alone for one Line, and " · 1.5x" while a
// Scale drag runs.
std::string selection_size_label(const model::Document& doc, std::span<const engine::NodeId> selection,
                                 double width, double height, std::optional<double> scale_factor);
// 0 with a locked layer in the selection or with a measurement shown, 2 for one Line, 0 when the box's
// longer side is under 16 points on screen, else 4.
int selection_handle_count(const model::Document& doc, std::span<const engine::NodeId> selection,
                           double width, double height, double zoom, bool measuring,
                           bool check_locked = true);
// The box outline (with `outline`), white square handles on the first `handles` corners and the size
// label centred 9 points below the lowest corner; the label's rectangle when one was drawn.
std::optional<ui_support::Rect> draw_selection_box(OverlayContext& ctx, const ScreenQuad& quad,
                                                   ui_support::Colour colour, bool outline, int handles,
                                                   const std::optional<std::string>& label,
                                                   bool show_dimensions);
// The factor of the Scale drag in progress, if one runs.
std::optional<double> scale_drag_factor(const engine::Session& s);

// The dev status pill with its left at x, centred on y: "Ready for dev" (#087D4F), "Changed" once
// edited since (#A75B00), "Completed" (#6E6E73); none without a status.
std::optional<ui_support::Rect> dev_status_badge(OverlayContext& ctx, const model::Node& layer, float x,
                                                 float y);

// The edited vector network of the tab: segments, tangent handles and vertices with their hover and
// selection, and the box of the selected points; the box's label rectangle when one was drawn.
std::optional<ui_support::Rect> draw_vector_edit_overlay(OverlayContext& ctx, const AppState& app);

// The whole pass, in drawing order; the frame label hits (empty without an active tab). The memory keeps
// what the selection's overlay reads of the document between frames.
std::vector<FrameLabelHit> draw_canvas_overlays(OverlayContext& ctx, const AppState& app,
                                                ui_support::WidgetMemory& memory);

}  // namespace brendosta::ui
