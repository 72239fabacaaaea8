// collab.follow, collab.cursor, collab.cursorChat and collab.spotlight: where this user is and what they
// say in the open file's session.

#include <fmt/format.h>

#include "base/unicode.h"
#include "collab/host_session.h"
#include "engine/catalogue.h"
#include "engine/cmd/collab/live_commands.h"
#include "engine/live/live.h"
#include "engine/live/live_events.h"
#include "engine/live/presence.h"
#include "engine/params/params.h"
#include "engine/ui_requests.h"
#include "engine/values/json_values.h"

namespace brendosta::engine {

namespace {

// A missing key and an explicit null both mean no coordinate, so sending null for `x` and `y`
// hides the cursor just as leaving them out does.
std::optional<double> coordinate(const json::Json& params, std::string_view key) {
    const json::Json* v = param_value(params, key);
    if (!v || v->is_null()) return std::nullopt;
    return value_as_number(*v);
}

json::Json cursor_value(const LiveEntry& e) {
    if (!e.local_pointer) return nullptr;
    return json::Json::array({json::json_f64(e.local_pointer->x), json::json_f64(e.local_pointer->y)});
}

CommandResult cursor(Session& s, const json::Json& params) {
    std::optional<double> x, y;
    if (params.is_object()) {
        x = coordinate(params, "x");
        y = coordinate(params, "y");
    }
    // Half a position is refused before anything changes: `x` 10 without `y` is an error, and the
    // old pointer stays.
    if (x.has_value() != y.has_value())
        return invalid_params("collab.cursor",
                              "give both `x` and `y` (page coordinates), or neither to hide the cursor");
    // Without a session in the active tab the position is stored nowhere, and that isn't an error;
    // the sessions are refreshed either way.
    if (LiveEntry* e = active_session(s)) {
        if (x)
            e->local_pointer = geom::Point{*x, *y};
        else
            e->local_pointer.reset();
    }
    refresh_live_sessions(s);
    json::Json out = json::Json::object();
    // Read back from the state instead of echoing the parameters, so the reply shows what was
    // really kept.
    out["cursor"] = cursor_value(collab_state(s));
    return out;
}

CommandResult follow(Session& s, const json::Json& params) {
    const json::Json* v = param_value(params, "client");
    if (v && !v->is_null()) {
        auto client = whole_number_up_to(*v, 0xffffffffu);
        // whole_number_up_to lets whole floats through, but a client id must be written as an
        // integer: 5 is accepted, 5.0 is refused. The limit also makes the cast to 32 bits below
        // lossless.
        if (!client || v->is_number_float())
            return invalid_params("collab.follow", "`client` must be a client id");
        if (auto ok = follow_person(s, static_cast<std::uint32_t>(*client)); !ok) return fail(ok.error());
    } else if (LiveEntry* e = active_session(s)) {
        // Reached when `client` is missing or null, which means stop following. The applied view
        // is cleared along with the followed person so that nothing of the old follow remains.
        e->followed.reset();
        e->applied_view.reset();
    }
    const LiveEntry& e = collab_state(s);
    json::Json out = json::Json::object();
    out["follow"] = e.followed ? json::json_uint(*e.followed) : json::Json(nullptr);
    return out;
}

CommandResult cursor_chat(Session& s, const json::Json& params) {
    const json::Json* v = param_value(params, "text");
    json::Json out = json::Json::object();
    // Any string sets the chat, even an empty one, which closes it. Only a missing or null `text`
    // goes on to ask for the chat box.
    if (v && v->is_string()) {
        auto chat = set_cursor_chat(s, v->get<std::string>());
        if (!chat) return fail(chat.error());
        out["chat"] = std::move(*chat);
        return out;
    }
    if (v && !v->is_null())
        return invalid_params("collab.cursorChat", "`text` must be a string (empty closes the chat)");
    // An unavailable chat isn't an error on this path: no event is emitted and `open` comes back
    // false. Setting a text through set_cursor_chat does report the reason.
    const bool open = !cursor_chat_unavailable_reason(s);
    if (open) emit_ui_event(s, "dialog.cursorChat", json::Json::object());
    out["open"] = open;
    out["chat"] = collab_state(s).chat;
    return out;
}

CommandResult spotlight(Session& s, const json::Json& params) {
    const json::Json* v = param_value(params, "on");
    // Without `on` the command toggles: the default is the opposite of the current state, and an
    // explicit value replaces it.
    bool on = !collab_state(s).spotlight;
    if (v && !v->is_null()) {
        if (!v->is_boolean()) return invalid_params("collab.spotlight", "`on` must be true or false");
        on = v->get<bool>();
    }
    if (auto ok = set_spotlight(s, on); !ok) return fail(ok.error());
    json::Json out = json::Json::object();
    out["spotlighting"] = collab_state(s).spotlight;
    return out;
}

}  // namespace

EngineResult<std::string> set_cursor_chat(Session& s, std::string_view text) {
    // A text that check_signal turns down leaves this empty, so it acts like a request to clear
    // the chat.
    std::string cleaned;
    if (auto signal = collab::check_signal(collab::Signal{"chat", std::string(text)})) cleaned = signal->text;
    // Clearing a chat that is already empty succeeds before the availability check, so it works
    // even where chatting isn't possible.
    if (cleaned.empty() && collab_state(s).chat.empty()) return std::string();
    if (auto reason = cursor_chat_unavailable_reason(s))
        return unavailable("collab.cursorChat", std::string(*reason));
    auto id = active_session_id(s);
    if (!id) return std::string();
    LiveEntry& e = s.live.entries.at(*id);
    // Others are told only about a real change, and they get the cleaned text, the same as the one
    // stored. The entry is updated even when no link is installed.
    if (e.chat != cleaned) {
        e.chat = cleaned;
        if (s.live.link)
            s.live.link->send_to_session(*id, collab::client::SignalSend{collab::Signal{"chat", cleaned}});
    }
    return e.chat;
}

// Words are split at white space alone, and the first character of each counts, letter or not:
// "ada maria byron" gives "AM", "(bob) lee" gives "(L".
std::string avatar_initials(std::string_view name) {
    std::string out;
    std::size_t pos = 0;
    int words = 0;
    bool in_word = false;
    // Stops at the second word, so the rest of a long name isn't read. `in_word` makes the
    // characters after a word's first one pass without effect until white space resets it.
    while (words < 2) {
        auto c = base::next_char(name, pos);
        if (!c) break;
        if (base::is_white_space(*c)) {
            in_word = false;
            continue;
        }
        if (in_word) continue;
        in_word = true;
        ++words;
        std::string one;
        base::append_utf8(one, *c);
        out += base::to_upper(one);
    }
    return out.empty() ? std::string("?") : out;
}

// The id is written twice in each record, and both must agree, or a command would be listed with
// another one's parameters.
std::vector<CommandRecord> presence_commands() {
    return {
        {"collab.follow", "Follow", catalogue_entry("collab.follow")->params, follow, false},
        {"collab.cursor", "Show cursor at", catalogue_entry("collab.cursor")->params, cursor, false},
        {"collab.cursorChat", "Cursor chat", catalogue_entry("collab.cursorChat")->params, cursor_chat,
         false},
        {"collab.spotlight", "Spotlight me", catalogue_entry("collab.spotlight")->params, spotlight, false},
    };
}

}  // namespace brendosta::engine
