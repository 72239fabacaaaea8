#pragma once
// The people of the active tab's live session in the top bar: the own avatar (its menu spotlights the
// user's view), the others' avatars as far as they fit with a counter for the rest, and the button that
// lists everybody. The model and its geometry are values; the requests of a frame become commands.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "ui-support/galley.h"
#include "ui-support/painter.h"
#include "ui/panels/live/people_session.h"
#include "ui/panels/ui_step.h"

namespace brendosta::ui {

struct AppState;

struct PeopleListModel {
    bool live = false;  // the own avatar opens its menu only then
    PeoplePerson me;
    std::vector<PeoplePerson> peers;  // everybody else, ascending client id
    std::size_t drawn = 0;            // how many of them get an avatar
    std::size_t hidden = 0;           // the counter's number, 0: no counter
    std::optional<std::uint32_t> following;
    bool spotlighting = false;
    bool can_remove = false;
    std::string empty_text;  // the people pop-up's line when nobody else is there
};

// Avatars that fit: ⌊(width − 42) / 20⌋, at least 1.
std::size_t people_slots(float width);
PeopleListModel build_people_list(const AppState& app, float width);

// Where everything goes in the rectangle.
struct PeopleListLayout {
    ui_support::Point me;
    std::vector<ui_support::Point> peers;  // the drawn ones
    std::optional<ui_support::Point> counter;
    ui_support::Rect button;
};
PeopleListLayout people_list_layout(const PeopleListModel& m, ui_support::Rect r);

// At most one of each per frame, run in this order.
struct PeopleListRequests {
    std::optional<std::uint32_t> follow;
    bool spotlight_toggle = false;
    std::optional<std::uint32_t> remove;
};
std::vector<UiStep> act_people_list(const PeopleListModel& m, const PeopleListRequests& r);

// "Stop following {name}" or "Follow {name}".
std::string follow_hover_text(const PeopleListModel& m, const PeoplePerson& p);

}  // namespace brendosta::ui
