/*
 * Changes the user's preferences held in the session and lists the commands that do it. A handler
 * reads its parameters, brings the value into range or refuses it, stores it in `s.prefs` and
 * answers from the stored field, so the caller sees what was really kept. The on/off preferences
 * share one template, and the others have a handler each. Handlers that can refuse do so before
 * they store, so a failed call leaves the old value standing.
 */
#include "engine/cmd/pref/preferences.h"

#include <algorithm>
#include <string>

#include <fmt/format.h>

#include "base/unicode.h"
#include "engine/params/params.h"
#include "engine/session.h"
#include "engine/values/text_cutting.h"

namespace brendosta::engine {
namespace {

// The field is a template argument, so each instance is a plain function that fits a table row.
// Without a readable `on` the field flips: a call on a false field answers true, and the same call
// again answers false.
template <bool Preferences::*Field>
CommandResult switch_pref(Session& s, const json::Json& params) {
    bool& field = s.prefs.*Field;
    field = bool_param(params, "on").value_or(!field);
    return json::Json{{"on", field}};
}

// Folds only A to Z, whatever the locale; other bytes must match exactly. The sizes are compared
// first because `std::equal` reads as much of `b` as `a` is long.
bool ascii_equal_folded(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               auto lower = [](char c) {
                   return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
               };
               return lower(x) == lower(y);
           });
}

CommandResult ui_scale(Session& s, const json::Json& params) {
    const json::Json* v = param_value(params, "scale");
    // The type is tested before `get_ref`, which throws on a value that is not a string.
    if (v && v->is_string() &&
        ascii_equal_folded(base::trim_white_space(v->get_ref<const std::string&>()), "auto")) {
        s.prefs.ui_scale = 1;
    } else if (v) {
        // Text other than "auto" comes here too and is refused if it is no number. A number
        // outside the range is not refused: 5 is stored as 3 and 0.5 as 0.75.
        auto n = required_number_param("pref.uiScale", params, "scale");
        if (!n) return fail(n.error());
        s.prefs.ui_scale = std::clamp(*n, 0.75, 3.0);
    }
    return json::Json{{"scale", json::json_f64(s.prefs.ui_scale)}};
}

// A missing or unreadable distance falls back to the stored one, which is clamped as well. A
// stored `nudge_small` of 5000 therefore becomes 100 even on a call without parameters.
CommandResult nudge(Session& s, const json::Json& params) {
    Preferences& p = s.prefs;
    // The ranges of the Preferences row, so that every front end stores what the row would.
    p.nudge_small = std::clamp(number_param(params, "small").value_or(p.nudge_small), 0.1, 100.0);
    p.nudge_big = std::clamp(number_param(params, "big").value_or(p.nudge_big), 1.0, 1000.0);
    return json::Json{{"small", json::json_f64(p.nudge_small)}, {"big", json::json_f64(p.nudge_big)}};
}

CommandResult user_name(Session& s, const json::Json& params) {
    auto name = required_text_param("pref.userName", params, "name");
    if (!name) return fail(name.error());
    // Trimming comes first, so that spaces at the ends do not use up the 64 characters. If nothing
    // is left, the name falls back to "You".
    std::string kept = take_printable_chars(base::trim_white_space(*name), 64);
    s.prefs.user_name = kept.empty() ? "You" : std::move(kept);
    return json::Json{{"name", s.prefs.user_name}};
}

bool control_or_space(char32_t c) {
    return c <= 0x1F || (c >= 0x7F && c <= 0x9F) || base::is_white_space(c);
}

// An empty address passes, as it means that online sharing is off. The scheme is matched in lower
// case only, and the length is counted in bytes, 500 being the last accepted.
bool acceptable_server(std::string_view url) {
    if (url.empty()) return true;
    if (url.size() <= 4 || url.size() > 500) return false;
    if (!url.starts_with("ws://") && !url.starts_with("wss://")) return false;
    // Refusing a query or a fragment keeps a key out of the address, which is stored with the
    // preferences.
    if (url.find_first_of("#?") != std::string_view::npos) return false;
    // Goes by code points rather than bytes, so that white space outside ASCII, such as U+00A0, is
    // found too.
    for (char32_t c : base::decode_utf8(url))
        if (control_or_space(c)) return false;
    return true;
}

