/*
 * Draws the comment pins, the clusters and the draft marker as filled bubbles with discs, badges
 * and short texts on top. paint_comment_pins goes through the groups from comment_pins, works out
 * the hover from the pointer and hands each group to the pin or the cluster painter; both build on
 * bubble and centred_text. Later shapes cover earlier ones, so the order of the calls is the
 * stacking order.
 */
#include "ui/panels/comments/comment_pins_draw.h"

#include <cmath>
#include <numbers>
#include <string>

#include "base/gcc_warnings.h"
#include "base/unicode.h"
#include "engine/live/person_texts.h"
#include "ui/panels/comments/comment_overlays.h"
#include "ui/state/app_state.h"

namespace brendosta::ui {
namespace {

using ui_support::Colour;
using ui_support::Point;
using ui_support::Rect;

// Half of kPinSize, so on a 28-point box the arcs meet and the top and right edges have no
// straight part.
constexpr float kRadius = 14;
constexpr Colour kWhite{255, 255, 255, 255};
constexpr Colour kBorder{0, 0, 0, 30};
constexpr Colour kShadow{0, 0, 0, 40};
constexpr Colour kResolvedGrey{0x96, 0x96, 0x96, 255};
constexpr Colour kBadge{0x2C, 0x2C, 0x2C, 255};
constexpr Colour kDraftDot{0x07, 0x35, 0x2A, 255};

PinBox moved(PinBox b, float dx, float dy) {
    return {b.x0 + dx, b.y0 + dy, b.x1 + dx, b.y1 + dy};
}

void bubble(const CommentPaint& p, const PinBox& box, Colour fill, std::optional<Colour> border) {
    const std::vector<Point> pts = pin_bubble_points(box);
    p.painter.fill_convex(pts, fill);
    if (border) p.painter.polyline(pts, *border, 1, true);
}

void centred_text(const CommentPaint& p, std::string_view text, float size, Point centre) {
    if (!p.galleys || text.empty()) return;
    const ui_support::SharedGalley g =
        p.galleys->get(text, size, kWhite, 0, p.ppp, ui_support::FontFamily::semibold);
    if (!g) return;
    p.painter.galley(g,
                     {std::round((centre.x - g->width / 2) * p.ppp) / p.ppp,
                      std::round((centre.y - g->height / 2) * p.ppp) / p.ppp},
                     kWhite);
}

}  // namespace

// Angles run clockwise on the screen because y grows downwards: 180 is the left end of an arc, 270
// the top. Each arc gives nine points, both ends included, so the outline has 28 with the corner.
// On a small box the radius shrinks to half the shorter side, which keeps the arcs from crossing.
std::vector<Point> pin_bubble_points(const PinBox& box) {
    std::vector<Point> pts;
    constexpr int kSteps = 8;
    const float r = std::min({kRadius, (box.x1 - box.x0) / 2, (box.y1 - box.y0) / 2});
    const auto arc = [&](float cx, float cy, float from_deg) {
        for (int i = 0; i <= kSteps; ++i) {
            const double a = (from_deg + 90.0 * i / kSteps) * std::numbers::pi / 180.0;
            pts.push_back(
                {cx + r * static_cast<float>(std::cos(a)), cy + r * static_cast<float>(std::sin(a))});
        }
    };
    arc(box.x0 + r, box.y0 + r, 180);  // top-left
    arc(box.x1 - r, box.y0 + r, 270);  // top-right
    arc(box.x1 - r, box.y1 - r, 0);    // bottom-right
    pts.push_back({box.x0, box.y1});   // the square corner on the comment's point
    return pts;
}

// g++ 12: impossible bounds and overlaps in inlined string copies.
PELTO_GCC12_QUIET_COPIES
void paint_comment_pin(const CommentPaint& p, const PinBox& box, const PinInfo& pin, bool highlighted) {
    // The shadow is the same bubble one point lower; painted after the pin it would darken it.
    bubble(p, moved(box, 0, 1), kShadow, std::nullopt);
    bubble(p, box, highlighted ? kCommentAccent : kWhite, kBorder);
    const Point centre{(box.x0 + box.x1) / 2, (box.y0 + box.y1) / 2};
    p.painter.circle(centre, 11, pin.resolved ? kResolvedGrey : author_color(pin.author), 0);
    std::string initials = base::to_upper(engine::name_initials(pin.author, 2));
    // centred_text draws nothing for an empty string, so a name that yields no initials gets a
    // question mark.
    if (initials.empty()) initials = "?";
    centred_text(p, initials, 9, centre);
    if (pin.unread) {
        // The white disc is one point larger in radius, which leaves a ring that sets the dot off
        // from the bubble, itself in the accent colour when highlighted.
        p.painter.circle({box.x1 - 2, box.y0 + 2}, 4.5f, kWhite, 0);
        p.painter.circle({box.x1 - 2, box.y0 + 2}, 3.5f, kCommentAccent, 0);
    }
    if (pin.resolved) {
        const float cx = box.x1 - 3, cy = box.y1 - 3;
        const Point check[] = {{cx - 3.5f, cy}, {cx - 1, cy + 2.5f}, {cx + 3.5f, cy - 2.5f}};
        p.painter.circle({cx, cy}, 5, kWhite, 0);
        p.painter.polyline(check, kCommentAccent, 1.6f, false);
    }
}
PELTO_GCC12_END

void paint_pin_cluster(const CommentPaint& p, const PinCluster& cluster, bool hovered) {
    const PinBox box = pin_box(cluster);
    // A second bubble, up and to the right, goes underneath so that only its edge shows, like a
    // stack.
    bubble(p, moved(box, 3, -3), kWhite, kBorder);
    bubble(p, moved(box, 0, 1), kShadow, std::nullopt);
    bubble(p, box, hovered ? kCommentAccent : kWhite, kBorder);
    const Rect badge{box.x0 + 3, box.y0 + 3, box.x1 - 3, box.y1 - 3};
    // The inset of 3 leaves 22 points of a 28-point box, so a corner radius of 11 makes the badge
    // a disc.
    p.painter.fill_rect(badge, kBadge, 11);
    centred_text(p, std::to_string(cluster.count), 11,
                 {(badge.x0 + badge.x1) / 2, (badge.y0 + badge.y1) / 2});
}

void paint_draft_marker(const CommentPaint& p, float x, float y) {
    // The box stands up and to the right of the point, so the square corner lands on it: for (100,
    // 200) it spans 100 to 128 across and 172 to 200 down.
    const PinBox box{x, y - kPinSize, x + kPinSize, y};
    bubble(p, box, kCommentAccent, std::nullopt);
    p.painter.circle({x + kPinSize / 2, y - kPinSize / 2}, 3, kDraftDot, 0);
}

void paint_comment_pins(AppState& app, const CommentPaint& p, std::optional<Point> pointer) {
    if (!comment_pins_shown(app)) return;
    const std::optional<std::uint64_t> open = app.comments.open_thread;
    for (const PinGroup& g : comment_pins(app).groups) {
        const PinBox box = pin_box(g);
        // The box's edges count as inside, and each group is tested by itself, so pins that
        // overlap can be highlighted together.
        const bool hovered = pointer && box.contains(pointer->x, pointer->y);
        if (const PinCluster* c = std::get_if<PinCluster>(&g))
            paint_pin_cluster(p, *c, hovered);
        else
            paint_comment_pin(p, box, std::get<PinInfo>(g), hovered || std::get<PinInfo>(g).id == open);
    }
    // Comes after the groups, so the marker lies above any pin at the same place.
    if (app.comment_draft) {
        const geom::Point at = draft_screen_point(app);
        paint_draft_marker(p, static_cast<float>(at.x), static_cast<float>(at.y));
    }
}

}  // namespace brendosta::ui
