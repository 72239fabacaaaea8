#pragma once
// The annotation callouts of the canvas as cards: which annotated layers of the page show (visible, in
// focus view inside the focused layer, on screen), each annotation's card with its height from its
// parts, cards moved down below earlier ones they would touch, and the leader line of a layer's first
// card. Texts are measured by the caller; callouts_draw paints the cards on the overlay pass.

#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "model/document.h"
#include "ui-support/painter.h"
#include "ui/panels/annotations/annotations.h"
#include "ui/state/annotations_state.h"

namespace brendosta::ui {

struct AppState;

inline constexpr float kCalloutWidth = 220;
inline constexpr float kCalloutGap = 24;
inline constexpr std::size_t kCalloutNoteLines = 6;

struct CalloutCard {
    model::NodeId layer = 0;
    std::size_t annotation = 0;
    ui_support::Rect rect;
    bool first = false;                           // the layer's first card, with the leader line
    ui_support::Point anchor;                     // the layer's top-right corner on screen
    std::optional<model::Color> category_colour;  // none: the accent
    std::optional<std::string> category;
    std::vector<std::string> note_lines;
    float note_height = 0;
    std::vector<PinnedRowModel> rows;
    bool selected = false;
};

// The rows a note shows, at most six, the sixth ending in "…" when more follow; `wrap` breaks one line
// of the note into the rows it takes at 198 points.
std::vector<std::string> callout_note_lines(
    std::string_view note, const std::function<std::vector<std::string>(std::string_view)>& wrap);

// 16 + note + 18 with a category + 6 between a note and rows + 18 a row.
float callout_card_height(float note_height, bool category, std::size_t rows);

struct CalloutView {
    double center_x = 0, center_y = 0, zoom = 1, width = 0, height = 0;  // the tab's view, points
    ui_support::Point origin;                                            // the canvas's top-left
    ui_support::Rect clip;
};
struct CalloutMeasure {
    std::function<std::vector<std::string>(std::string_view)> wrap_note;
    float note_line_height = 14;
};

// The cards of the frame for the annotated layers in order.
std::vector<CalloutCard> plan_callouts(const model::Document& doc, std::span<const model::NodeId> layers,
                                       std::span<const model::NodeId> selection,
                                       std::optional<model::NodeId> focus, model::NodeId page,
                                       const CalloutView& view, const AnnotationFilter& filter,
                                       const CalloutMeasure& measure);

// Whether the canvas shows callouts: the Inspect tab, no presentation, an open tab.
bool callouts_shown(const AppState& app);
// The annotated layers of the active tab's page, found again when its document or page changed; the
// filter reset when its category is gone.
std::span<const model::NodeId> refresh_annotated_layers(AppState& app);

}  // namespace brendosta::ui
