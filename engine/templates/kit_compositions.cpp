/*
 * Puts layers together by running toolkit operations one after another on the session. A
 * composition first makes its outer frame, then passes the returned id as the parent of what goes
 * inside, so creation order is also child order. The first command that fails ends the composition
 * with its error, and layers already made stay in the document. Fills and text styles are mostly
 * given by style name, so those styles must have been made earlier in the same build for the
 * toolkit to turn them into ids.
 */
#include "engine/templates/kit_compositions.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "base/number_text.h"

namespace brendosta::engine {
namespace {

using json::Json;

Json text(std::string_view s) {
    return Json(std::string(s));
}

// Passing each value through kit_number turns a non-finite one into null, so the array keeps its
// length and positions.
Json numbers(std::initializer_list<double> values) {
    Json out = Json::array();
    for (double v : values)
        out.push_back(kit_number(v));
    return out;
}

struct Ridge {
    std::string_view name;
    std::string_view fill;
    // Heights of the ridge line as fractions of the frame's height, measured from the top, so a
    // smaller value is a higher peak. The first belongs to the left edge, the last to the right
    // edge, and the four between to the inner points in ridge_path.
    double r[6];
};

constexpr Ridge kRidges[] = {
    {"Far ridge", "#6FB09B", {0.62, 0.40, 0.56, 0.32, 0.58, 0.46}},
    {"Near ridge", "Brand/Primary", {0.84, 0.64, 0.78, 0.58, 0.82, 0.70}},
};

// In a 100 by 100 frame the far ridge starts at y 62 on the left edge, passes x 20, 38, 58 and 80
// at y 40, 56, 32 and 58, and reaches the right edge at y 46.
std::string ridge_path(const Ridge& ridge, double w, double h) {
    const double xs[] = {w * 0.2, w * 0.38, w * 0.58, w * 0.8};
    const auto n = kit_path_number;
    std::string out = fmt::format("M0 {}", n(ridge.r[0] * h));
    for (int i = 0; i < 4; ++i)
        out += fmt::format(" L{} {}", n(xs[i]), n(ridge.r[i + 1] * h));
    // Dropping to the bottom edge and returning to x 0 closes the shape, so the fill covers all
    // the ground below the ridge line.
    out += fmt::format(" L{} {} V{} H0 Z", n(w), n(ridge.r[5] * h), n(h));
    return out;
}

}  // namespace

Json kit_scale_constraints() {
    return Json{{"horizontal", "scale"}, {"vertical", "scale"}};
}

std::string kit_path_number(double v) {
    return base::format_positional(v);
}

EngineResult<NodeId> kit_pill(TemplateSession& t, NodeId parent, std::string_view label,
                              std::string_view text_style, std::string_view label_fill, std::string_view fill,
                              double pad_v, double pad_h, double radius) {
    Json props = Json::object();
    props["cornerRadius"] = kit_number(radius);
    props["crossAlign"] = "center";
    props["fill"] = text(fill);
    props["mainAlign"] = "center";
    // The vertical padding comes first in each pair, the same top, right, bottom, left order that
    // the landing page uses.
    auto pill = kit_stack_frame(t, parent, label, "horizontal", 8, numbers({pad_v, pad_h, pad_v, pad_h}),
                                std::move(props));
    if (!pill) return pill;
    if (auto r = kit_text_plain(t, *pill, label, text_style, label_fill); !r) return fail(r.error());
    return *pill;
}

EngineResult<NodeId> kit_figure_card(TemplateSession& t, NodeId parent, std::string_view figure,
                                     std::string_view caption, std::string_view figure_style) {
    auto card = kit_stack_frame(
        t, parent, caption, "vertical", 2, kit_number(16),
        Json{{"cornerRadius", kit_number(16)}, {"fill", "Surface/Card"}, {"sizingH", "fill"}});
    if (!card) return card;
    if (auto r = kit_text_plain(t, *card, figure, figure_style, "Text/Primary"); !r) return fail(r.error());
    if (auto r = kit_text_plain(t, *card, caption, "Body/S", "Text/Secondary"); !r) return fail(r.error());
    return *card;
}

// Stacks hug their content by default, so both axes are set to fixed; otherwise the tile would not
// keep its size around a smaller child. A radius of half the size gives a circle.
EngineResult<NodeId> kit_tile(TemplateSession& t, NodeId parent, double size, double radius) {
    Json props = Json::object();
    props["cornerRadius"] = kit_number(radius);
    props["crossAlign"] = "center";
    props["fill"] = "Brand/Soft";
    props["height"] = kit_number(size);
    props["mainAlign"] = "center";
    props["sizingH"] = "fixed";
    props["sizingV"] = "fixed";
    props["width"] = kit_number(size);
    return kit_stack_frame(t, parent, "Tile", "horizontal", 0, kit_number(0), std::move(props));
}

EngineResult<NodeId> kit_landscape(TemplateSession& t, NodeId parent, std::string_view name, double w,
                                   double h, Json props) {
    Json stops = Json::array();
    stops.push_back(kit_color_stop(0, "#BFE3D6"));
    stops.push_back(kit_color_stop(1, "#F8ECD4"));
    Json sky = Json::object();
    // The gradient runs straight down the middle in coordinates from 0 to 1, so it needs no change
    // for other frame sizes.
    sky["from"] = numbers({0.5, 0});
    sky["kind"] = "linear";
    sky["stops"] = std::move(stops);
    sky["to"] = numbers({0.5, 1});
    sky["type"] = "gradient";
    sky["width"] = numbers({-0.5, 0});
    Json fills = Json::array();
    fills.push_back(std::move(sky));
    auto frame =
        kit_frame(t, parent, name, KitRect{0, 0, w, h}, Json{{"clip", true}, {"fills", std::move(fills)}});
    if (!frame) return frame;
    // One diameter from the shorter side keeps the sun round in any frame: 520 by 420 gives 92.4,
    // placed at x 353.6, y 58.8.
    const double d = 0.22 * std::min(w, h);
    auto sun = kit_ellipse(t, *frame, "Sun", KitRect{0.68 * w, 0.14 * h, d, d},
                           Json{{"constraints", kit_scale_constraints()}, {"fill", "Brand/Accent"}});
    if (!sun) return fail(sun.error());
    for (const Ridge& ridge : kRidges) {
        auto r = kit_path(t, *frame, ridge.name, ridge_path(ridge, w, h),
                          Json{{"constraints", kit_scale_constraints()}, {"fill", text(ridge.fill)}});
        if (!r) return fail(r.error());
    }
    // node.set refuses an empty property object, so nothing given means nothing to set.
    if (props.is_object() && !props.empty())
        if (auto r = kit_set(t, *frame, std::move(props)); !r) return fail(r.error());
    return *frame;
}

EngineResult<void> kit_chart(TemplateSession& t, NodeId parent, double w, double h,
                             std::span<const KitChartPoint> points, std::string_view axis_style) {
    // The baseline lies exactly on the bottom edge, so clipping is off to keep its stroke whole.
    auto plot =
        kit_frame(t, parent, "Plot", KitRect{0, 0, w, h}, Json{{"clip", false}, {"fills", Json::array()}});
    if (!plot) return fail(plot.error());
    auto baseline =
        kit_vector(t, *plot, "Baseline", fmt::format("M0 {} H{}", kit_path_number(h), kit_path_number(w)),
                   "Border/Default", 1);
    if (!baseline) return fail(baseline.error());
    // kit_vector takes no properties, so the constraints need a command of their own.
    if (auto r = kit_set(t, *baseline, Json{{"constraints", kit_scale_constraints()}}); !r)
        return fail(r.error());
    // Starting at zero and skipping NaN gives a usable maximum even when no value is positive.
    // Bars that tie for the maximum all get the accent colour, while a NaN value fails the
    // comparison and gets the primary one.
    double m = 0;
    for (const KitChartPoint& p : points)
        if (!std::isnan(p.value)) m = std::max(m, p.value);
    // No points, no slots: dividing the width by zero would make every bar NaN.
    if (!points.empty()) {
        // With a width of 350 and seven points, a slot is 50, a bar 28, the inset 11 and the
        // radius 5, so the second bar spans x 61 to 89.
        const double slot = w / static_cast<double>(points.size());
        const double b = 0.56 * slot;
        const double inset = (slot - b) * 0.5;
        const double r = std::round(b / 6);
        for (std::size_t i = 0; i < points.size(); ++i) {
            const double v = points[i].value;
            Json props = Json::object();
            props["constraints"] = kit_scale_constraints();
            props["cornerRadius"] = numbers({r, r, 0, 0});
            props["fill"] = v >= m ? "Brand/Accent" : "Brand/Primary";
            auto bar = kit_rect(t, *plot, points[i].label,
                                KitRect{static_cast<double>(i) * slot + inset, h - v * h, b, v * h},
                                std::move(props));
            if (!bar) return fail(bar.error());
        }
    }
    // The plot starts to fill its parent only after everything is drawn at w by h, so the scale
    // constraints can stretch the finished drawing if the size changes.
    if (auto r = kit_set(t, *plot, Json{{"sizingH", "fill"}, {"sizingV", "fill"}}); !r)
        return fail(r.error());
    auto axis = kit_stack_frame(t, parent, "Axis", "horizontal", 0, kit_number(0), Json{{"sizingH", "fill"}});
    if (!axis) return fail(axis.error());
    // Labels share the axis equally with no gap, just as the bars share the plot in equal slots,
    // so each label is centred under its bar.
    for (const KitChartPoint& p : points) {
        auto label = kit_text(t, *axis, p.label, axis_style, "Text/Secondary",
                              Json{{"sizingH", "fill"}, {"textAlign", "center"}});
        if (!label) return fail(label.error());
    }
    return {};
}

}  // namespace brendosta::engine
