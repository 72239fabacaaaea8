#pragma once
// What the people views read of the active tab's live session: its id, the entry, the other people in
// client-id order with their colours, the own name and colour, and whether the tab syncs with it.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/live/live_entry.h"
#include "engine/session.h"
#include "ui-support/galley.h"

namespace brendosta::ui {

struct AppState;

struct PeoplePerson {
    std::uint32_t client = 0;
    std::string name;
    ui_support::Colour colour;
    bool operator==(const PeoplePerson&) const = default;
};

// The session id of the active tab's entry, 0 without one.
std::uint64_t people_session_id(const engine::Session& s);
// The active tab's entry, else the session-wide local state.
const engine::LiveEntry& people_entry(const engine::Session& s);
// The other people in ascending client id, each in `person_color` of the colour their session gave.
std::vector<PeoplePerson> people_of(const engine::LiveEntry& e);
// The person's colour: the one the session announced, else the change model's host's, else the accent.
ui_support::Colour person_colour(const engine::LiveEntry& e, std::uint32_t client);
std::optional<PeoplePerson> person_of(const engine::LiveEntry& e, std::uint32_t client);
// The own avatar: the session's name for this user when it has one, else the preference name; the
// session's colour, else `fallback` (the theme's success colour) outside a session.
PeoplePerson own_person(const engine::Session& s, const engine::LiveEntry& e, ui_support::Colour fallback);
// The active tab keeps its document in sync with its session.
bool people_tab_syncing(const engine::Session& s);

}  // namespace brendosta::ui
