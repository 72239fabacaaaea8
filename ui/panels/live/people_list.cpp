/*
 * Prepares the row of people in a session and turns its clicks into commands, without drawing
 * anything. build_people_list takes the state from the live entry and decides how many peers fit,
 * people_list_layout places exactly that many, and act_people_list compares the requests with the
 * same model to choose between starting and stopping. The model and the layout should therefore
 * come from the same width.
 */
#include "ui/panels/live/people_list.h"

#include <algorithm>
#include <cmath>

#include "engine/cmd/collab/live_commands.h"
#include "ui/state/app_state.h"
#include "ui/widgets/translate.h"

namespace brendosta::ui {

using ui_support::Point;
using ui_support::Rect;

namespace {

constexpr ui_support::Colour kOwnFallback{0x08, 0x7D, 0x4F, 255};

json::Json client_json(std::uint32_t client) {
    return json::Json{{"client", json::json_uint(client)}};
}

}  // namespace

std::size_t people_slots(float width) {
    // Of the width 42 is set aside and each further 20 holds one peer, so 142 gives 5 slots. The
    // negated test also sends a NaN width to 1, and the cap at 10000 keeps the cast in range.
    const double slots = std::floor((static_cast<double>(width) - 24 - 18) / 20);
    return !(slots >= 1) ? 1 : static_cast<std::size_t>(std::min(slots, 10000.0));
}

PeopleListModel build_people_list(const AppState& app, float width) {
    const engine::LiveEntry& e = people_entry(app.session);
    PeopleListModel m;
    m.live = e.state == engine::LiveConnection::live;
    m.me = own_person(app.session, e, kOwnFallback);
    m.peers = people_of(e);
    const std::size_t slots = people_slots(width);
    // When not everyone fits, the last slot goes to the counter: 8 peers in 5 slots give 4 drawn
    // and 4 hidden. There is at least one slot, so the subtraction cannot wrap; with a single slot
    // only the counter remains.
    if (m.peers.size() > slots) {
        m.drawn = slots - 1;
        m.hidden = m.peers.size() - m.drawn;
    } else {
        m.drawn = m.peers.size();
    }
    m.following = e.followed;
    m.spotlighting = e.spotlight;
    m.can_remove = engine::can_remove_people(app.session);
    if (m.peers.empty())
        m.empty_text = e.state == engine::LiveConnection::off || e.state == engine::LiveConnection::failed
                           ? tr_owned("Not in a live session")
                           : tr_owned("Nobody else is here yet");
    return m;
}

PeopleListLayout people_list_layout(const PeopleListModel& m, Rect r) {
    PeopleListLayout l;
    const float cy = (r.y0 + r.y1) / 2;
    l.me = {r.x0 + 14, cy};
    // Follows the last mark placed, so the button comes right after it whether that is a peer, the
    // counter or the own mark. From x 0, two peers sit at 34 and 54, the counter at 74 and the
    // button's centre at 96.
    float last = l.me.x;
    for (std::size_t i = 0; i < m.drawn; ++i) {
        last = r.x0 + 34 + 20 * static_cast<float>(i);
        l.peers.push_back({last, cy});
    }
    if (m.hidden > 0) {
        last += 20;
        l.counter = Point{last, cy};
    }
    const float bx = last + 22;
    l.button = {bx - 8, cy - 12, bx + 8, cy + 12};
    return l;
}

std::vector<UiStep> act_people_list(const PeopleListModel& m, const PeopleListRequests& r) {
    std::vector<UiStep> steps;
    // Asking to follow the person already followed sends an empty object, which ends the
    // following; anyone else is sent by client id.
    if (r.follow)
        steps.push_back(Command{"collab.follow",
                                m.following == r.follow ? json::Json::object() : client_json(*r.follow)});
    // Sends the opposite of the state in the model, so the model must be the one the user saw when
    // pressing.
    if (r.spotlight_toggle) steps.push_back(Command{"collab.spotlight", json::Json{{"on", !m.spotlighting}}});
    if (r.remove) steps.push_back(Command{"collab.removePerson", client_json(*r.remove), CommandMode::async});
    return steps;
}

std::string follow_hover_text(const PeopleListModel& m, const PeoplePerson& p) {
    if (m.following == p.client) return tr_format("Stop following {name}", {{"name", p.name}});
    return tr_format("Follow {name}", {{"name", p.name}});
}

}  // namespace brendosta::ui
