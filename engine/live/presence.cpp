/*
 * Builds this app's presence, sends it when it differs from the last one sent, and moves the view
 * to follow another person. Following is a loop through the live entry: apply_followed_view writes
 * the tab's view and records it in applied_view, and publish_presence compares the two and ends
 * the following once the user has moved away. Code that moves a followed view must therefore
 * update applied_view too. The spotlight and the shared-text warning work on the current tab's
 * live entry.
 */
#include "engine/live/presence.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "engine/history.h"
#include "engine/live/live.h"

namespace brendosta::engine {

bool view_numbers_equal(double a, double b) {
    // The tolerance is 0.001 at a magnitude of 1,000,000 and 1e-9 near zero; NaN compares unequal
    // to everything.
    return std::abs(a - b) <= 1e-9 * std::max({std::abs(a), std::abs(b), 1.0});
}

Presence tab_presence(const DocumentTab& tab, std::optional<geom::Point> pointer) {
    Presence p;
    p.page = tab.page;
    p.cursor = pointer;
    const std::size_t n = std::min(tab.selection.size(), kMaxPresenceSelection);
    p.selection.assign(tab.selection.begin(), tab.selection.begin() + static_cast<std::ptrdiff_t>(n));
    const ViewState& v = tab.view;
    // Keeps the divisions below from dividing by zero. With center_x 100, width 800 and zoom 2,
    // the rectangle is 400 wide and starts at x = -100.
    const double zoom = std::max(v.zoom, 1e-9);
    PresenceViewport vp;
    vp.x = v.center_x - v.width * 0.5 / zoom;
    vp.y = v.center_y - v.height * 0.5 / zoom;
    vp.width = v.width / zoom;
    vp.height = v.height / zoom;
    vp.valid = std::isfinite(vp.x) && std::isfinite(vp.y) && std::isfinite(vp.width) &&
               std::isfinite(vp.height) && vp.width > 0 && vp.height > 0;
    p.viewport = vp;
    if (tab.text_edit) {
        // The caret may stand before the anchor: anchor 7 and caret 3 give the range 3 to 7. The
        // last field set below tells whether the range is empty.
        const auto [lo, hi] = std::minmax(tab.text_edit->anchor, tab.text_edit->caret);
        p.editing_text = PresenceTextRange{tab.text_edit->node, lo, hi, lo == hi};
    }
    return p;
}

namespace {

LiveEntry* entry_of(Session& s, std::uint64_t id) {
    auto it = s.live.entries.find(id);
    return it == s.live.entries.end() ? nullptr : &it->second;
}

void stop_following(LiveEntry& e) {
    // Both go together, because publish_presence would still compare a leftover applied_view with
    // the tab.
    e.followed.reset();
    e.applied_view.reset();
}

std::optional<std::uint64_t> current_tab_id(const Session& s) {
    auto tab = current_tab(s);
    if (!tab) return std::nullopt;
    return (*tab)->id;
}

}  // namespace

void publish_presence(Session& s, std::uint64_t entry_id) {
    LiveEntry* e = entry_of(s, entry_id);
    if (!e || e->state != LiveConnection::live) return;
    DocumentTab* owner = e->owner_tab ? tab_by_id(s, *e->owner_tab) : nullptr;
    if (e->applied_view && owner) {
        const AppliedView& a = *e->applied_view;
        if (owner->page != a.page || !view_numbers_equal(owner->view.center_x, a.center_x) ||
            !view_numbers_equal(owner->view.center_y, a.center_y) ||
            !view_numbers_equal(owner->view.zoom, a.zoom))
            stop_following(*e);
    }
    const auto current = current_tab_id(s);
    // When another tab is current an empty Presence takes its place, so this tab's cursor and
    // selection are no longer reported.
    Presence p = owner && current == owner->id ? tab_presence(*owner, e->local_pointer) : Presence{};
    if (e->presence_sent && *e->presence_sent == p) return;
    if (s.live.link) s.live.link->send_presence(entry_id, p);
    e->presence_sent = std::move(p);
}

EngineResult<void> follow_person(Session& s, std::uint32_t client_id) {
    const auto entry_id = live_session_for_tab(s.live, current_tab_id(s));
    LiveEntry* e = entry_id ? entry_of(s, *entry_id) : nullptr;
    if (!e || !e->people.contains(client_id))
        return invalid_params("collab.follow",
                              fmt::format("nobody with client id {} is in the session", client_id));
    e->followed = client_id;
    // The old view must go first: apply_followed_view may return without recording a new one, and
    // the next publish would then measure the tab against the previous person's view.
    e->applied_view.reset();
    apply_followed_view(s, *entry_id);
    return {};
}

void apply_followed_view(Session& s, std::uint64_t entry_id) {
    LiveEntry* e = entry_of(s, entry_id);
    if (!e || !e->followed) return;
    auto person = e->people.find(*e->followed);
    if (person == e->people.end()) {
        stop_following(*e);
        return;
    }
    const std::optional<Presence>& presence = person->second.presence;
    if (!presence || !presence->viewport) return;
    DocumentTab* tab = e->owner_tab ? tab_by_id(s, *e->owner_tab) : nullptr;
    if (!tab) return;
    // Only a guest changes page, and only to one its document has. The selection and text edit are
    // dropped because they were made on the old page.
    if (e->guest && presence->page && *presence->page != tab->page) {
        const auto& pages = tab->document->pages;
        if (std::find(pages.begin(), pages.end(), *presence->page) != pages.end()) {
            tab->page = *presence->page;
            tab->selection.clear();
            tab->text_edit.reset();
        }
    }
    const PresenceViewport& vp = *presence->viewport;
    if (!std::isfinite(vp.x) || !std::isfinite(vp.y) || !(vp.width > 0) || !(vp.height > 0)) return;
    ViewState& view = tab->view;
    view.center_x = vp.x + vp.width / 2;
    view.center_y = vp.y + vp.height / 2;
    const double rx = view.width / vp.width;
    const double ry = view.height / vp.height;
    // The smaller ratio fits the whole rectangle: a view of 800 by 600 following 400 by 200 has
    // ratios 2 and 3, so the zoom before clamping is 2.
    const double ratio = ry < rx ? ry : rx;
    if (std::isfinite(ratio)) view.zoom = std::clamp(ratio, kMinViewZoom, kMaxViewZoom);
    ++tab->revision;
    // Recorded after clamping, so publish_presence compares with what the tab really holds.
    e->applied_view = AppliedView{tab->page, view.center_x, view.center_y, view.zoom};
}

std::optional<std::string_view> cursor_chat_unavailable_reason(const Session& s) {
    const LiveEntry& state = collab_state(s);
    if (state.state != LiveConnection::live) return kNeedLiveSessionReason;
    if (!state.host_supports_signals) return kOldHostReason;
    return std::nullopt;
}

EngineResult<void> set_spotlight(Session& s, bool on) {
    if (collab_state(s).spotlight == on) return {};
    // Turning the spotlight off skips this check, so it is not refused when the session is no
    // longer live.
    if (on) {
        if (auto reason = cursor_chat_unavailable_reason(s))
            return unavailable("collab.spotlight", std::string(*reason));
    }
    const auto tab = current_tab_id(s);
    const auto entry_id = tab ? live_session_for_tab(s.live, tab) : std::nullopt;
    LiveEntry* e = entry_id ? entry_of(s, *entry_id) : nullptr;
    if (!e) return {};
    stop_following(*e);
    e->spotlighting.reset();
    e->spotlight = on;
    if (s.live.link)
        s.live.link->send_to_session(*entry_id,
                                     collab::client::SignalSend{collab::Signal{"spotlight", on ? "on" : ""}});
    return {};
}

std::vector<std::uint32_t> others_editing_text(const Session& s, NodeId layer) {
    std::vector<std::uint32_t> out;
    // Has to precede the dereference of current_tab_id below, which needs a current tab.
    if (!tab_is_joined(s)) return out;
    const LiveEntry* e = live_entry_for_tab(s, *current_tab_id(s));
    if (!e) return out;
    for (const auto& [id, person] : e->people) {
        if (person.presence && person.presence->editing_text && person.presence->editing_text->layer == layer)
            out.push_back(id);
    }
    return out;
}

std::optional<std::string> editing_phrase(const std::vector<std::string>& names) {
    switch (names.size()) {
        case 0:
            return std::nullopt;
        case 1:
            return names[0] + " is editing this text";
        case 2:
            return names[0] + " and " + names[1] + " are editing this text";
        default:
            return fmt::format("{} and {} others are editing this text", names[0], names.size() - 1);
    }
}

void warn_shared_text_edit(Session& s, NodeId layer) {
    const std::vector<std::uint32_t> ids = others_editing_text(s, layer);
    if (ids.empty()) return;
    // No null test is needed: ids are collected only after this same lookup found an entry, and
    // at() finds them because they came from its people.
    const LiveEntry* e = live_entry_for_tab(s, *current_tab_id(s));
    std::vector<std::string> names;
    for (std::uint32_t id : ids)
        names.push_back(e->people.at(id).name);
    if (auto phrase = editing_phrase(names))
        s.notice = fmt::format("{} too: the version finished last is kept", *phrase);
}

}  // namespace brendosta::engine
