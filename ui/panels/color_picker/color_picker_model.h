#pragma once
// The colour picker's model: the paint a target names, when a target has gone stale, where the window
// sits, the HSB form of the edited colour with its grey memory, and the one edit path every row of the
// picker (and every panel changing a target outside it) goes through.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "json/value.h"
#include "model/colour.h"
#include "model/document.h"
#include "model/paint.h"
#include "ui/panels/ui_step.h"
#include "ui/state/app_state.h"
#include "ui/state/color_picker_target.h"

namespace brendosta::ui {

inline constexpr std::size_t kMaxPickerRecents = 16;
inline constexpr std::size_t kMaxPageSwatches = 21;

// The paint the target names in the active tab's document; none closes the picker. A bare colour
// (page background, effect, variable, plug-in value) becomes a solid paint with its alpha as opacity.
std::optional<model::Paint> picker_target_paint(const AppState& app, const ColorPickerTarget& target);
// Layer targets close once the selection no longer matches what they were opened for.
bool picker_target_stale(const AppState& app, const ColorPickerTarget& target);
// The window's top-left: left of the right panel, or beside a plug-in's panel when that is known.
struct PickerPlacement {
    float x = 0, y = 0;
};
PickerPlacement color_picker_position(float window_right, float right_panel_width,
                                      std::optional<std::pair<float, float>> plugin_panel_top_left = {});

// The colour the picker shows for a paint: a solid colour with alpha × opacity; a gradient's stop
// `stop` (none when out of range, or for image and pattern paints).
std::optional<model::Color> picker_colour(const model::Paint& paint, std::size_t stop);
// The colour written back: a solid paint gets (r, g, b, 1) with the alpha as opacity; a gradient's stop
// keeps its own alpha. False when nothing changed (image, pattern, stop out of range).
bool write_picker_colour(model::Paint& paint, std::size_t stop, const model::Color& c);

// Hue, saturation and brightness, remembered with the 8-bit colour they stand for: greys and black keep
// the hue and saturation the user chose.
struct HsbMemory {
    model::Hsv hsb;
    std::uint32_t rgba8 = 0;
    bool operator==(const HsbMemory&) const = default;
};
model::Hsv derive_hsb(const model::Color& c);
model::Hsv picker_hsb(const std::optional<HsbMemory>& memory, const model::Color& c);
// The hue a strip value gives: value × 360, at most 359.9.
float hue_from_strip(float value);

// The command an edit of the target sends, none when nothing can be sent (a missing layer, effect or
// style). Not for plug-in controls.
std::optional<Command> color_picker_command(const AppState& app, const ColorPickerTarget& target,
                                            const model::Paint& paint);
// The colour a paint stands for when one is needed as a colour: solid → (r, g, b, a × opacity); other
// kinds → the fallback (#F5F5F5 for a page background, else opaque black).
model::Color edit_colour(const model::Paint& paint, bool page_background);

// The most recent first, one entry per 8-bit colour, at most 16.
void record_recent_color(std::vector<model::Color>& recents, const model::Color& c);

// Sends the paint to the target (straight to the engine; `live` inside the gesture "Color") and keeps the
// recent colours; errors go to the status line.
void apply_color_picker_edit(AppState& app, const ColorPickerTarget& target, const model::Paint& paint,
                             bool live);
// Ends an edit sent in live steps: one undo step, the final colour recorded once.
void finish_color_picker_edit(AppState& app);
// Closes the picker: every close ends an open gesture first.
void close_color_picker(AppState& app);

// The "On this page" colours: the page's most used solid colours, at most 21.
std::vector<model::Color> page_swatch_colours(const model::Document& doc, model::NodeId page);

// Up to 64 layers a pattern may tile: the document's components in id order, then the page's top-level
// layers, leaving out the target's layers with their ancestors and descendants.
std::vector<std::pair<model::NodeId, std::string>> pattern_source_candidates(const AppState& app,
                                                                             const ColorPickerTarget& target);

}  // namespace brendosta::ui
