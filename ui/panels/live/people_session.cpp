/*
 * Reads names and colours out of a live entry and hands them on as plain values. people_of goes
 * through person_of, and that through person_colour, so a single lookup and the whole list agree
 * on a person.
 */
#include "ui/panels/live/people_session.h"

#include "engine/live/live.h"
#include "ui/panels/live/person_marks.h"

namespace brendosta::ui {

std::uint64_t people_session_id(const engine::Session& s) {
    return engine::active_session_id(s).value_or(0);
}

const engine::LiveEntry& people_entry(const engine::Session& s) {
    return engine::collab_state(s);
}

ui_support::Colour person_colour(const engine::LiveEntry& e, std::uint32_t client) {
    std::string_view colour;
    // An empty announced colour counts as none, so the guest's peers are asked next. If both give
    // nothing, person_color receives an empty text and returns the accent.
    if (const auto c = e.peer_colors.find(client); c != e.peer_colors.end()) colour = c->second;
    if (colour.empty() && e.guest)
        if (const auto peer = e.guest->collab.peers.find(client); peer != e.guest->collab.peers.end())
            colour = peer->second.color;
    return person_color(colour);
}

std::optional<PeoplePerson> person_of(const engine::LiveEntry& e, std::uint32_t client) {
    const auto it = e.people.find(client);
    if (it == e.people.end()) return std::nullopt;
    return PeoplePerson{client, it->second.name, person_colour(e, client)};
}

std::vector<PeoplePerson> people_of(const engine::LiveEntry& e) {
    std::vector<PeoplePerson> out;
    out.reserve(e.people.size());
    // The client is a key of this very map, so person_of finds it and the optional holds a value.
    for (const auto& [client, person] : e.people)
        out.push_back(*person_of(e, client));
    return out;
}

PeoplePerson own_person(const engine::Session& s, const engine::LiveEntry& e, ui_support::Colour fallback) {
    PeoplePerson me{0, s.prefs.user_name, fallback};
    if (e.connection) {
        me.client = e.connection->client_id;
        if (!e.connection->name.empty()) me.name = e.connection->name;
        // Once connected, `fallback` no longer counts: a colour text that can't be read gives the
        // accent instead.
        me.colour = person_color(e.connection->color);
    }
    return me;
}

bool people_tab_syncing(const engine::Session& s) {
    const auto id = engine::active_tab_id(s);
    return id && engine::tab_syncs_live(s, *id);
}

}  // namespace brendosta::ui
