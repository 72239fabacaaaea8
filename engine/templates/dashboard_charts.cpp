/*
 * Draws the dashboard's three chart cards from fixed sample data. Each chart first calls
 * dashboard_card for a titled card in the grid, then adds its drawing below the heading. The
 * revenue plot is drawn at a nominal size with absolute paths and stretched to the card at the
 * end, while the donut keeps its fixed size and the weekday bars are left to kit_chart.
 */
#include "engine/templates/dashboard_charts.h"

#include <cmath>
#include <vector>

#include <fmt/format.h>

#include "engine/templates/kit_compositions.h"
#include "engine/values/text_cutting.h"

namespace brendosta::engine {
namespace {

using json::Json;

// Shares of the plot height, 0 at the baseline and 1 at the top. Both series need twelve values,
// since the step in revenue_chart is the plot width divided by 11.
constexpr double kThisYear[] = {0.32, 0.38, 0.35, 0.46, 0.52, 0.48, 0.61, 0.58, 0.70, 0.66, 0.78, 0.86};
constexpr double kLastYear[] = {0.26, 0.30, 0.33, 0.36, 0.41, 0.44, 0.47, 0.52, 0.55, 0.57, 0.62, 0.66};
// Spread evenly under the plot and not computed from the series, so a change in the data needs a
// matching change here.
constexpr std::string_view kDates[] = {"1 Mar", "15 Mar", "29 Mar", "12 Apr", "26 Apr", "10 May", "24 May"};

// One part of the donut, used for both its arc and its legend row. `share` is a fraction of the
// whole, and `paint` is a style name or a hex colour.
struct Segment {
    std::string_view name;
    double share;
    std::string_view paint;
};
// The shares add up to 1 (0.54 + 0.31 + 0.15), which makes the arcs close the ring.
constexpr Segment kSegments[] = {
    {"Day walks", 0.54, "Brand/Primary"}, {"Weekends", 0.31, "Brand/Accent"}, {"Courses", 0.15, "#6FB09B"}};

constexpr KitChartPoint kDays[] = {{"Mon", 0.42}, {"Tue", 0.36}, {"Wed", 0.48}, {"Thu", 0.55},
                                   {"Fri", 0.74}, {"Sat", 0.96}, {"Sun", 0.82}};

constexpr double kPlotW = 800, kPlotH = 220;

// The line through a series: point i at (i × step, height − v × height), one decimal each.
std::string series_line_path(std::span<const double> values, double step, double height) {
    // The first value of this year, 0.32, gives the point (0, 149.6), as 220 − 0.32 × 220 = 149.6.
    return polyline_path(values, 0, step, height);
}

std::string rule_path(double y) {
    return fmt::format("M0 {} H{}", kit_path_number(y), kit_path_number(kPlotW));
}

// Every listed drawing scales with the plot, and the plot fills its card both ways.
EngineResult<void> stretch_plot(TemplateSession& t, NodeId plot, std::span<const NodeId> layers) {
    // The constraints go on before the plot is resized below, so that the drawings follow its new
    // size.
    for (NodeId id : layers)
        if (auto r = kit_set(t, id, Json{{"constraints", kit_scale_constraints()}}); !r) return r;
    return kit_set(t, plot, Json{{"sizingH", "fill"}, {"sizingV", "fill"}});
}

EngineResult<void> dashboard_date_axis(TemplateSession& t, NodeId card) {
    auto axis = kit_stack_frame(t, card, "Axis", "horizontal", 0, kit_number(0),
                                Json{{"mainAlign", "spaceBetween"}, {"sizingH", "fill"}});
    if (!axis) return fail(axis.error());
    for (std::string_view date : kDates)
        if (auto r = kit_text_plain(t, *axis, date, "Label/S", "Text/Secondary"); !r) return fail(r.error());
    return {};
}

}  // namespace

// Makes a card with a heading row and returns the card's id, so what the caller adds next lands
// under the heading. The title is also the frame's name, and `span` is the number of grid columns
// the card covers.
EngineResult<NodeId> dashboard_card(TemplateSession& t, NodeId parent, std::string_view title,
                                    std::uint64_t span, std::string_view secondary) {
    auto card = kit_stack_frame(t, parent, title, "vertical", 16, kit_number(20),
                                Json{{"cornerRadius", kit_number(20)},
                                     {"fill", "Surface/Card"},
                                     {"gridColumnSpan", json::json_uint(span)},
                                     {"sizingH", "fill"},
                                     {"sizingV", "fill"}});
    if (!card) return card;
    auto heading =
        kit_stack_frame(t, *card, "Heading", "horizontal", 8, kit_number(0),
                        Json{{"crossAlign", "center"}, {"mainAlign", "spaceBetween"}, {"sizingH", "fill"}});
    if (!heading) return heading;
    if (auto r = kit_text_plain(t, *heading, title, "Heading/S", "Text/Primary"); !r) return r;
    if (auto r = kit_text_plain(t, *heading, secondary, "Body/S", "Text/Secondary"); !r) return r;
    return card;
}

// Layers are added from back to front: grid lines, baseline, the tinted area, last year, this
// year. Each id is also kept in `drawn`; a layer left out of it would not scale when the plot is
// stretched.
EngineResult<void> revenue_chart(TemplateSession& t, NodeId grid) {
    auto card = dashboard_card(t, grid, "Revenue", 3, "This year and last year, by week");
    if (!card) return fail(card.error());
    auto plot = kit_frame(t, *card, "Plot", KitRect{0, 0, kPlotW, kPlotH},
                          Json{{"clip", false}, {"fills", Json::array()}});
    if (!plot) return fail(plot.error());
    std::vector<NodeId> drawn;
    // Quarters of the plot height of 220; the baseline supplies the fifth line at the bottom.
    for (double y : {0.0, 55.0, 110.0, 165.0}) {
        auto line = kit_vector(t, *plot, "Grid line", rule_path(y), "Border/Default", 1);
        if (!line) return fail(line.error());
        drawn.push_back(*line);
    }
    auto baseline = kit_vector(t, *plot, "Baseline", rule_path(kPlotH), "Text/Secondary", 1);
    if (!baseline) return fail(baseline.error());
    drawn.push_back(*baseline);
    // Twelve points have eleven gaps, so a step is about 72.7 and the last point falls on the
    // right edge at 800.
    const double step = kPlotW / 11;
    const std::string this_year = series_line_path(kThisYear, step, kPlotH);
    const std::string last_year = series_line_path(kLastYear, step, kPlotH);
    // Continues this year's line from its last point down to the baseline, back to the left edge
    // and up to the start, which closes the shape for filling.
    auto area = kit_path(t, *plot, "Area", fmt::format("{} V{} H0 Z", this_year, kit_path_number(kPlotH)),
                         Json{{"fill", "Brand/Primary"}, {"opacity", kit_number(0.12)}});
    if (!area) return fail(area.error());
    drawn.push_back(*area);
    auto last = kit_vector(t, *plot, "Last year", last_year, "#6FB09B", 2);
    if (!last) return fail(last.error());
    Json dashes = Json::array();
    dashes.push_back(kit_number(6));
    dashes.push_back(kit_number(6));
    if (auto r = kit_set(t, *last, Json{{"dashes", std::move(dashes)}}); !r) return r;
    drawn.push_back(*last);
    auto current = kit_vector(t, *plot, "This year", this_year, "Brand/Primary", 3);
    if (!current) return fail(current.error());
    drawn.push_back(*current);
    if (auto r = stretch_plot(t, *plot, drawn); !r) return r;
    return dashboard_date_axis(t, *card);
}

EngineResult<void> bookings_donut(TemplateSession& t, NodeId grid) {
    auto card = dashboard_card(t, grid, "Bookings by kind", 1, "");
    if (!card) return fail(card.error());
    auto ring = kit_stack_frame(
        t, *card, "Ring", "horizontal", 0, kit_number(0),
        Json{{"crossAlign", "center"}, {"mainAlign", "center"}, {"sizingH", "fill"}, {"sizingV", "fill"}});
    if (!ring) return fail(ring.error());
    auto donut = kit_frame(t, *ring, "Donut", KitRect{0, 0, 132, 132},
                           Json{{"clip", false}, {"fills", Json::array()}});
    if (!donut) return fail(donut.error());
    // Arcs follow one another from −90. The first covers 0.54 × 360 = 194.4 degrees, so the second
    // starts at 104.4 and the third at 216. Each sweep is drawn 2 degrees short, which leaves a
    // thin gap, but `start` advances by the full share so the gaps don't add up.
    double start = -90;
    for (const Segment& s : kSegments) {
        Json props = Json::object();
        props["arcInner"] = kit_number(0.68);
        props["arcStart"] = kit_number(start);
        props["arcSweep"] = kit_number(s.share * 360 - 2);
        props["fill"] = std::string(s.paint);
        if (auto r = kit_ellipse(t, *donut, s.name, KitRect{0, 0, 132, 132}, std::move(props)); !r)
            return fail(r.error());
        start += s.share * 360;
    }
    auto legend =
        kit_stack_frame(t, *card, "Legend", "vertical", 8, kit_number(0), Json{{"sizingH", "fill"}});
    if (!legend) return fail(legend.error());
    // Runs over the same segments as the ring, so order and colours agree.
    for (const Segment& s : kSegments) {
        auto row = kit_stack_frame(t, *legend, s.name, "horizontal", 8, kit_number(0),
                                   Json{{"crossAlign", "center"}, {"sizingH", "fill"}});
        if (!row) return fail(row.error());
        if (auto r = kit_ellipse(t, *row, "Dot", KitRect{0, 0, 10, 10}, Json{{"fill", std::string(s.paint)}});
            !r)
            return fail(r.error());
        if (auto r = kit_text(t, *row, s.name, "Body/S", "Text/Primary", Json{{"sizingH", "fill"}}); !r)
            return fail(r.error());
        // Rounding drops any floating-point remainder of the product, so 0.54 reads "54%".
        const std::string share = fmt::format("{}%", kit_path_number(std::round(s.share * 100)));
        if (auto r = kit_text_plain(t, *row, share, "Label/S", "Text/Secondary"); !r) return fail(r.error());
    }
    return {};
}

// Passes the weekday values on as fractions; kit_chart does all the drawing inside the card.
EngineResult<void> busiest_days_chart(TemplateSession& t, NodeId grid) {
    auto card = dashboard_card(t, grid, "Busiest days", 1, "Per weekday");
    if (!card) return fail(card.error());
    return kit_chart(t, *card, 230, 170, kDays, "Label/S");
}

}  // namespace brendosta::engine
