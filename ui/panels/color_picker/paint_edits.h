#pragma once
// The colour picker's edits of a working paint: the paint-kind switch, the gradient bar and stop
// buttons, the swatches, the image rotation and adjustment presets, and the pattern fields. Each turns
// the paint into the paint to send; none reads or writes the document.

#include <cstddef>
#include <optional>
#include <span>
#include <string>

#include "model/paint.h"

namespace brendosta::ui {

// 0 solid, 1..4 the gradient kinds, 5 image, 6 pattern.
inline constexpr std::size_t kPaintKindCount = 7;
std::size_t paint_kind_index(const model::Paint& p);
// The colour a conversion starts from: the solid colour, a gradient's colour at 0, else grey 179/255.
model::Color paint_source_colour(const model::Paint& p);
// The paint as solid (index 0) or as a gradient (1..4), keeping opacity, blend and visibility; a
// gradient of two or more stops keeps them, and the handles start over for the kind.
model::Paint paint_as_kind(const model::Paint& p, std::size_t kind_index);
// A pattern tiling `source`: scale 1, no spacing, grid, aligned to the start.
model::Paint paint_as_pattern(const model::Paint& p, model::NodeId source);
// An image paint of a stored key: fill, scale 1, no rotation, crop or adjustments.
model::Paint paint_as_image(const model::Paint& p, std::string key);

// The gradient bar: selected stop limited to the list, and a click at t appending the colour there.
std::size_t selected_stop_index(std::optional<std::size_t> stored, std::size_t stops);
std::size_t add_stop_at(model::Gradient& g, float t);
// The handle's position for a pointer at x on the bar.
float bar_position(float pointer_x, float bar_left, float bar_width);

// Stop buttons: false when nothing changed.
bool remove_stop(model::Gradient& g, std::size_t selected);
void flip_stops(model::Gradient& g);
void rotate_gradient(model::Gradient& g);

// A swatch's colour on the paint: a solid takes its rgb and its alpha as opacity; a gradient's selected
// stop takes it whole. False for image and pattern paints (nothing to send).
bool apply_swatch(model::Paint& p, const model::Color& c, std::size_t stop);

// Image rows.
void rotate_image(model::ImagePaint& image);
// The preset dropdown's label key: a built-in label, a document preset's name, "Custom" or "No preset".
std::string adjustment_preset_label(const model::ImageFilters& f,
                                    std::span<const model::ImagePreset> presets);
// "Preset N" for N one past the document's presets.
std::string next_preset_name(std::size_t document_presets);
// A preset by name on a paint that is not a layer's fill or stroke: document presets first, then the
// built-in keys. False when the name is unknown or the paint is not an image.
bool apply_preset_to_paint(model::Paint& p, std::string_view name,
                           std::span<const model::ImagePreset> presets);

// Pattern fields: the scale from a percentage (0.01..100), the spacing (0..10,000).
double pattern_scale_from_percent(double percent);
double pattern_spacing_from_entry(double v);

}  // namespace brendosta::ui