// Leaving out `url` stores the built-in server again, while a blank one trims to empty and turns
// sharing off. These are different requests, so the candidate starts as the built-in address and
// is replaced only when the parameter is there.
CommandResult publish_server(Session& s, const json::Json& params) {
    std::string candidate(kBuiltInPublishServer);
    if (param_value(params, "url")) {
        auto url = required_text_param("pref.publishServer", params, "url");
        if (!url) return fail(url.error());
        candidate = std::string(base::trim_white_space(*url));
    }
    if (!acceptable_server(candidate))
        return invalid_params(
            "pref.publishServer",
            "the server's address is ws://host:port/ or wss://host/path/, without a key (it is "
            "saved with your preferences)");
    s.prefs.publish_server = std::move(candidate);
    return json::Json{{"url", s.prefs.publish_server}, {"default", std::string(kBuiltInPublishServer)}};
}

// Accepts parts of 1 to 8 ASCII letters or digits, joined by `-` or `_`, 35 characters at most.
// `part` counts the characters since the last separator, so "en--us" fails at the second hyphen,
// and "en-" and the empty text fail at the end with a count of 0.
bool language_code(std::string_view code) {
    if (code.size() >= 36) return false;
    std::size_t part = 0;
    for (char c : code) {
        if (c == '-' || c == '_') {
            if (part == 0) return false;
            part = 0;
            continue;
        }
        const bool alnum = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
        if (!alnum || ++part > 8) return false;
    }
    return part > 0;
}

// Checks the form only: a well-formed code is stored even if it is not among those the table
// names.
CommandResult language(Session& s, const json::Json& params) {
    auto text = required_text_param("pref.language", params, "language");
    if (!text) return fail(text.error());
    std::string code(base::trim_white_space(*text));
    if (!language_code(code))
        return invalid_params("pref.language", fmt::format("`{}` is not a language code", code));
    s.prefs.language = std::move(code);
    return json::Json{{"language", s.prefs.language}};
}

}  // namespace

// The template argument ties a switch row to its field, so another on/off preference needs only a
// bool in `Preferences` and a row here.
std::vector<CommandRecord> preference_commands() {
    return {
        {"pref.keepTool", "Keep tool selected after use", "{on?}", switch_pref<&Preferences::keep_tool>,
         false},
        {"pref.highlightHover", "Highlight layers on hover", "{on?}",
         switch_pref<&Preferences::highlight_on_hover>, false},
        {"pref.renameDuplicates", "Rename duplicated layers", "{on?}",
         switch_pref<&Preferences::rename_duplicates>, false},
        {"pref.showDimensions", "Show dimensions on objects", "{on?}",
         switch_pref<&Preferences::show_dimensions>, false},
        {"pref.numberKeysOpacity", "Use number keys for opacity", "{on?}",
         switch_pref<&Preferences::number_keys_opacity>, false},
        {"pref.reduceMotion", "Reduce motion", "{on?}", switch_pref<&Preferences::reduce_motion>, false},
        {"pref.uiScale", "Interface size",
         "{scale?: a size from 0.75 to 3 relative to the system's display scale, 1 being the system's own "
         "size, "
         "so 1.25 is 125 %, not 125 (outside the range it stops at the nearest end; \"auto\" is 1; omit: "
         "just "
         "read it)} \u2192 {scale}: how large the whole interface is drawn; the canvas zoom is separate",
         ui_scale, false},
        {"pref.autoSave", "Save files automatically", "{on?}", switch_pref<&Preferences::auto_save>, false},
        {"pref.startOnHome", "Start on the Home screen", "{on?}", switch_pref<&Preferences::start_on_home>,
         false},
        {"pref.nudge", "Nudge amount", "{small?, big?}", nudge, false},
        {"pref.userName", "Your name in comments", "{name (blank: the default, \"You\")}", user_name, false},
        {"pref.publishServer", "Server for online sharing",
         "{url?: ws://host:port/ or wss://host/path/ (no key; empty: online sharing off; omit: back to the "
         "built-in server)} \u2192 {url, default (the built-in server)}: where Share \u25B8 Online keeps "
         "files "
         "and where join codes are asked",
         publish_server, false},
        {"pref.language", "Interface language",
         "{language: system|en|cs|ru|es|es-419|fr|de|pt-BR|ja|ka|ko|zh-Hans|\u2026; else English}", language,
         false},
    };
}

}  // namespace brendosta::engine
