/*
 * Draws the annotation cards over the canvas. annotation_callouts refreshes the layer list, has
 * plan_callouts place the cards using text measured here, then paints leaders and cards from the
 * result. Planning and painting have to agree on sizes: notes are measured at the 11-point size
 * they are drawn in, and paint_card walks down a card in the same steps that callout_card_height
 * adds up. No state is kept here between calls; galleys come from the context and the layer cache
 * lives in AppState.
 */
#include "ui/panels/annotations/callouts_draw.h"

#include <algorithm>
#include <cmath>

#include "model/colour.h"
#include "model/paint.h"
#include "ui/panels/annotations/callouts.h"
#include "ui/state/app_state.h"
#include "ui/widgets/swatches.h"
#include "ui/widgets/translate.h"

namespace brendosta::ui {

using ui_support::Colour;
using ui_support::FontFamily;
using ui_support::Point;
using ui_support::Rect;

namespace {

constexpr Colour kAccent{0x00, 0x87, 0x5F, 255};
// Text starts 12 points into the 220-point card and is clipped 8 points before its right edge,
// which leaves 200, so a full row fits.
constexpr float kNoteWidth = 198;

ui_support::SharedGalley text(OverlayContext& ctx, std::string_view s, float size, Colour c,
                              FontFamily family = FontFamily::proportional) {
    return ctx.galleys->get(s, size, c, 0, ctx.ppp, family);
}

// Words to rows of at most 198 points; a word wider than a row has a row of its own (clipped).
std::vector<std::string> wrap_words(OverlayContext& ctx, std::string_view line) {
    std::vector<std::string> rows;
    std::string row;
    std::size_t i = 0;
    while (i < line.size()) {
        std::size_t j = line.find(' ', i);
        if (j == std::string_view::npos) j = line.size();
        const std::string_view word = line.substr(i, j - i);
        // One space is put back between words, so doubled spaces inside a row survive as empty
        // words, while leading ones vanish because the row is still empty.
        const std::string joined = row.empty() ? std::string(word) : row + " " + std::string(word);
        if (!row.empty() && text(ctx, joined, 11, {})->width > kNoteWidth) {
            rows.push_back(std::move(row));
            row = std::string(word);
        } else {
            row = joined;
        }
        i = j + 1;
    }
    // Also runs for an empty line, which therefore gives one empty row and keeps its height in the
    // card.
    rows.push_back(std::move(row));
    return rows;
}

Colour card_colour(const std::optional<model::Color>& c) {
    return c ? swatch_colour(*c, c->a) : kAccent;
}

// The line ends on the card's left edge, 14 points below its top. For an anchor at (300, 100) and
// a card not moved down, that is (324, 114).
void paint_leader(OverlayContext& ctx, const CalloutCard& card) {
    if (!card.first) return;
    const Colour c = card_colour(card.category_colour);
    ctx.painter.line(card.anchor, {card.rect.x0, card.rect.y0 + 14}, c, 1);
    ctx.painter.circle(card.anchor, 3.5f, c, 0);
}

void paint_card(OverlayContext& ctx, const CalloutCard& card) {
    ui_support::Painter& p = ctx.painter;
    const auto& t = ctx.tokens;
    const Colour c = card_colour(card.category_colour);
    const Rect& r = card.rect;
    const float h = r.height();
    // The shadow, blurred by 8: three translucent rings.
    const Colour shadow = t[28].a ? t[28] : Colour{0, 0, 0, 40};
    for (int ring = 3; ring >= 1; --ring) {
        // The rings reach 4, 2.7 and 1.3 points past the card and overlap, so the shade deepens
        // towards it. A shadow alpha of 40 gives each ring 13.
        const float grow = 8.0f * static_cast<float>(ring) / 3;
        const Colour ringed{shadow.r, shadow.g, shadow.b, static_cast<std::uint8_t>(shadow.a / 3)};
        p.fill_rect({r.x0 - grow / 2, r.y0 + 2 - grow / 2, r.x1 + grow / 2, r.y0 + 2 + h + grow / 2}, ringed,
                    6 + grow / 2);
    }
    // A token with zero alpha counts as unset for the fill, border and texts, and a fixed colour
    // takes its place.
    p.fill_rect(r, t[1].a ? t[1] : Colour{255, 255, 255, 255}, 6);
    p.stroke_rect(r, card.selected ? kAccent : (t[4].a ? t[4] : Colour{0xD9, 0xD9, 0xD9, 255}), 6, 1);
    p.fill_rect({r.x0, r.y0 + 6, r.x0 + 3, r.y1 - 6}, c, 2);
    float cy = r.y0 + 8;
    const float left = r.x0 + 12;
    const Colour strong = t[5].a ? t[5] : Colour{0x1E, 0x1E, 0x1E, 255};
    const Colour weak = t[6].a ? t[6] : Colour{0x6E, 0x6E, 0x6E, 255};
    if (card.category) {
        const auto g = text(ctx, *card.category, 9, {255, 255, 255, 255}, FontFamily::semibold);
        // The chip is as wide as the name plus 10 points, up to 200. A longer name stays centred
        // and loses both ends to the clip.
        const Rect chip{left, cy - 1, left + std::min(g->width, 190.0f) + 10, cy + 13};
        p.fill_rect(chip, c, 4);
        // Rounded outwards to whole points: the snapped glyphs of a name that fits are never cut.
        p.push_clip({std::floor(chip.x0 + 5), chip.y0, std::ceil(chip.x1 - 5) + 1, chip.y1});
        p.galley(g, {(chip.x0 + chip.x1 - g->width) / 2, (chip.y0 + chip.y1 - g->height) / 2},
                 {255, 255, 255, 255});
        p.pop_clip();
        cy += 18;
    }
    if (!card.note_lines.empty()) {
        // Gives back the line height used in planning. The check above keeps the division from a
        // zero count.
        const float line_h = card.note_height / static_cast<float>(card.note_lines.size());
        for (std::size_t i = 0; i < card.note_lines.size(); ++i) {
            const auto g = text(ctx, card.note_lines[i], 11, strong);
            p.push_clip({left, cy, r.x1 - 8, cy + line_h});
            p.galley(g, {left, cy + (line_h - g->height) / 2}, strong);
            p.pop_clip();
            cy += line_h;
        }
        if (!card.rows.empty()) cy += 6;
    }
    for (const PinnedRowModel& row : card.rows) {
        const float m = cy + 9;
        const auto lg = text(ctx, row.label, 10, weak);
        p.galley(lg, {left, m - lg->height / 2}, weak);
        float vx = r.x0 + 96;
        // The value starts 96 points in, or 111 after a 10-point swatch. A missing property or a
        // colour that does not parse gets no swatch and leaves the value at 96.
        if (!row.missing && row.color)
            if (const auto colour = model::hex_to_color(*row.color)) {
                paint_swatch(p, {vx, m - 5, vx + 10, m + 5}, model::paint_solid(*colour), t[3], ctx.ppp);
                vx = r.x0 + 111;
            }
        const std::string& value = !row.missing && row.token ? *row.token : row.value;
        const auto vg = text(ctx, value, 10, strong);
        p.push_clip({std::max(vx, ctx.canvas.left), std::max(cy, ctx.canvas.top),
                     std::min(r.x0 + 212, ctx.canvas.right), std::min(cy + 18, ctx.canvas.bottom)});
        p.galley(vg, {vx, m - vg->height / 2}, strong);
        p.pop_clip();
        cy += 18;
    }
}

}  // namespace

void annotation_callouts(AppState& app, OverlayContext& ctx) {
    if (!callouts_shown(app) || !ctx.galleys) return;
    // Has to come before the filter is passed to plan_callouts, because this call may replace
    // app.annotation_filter.
    const std::span<const model::NodeId> layers = refresh_annotated_layers(app);
    if (layers.empty()) return;
    const engine::DocumentTab* tab = active_tab(app);
    const engine::Snapshot& doc = engine::effective_snapshot(*tab);
    if (!doc) return;
    CalloutView view{tab->view.center_x,
                     tab->view.center_y,
                     tab->view.zoom,
                     tab->view.width,
                     tab->view.height,
                     {ctx.canvas.left, ctx.canvas.top},
                     {ctx.canvas.left, ctx.canvas.top, ctx.canvas.right, ctx.canvas.bottom}};
    CalloutMeasure measure;
    measure.wrap_note = [&](std::string_view line) { return wrap_words(ctx, line); };
    measure.note_line_height = std::max(text(ctx, "Ag", 11, {})->height, 1.0f);
    const std::vector<CalloutCard> cards = plan_callouts(*doc, layers, tab->selection, tab->focus, tab->page,
                                                         view, app.annotation_filter, measure);
    // Leader lines first: a later layer's line runs under the cards, not across them.
    for (const CalloutCard& card : cards)
        paint_leader(ctx, card);
    for (const CalloutCard& card : cards)
        paint_card(ctx, card);
}

}  // namespace brendosta::ui
