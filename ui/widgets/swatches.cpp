#include "ui/widgets/swatches.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "model/colour.h"
#include "ui-support/item_keys.h"
#include "ui/icons/icons.h"
#include "ui/widgets/focus_nodes.h"
#include "ui/widgets/translate.h"

namespace brendosta::ui {
namespace {

// v × 255 rounded half away from zero and clamped, NaN as 0. Swatches are drawn every frame: a positive
// float plus a half in double is exact, so its truncation is the rounding, without a call into libm.
std::uint8_t byte_of(float v) {
    const float x = v * 255;
    if (!(x > 0)) return 0;
    if (x >= 255) return 255;
    return static_cast<std::uint8_t>(static_cast<double>(x) + 0.5);
}

int cells_in(float length, float cell) {
    const double n = std::ceil(static_cast<double>(length) / cell);
    if (std::isnan(n) || n <= 0) return 0;
    return static_cast<int>(std::min(n, 2147483647.0));
}

bool whole_pixel(float v, float ppp) {
    const float px = v * ppp;
    return std::fabs(px - std::round(px)) < 1e-3f;
}

}  // namespace

std::string paint_summary_text(const model::Paint& paint) {
    if (const auto* solid = model::paint_if<model::SolidPaint>(&paint.kind)) {
        std::string out = model::color_to_hex6(solid->color);
        const double alpha = static_cast<double>(solid->color.a) * static_cast<double>(paint.opacity);
        // A product below 0 (a broken opacity) shows as 0% rather than a negative or overflowing count.
        if (alpha < 0.999) {
            out += ' ';
            out += std::to_string(static_cast<int>(std::round(std::max(alpha, 0.0) * 100)));
            out += '%';
        }
        return out;
    }
    if (model::paint_is<model::Gradient>(paint.kind)) return std::string(tr("Gradient"));
    if (model::paint_is<model::ImagePaint>(paint.kind)) return std::string(tr("Image"));
    return std::string(tr("Pattern"));
}

ui_support::Colour swatch_colour(const model::Color& c, float alpha) {
    return {byte_of(c.r), byte_of(c.g), byte_of(c.b), byte_of(alpha)};
}

void checkerboard(ui_support::Painter& painter, ui_support::Rect rect, float cell, float ppp) {
    painter.fill_rect(rect, {255, 255, 255, 255}, 0);
    struct Board {
        int cols, rows;
        float cell, width, height;
    };
    const Board board{cells_in(rect.width(), cell), cells_in(rect.height(), cell), cell, rect.width(),
                      rect.height()};
    // Captures one reference, so that it makes no allocation as a std::function.
    const auto dark_cells = [&board](ui_support::Painter& p, ui_support::Point at) {
        // Large boards are bounded by what is visible: a swatch is a few cells a side.
        for (int r = 0; r < board.rows && r < 4096; ++r)
            for (int c = 0; c < board.cols && c < 4096; ++c) {
                if ((r + c) % 2 == 0) continue;
                const float x0 = at.x + static_cast<float>(c) * board.cell,
                            y0 = at.y + static_cast<float>(r) * board.cell;
                p.fill_rect({x0, y0, std::min(x0 + board.cell, at.x + board.width),
                             std::min(y0 + board.cell, at.y + board.height)},
                            {0xE6, 0xE6, 0xE6, 255}, 0);
            }
    };
    // A small board on whole pixels is one image of its dark cells, drawn as a quad.
    if (ppp > 0 && whole_pixel(rect.x0, ppp) && whole_pixel(rect.y0, ppp) && board.cols <= 64 &&
        board.rows <= 64 && rect.width() * ppp <= 512 && rect.height() * ppp <= 512) {
        const std::uint64_t key = ui_support::shape_key(0xB0A2Dull, {rect.width(), rect.height(), cell, ppp});
        painter.kept_shape(key, {rect.x0, rect.y0}, {0xE6, 0xE6, 0xE6, 255}, dark_cells);
        return;
    }
    dark_cells(painter, {rect.x0, rect.y0});
}

void paint_swatch_fill(ui_support::Painter& painter, ui_support::Rect rect, const model::Paint& paint,
                       float ppp) {
    // Everything below stays within the rectangle: no clip of its own, which would split the draw list
    // into a command per swatch.
    // Only what shows through needs the board: an opaque colour, image or pattern covers it whole.
    const auto* opaque = model::paint_if<model::SolidPaint>(&paint.kind);
    const bool covered = opaque ? opaque->color.a >= 0.999f && paint.opacity >= 0.999f
                                : !model::paint_is<model::Gradient>(paint.kind);
    if (!covered) checkerboard(painter, rect, rect.width() / 4, ppp);
    if (const auto* solid = model::paint_if<model::SolidPaint>(&paint.kind)) {
        float a = solid->color.a * paint.opacity;
        a = std::isnan(a) ? 0 : std::clamp(a, 0.0f, 1.0f);
        const ui_support::Colour full = swatch_colour(solid->color, 1);
        if (solid->color.a >= 0.999f && paint.opacity >= 0.999f) {
            painter.fill_rect(rect, full, 0);
        } else {
            const float mid = (rect.x0 + rect.x1) / 2;
            painter.fill_rect({rect.x0, rect.y0, mid, rect.y1}, full, 0);
            painter.fill_rect({mid, rect.y0, rect.x1, rect.y1}, swatch_colour(solid->color, a), 0);
        }
    } else if (const auto* g = model::paint_if<model::Gradient>(&paint.kind)) {
        const float w = rect.width() / 16;
        for (int i = 0; i < 16; ++i) {
            const model::Color c = model::gradient_color_at(*g, static_cast<float>(i) / 15);
            painter.fill_rect({rect.x0 + w * static_cast<float>(i), rect.y0,
                               rect.x0 + w * static_cast<float>(i + 1), rect.y1},
                              swatch_colour(c, c.a), 0);
        }
    } else {
        const bool image = model::paint_is<model::ImagePaint>(paint.kind);
        painter.fill_rect(rect, {0xB3, 0xB3, 0xB3, 255}, 0);
        paint_icon(painter, {rect.x0 + 2, rect.y0 + 2, rect.x1 - 2, rect.y1 - 2},
                   image ? Icon::Image : Icon::ViewGrid, {255, 255, 255, 255}, ppp);
    }
}

void swatch_outlines(ui_support::Painter& painter, ui_support::Point first, std::size_t count, float side,
                     float step, ui_support::Colour divider, float ppp) {
    if (count == 0) return;
    const auto one = [side, divider](ui_support::Painter& p, ui_support::Point at) {
        p.stroke_rect({at.x, at.y, at.x + side, at.y + side}, divider, 2, 1);
    };
    if (!whole_pixel(first.x, ppp) || !whole_pixel(first.y, ppp) || !whole_pixel(step, ppp) || count > 64) {
        for (std::size_t i = 0; i < count; ++i)
            one(painter, {first.x + step * static_cast<float>(i), first.y});
        return;
    }
    // One image per row length, size and scale: its key is made of those numbers, not hashed text.
    const float n = static_cast<float>(count);
    const std::uint64_t key =
        ui_support::shape_key(0x5A70E11E5ull, {n, side, step, ppp, static_cast<float>(divider.a)});
    // One captured reference fits the std::function's own storage: no allocation per row.
    const struct {
        const decltype(one)& draw;
        std::size_t count;
        float step;
    } row{one, count, step};
    painter.kept_shape(key, first, divider, [&row](ui_support::Painter& p, ui_support::Point at) {
        for (std::size_t i = 0; i < row.count; ++i)
            row.draw(p, {at.x + row.step * static_cast<float>(i), at.y});
    });
}

void paint_swatch(ui_support::Painter& painter, ui_support::Rect rect, const model::Paint& paint,
                  ui_support::Colour divider, float ppp) {
    paint_swatch_fill(painter, rect, paint, ppp);
    if (!whole_pixel(rect.x0, ppp) || !whole_pixel(rect.y0, ppp))
        return painter.stroke_rect(rect, divider, 2, 1);
    // Rows of swatches of one size share one outline: kept as an image, each is a single quad.
    const float w = rect.width(), ht = rect.height();
    const std::uint64_t key = ui_support::shape_key(0x5A70E0ull, {w, ht, ppp, static_cast<float>(divider.a)});
    painter.kept_shape(key, {rect.x0, rect.y0}, divider,
                       [w, ht, divider](ui_support::Painter& p, ui_support::Point at) {
                           p.stroke_rect({at.x, at.y, at.x + w, at.y + ht}, divider, 2, 1);
                       });
}

void paint_solid_swatches(ui_support::Painter& painter, std::span<const ui_support::Rect> rects,
                          std::span<const model::Color> colours, float ppp) {
    constexpr std::size_t kBatch = 32;
    std::array<ui_support::Rect, kBatch> fills;
    std::array<ui_support::Colour, kBatch> fill_colours;
    std::size_t n = 0;
    for (std::size_t i = 0; i < rects.size() && i < colours.size(); ++i) {
        // As paint_swatch_fill tells an opaque solid from one that shows the board.
        if (colours[i].a >= 0.999f) {
            fills[n] = rects[i];
            fill_colours[n] = swatch_colour(colours[i], 1);
            if (++n == kBatch) {
                painter.fill_rects(fills, fill_colours);
                n = 0;
            }
        } else {
            paint_swatch_fill(painter, rects[i], model::paint_solid(colours[i]), ppp);
        }
    }
    painter.fill_rects(std::span(fills.data(), n), std::span(fill_colours.data(), n));
}

ui_support::Response swatch_button(ui_support::Ui& ui, ui_support::WidgetId id, const model::Paint& paint,
                                   float side, bool outlined) {
    const ui_support::Response resp = swatch_area(ui, id, paint, side);
    if (outlined)
        paint_swatch(ui.painter(), resp.rect, paint, ui.tokens()[3], ui.ppp());
    else
        paint_swatch_fill(ui.painter(), resp.rect, paint, ui.ppp());
    return resp;
}

ui_support::Response swatch_area(ui_support::Ui& ui, ui_support::WidgetId id, const model::Paint& paint,
                                 float side) {
    const ui_support::Rect r = ui.allocate(side, side);
    const ui_support::Response resp = ui.interact(id, r, ui_support::Sense::click);
    // The node serves the focus ring and the accessibility tree: rows of swatches make none otherwise.
    if (resp.has_focus || access_tree_active(ui.memory())) {
        AccessNode node;
        // A swatch opens its colour: a button, named in the interface's language.
        node.role = AccessRole::button;
        node.name = tr("Color");
        node.bounds = r;
        if (const auto* solid = model::paint_if<model::SolidPaint>(&paint.kind)) {
            const ui_support::Colour c = swatch_colour(solid->color, 1);
            static constexpr char kHex[] = "0123456789ABCDEF";
            node.value = {kHex[c.r >> 4], kHex[c.r & 15], kHex[c.g >> 4],
                          kHex[c.g & 15], kHex[c.b >> 4], kHex[c.b & 15]};
        }
        record_node(ui.memory(), id, node);
    }
    return resp;
}

}  // namespace brendosta::ui
