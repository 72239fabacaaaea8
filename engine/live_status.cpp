/*
 * Turns the state of live sessions into JSON for reading: the peers with their presence, and the
 * sessions with their links and tabs. Peer entries join three maps by client id and embed the
 * presence record, and both describe text editing through one shared helper. Session entries look
 * up the bound tab and strip secrets from the invite link unless the caller asks for them. Missing
 * values are written as null, so a record keeps the same keys whatever is known.
 */
#include "engine/live_status.h"

#include "engine/session.h"
#include "model/tree.h"

namespace brendosta::engine {

namespace {

json::Json number_pair(double x, double y) {
    json::Json a = json::Json::array();
    a.push_back(json::json_f64(x));
    a.push_back(json::json_f64(y));
    return a;
}

// The caret is the range's `end`: start 2 and end 5 give caret 5 and selection [2, 5], while an
// empty range gives a null selection. The layer name is null without a document or when the id is
// not found in it; `node` carries the id either way.
json::Json editing_object(const PresenceTextRange& e, const model::Document* document) {
    json::Json o = json::Json::object();
    o["caret"] = json::json_uint(e.end);
    json::Json layer = nullptr;
    if (document != nullptr) {
        if (auto node = model::node_by_id(*document, e.layer)) layer = node->name;
    }
    o["layer"] = std::move(layer);
    o["node"] = json::json_uint(e.layer);
    if (!e.empty) {
        json::Json sel = json::Json::array();
        sel.push_back(json::json_uint(e.start));
        sel.push_back(json::json_uint(e.end));
        o["selection"] = std::move(sel);
    } else {
        o["selection"] = nullptr;
    }
    return o;
}

bool secret_parameter(std::string_view param) {
    // Without a "=" find gives npos and the whole parameter is the name, so a bare `token` matches
    // as well. Names must match in full: `tokens=1` is kept.
    std::string_view name = param.substr(0, param.find('='));
    return name == "token" || name == "key";
}

}  // namespace

json::Json presence_to_json(const Presence* presence) {
    if (presence == nullptr) return nullptr;
    json::Json o = json::Json::object();
    o["cursor"] =
        presence->cursor ? number_pair(presence->cursor->x, presence->cursor->y) : json::Json(nullptr);
    if (presence->editing_text) {
        // No document is passed because the name it would supply is erased on the next line.
        json::Json e = editing_object(*presence->editing_text, nullptr);
        e.erase("layer");  // the record names the layer by id only
        o["editing_text"] = std::move(e);
    } else {
        o["editing_text"] = nullptr;
    }
    o["page"] = presence->page ? json::json_uint(*presence->page) : json::Json(nullptr);
    json::Json sel = json::Json::array();
    for (model::NodeId id : presence->selection)
        sel.push_back(json::json_uint(id));
    o["selection"] = std::move(sel);
    // A viewport that is present but not marked valid is reported as null too.
    if (presence->viewport && presence->viewport->valid) {
        json::Json v = json::Json::array();
        for (double c : {presence->viewport->x, presence->viewport->y, presence->viewport->width,
                         presence->viewport->height})
            v.push_back(json::json_f64(c));
        o["viewport"] = std::move(v);
    } else {
        o["viewport"] = nullptr;
    }
    return o;
}

// `people` decides which entries exist, in ascending order of its keys. Presence or chat under an
// id without a person is left out; a person without them gets nulls.
json::Json live_peer_entries(const std::map<std::uint32_t, Person>& people,
                             const std::map<std::uint32_t, Presence>& presence,
                             const std::map<std::uint32_t, std::string>& chat,
                             const model::Document* document) {
    json::Json out = json::Json::array();
    for (const auto& [id, person] : people) {
        const Presence* p = nullptr;
        if (auto it = presence.find(id); it != presence.end()) p = &it->second;
        json::Json o = json::Json::object();
        auto said = chat.find(id);
        o["chat"] = said != chat.end() ? json::Json(said->second) : json::Json(nullptr);
        o["color"] = person.color;
        o["editing"] =
            p && p->editing_text ? editing_object(*p->editing_text, document) : json::Json(nullptr);
        o["id"] = json::json_uint(person.client_id);
        o["name"] = person.name;
        o["presence"] = presence_to_json(p);
        out.push_back(std::move(o));
    }
    return out;
}

// For example "h/f?token=x&a=1&key=y#p" becomes "h/f?a=1#p". When each parameter is dropped, the
// "?" goes as well.
std::string link_without_secrets(std::string_view link) {
    std::size_t q = link.find('?');
    if (q == std::string_view::npos) return std::string(link);
    std::string out(link.substr(0, q));
    std::string_view query = link.substr(q + 1);
    std::string_view fragment;
    // The fragment is set aside first; otherwise it would count as part of the last parameter and
    // vanish with it, as "#p" would with "key=y#p".
    if (auto hash = query.find('#'); hash != std::string_view::npos) {
        fragment = query.substr(hash);
        query = query.substr(0, hash);
    }
    bool first = true;
    // The exit test sits at the end so that the last parameter, which has no "&" after it, is
    // still handled.
    while (true) {
        std::size_t amp = query.find('&');
        std::string_view param = query.substr(0, amp);
        if (!secret_parameter(param)) {
            // `first` changes only when a parameter is kept, so the first survivor gets the "?"
            // even if others were dropped before it.
            out += first ? '?' : '&';
            out += param;
            first = false;
        }
        if (amp == std::string_view::npos) break;
        query.remove_prefix(amp + 1);
    }
    out += fragment;
    return out;
}

json::Json live_session_entries(const Session& session,
                                const std::map<std::uint64_t, LiveSessionEntry>& entries,
                                bool with_link_tokens) {
    json::Json out = json::Json::array();
    for (const auto& [key, e] : entries) {
        json::Json o = json::Json::object();
        json::Json document = nullptr;
        if (e.tab) {
            // The entry holds a tab id, but the JSON gives the tab's index, which holds only until
            // the tabs change. It stays null when no open tab has that id.
            for (std::size_t i = 0; i < session.tabs.size(); ++i) {
                if (session.tabs[i].id == *e.tab) {
                    document = json::json_uint(i);
                    break;
                }
            }
        }
        o["document"] = std::move(document);
        o["fileName"] = e.link ? json::Json(e.link->file_name) : json::Json(nullptr);
        o["link"] = e.link ? json::Json(with_link_tokens ? e.link->invite_link
                                                         : link_without_secrets(e.link->invite_link))
                           : json::Json(nullptr);
        o["peers"] = json::json_uint(e.peers);
        // A reason is shown only in the failed state, even if the entry holds a text in another.
        o["reason"] = e.state == LiveState::failed ? json::Json(e.reason) : json::Json(nullptr);
        o["role"] = e.link ? json::Json(e.link->hosting ? "host" : "guest") : json::Json(nullptr);
        o["session"] = json::json_uint(e.session);
        // The state's number indexes the name table, so the table must follow the order of the
        // enum.
        o["state"] = std::string(kLiveStateNames[static_cast<std::size_t>(e.state)]);
        out.push_back(std::move(o));
    }
    return out;
}

}  // namespace brendosta::engine
