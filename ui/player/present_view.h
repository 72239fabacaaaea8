#pragma once
// The body where a prototype plays, in the Present window and in the preview pane: background,
// toolbar, the player step, the device, the frame with its transition and overlays, the hints. Drawn
// into the current ImGui window; returns the toolbar action for the host.

#include <memory>

#include "ui-support/input_queue.h"
#include "ui-support/ui.h"
#include "ui/player/frame_images.h"
#include "ui/player/player_step.h"
#include "ui/player/present_chrome.h"
#include "ui/player/stage.h"

struct ImDrawList;

namespace brendosta::ui {

struct PresentOptions {
    float bar_height = 40;
    float margin = 32;
    float corner_radius = 0;
    bool compact = false;
    bool keys_enabled = true;
    // Points along the bottom that the host's chrome covers: a fitted frame stays above them.
    float bottom_chrome = 0;
};

// The theme's token `i`, else `fallback` when the frame stored no tokens.
ui_support::Colour token_or(const ui_support::Ui& ui, std::size_t i, ui_support::Colour fallback);

// This frame's toolkit input as the player step reads it.
PlayerInput player_input_from(const ui_support::FrameInput& in, double dt);

// What the view needs of the toolkit beyond the Ui: texture upload and delayed repaints.
struct PresentServices {
    FrameImageServices images;
    std::function<void(double seconds)> repaint_after;
};

PresentAction present_view(PlayerState& player, ui_support::Ui& ui, ui_support::Rect area, double now,
                           const PresentOptions& options, const PresentServices& services);

// A stage picture drawn into the list, cut to its clip in its own texture coordinates so that nothing
// outside the clip is drawn whatever clip the list holds; its texture is a ui_support::Texture.
void paint_stage_quad(ImDrawList* list, const StageQuad& quad);

// Textures made on the UI thread for the player's pictures.
FrameImageServices gl_frame_image_services();

}  // namespace brendosta::ui
