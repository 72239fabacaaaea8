/*
 * Turns a working paint into its edited form, either as a changed copy or in place, with a bool
 * where an edit may not apply. The kind switches copy the whole paint and replace its kind, so
 * what lies outside the kind survives. A switch to solid or gradient takes its colour from
 * paint_source_colour. Stops are addressed by their index in the list, which need not follow their
 * positions along the bar.
 */
#include "ui/panels/color_picker/paint_edits.h"

#include <algorithm>
#include <cmath>

#include "ui/i18n/lookup.h"
#include "ui/panels/panel_lists.h"

namespace brendosta::ui {
namespace {

using model::Color;
using model::Gradient;
using model::Paint;

constexpr float kImageGrey = 179.0f / 255.0f;

// Linear runs from the middle of the top edge to the middle of the bottom edge; the other kinds
// run from the centre to the bottom edge. In both cases width lies at a right angle to the from–to
// line and as far from `from` as `to` does.
void reset_handles(Gradient& g) {
    if (g.kind == model::GradientKind::linear) {
        g.from = {0.5, 0};
        g.to = {0.5, 1};
        g.width = {-0.5, 0};
    } else {
        g.from = {0.5, 0.5};
        g.to = {0.5, 1};
        g.width = {1, 0.5};
    }
}

}  // namespace

std::size_t paint_kind_index(const Paint& p) {
    // Depends on the order of GradientKind; paint_as_kind undoes it with kind_index − 1, so the
    // two must change together.
    if (const auto* g = model::paint_if<Gradient>(&p.kind)) return 1 + static_cast<std::size_t>(g->kind);
    if (model::paint_is<model::ImagePaint>(p.kind)) return 5;
    if (model::paint_is<model::PatternPaint>(p.kind)) return 6;
    return 0;
}

Color paint_source_colour(const Paint& p) {
    if (const auto* s = model::paint_if<model::SolidPaint>(&p.kind)) return s->color;
    if (const auto* g = model::paint_if<Gradient>(&p.kind)) return model::gradient_color_at(*g, 0);
    return Color{kImageGrey, kImageGrey, kImageGrey, 1};
}

Paint paint_as_kind(const Paint& p, std::size_t kind_index) {
    const Color c = paint_source_colour(p);
    Paint out = p;
    // Indices 5 and 6 also end up solid here: an image needs a key and a pattern needs a source,
    // which paint_as_image and paint_as_pattern take.
    if (kind_index == 0 || kind_index > 4) {
        out.kind = model::SolidPaint{Color{c.r, c.g, c.b, 1}};
        return out;
    }
    Gradient g;
    g.kind = static_cast<model::GradientKind>(kind_index - 1);
    const auto* current = model::paint_if<Gradient>(&p.kind);
    // With fewer than two stops there is nothing to blend, so the gradient becomes a fade of the
    // source colour: solid red gives opaque red at 0 and fully transparent red at 1.
    if (current && current->stops.size() >= 2)
        g.stops = current->stops;
    else
        g.stops = {{0, Color{c.r, c.g, c.b, 1}}, {1, Color{c.r, c.g, c.b, 0}}};
    reset_handles(g);
    out.kind = std::move(g);
    return out;
}

Paint paint_as_pattern(const Paint& p, model::NodeId source) {
    Paint out = p;
    model::PatternPaint pattern;
    pattern.source = source;
    out.kind = pattern;
    return out;
}

Paint paint_as_image(const Paint& p, std::string key) {
    Paint out = p;
    model::ImagePaint image;
    image.image = std::move(key);
    out.kind = std::move(image);
    return out;
}

// Deleting stops can leave the stored index too high: 5 with three stops becomes 2. With no stops
// the result is 0, which is not a valid index, so users of it still check the size.
std::size_t selected_stop_index(std::optional<std::size_t> stored, std::size_t stops) {
    if (stops == 0) return 0;
    return std::min(stored.value_or(0), stops - 1);
}

float bar_position(float pointer_x, float bar_left, float bar_width) {
    // Written as a negation so that a NaN width returns 0 as well as zero and negative ones.
    if (!(bar_width > 0)) return 0;
    return model::clamp_unit((pointer_x - bar_left) / bar_width);
}

std::size_t add_stop_at(Gradient& g, float t) {
    t = model::clamp_unit(t);
    // The colour there before the stop is added; an empty gradient reads as opaque black.
    const Color c = g.stops.empty() ? Color{0, 0, 0, 1} : model::gradient_color_at(g, t);
    // Appended rather than inserted by position, so the indices of existing stops stay valid.
    g.stops.push_back({t, c});
    return g.stops.size() - 1;
}

bool remove_stop(Gradient& g, std::size_t selected) {
    if (g.stops.size() <= 2 || selected >= g.stops.size()) return false;
    g.stops.erase(g.stops.begin() + static_cast<std::ptrdiff_t>(selected));
    return true;
}

// The list order stays the same, so a selected index still means the same stop; one at 0.2 moves
// to 0.8.
void flip_stops(Gradient& g) {
    for (model::ColorStop& s : g.stops)
        s.position = 1 - s.position;
}

// A quarter turn about `from`, which itself stays put, so both handles turn about the same point.
// The default linear `to` (0.5, 1) around (0.5, 0) goes to (−0.5, 0).
void rotate_gradient(Gradient& g) {
    const auto turn = [&](geom::Point q) {
        return geom::Point{g.from.x - (q.y - g.from.y), g.from.y + (q.x - g.from.x)};
    };
    g.to = turn(g.to);
    g.width = turn(g.width);
}

bool apply_swatch(Paint& p, const Color& c, std::size_t stop) {
    if (auto* s = model::paint_if<model::SolidPaint>(&p.kind)) {
        s->color = Color{c.r, c.g, c.b, 1};
        p.opacity = model::clamp_unit(c.a);
        return true;
    }
    if (auto* g = model::paint_if<Gradient>(&p.kind)) {
        if (stop >= g->stops.size()) return false;
        g->stops[stop].color = c;
        return true;
    }
    return false;
}

void rotate_image(model::ImagePaint& image) {
    // The inner remainders bring negative values into 0..3 before the step: −1 reads as 3 and
    // moves on to 0, and 5 reads as 1 and moves on to 2.
    image.rotation = ((image.rotation % 4 + 4) % 4 + 1) % 4;
}

std::string adjustment_preset_label(const model::ImageFilters& f,
                                    std::span<const model::ImagePreset> presets) {
    // Built-in presets are matched first here, whereas apply_preset_to_paint looks through the
    // document's presets first.
    if (const std::optional<std::string_view> builtin = matching_adjustment_preset(f))
        return std::string(*builtin);
    for (const model::ImagePreset& p : presets)
        if (p.filters == f) return p.name;
    return std::string(model::filters_are_identity(f) ? i18n::tr_key("No preset") : i18n::tr_key("Custom"));
}

std::string next_preset_name(std::size_t document_presets) {
    return "Preset " + std::to_string(document_presets + 1);
}

bool apply_preset_to_paint(Paint& p, std::string_view name, std::span<const model::ImagePreset> presets) {
    auto* image = model::paint_if<model::ImagePaint>(&p.kind);
    if (!image) return false;
    for (const model::ImagePreset& preset : presets)
        if (preset.name == name) {
            image->filters = preset.filters;
            return true;
        }
    for (const model::BuiltinImagePreset& b : model::kBuiltinImagePresets)
        if (b.name == name) {
            image->filters = b.filters;
            return true;
        }
    return false;
}

// 250 gives 2.5. NaN gives the lowest scale, 0.01, so the result is never zero or negative.
double pattern_scale_from_percent(double percent) {
    if (!std::isfinite(percent)) return std::isnan(percent) ? 0.01 : std::clamp(percent / 100, 0.01, 100.0);
    return std::clamp(percent / 100, 0.01, 100.0);
}

double pattern_spacing_from_entry(double v) {
    if (std::isnan(v)) return 0;
    return std::clamp(v, 0.0, 10000.0);
}

}  // namespace brendosta::ui
