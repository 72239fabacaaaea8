/*
 * Draws the floating colour picker with ImGui and sends what the user changes to the target being
 * edited. color_picker_window checks the target, opens the window and fills a Body with a working
 * Paint; color_picker_body then lays out the rows from top to bottom, and a row that changes the
 * paint writes it into that Body before sending it, so later rows show the new value in the same
 * frame. Edits go out as live while a drag lasts and as final on release, after which the gesture
 * is finished. What must survive between frames, such as the selected stop, the HSB values and the
 * cached swatches, lives in the widget memory. Closing and the eyedropper are only flagged while
 * drawing and carried out after the window has ended.
 */
#include "ui/panels/color_picker/color_picker_draw.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include <imgui.h>
#include <imgui_internal.h>

#include "model/colour_profile.h"
#include "ui-support/draw_list_painter.h"
#include "ui-support/item_keys.h"
#include "ui/i18n/lookup.h"
#include "ui/panels/color_picker/color_picker_model.h"
#include "ui/panels/color_picker/color_values.h"
#include "ui/panels/color_picker/paint_edits.h"
#include "ui/panels/color_picker/paint_rows_draw.h"
#include "ui/panels/plugins/plugins_draw.h"
#include "ui/panels/variables_bind/variable_binding.h"
#include "ui/panels/variables_bind/variable_picker_draw.h"
#include "ui/widgets/control_rows.h"
#include "ui/widgets/focus_nodes.h"
#include "ui/widgets/number_field.h"
#include "ui/widgets/swatches.h"
#include "ui/widgets/text_fields.h"
#include "ui/widgets/translate.h"
#include "ui/widgets/widgets.h"

