/*
 * Draws the avatars, the counter and the list button inside a given rectangle and gathers what the
 * user chose in them as requests. people_list builds the model, draws it, has the requests turned
 * into steps and runs those last, so the model stays unchanged while it is being drawn. While the
 * bar itself is drawn the painter is clipped to the rectangle; that clip is taken off before each
 * pop-up and put back if more of the bar follows, so pushes and pops must stay paired on every
 * branch.
 */
#include "ui/panels/live/people_list_draw.h"

#include <array>
#include <cmath>
#include <numbers>

#include <imgui.h>
#include <imgui_internal.h>

#include "base/gcc_warnings.h"
#include "ui-support/draw_list_painter.h"
#include "ui/a11y/access_tree.h"
#include "ui/panels/live/person_marks.h"
#include "ui/state/app_state.h"
#include "ui/widgets/control_rows.h"
#include "ui/widgets/focus_nodes.h"
#include "ui/widgets/menu_row.h"
#include "ui/widgets/widgets.h"

namespace brendosta::ui {

using ui_support::Colour;
using ui_support::FontFamily;
using ui_support::Point;
using ui_support::Rect;
using ui_support::Response;
using ui_support::Sense;
using ui_support::Ui;
using ui_support::WidgetId;

namespace {

PersonPaint marks(Ui& ui) {
    return {ui.painter(), &ui.galleys(), ui.ppp()};
}

Rect square(Point c, float half) {
    return {c.x - half, c.y - half, c.x + half, c.y + half};
}

// The overlap of the two. An avatar at x 95 with half-width 12 spans 83 to 107; in a bar that ends
// at 100 its click area becomes 83 to 100. Rectangles that don't meet give an inverted result, not
// an empty one at a fixed place.
Rect clipped(Rect r, Rect to) {
    return {std::max(r.x0, to.x0), std::max(r.y0, to.y0), std::min(r.x1, to.x1), std::min(r.y1, to.y1)};
}

bool popup_open(WidgetId id) {
    return ImGui::IsPopupOpen(ui_support::imgui_id(id), ImGuiPopupFlags_None);
}

// Two people, one behind the other: heads and the tops of their shoulders, in a 10-point square.
void people_glyph(Ui& ui, Rect r, Colour c) {
    auto& p = ui.painter();
    // Nine points from angle π to 2π in steps of π/8. With y pointing down the sine is negative
    // there, so the arc rises above `base`: the middle point (i = 4) lies at (cx, base − radius).
    // The fill closes it along the base line.
    auto shoulders = [&](float cx, float base, float radius) {
        std::array<Point, 9> pts;
        for (std::size_t i = 0; i < pts.size(); ++i) {
            const float a = std::numbers::pi_v<float> * (1 + static_cast<float>(i) / 8);
            pts[i] = {cx + radius * std::cos(a), base + radius * std::sin(a)};
        }
        p.fill_convex(pts, c);
    };
    p.circle({r.x0 + 7.2f, r.y0 + 2.6f}, 1.7f, c, 0);
    shoulders(r.x0 + 7.4f, r.y1 - 0.5f, 2.8f);
    p.circle({r.x0 + 3.4f, r.y0 + 3.2f}, 2.1f, c, 0);
    shoulders(r.x0 + 3.4f, r.y1, 3.4f);
}

// A pop-up row with the person's avatar, the name and a hint on the right.
}  // namespace

// g++ 12: impossible bounds and overlaps in inlined string copies.
PELTO_GCC12_QUIET_COPIES
PeopleListRequests draw_people_list(const PeopleListModel& m, Ui& ui, Rect r) {
    const auto& t = ui.tokens();
    PeopleListRequests out;
    const PeopleListLayout l = people_list_layout(m, r);
    ui.painter().push_clip(r);

    // The own avatar; its menu only in a live session.
    paint_avatar(marks(ui), l.me.x, l.me.y, 12, m.me.name, m.me.colour);
    if (m.live) {
        const WidgetId me_id = ui_support::key_id("live_me");
        const Response me = ui.interact(me_id, clipped(square(l.me, 12), r), Sense::click);
        // Read before dropdown_popup runs below, so this is the state from before this frame's
        // click is handled.
        const bool menu = popup_open(me_id);
        if (m.spotlighting || me.hovered) ui.painter().circle(l.me, 14.5f, m.me.colour, 2);
        a11y_toggle_button(ui, me, tr("You"), menu);
        // The pop-up must not be cut to the bar, so the clip comes off while it runs and goes back
        // on for the avatars that follow.
        ui.painter().pop_clip();
        dropdown_popup(ui, me_id, me, 200, [&](Ui& pu) {
            const std::string_view label = m.spotlighting ? tr("Stop spotlighting") : tr("Spotlight me");
            if (menu_item(pu, ui_support::child_id(me_id, "spotlight"), label)) {
                out.spotlight_toggle = true;
                ImGui::CloseCurrentPopup();
            }
        });
        ui.painter().push_clip(r);
    }

    for (std::size_t i = 0; i < l.peers.size(); ++i) {
        const PeoplePerson& p = m.peers[i];
        const Point c = l.peers[i];
        // The id comes from the client number, not the position, so an avatar keeps its identity
        // when people join or leave and the others shift.
        const WidgetId id = ui_support::keyed_number("live_avatar", p.client);
        const Response resp = ui.interact(id, clipped(square(c, 12), r), Sense::click);
        const std::string hover = follow_hover_text(m, p);
        name_by_tooltip(ui, id, resp, hover);
        // Drawn before its own avatar and over the previous one, the ring sets neighbours apart
        // where they overlap.
        ui.painter().circle(c, 13, t[1], 2);
        paint_avatar(marks(ui), c.x, c.y, 12, p.name, p.colour);
        // An empty `following` equals no client, not even number 0, so nobody is ringed then
        // unless hovered.
        if (m.following == p.client || resp.hovered) ui.painter().circle(c, 14.5f, p.colour, 2);
        a11y_button(ui, resp, hover);
        // Starting and stopping send the same request, just the client; act_people_list has the
        // model, with `following` in it, to tell them apart.
        if (resp.clicked) out.follow = p.client;
        if (m.can_remove) {
            // The plain click is already taken by following, so the pop-up gets a copy of the
            // response whose click is the menu gesture instead.
            Response opener = resp;
            opener.clicked = resp.wants_menu();
            const WidgetId menu_id = ui_support::child_id(id, "menu");
            ui.painter().pop_clip();
            dropdown_popup(ui, menu_id, opener, 220, [&](Ui& pu) {
                const std::string label = tr_format("Remove {name} from session", {{"name", p.name}});
                if (menu_item(pu, ui_support::child_id(menu_id, "remove"), label)) {
                    out.remove = p.client;
                    ImGui::CloseCurrentPopup();
                }
            });
            ui.painter().push_clip(r);
        }
    }

    if (l.counter) {
        ui.painter().circle(*l.counter, 13, t[1], 2);
        ui.painter().circle(*l.counter, 12, t[11], 0);
        // With 7 people hidden this reads "+7", centred on the circle by half the text's size. The
        // counter takes no clicks; those people are reached through the list below.
        const auto g = ui.text("+" + std::to_string(m.hidden), 10, FontFamily::semibold);
        ui.painter().galley(g, {l.counter->x - g->width / 2, l.counter->y - g->height / 2}, t[5]);
    }

    const WidgetId people_id = ui_support::key_id("live_people");
    const Response people = ui.interact(people_id, clipped(l.button, r), Sense::click);
    const bool listing = popup_open(people_id);
    if (people.hovered || listing) ui.painter().fill_rect(l.button, t[10], 4);
    // The glyph's 10-point square is centred in the button: one that spans 0 to 24 puts it at 7 to
    // 17.
    const float bx = (l.button.x0 + l.button.x1) / 2, by = (l.button.y0 + l.button.y1) / 2;
    people_glyph(ui, {bx - 5, by - 5, bx + 5, by + 5}, t[9]);
    name_by_tooltip(ui, people_id, people, tr("People in this file"));
    a11y_toggle_button(ui, people, tr("People in this file"), listing);
    ui.painter().pop_clip();
    // This callback and the ones above write into `out` by reference, so they have to run before
    // the function returns.
    dropdown_popup(ui, people_id, people, 220, [&](Ui& pu) {
        // Choosing one's own row does nothing.
        avatar_menu_row(pu, ui_support::child_id(people_id, "me"),
                        tr_format("{name} (you)", {{"name", m.me.name}}), {}, m.me.name, m.me.colour);
        // Goes through all peers of the model, not just the placed ones, so people behind the
        // counter can be followed too.
        for (const PeoplePerson& p : m.peers)
            if (avatar_menu_row(pu, ui_support::keyed_number("live_people_row", p.client), p.name,
                                m.following == p.client ? tr("Following") : std::string_view(), p.name,
                                p.colour)) {
                out.follow = p.client;
                ImGui::CloseCurrentPopup();
            }
        if (m.peers.empty()) {
            const Rect row = pu.allocate(pu.available_width(), 26);
            const auto g = pu.text(m.empty_text, 11);
            pu.painter().galley(g, {row.x0 + 8, (row.y0 + row.y1 - g->height) / 2}, pu.tokens()[32]);
        }
    });
    return out;
}
PELTO_GCC12_END

void people_list(AppState& app, Ui& ui, Rect r) {
    // Written as a negation so that a NaN edge is turned away along with empty and inverted
    // widths.
    if (!(r.x1 > r.x0)) return;
    const PeopleListModel m = build_people_list(app, r.width());
    const PeopleListRequests requests = draw_people_list(m, ui, r);
    const std::vector<UiStep> steps = act_people_list(m, requests);
    if (!steps.empty()) run_ui_steps(app, steps);
}

}  // namespace brendosta::ui
