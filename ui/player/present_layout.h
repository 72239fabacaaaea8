#pragma once
// Where and how large the player's current frame is shown inside the area its host gives it: the device
// around it, the scale of the fit mode, the screen, the pan range and the open overlays' places.

#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "model/document.h"
#include "model/prototype.h"
#include "ui/player/player_state.h"

namespace brendosta::ui {

struct OverlayPlacement {
    geom::Vec2 page_origin;  // the overlay layer's top-left on the page
    float screen_x = 0, screen_y = 0;
    double scale = 1;
    NodeId node = 0;
    ScreenBox screen_rect;
    PageToScreen mapping() const { return {page_origin, screen_x, screen_y, scale}; }
    bool operator==(const OverlayPlacement&) const = default;
};

struct PresentLayout {
    // The shown document with the scroll offsets applied: the player's own while nothing is scrolled,
    // else one kept until the document or an offset changes, so a frame copies no document.
    std::shared_ptr<const model::Document> document;
    std::vector<OverlayPlacement> overlays;  // the top one last
    std::vector<OverlayPlacement> closing_overlays;
    std::shared_ptr<const model::FramePreset> device;  // turned when landscape
    bool device_body = false;
    double scale = 1;
    geom::Vec2 frame_origin;  // the current frame's top-left on the page
    float frame_screen_x = 0, frame_screen_y = 0;
    ScreenBox screen_rect;  // the device screen, or the scaled frame without one
    ScreenBox viewport;     // what the frame is clipped to
    std::optional<model::DeviceColor> device_colour;
    bool landscape = false;
    PageToScreen frame_mapping() const { return {frame_origin, frame_screen_x, frame_screen_y, scale}; }
};

struct DeviceInsets {
    float side = 0, top = 0, bottom = 0;
    bool operator==(const DeviceInsets&) const = default;
};
// The body's thickness beside, above and below a screen of that size.
DeviceInsets device_insets(const model::FramePreset* device, double screen_width, double screen_height,
                           bool landscape);
inline DeviceInsets device_insets(const std::optional<model::FramePreset>& device, double screen_width,
                                  double screen_height, bool landscape) {
    return device_insets(device ? &*device : nullptr, screen_width, screen_height, landscape);
}

// None when there is nothing to present. Stores the scale in `zoom`, the pan range, the clamped pan and a
// changed responsive size (rebuilding the shown document); with a device, `area` becomes its screen.
std::optional<PresentLayout> present_layout(PlayerState& player, ScreenBox& area, float margin, bool compact);

// The overlay placed in `viewport` by its position kind; none when its layer has no bounds.
std::optional<OverlayPlacement> place_overlay(const model::Document& doc, double zoom,
                                              const ScreenBox& viewport, const PlayerOverlay& overlay);

// The player's document with the scroll offsets of its frames (and a running scroll animation at `now`)
// moved into place; the player's own document when no frame is scrolled. None without a document.
std::shared_ptr<const model::Document> player_view_document(const PlayerState& player, double now);

}  // namespace brendosta::ui