namespace brendosta::ui {
namespace {

using model::Color;
using model::Paint;
using ui_support::Colour;
using ui_support::key_id;
using ui_support::keyed_number;
using ui_support::keyed_pair;
using ui_support::Point;
using ui_support::Rect;
using ui_support::Response;
using ui_support::Sense;
using ui_support::Ui;
using ui_support::WidgetId;

// The window is exactly this wide and has no padding, so a row starts at the window's left edge
// and its content at kInset. The fixed widths below follow from it: 240 less 16 on both sides
// leaves the 208 used for the blend field and the stop row.
constexpr float kWidth = 240;
constexpr float kInset = 16;
constexpr Colour kSelectedStop{0, 135, 95, 255};
constexpr Colour kWhite{255, 255, 255, 255};
constexpr Colour kRing{0, 0, 0, 80};

// The ids of the picker's widgets and memory, hashed once: the body is drawn every frame.
const WidgetId kCloseId = key_id("cp_close");
const WidgetId kBlendId = key_id("cp_blend");
const WidgetId kBlendPopupId = keyed_pair("cp_blend", "popup");
const WidgetId kBlendMenuId = key_id("cp_blend_menu");
// Holds the selected stop's index as a std::size_t and belongs to no widget of its own; the
// handles use "cp_stopk" with their index. The position a drag began at is stored under its child
// "grab".
const WidgetId kStopId = key_id("cp_stop");
const WidgetId kBarId = key_id("cp_bar");
// The memory slot of the chosen colour model, written and read as std::uint64_t. The dropdown and
// its popup have the separate ids that follow.
const WidgetId kModelId = key_id("cp_model");
const WidgetId kModelFieldId = keyed_pair("cp_model", "field");
const WidgetId kModelPopupId = keyed_pair("cp_model", "popup");
const WidgetId kHexId = key_id("cp_hex");
const WidgetId kCssId = key_id("cp_css");
const WidgetId kAlphaFieldId = key_id("cp_a");
const WidgetId kOutsideSrgbId = key_id("cp_outside_srgb");
// Holds the HsbMemory that colour_area writes at its end and reads back on the next frame.
const WidgetId kHsbId = key_id("cp_hsb");
const WidgetId kSquareId = key_id("cp_sv");
const WidgetId kEyedropperId = key_id("cp_eyedropper");
const WidgetId kHueId = key_id("cp_hue");
const WidgetId kAlphaId = key_id("cp_alpha");
const WidgetId kDocColoursId = key_id("cp_doc_colors");
const WidgetId kShownPageId = key_id("cp_shown_page");
const WidgetId kShownRecentId = key_id("cp_shown_recent");
const WidgetId kRectId = key_id("color_picker_rect");
const WidgetId kTargetId = key_id("cp_target");
// One id for each paint kind, in the index order of paint_kind_index, which kIcons and kTips in
// kind_switch must follow too.
const std::array<WidgetId, kPaintKindCount> kKindIds = [] {
    std::array<WidgetId, kPaintKindCount> ids{};
    for (std::size_t i = 0; i < ids.size(); ++i)
        ids[i] = keyed_number("cp_kind", i);
    return ids;
}();

// Passes 1 as the opacity, so the colour's own alpha plays no part; where transparency should
// show, the callers use swatch_colour with an alpha instead.
Colour screen(const Color& c) {
    return swatch_colour(c, 1);
}

// `value` under `id`, written over the stored one when there is one: values past std::any's small
// buffer cost an allocation each time they are set anew.
template <class T>
void keep(ui_support::WidgetMemory& memory, WidgetId id, const T& value) {
    if (T* held = memory.find<T>(id))
        *held = value;
    else
        memory.set(id, value);
}

// The window sets ImGui's item spacing to zero, so a gap between two rows is just the height given
// here or left inside a row.
void space(Ui& ui, float h) {
    ui.allocate(kWidth, h);
}

// A value's marker: a white ring `radius` across its middle, two wide, in a faint dark one. Centred on a
// whole pixel, each ring is kept as one image and drawn as a quad from the next frame on.
void marker(Ui& ui, Point at, float radius) {
    const float ppp = ui.ppp();
    // Rounds in physical pixels and converts back: at a scale of 2, x = 10.3 becomes 20.6, then
    // 21, then 10.5.
    const Point centre{std::round(at.x * ppp) / ppp, std::round(at.y * ppp) / ppp};
    const auto ring = [&](float r, Colour c, float width) {
        // Radius, width, scale and alpha go into the key, so a change in one of them asks for a
        // new kept shape instead of drawing one made for another size.
        const std::uint64_t key = ui_support::shape_key(0x3A7C1ull, {r, width, ppp, static_cast<float>(c.a)});
        ui.painter().kept_shape(key, centre, c,
                                [r, c, width](ui_support::Painter& p, Point o) { p.circle(o, r, c, width); });
    };
    ring(radius, kWhite, 2);
    ring(radius + 1, kRing, 1);
}

// A strip or the colour square reporting a pointer value: live while held, final on the click or the
// release.
enum class StripState { none, live, final };
struct StripResult {
    // With none, `value` still holds the value passed in, so the caller must look at the state
    // before it takes the number.
    StripState state = StripState::none;
    float value = 0;
};

StripResult color_slider_strip(Ui& ui, Rect strip, float value, WidgetId id) {
    // The strip answers 4 beyond its edges on each side, which makes a thin strip easier to hit. A
    // pointer in that margin still counts from the strip's own left edge and width.
    const Rect hit{strip.x0 - 4, strip.y0 - 4, strip.x1 + 4, strip.y1 + 4};
    const Response r = ui.interact(id, hit, Sense::click_and_drag, false);
    StripResult out{StripState::none, value};
    // A press that never became a drag ends with clicked, a real drag with drag_stopped. Both must
    // count as the end, or one of the two would leave the edit live.
    const bool ended = r.clicked || r.drag_stopped;
    if ((r.held || ended) && r.pointer) {
        out.value = bar_position(r.pointer->x, strip.x0, strip.width());
        out.state = ended ? StripState::final : StripState::live;
    } else if (r.drag_stopped) {
        // A release may come without a pointer position. It is still reported as final, with the
        // value unchanged, so that the caller ends the gesture.
        out.state = StripState::final;
    }
    const float h = strip.height() / 2;
    // Placed from out.value, not the argument, so the marker follows the pointer in the same
    // frame. For the hue strip, 12 high, the ring's radius is 6 + 1 = 7.
    marker(ui, {strip.x0 + out.value * strip.width(), (strip.y0 + strip.y1) / 2}, h + 1);
    return out;
}

// A horizontal gradient through evenly spaced stops (at most 8) as quads with one colour per vertex,
// built on the stack: drawn every frame, it allocates nothing.
void horizontal_gradient(ui_support::Painter& p, Rect r, std::span<const Colour> colours) {
    constexpr std::size_t kMaxStops = 8;
    const std::size_t n = std::min(colours.size(), kMaxStops);
    // One colour spans nothing, and the spacing below divides by n - 1.
    if (n < 2) return;
    std::array<Point, 2 * kMaxStops> v;
    std::array<Colour, 2 * kMaxStops> c;
    std::array<std::uint32_t, 6 * (kMaxStops - 1)> idx;
    for (std::size_t i = 0; i < n; ++i) {
        // Stops are spread from edge to edge: with seven colours over a strip 176 wide, the fourth
        // (i = 3) lies at 176 · 3 / 6 = 88.
        const float x = r.x0 + r.width() * static_cast<float>(i) / static_cast<float>(n - 1);
        v[2 * i] = {x, r.y0};
        v[2 * i + 1] = {x, r.y1};
        c[2 * i] = c[2 * i + 1] = colours[i];
    }
    for (std::uint32_t i = 0; i + 1 < n; ++i) {
        // Stop i owns vertex 2i at the top and 2i + 1 at the bottom. The quad between stops 0 and
        // 1 is therefore the triangles 0, 2, 1 and 1, 2, 3, which share the edge from 1 to 2.
        const std::uint32_t a = 2 * i;
        const std::array<std::uint32_t, 6> quad = {a, a + 2, a + 1, a + 1, a + 2, a + 3};
        std::copy(quad.begin(), quad.end(), idx.begin() + 6 * i);
    }
    p.mesh(std::span(v.data(), 2 * n), std::span(c.data(), 2 * n), std::span(idx.data(), 6 * (n - 1)));
}

// The saturation-brightness square of one hue: its colour b · ((1 − s) · white + s · hue) is the colour
// white to the hue across, darkened by b down to black. Opaque: the card leaves it out.
void colour_square(ui_support::Painter& p, Rect r, float hue) {
    p.darkening_rect(r, kWhite, screen(model::hsv_to_rgb(hue, 1, 1)));
}

// What one frame of the picker works on, built by color_picker_window and thrown away after it.
// The rows change it in place and the window acts on the two flags once ImGui::End has run.
struct Body {
    AppState& app;
    Ui& ui;
    // A copy kept in the widget memory: the body may close the picker, which drops the app's.
    const ColorPickerTarget& target;
    // The working copy of the target's paint. A row changes this first and then sends it whole, so
    // a change made here without apply or apply_color_picker_edit is lost at the end of the frame.
    Paint paint;
    bool close = false;
    bool eyedropper = false;
    // Stays empty when colour_area draws no square, for example for an image paint; card then has
    // nothing to leave out.
    std::optional<Rect> square{};  // where the colour square was drawn
};

// Sends the whole paint to the target. A final edit also finishes the gesture, in that order, so
// that the edit still belongs to the step being closed and the next one starts its own.
void apply(Body& b, const Paint& p, bool live) {
    apply_color_picker_edit(b.app, b.target, p, live);
    if (!live) finish_color_picker_edit(b.app);
}

void header(Body& b) {
    Ui& ui = b.ui;
    const auto& t = ui.tokens();
    const Rect r = ui.allocate(kWidth, 40);
    const auto g = ui.text(tr("Custom"), 11, ui_support::FontFamily::semibold);
    ui.painter().galley(g, {r.x0 + kInset, (r.y0 + r.y1 - g->height) / 2}, t[5]);
    // The button's centre is 20 from the right edge and its square reaches 12 each way, so in a
    // row 240 wide it covers 208 to 232.
    const float cx = r.x1 - 20, cy = (r.y0 + r.y1) / 2;
    const Rect close{cx - 12, cy - 12, cx + 12, cy + 12};
    const Response resp = ui.interact(kCloseId, close, Sense::click);
    if (resp.hovered) ui.painter().fill_rect(close, t[10], 5);
    paint_icon(ui.painter(), {cx - 6, cy - 6, cx + 6, cy + 6}, Icon::Close, t[8], ui.ppp());
    name_by_tooltip(ui, resp.id, resp, tr("Close"));
    // Only a flag: closing at once would drop the app's target while the rest of the body still
    // has to be drawn.
    if (resp.clicked) b.close = true;
}

// True for the targets that hold a whole paint, whose kind and blend mode can be changed. Others,
// such as a colour variable or a plug-in control, take a colour alone and get neither row.
bool shows_paint_rows(const ColorPickerTarget& t) {
    return std::holds_alternative<SelectionPaintsTarget>(t) || std::holds_alternative<LayerPaintTarget>(t) ||
           std::holds_alternative<TextRangeTarget>(t) || std::holds_alternative<StylePaintTarget>(t);
}

// Draws one segment for each paint kind and carries out a click once the whole row is drawn. Solid
// and the gradients are converted directly, an image has to be requested first, and a pattern
// needs something to tile.
void kind_switch(Body& b) {
    Ui& ui = b.ui;
    const auto& t = ui.tokens();
    static constexpr std::array<Icon, kPaintKindCount> kIcons = {Icon::Fill,
                                                                 Icon::GradientLinear,
                                                                 Icon::GradientRadial,
                                                                 Icon::GradientAngular,
                                                                 Icon::GradientDiamond,
                                                                 Icon::Image,
                                                                 Icon::Grid};
    static constexpr std::array<std::string_view, kPaintKindCount> kTips = {
        i18n::tr_key("Solid"),   i18n::tr_key("Linear"), i18n::tr_key("Radial"), i18n::tr_key("Angular"),
        i18n::tr_key("Diamond"), i18n::tr_key("Image"),  i18n::tr_key("Pattern")};
    space(ui, 12);
    const Rect row = ui.allocate(kWidth, 24);
    const float seg = 30;
    // Centres the segments: seven of 30 make 210, which leaves 15 on each side of the 240.
    const float x0 = row.x0 + (kWidth - seg * kPaintKindCount) / 2;
    const std::size_t current = paint_kind_index(b.paint);
    ui.painter().fill_rect({x0, row.y0, x0 + seg * kPaintKindCount, row.y1}, t[11], 5);
    // Remembered and handled after the loop, so all segments of this frame are painted against the
    // same `current` kind.
    std::optional<std::size_t> clicked;
    for (std::size_t i = 0; i < kPaintKindCount; ++i) {
        const Rect s{x0 + seg * static_cast<float>(i), row.y0, x0 + seg * static_cast<float>(i + 1), row.y1};
        const Response r = ui.interact(kKindIds[i], s, Sense::click);
        if (i == current)
            ui.painter().fill_rect({s.x0 + 2, s.y0 + 2, s.x1 - 2, s.y1 - 2}, t[0], 4);
        else if (r.hovered)
            ui.painter().fill_rect({s.x0 + 2, s.y0 + 2, s.x1 - 2, s.y1 - 2}, t[10], 4);
        const float cx = (s.x0 + s.x1) / 2, cy = (s.y0 + s.y1) / 2;
        paint_icon(ui.painter(), {cx - 7, cy - 7, cx + 7, cy + 7}, kIcons[i], i == current ? t[8] : t[9],
                   ui.ppp());
        name_by_tooltip(ui, r.id, r, tr(kTips[i]));
        if (r.clicked) clicked = i;
    }
    if (!clicked) return;
    // Indices 0 to 4 are solid and the four gradients, which need nothing beyond the present
    // paint. b.paint is replaced before the edit is sent, so the rows below already show the new
    // kind's controls in this frame.
    if (*clicked <= 4) {
        b.paint = paint_as_kind(b.paint, *clicked);
        apply(b, b.paint, false);
    } else if (*clicked == 5) {
        // The commands of the other kinds take no picture bytes.
        if (std::holds_alternative<LayerPaintTarget>(b.target) ||
            std::holds_alternative<StylePaintTarget>(b.target))
            request_picked_image(b.app, b.target);
        else
            set_status(b.app, tr("An image can fill a layer's fill or stroke, or a paint style"));
    } else {
        // A pattern must name a source to tile, so the first candidate is taken as a start. With
        // none the paint stays as it is and only the status line changes.
        const auto candidates = pattern_source_candidates(b.app, b.target);
        if (candidates.empty()) {
            set_status(b.app, tr("Add a layer or component to tile first"));
        } else {
            b.paint = paint_as_pattern(b.paint, candidates.front().first);
            apply(b, b.paint, false);
        }
    }
}

void blend_row(Body& b) {
    Ui& ui = b.ui;
    space(ui, 8);
    const Rect row = ui.allocate(kWidth, 24);
    const Rect field{row.x0 + kInset, row.y0, row.x0 + kInset + 208, row.y1};
    const std::size_t mode = static_cast<std::size_t>(b.paint.blend);
    // The label's index is capped at 18, so a blend value beyond that shows the label at 18
    // instead of reading further on.
    const Response r =
        dropdown_field_at(ui, kBlendId, field, tr(model::kBlendModeLabels[std::min<std::size_t>(mode, 18)]),
                          LeadingIcon{Icon::Blend});
    name_by_tooltip(ui, r.id, r, tr("Blend mode"));
    dropdown_popup(ui, kBlendPopupId, r, 200, [&](Ui& u) {
        if (const auto chosen = blend_mode_menu(u, kBlendMenuId, false)) {
            // The menu's answer is cast straight to the enum, so its numbers must follow the order
            // of model::BlendMode. The popup has to be closed by hand, as a choice inside it does
            // not do so here.
            b.paint.blend = static_cast<model::BlendMode>(*chosen);
            apply(b, b.paint, false);
            ImGui::CloseCurrentPopup();
        }
    });
}

// The bar with its stop handles; returns the selected stop. A handle lies on the bar even at either
// end, and it is over the bar: a click on it picks its stop instead of adding one there.
std::size_t gradient_bar(Body& b, model::Gradient& g) {
    Ui& ui = b.ui;
    const WidgetId stop_id = kStopId;
    // The stored index can come from a gradient with more stops than this one, for example after
    // the target changed, so it is checked against the present count before use.
    std::size_t selected = selected_stop_index(ui.memory().get<std::size_t>(stop_id), g.stops.size());
    space(ui, 8);
    const Rect row = ui.allocate(kWidth, 28);
    const Rect bar{row.x0 + kInset, row.y0 + 6, row.x1 - kInset, row.y1 - 6};
    checkerboard(ui.painter(), bar, 4, ui.ppp());
    for (int i = 0; i < 24; ++i) {
        const float x0 = bar.x0 + bar.width() * static_cast<float>(i) / 24;
        const float x1 = bar.x0 + bar.width() * static_cast<float>(i + 1) / 24;
        // The bar is drawn as 24 flat slices, each in the colour at its middle: the first samples
        // 0.5 / 24, about 0.021. The colour's alpha is kept, so the checkerboard shows through
        // transparent parts.
        const Color c = model::gradient_color_at(g, (static_cast<float>(i) + 0.5f) / 24);
        ui.painter().fill_rect({x0, bar.y0, x1, bar.y1}, swatch_colour(c, c.a), 0);
    }
    bool changed = false, final = false, ended = false;
    const float cy = (bar.y0 + bar.y1) / 2;
    std::vector<Rect> handles(g.stops.size());
    for (std::size_t i = 0; i < g.stops.size(); ++i) {
        const float cx = bar.x0 + bar.width() * model::clamp_unit(g.stops[i].position);
        // Keeps a handle 12 wide inside the bar. With the bar from 16 to 224, a stop at 0 would
        // start at 10 and is moved to 16, and one at 1 would start at 218 and is moved to 212. The
        // inner max keeps the upper limit from falling below the lower one, which std::clamp does
        // not allow, when the bar is narrower than a handle.
        const float x0 = std::clamp(cx - 6, bar.x0, std::max(bar.x0, bar.x1 - 12));
        handles[i] = Rect{x0, cy - 9, x0 + 12, cy + 9};
    }
    // The toolkit gives the pointer to the first widget under it: the handles go before the bar, the
    // one drawn last (on top) first.
    const WidgetId grab_id = ui_support::child_id(stop_id, "grab");
    // Counts down with the test before the decrement because the index is unsigned: a loop on i >=
    // 0 would not end.
    for (std::size_t i = g.stops.size(); i-- > 0;) {
        const Response r = ui.interact(keyed_number("cp_stopk", i), handles[i], Sense::click_and_drag);
        AccessNode handle;
        handle.role = AccessRole::radio;
        handle.name = format_placeholders(
            tr("Stop {n}  {hex}"),
            {{"n", std::to_string(i + 1)}, {"hex", model::color_to_hex6(g.stops[i].color)}});
        // Two spaces in a name set off a shortcut: the colour is part of the name here.
        for (std::size_t gap; (gap = handle.name.find("  ")) != std::string::npos;)
            handle.name.erase(gap, 1);
        handle.bounds = handles[i];
        handle.checked = i == selected;
        record_node(ui.memory(), r.id, std::move(handle));
        // Starting a drag selects the stop as well, so the rows below edit the colour of the stop
        // that is being moved.
        if (r.clicked || r.drag_started) selected = i;
        if (r.drag_started) ui.memory().set(grab_id, g.stops[i].position);
        // The stop moves by as much as the pointer did since the press: a press alone moves nothing.
        if (r.dragged && r.pointer && bar.width() > 0) {
            // Measured from where the drag began rather than from the last frame, so rounding does
            // not add up and a pointer that ran past the end comes back in step with the handle.
            // On a bar 208 wide, a stop grabbed at 0.25 and pulled 52 to the right lands at 0.25 +
            // 52 / 208 = 0.5.
            const float from = ui.memory().get<float>(grab_id).value_or(g.stops[i].position);
            const float to = model::clamp_unit(from + (r.pointer->x - r.press_origin.x) / bar.width());
            if (to != g.stops[i].position) {
                g.stops[i].position = to;
                changed = true;
            }
        }
        // Marks the end even when this frame moved nothing, as the last movement was often sent as
        // live a frame earlier. The grab position is dropped so that it cannot serve another drag.
        if (r.drag_stopped) {
            ended = final = true;
            ui.memory().remove<float>(grab_id);
        }
    }
    const Response bar_resp = ui.interact(kBarId, bar, Sense::click);
    AccessNode bar_node;
    bar_node.name = std::string(tr("Gradient"));
    bar_node.bounds = bar;
    record_node(ui.memory(), kBarId, std::move(bar_node));
    for (std::size_t i = 0; i < g.stops.size(); ++i) {
        // Handles show the stop's colour without its alpha, so a fully transparent stop can still
        // be seen and told from the others.
        Color opaque = g.stops[i].color;
        opaque.a = 1;
        ui.painter().fill_rect(handles[i], screen(opaque), 3);
        if (i == selected)
            ui.painter().stroke_rect(handles[i], kSelectedStop, 3, 2);
        else
            ui.painter().stroke_rect(handles[i], kWhite, 3, 1);
    }
    // Must come after the handles are drawn: `handles` was sized for the old stops, and a stop
    // added sooner would make that loop read past its end. The new stop gets its handle on the
    // next frame.
    if (bar_resp.clicked && bar_resp.pointer) {
        selected = add_stop_at(g, bar_position(bar_resp.pointer->x, bar.x0, bar.width()));
        changed = final = true;
    }
    ui.memory().set(stop_id, selected);
    if (changed) {
        // `g` is the caller's copy, and this is where it reaches the working paint; without a
        // change b.paint stays untouched. A drag in progress is sent as live, a release or an
        // added stop as final.
        model::paint_get<model::Gradient>(b.paint.kind) = g;
        apply_color_picker_edit(b.app, b.target, b.paint, !final);
        if (final) finish_color_picker_edit(b.app);
    } else if (ended) {
        // The pointer was released without a new position in this frame. The live edits sent
        // before still have to be closed, or the next edit would join them.
        finish_color_picker_edit(b.app);
    }
    return selected;
}

void stop_actions(Body& b, std::size_t selected) {
    Ui& ui = b.ui;
    space(ui, 8);
    const Rect row = ui.allocate(kWidth, 24);
    // Refers to the gradient inside the working paint, not to a copy, so gradient_bar must already
    // have written its changes back.
    auto& g = model::paint_get<model::Gradient>(b.paint.kind);
    float x = row.x0 + kInset;
    const auto button = [&](Icon icon, std::string_view tip, std::string_view key) {
        const Rect r{x, row.y0, x + 24, row.y1};
        // Each button is 24 wide with a gap of 4, so they start at 16, 44 and 72 from the row's
        // left edge. A call both draws the button and moves on, so the order of the calls is the
        // order on screen.
        x += 28;
        return icon_button(ui, key_id(key), r, icon, tr(tip));
    };
    // remove_stop can refuse, and then neither the selection nor the document changes. After a
    // removal the selection goes back to the first stop from the next frame on; the caller still
    // holds the old index in this one.
    if (button(Icon::Minus, i18n::tr_key("Remove stop"), "cp_stop_remove") && remove_stop(g, selected)) {
        ui.memory().set(kStopId, std::size_t{0});
        apply(b, b.paint, false);
    }
    if (button(Icon::FlipH, i18n::tr_key("Flip"), "cp_stop_flip")) {
        flip_stops(g);
        apply(b, b.paint, false);
    }
    if (button(Icon::Rotate, i18n::tr_key("Rotate 90°"), "cp_stop_rotate")) {
        rotate_gradient(g);
        apply(b, b.paint, false);
    }
}

// The selected stop's row: the bound variable's chip, or the stop's swatch, number and hex with the
// button that binds a colour variable to it.
void stop_binding(Body& b, const LayerPaintTarget& layers, std::size_t selected) {
    Ui& ui = b.ui;
    const auto& t = ui.tokens();
    const auto& g = model::paint_get<model::Gradient>(b.paint.kind);
    // The path of the stop's colour within the layer: stop 1 of the first fill gives
    // "fills/0/stops/1/color". The chip, the button's id and the variable request must all use
    // this same string.
    const std::string field = std::string(layers.is_fill ? "fills/" : "strokes/") +
                              std::to_string(layers.index) + "/stops/" + std::to_string(selected) + "/color";
    space(ui, 8);
    const Rect full = ui.allocate(kWidth, 24);
    const Rect row{full.x0 + kInset, full.y0, full.x0 + kInset + 208, full.y1};
    // True means that a bound variable's chip has taken the row, so the swatch, the label and the
    // bind button are left out.
    if (bound_variable_chip(b.app, ui, layers.ids, field, VariableTypeFilter::color, row)) return;
    ui.painter().fill_rect(row, t[11], 5);
    // Removing the last stop in this frame leaves `selected` one past the end, and the row then
    // stays empty.
    if (selected < g.stops.size()) {
        const float cy = (row.y0 + row.y1) / 2;
        paint_swatch(ui.painter(), {row.x0 + 6, cy - 7, row.x0 + 20, cy + 7},
                     model::paint_solid(Color{g.stops[selected].color.r, g.stops[selected].color.g,
                                              g.stops[selected].color.b, 1}),
                     t[3], ui.ppp());
        const std::string label = format_placeholders(
            tr("Stop {n}  {hex}"),
            {{"n", std::to_string(selected + 1)}, {"hex", model::color_to_hex6(g.stops[selected].color)}});
        const auto galley = ui.text(label, kUiFontSize);
        ui.painter().galley(galley, {row.x0 + 28, cy - galley->height / 2}, t[5]);
    }
    WidgetId id = keyed_pair("bind_button", field);
    // Mixes in each layer's id, so the same field on another selection of layers is another button
    // and does not take over its state.
    for (model::NodeId n : layers.ids)
        id = ui_support::child_id(id, std::to_string(n));
    if (variable_button(ui, row, id))
        request_variable_picker(ui.memory(), layers.ids, field, VariableTypeFilter::color, {row.x0, row.y1});
}

// What the value fields report for one frame: `colour` is empty when nothing was entered. `final`
// starts out true because typed text is complete as it stands, and only a number being dragged
// makes it false.
struct FieldsOut {
    std::optional<Color> colour;
    bool final = true;
};

// Turns a number field's change into a colour through `make`. Without a change `fields` is left as
// it was, so several fields can be passed through in turn and an earlier one's result is not
// cleared.
void take_number(const NumberFieldOutput& out, FieldsOut& fields, const std::function<Color(double)>& make) {
    if (const auto* set = std::get_if<FieldSet>(&out.change)) {
        fields.colour = make(set->value);
        // A drag is live until its last frame; a typed number is final at once.
        fields.final = !set->from_drag || set->drag_finished;
    } else if (const auto* rel = std::get_if<FieldRelative>(&out.change);
               rel && rel->operation == EntryOperation::add) {
        fields.colour = make(rel->operand);
        fields.final = true;
    }
}

// `name`: what a screen reader calls the field, which shows no label.
NumberFieldOutput small_field(Ui& ui, WidgetId id, float x, float y, float width, double value,
                              std::string_view suffix = {}, std::string_view name = {}) {
    // Several fields share one row, so each is placed by hand instead of by ImGui's layout;
    // value_fields puts the cursor back at the end.
    ImGui::SetCursorScreenPos(ImVec2(x, y));
    NumberFieldArgs args;
    args.value = value;
    args.width = width;
    args.suffix = std::string(suffix);
    args.placeholder = std::string();
    const NumberFieldOutput out = number_field(ui, id, args);
    // number_field has to run first, as it is what records the node looked up here. A name that is
    // already set is kept.
    auto& nodes = accessibility_frame(ui.memory()).nodes;
    if (const auto it = nodes.find(ui_support::child_id(id, "value"));
        it != nodes.end() && it->second.name.empty())
        it->second.name = name;
    return out;
}

// Draws the model dropdown and the fields of the chosen model and returns the colour entered, if
// there was one. It writes nothing to the paint: colour_area merges the result with the square and
// the strips.
FieldsOut value_fields(Ui& ui, const Color& c) {
    FieldsOut out;
    const WidgetId model_id = kModelId;
    const ColorModel m = color_model_from_index(ui.memory().get<std::uint64_t>(model_id));
    space(ui, 8);
    const Rect row = ui.allocate(kWidth, 24);
    float x = row.x0 + kInset;
    const Response dd = dropdown_field_at(ui, kModelFieldId, {x, row.y0, x + 52, row.y1},
                                          tr(kColorModelNames[static_cast<std::size_t>(m)]));
    dropdown_popup(ui, kModelPopupId, dd, 80, [&](Ui& u) {
        for (std::size_t i = 0; i < kColorModelNames.size(); ++i)
            if (menu_item(u, keyed_number("cp_model_item", i), tr(kColorModelNames[i]))) {
                // `m` was read above, so the fields of the new model appear on the next frame.
                u.memory().set(model_id, static_cast<std::uint64_t>(i));
                ImGui::CloseCurrentPopup();
            }
    });
    x += 56;
    switch (m) {
        case ColorModel::hex:
            if (auto text = inline_text_field(ui, kHexId, model::color_to_hex6(c),
                                              {x, row.y0, x + 101, row.y1}, "", tr("Hex")))
                out.colour = hex_field_colour(*text, c);
            // The hex field with its gap takes as much room as the three number fields, 3 · 35 =
            // 105, so the opacity field stands at the same place in both.
            x += 105;
            break;
        case ColorModel::css:
            if (auto text = inline_text_field(ui, kCssId, model::color_to_css(c),
                                              {x, row.y0, x + 152, row.y1}, "", "CSS"))
                out.colour = css_field_colour(*text);
            // The field runs from 72 to 224, the right inset, which leaves no room for the opacity
            // field; that one is skipped for this model below.
            break;
        default: {
            const std::array<int, 3> shown = shown_channels(m, c);
            static constexpr std::array<std::string_view, 3> kRgb = {"r", "g", "b"};
            // The letters only form the widgets' ids. HSB shares them with HSL, so its third field
            // is keyed by "l" although it is named Brightness.
            static constexpr std::array<std::string_view, 3> kHsx = {"h", "s", "l"};
            // The fields show only numbers: a screen reader names each by its channel.
            static constexpr std::array<std::string_view, 3> kRgbNames = {
                i18n::tr_key("Red"), i18n::tr_key("Green"), i18n::tr_key("Blue")};
            static constexpr std::array<std::string_view, 3> kHslNames = {
                i18n::tr_key("Hue"), i18n::tr_key("Saturation"), i18n::tr_key("Lightness")};
            static constexpr std::array<std::string_view, 3> kHsbNames = {
                i18n::tr_key("Hue"), i18n::tr_key("Saturation"), i18n::tr_key("Brightness")};
            const auto& names = m == ColorModel::rgb   ? kRgbNames
                                : m == ColorModel::hsl ? kHslNames
                                                       : kHsbNames;
            for (int i = 0; i < 3; ++i) {
                const auto k = static_cast<std::size_t>(i);
                const auto letter = (m == ColorModel::rgb ? kRgb : kHsx)[k];
                const NumberFieldOutput f =
                    small_field(ui, keyed_pair("cp_f", letter), x, row.y0, 31, shown[k], {}, tr(names[k]));
                take_number(f, out, [&](double v) {
                    return m == ColorModel::rgb ? rgb_field_colour(c, i, v) : hsx_field_colour(m, c, i, v);
                });
                x += 35;
            }
            break;
        }
    }
    if (m != ColorModel::css) {
        // Builds on a colour entered in this same frame when there is one, so a change of opacity
        // does not throw it away.
        const Color base = out.colour.value_or(c);
        const NumberFieldOutput f =
            small_field(ui, kAlphaFieldId, x, row.y0, 44, shown_alpha(base), "%", tr("Opacity"));
        take_number(f, out, [&](double v) { return alpha_field_colour(base, v); });
    }
    // Moves the cursor from the last hand-placed field to below the row. The empty Dummy is an
    // item at that point, which ImGui needs in order to count a moved cursor towards the window's
    // size.
    ImGui::SetCursorScreenPos(ImVec2(row.x0, row.y1));
    ImGui::Dummy(ImVec2(0, 0));
    return out;
}

void outside_srgb_note(Ui& ui) {
    const auto& t = ui.tokens();
    space(ui, 8);
    const Rect row = ui.allocate(kWidth, 18);
    const float cy = (row.y0 + row.y1) / 2;
    paint_icon(ui.painter(), {row.x0 + kInset, cy - 7, row.x0 + kInset + 14, cy + 7}, Icon::GamutWarning,
               t[24], ui.ppp());
    const auto g = ui.text(tr("Outside sRGB"), kUiFontSize);
    ui.painter().galley(g, {row.x0 + kInset + 20, cy - g->height / 2}, t[6]);
    const Response r = ui.interact(kOutsideSrgbId, row, Sense::hover, false);
    if (r.hovered)
        ui.set_tooltip(r.id,
                       "sRGB screens and files can't show this Display P3 color: the canvas shows the "
                       "nearest sRGB color, P3 exports keep it");
}

// The square, the eyedropper with the hue strip, the alpha strip, the value fields and the P3 note.
void colour_area(Body& b, std::size_t stop) {
    // All controls here work on one HSB value and one alpha: the square and the strips change them
    // first, the fields then show the result and may replace it, and a single edit goes out at the
    // end. Sending each control's change by itself would give several edits in a frame.
    Ui& ui = b.ui;
    const std::optional<Color> shown = picker_colour(b.paint, stop);
    if (!shown) return;
    const WidgetId hsb_id = kHsbId;
    // Red, green and blue alone cannot give back the hue of a grey or the saturation of black, so
    // the values kept from the last frame are handed in with the colour now shown.
    model::Hsv hsb = picker_hsb(ui.memory().get<HsbMemory>(hsb_id), *shown);
    float alpha = model::clamp_unit(shown->a);
    bool changed = false, final = false, ended = false;

    space(ui, 8);
    const Rect sq = ui.allocate(kWidth, kWidth);
    b.square = sq;
    colour_square(ui.painter(), sq, hsb.h);
    const Response sr = ui.interact(kSquareId, sq, Sense::click_and_drag, false);
    if ((sr.held || sr.clicked) && sr.pointer) {
        hsb.s = bar_position(sr.pointer->x, sq.x0, sq.width());
        // Screen y grows downwards while brightness grows upwards: a pointer 60 below the top of
        // the square, 240 high, gives 1 - 0.25 = 0.75.
        hsb.v = 1 - bar_position(sr.pointer->y, sq.y0, sq.height());
        changed = true;
    }
    if (sr.clicked || sr.drag_stopped) final = ended = true;
    const Point at{sq.x0 + hsb.s * sq.width(), sq.y0 + (1 - hsb.v) * sq.height()};
    marker(ui, at, 6);

    const Rect hue_row = ui.allocate(kWidth, 28);
    const Rect eye{hue_row.x0 + 12, (hue_row.y0 + hue_row.y1) / 2 - 12, hue_row.x0 + 36,
                   (hue_row.y0 + hue_row.y1) / 2 + 12};
    if (icon_button(ui, kEyedropperId, eye, Icon::Eyedropper, tr("Pick color (I)"))) {
        b.eyedropper = true;
        // Leaves before the strips, the fields and the final edit; color_picker_body stops as
        // well, and the window then starts the eyedropper.
        return;
    }
    const Rect hue_strip{hue_row.x0 + 48, hue_row.y0 + 8, hue_row.x1 - 16, hue_row.y1 - 8};
    // Between multiples of 60° each channel of the hue runs linearly: six quads draw the strip exactly.
    std::array<Colour, 7> hues;
    for (std::size_t i = 0; i < hues.size(); ++i)
        hues[i] = screen(model::hsv_to_rgb(static_cast<float>(i) * 60, 1, 1));
    horizontal_gradient(ui.painter(), hue_strip, hues);
    const StripResult hr = color_slider_strip(ui, hue_strip, hsb.h / 360, kHueId);
    if (hr.state != StripState::none) {
        hsb.h = hue_from_strip(hr.value);
        changed = true;
        if (hr.state == StripState::final) final = ended = true;
    }

    const Rect alpha_row = ui.allocate(kWidth, 20);
    const Rect alpha_strip{alpha_row.x0 + 48, alpha_row.y0 + 2, alpha_row.x1 - 16, alpha_row.y1 - 6};
    checkerboard(ui.painter(), alpha_strip, alpha_strip.height() / 2, ui.ppp());
    // Worked out after the hue strip has answered, so the alpha strip fades to the hue just chosen
    // and not to that of the last frame.
    const Color opaque = model::hsv_to_rgb(hsb.h, hsb.s, hsb.v);
    const std::array<Colour, 2> fade = {swatch_colour(opaque, 0), swatch_colour(opaque, 1)};
    horizontal_gradient(ui.painter(), alpha_strip, fade);
    const StripResult ar = color_slider_strip(ui, alpha_strip, alpha, kAlphaId);
    if (ar.state != StripState::none) {
        alpha = ar.value;
        changed = true;
        if (ar.state == StripState::final) final = ended = true;
    }

    // Put together before the fields are drawn, so their numbers follow a drag in the square or
    // the strips within the same frame.
    Color working = model::hsv_to_rgb(hsb.h, hsb.s, hsb.v);
    working.a = alpha;
    const FieldsOut fields = value_fields(ui, working);
    if (fields.colour) {
        working = *fields.colour;
        // A typed colour overrides the square and the strips, so their HSB values are worked out
        // anew from it; otherwise the markers would stay at the old place.
        hsb = derive_hsb(working);
        changed = true;
        if (fields.final) final = ended = true;
    }
    // The HSB values are stored with the 8-bit colour they stand for, so a later frame can compare
    // that with the colour it is shown.
    keep(ui.memory(), hsb_id, HsbMemory{hsb, model::color_to_rgba8(working)});

    if (const model::Document* doc = active_tab(b.app) ? active_tab(b.app)->document.get() : nullptr;
        doc && doc->color_profile == model::ColorProfile::displayP3) {
        const auto matrix =
            model::profile_conversion_matrix(model::ColorProfile::displayP3, model::ColorProfile::srgb);
        if (model::color_out_of_gamut(matrix, working)) outside_srgb_note(ui);
    }
    // Nothing is sent when write_picker_colour reports that it wrote nothing. Finishing is kept
    // apart below, because a release must close the gesture even in a frame without a new value.
    if (changed && write_picker_colour(b.paint, stop, working))
        apply_color_picker_edit(b.app, b.target, b.paint, !final);
    if (ended) finish_color_picker_edit(b.app);
}

void swatch_rows(Body& b, std::string_view caption, std::span<const Color> colours, std::size_t max,
                 bool hex_tips, std::size_t stop) {
    if (colours.empty()) return;
    Ui& ui = b.ui;
    const auto& t = ui.tokens();
    space(ui, 12);
    const auto g = ui.text(tr(caption), kUiFontSize);
    const Rect cap = ui.allocate(kWidth, g->height + 4);
    ui.painter().galley(g, {cap.x0 + kInset, cap.y0}, t[6]);
    constexpr float side = 14, gap = 6;
    // As many as fit between the insets, where the last one needs no gap after it: (240 - 32 + 6)
    // / 20 = 10.7, so 10. Fourteen recent colours make a row of 10 and one of 4.
    constexpr std::size_t per_row = static_cast<std::size_t>((kWidth - 2 * kInset + gap) / (side + gap));
    const std::size_t n = std::min(colours.size(), max);
    // The list's id is hashed once; each swatch's is a cheap mix of it and the index.
    const WidgetId list = key_id(caption);
    // A row's swatches are painted together once they have answered the pointer.
    std::array<Rect, per_row> rects;
    for (std::size_t start = 0; start < n; start += per_row) {
        space(ui, 4);
        const Rect row = ui.allocate(kWidth, side);
        const std::size_t end = std::min(n, start + per_row);
        for (std::size_t i = start; i < end; ++i) {
            const float x = row.x0 + kInset + static_cast<float>(i - start) * (side + gap);
            ImGui::SetCursorScreenPos(ImVec2(x, row.y0));
            Paint p = model::paint_solid(Color{colours[i].r, colours[i].g, colours[i].b, colours[i].a});
            const Response r = swatch_area(ui, ui_support::indexed_id(list, i), p, side);
            rects[i - start] = r.rect;
            if (hex_tips && r.hovered) ui.set_tooltip(r.id, model::color_to_hex6(colours[i]));
            // `colours` must not be the list that this edit changes, as the loop goes on reading
            // it; the callers pass copies for that reason.
            if (r.clicked && apply_swatch(b.paint, colours[i], stop)) apply(b, b.paint, false);
        }
        paint_solid_swatches(ui.painter(), std::span(rects.data(), end - start),
                             colours.subspan(start, end - start), ui.ppp());
        swatch_outlines(ui.painter(), {row.x0 + kInset, row.y0}, end - start, side, side + gap, t[3],
                        ui.ppp());
        ImGui::SetCursorScreenPos(ImVec2(row.x0, row.y1));
        ImGui::Dummy(ImVec2(0, 0));
    }
}

// `from` copied into a vector the memory keeps, reusing its capacity.
std::vector<Color>& kept_copy(Ui& ui, WidgetId id, const std::vector<Color>& from) {
    // Returns a reference into the widget memory, so two lists that are in use during one frame
    // need different ids.
    std::vector<Color>& kept = ui.memory().find_or_add<std::vector<Color>>(id);
    kept.assign(from.begin(), from.end());
    return kept;
}

void color_picker_body(Body& b) {
    Ui& ui = b.ui;
    header(b);
    if (shows_paint_rows(b.target)) {
        kind_switch(b);
        blend_row(b);
    }
    std::size_t stop = 0;
    bool area = model::paint_is<model::SolidPaint>(b.paint.kind);
    if (auto* g = model::paint_if<model::Gradient>(&b.paint.kind)) {
        // gradient_bar changes this copy and writes it back only when something moved, so `g` is
        // not altered behind the working paint.
        model::Gradient copy = *g;
        stop = gradient_bar(b, copy);
        stop_actions(b, stop);
        if (const auto* layers = std::get_if<LayerPaintTarget>(&b.target)) stop_binding(b, *layers, stop);
        // Checked against the gradient as it is now: if the last of three stops has just been
        // removed, `stop` is 2 and the count 2, and the colour area is left out for this frame.
        area = stop < model::paint_get<model::Gradient>(b.paint.kind).stops.size();
    } else if (model::paint_is<model::ImagePaint>(b.paint.kind)) {
        image_rows(b.app, ui, b.target, b.paint);
    } else if (model::paint_is<model::PatternPaint>(b.paint.kind)) {
        pattern_rows(b.app, ui, b.target, b.paint);
    }
    if (area) colour_area(b, stop);
    if (b.eyedropper) return;

    const engine::DocumentTab* tab = active_tab(b.app);
    if (tab && tab->document) {
        struct PageCache {
            engine::Snapshot doc;
            model::NodeId page = 0;
            std::vector<Color> colours;
        };
        const WidgetId cache_id = kDocColoursId;
        PageCache* cache = ui.memory().find<PageCache>(cache_id);
        // Compares the snapshot handle and the page, not the contents, so the page's colours are
        // gathered again only after one of them has changed and not on each frame.
        if (!cache || cache->doc != tab->document || cache->page != tab->page) {
            ui.memory().set(cache_id, PageCache{tab->document, tab->page,
                                                page_swatch_colours(*tab->document, tab->page)});
            // Looked up again, because the pointer from before the set is null or refers to the
            // entry just replaced.
            cache = ui.memory().find<PageCache>(cache_id);
        }
        // A click edits the document and the recent colours while the rows are drawn: they draw from a
        // copy, kept between frames so that it costs no allocation.
        std::vector<Color>& shown = kept_copy(ui, kShownPageId, cache->colours);
        swatch_rows(b, i18n::tr_key("On this page"), shown, kMaxPageSwatches, true, stop);
    }
    // Copied after the page's swatches were drawn, so a click on one of them has already had its
    // effect on the list shown here.
    std::vector<Color>& recents = kept_copy(ui, kShownRecentId, b.app.session.tools.recent_colors);
    swatch_rows(b, i18n::tr_key("Recent"), recents, 14, false, stop);
    space(ui, 12);
}

// The window's rounded card and its outline. An opaque card is a low rounded strip at each end (three
// quads each, the middle only as deep as the band leaves) over a band covering the rest: on the GPU the
// band is cleared rather than shaded. Otherwise, where an opaque band spans its width, the card is drawn
// as the parts above and below it, each reaching under the band. The opaque colour square (`opaque`,
// when given) is left out: a square spanning the band leaves only the band's parts above and below it,
// filled instead.
void card(Ui& ui, Rect frame, std::optional<Rect> opaque) {
    // kUnder is 12, deeper than the corner radius, so a part pushed that far under the square
    // hides its rounded inner corners. kStrip is 22, room for both the upper and the lower corners
    // of an end strip.
    constexpr float kRadius = 10, kUnder = kRadius + 2, kStrip = 2 * kRadius + 2;
    const Colour fill = ui.tokens()[0];
    // Two strips of 22 need a height of at least 44, or they would overlap. A see-through card
    // cannot use this way at all, since layers lying over each other would show.
    if (fill.a == 255 && frame.height() >= 2 * kStrip) {
        const Rect band{frame.x0, frame.y0 + kRadius, frame.x1, frame.y1 - kRadius};
        // Each clear costs a software GL's calling thread a draw of its own, where fills are shaded on its
        // rasteriser threads: the band around the square goes into the body's draw call instead.
        if (opaque && opaque->x0 <= band.x0 && opaque->x1 >= band.x1 && opaque->y0 >= band.y0 &&
            opaque->y1 <= band.y1) {
            ui.painter().fill_rect({band.x0, band.y0, band.x1, opaque->y0}, fill, 0);
            ui.painter().fill_rect({band.x0, opaque->y1, band.x1, band.y1}, fill, 0);
        } else {
            ui.painter().cover_rect(band, fill);
        }
        // Each strip lies over the band, in the card's colour above and below the square.
        const Rect above{band.x0, band.y0, band.x1, opaque ? std::max(band.y0, opaque->y0) : band.y1};
        // Without a square both `above` and `below` are the whole band.
        const Rect below{band.x0, opaque ? std::min(band.y1, opaque->y1) : band.y0, band.x1, band.y1};
        ui.painter().fill_rect_over({frame.x0, frame.y0, frame.x1, frame.y0 + kStrip}, fill, kRadius, above);
        ui.painter().fill_rect_over({frame.x0, frame.y1 - kStrip, frame.x1, frame.y1}, fill, kRadius, below);
    } else if (opaque && opaque->x0 <= frame.x0 && opaque->x1 >= frame.x1 &&
               opaque->y0 - frame.y0 >= kRadius && frame.y1 - opaque->y1 >= kRadius &&
               opaque->height() > 2 * kUnder) {
        // The two parts end 12 inside the square from either side. The test for a height over 24
        // keeps them from meeting, which a translucent fill would show as a darker stripe.
        ui.painter().fill_rect({frame.x0, frame.y0, frame.x1, opaque->y0 + kUnder}, fill, kRadius);
        ui.painter().fill_rect({frame.x0, opaque->y1 - kUnder, frame.x1, frame.y1}, fill, kRadius);
    } else {
        ui.painter().fill_rect(frame, fill, kRadius);
    }
    ui.painter().stroke_rect(frame, Colour{0, 0, 0, 40}, kRadius, 1);
}

}  // namespace

// The window's place as of the last frame it was drawn. Empty while no picker is open, because
// color_picker_window removes it on the frames without a target or a paint.
std::optional<Rect> color_picker_rect(const ui_support::WidgetMemory& memory) {
    return memory.get<Rect>(kRectId);
}

bool variable_color_picking(const AppState& app) {
    return app.variables_window && app.color_picker_target &&
           std::holds_alternative<VariableColorTarget>(*app.color_picker_target);
}

void color_picker_window(AppState& app, Ui& ui, float window_right) {
    const WidgetId rect_id = kRectId;
    const WidgetId target_id = kTargetId;
    if (!app.color_picker_target) {
        // Forgets both, so that color_picker_rect reports no window and the next picker starts
        // with a fresh copy of its target.
        ui.memory().remove<Rect>(rect_id);
        ui.memory().remove<ColorPickerTarget>(target_id);
        return;
    }
    // The copy is kept between frames and written only when the target changes: no allocation a frame.
    const ColorPickerTarget* kept = ui.memory().find<ColorPickerTarget>(target_id);
    if (!kept || !(*kept == *app.color_picker_target)) {
        ui.memory().set(target_id, *app.color_picker_target);
        // The lookup has to be repeated, as the earlier pointer is null or no longer the stored
        // value to rely on after the set.
        kept = ui.memory().find<ColorPickerTarget>(target_id);
    }
    const ColorPickerTarget& target = *kept;
    std::optional<Paint> paint;
    // The paint is read only for a target that is not stale. A stale target and one without a
    // paint both leave `paint` empty and close the picker in the same way.
    if (!picker_target_stale(app, target)) paint = picker_target_paint(app, target);
    if (!paint) {
        // Every close ends an open gesture, so the next command does not join a stale "Color" step.
        close_color_picker(app);
        ui.memory().remove<Rect>(rect_id);
        return;
    }
    // A plug-in's colour opens beside the plug-in's form or panel.
    std::optional<std::pair<float, float>> beside;
    if (const auto* plugin = std::get_if<PluginControlTarget>(&target))
        if (const std::optional<Rect> r = plugin_window_rect(app, ui, plugin->plugin))
            beside = std::pair{r->x0, r->y0};
    const PickerPlacement at =
        color_picker_position(window_right, static_cast<float>(app.right_width), beside);
    ImGui::SetNextWindowPos(ImVec2(at.x, at.y));
    // A height of 0 lets ImGui fit it to the content, which changes with the paint kind and the
    // colour model.
    ImGui::SetNextWindowSize(ImVec2(kWidth, 0));
    // These two pushes are undone by PopStyleVar(2) after End; the counts must stay equal on both
    // paths through Begin.
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0, 0));
    ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(0, 0));
    const ImGuiWindowFlags flags = ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_AlwaysAutoResize |
                                   ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoBackground |
                                   ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoFocusOnAppearing;
    Body body{app, ui, target, std::move(*paint)};
    if (ImGui::Begin("color_picker", nullptr, flags)) {
        ui_support::keep_current_window_in_front();
        // Null for a painter that does not draw into ImGui lists. The card then cannot be put
        // under the body afterwards and is drawn first, without leaving out the square.
        auto* window_painter = dynamic_cast<ui_support::DrawListPainter*>(&ui.painter());
        // Sends the painter's output to this window's list and remembers the former one, which
        // must be given back before the window ends.
        ImDrawList* outer = window_painter ? window_painter->swap_list(ImGui::GetWindowDrawList()) : nullptr;
        const ImVec2 p = ImGui::GetWindowPos(), s = ImGui::GetWindowSize();
        // ImGui sized the window from the content of the frame before, so the card can be a frame
        // behind when rows appear or go away.
        const Rect frame{p.x, p.y, p.x + s.x, p.y + s.y};
        keep(ui.memory(), rect_id, frame);
        // Into a window's list the card goes under the body once the body is laid out, so that it leaves
        // out what the opaque colour square covers: a third of the card's pixels blended for nothing.
        ImDrawList* list = window_painter ? ImGui::GetWindowDrawList() : nullptr;
        if (list) {
            list->ChannelsSplit(2);
            // The body goes to channel 1 and the card later to channel 0. The merge puts the lower
            // channel first, so the card lies underneath although it is drawn last.
            list->ChannelsSetCurrent(1);
        } else {
            card(ui, frame, std::nullopt);
        }
        ui.painter().push_clip(frame);
        color_picker_body(body);
        ui.painter().pop_clip();
        if (list) {
            list->ChannelsSetCurrent(0);
            card(ui, frame, body.square);
            list->ChannelsMerge();
        }
        if (window_painter) window_painter->swap_list(outer);
    }
    // ImGui wants End after Begin even when Begin returned false, so it stands outside the
    // condition.
    ImGui::End();
    ImGui::PopStyleVar(2);
    if (body.eyedropper) {
        // The eyedropper takes over: the picker closes without ending an edit.
        app.color_picker_target.reset();
        // Runs with the target already reset, so the command starts with no picker open.
        run_ui_command(app, "edit.pickColor", json::Json::object());
        return;
    }
    if (body.close || ui.key_pressed("Escape")) close_color_picker(app);
}

}  // namespace brendosta::ui
