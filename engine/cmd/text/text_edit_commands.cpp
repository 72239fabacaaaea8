/*
 * Turns JSON command calls into calls on the text edit session and the outcome back into a command
 * result. The handlers read their required parameters first, so a bad one is reported before the
 * session is touched, and then hand back either the session's error or a small JSON object. The
 * edit state lives in the tab's text_edit, so text.edit.begin has to come before calls that type
 * or compose. Positions arrive as JSON numbers and become character indexes here; the session
 * clamps them to the text's length.
 */
#include "engine/cmd/text/text_edit_commands.h"

#include <cmath>
#include <limits>

#include "engine/cmd/text/text_edit_session.h"
#include "engine/params/params.h"

namespace brendosta::engine {
namespace {

json::Json ok() {
    return json::Json{{"ok", true}};
}

// Makes a double a character index without an out-of-range cast, which would be undefined. The
// negated test sends NaN to 0 along with zero and negatives, and 2.9 becomes 2. The upper limit
// rounds to 2^64 as a double, so only values below that reach the cast.
std::uint64_t to_position(double v) {
    if (!(v > 0)) return 0;
    if (v >= 18446744073709551615.0) return std::numeric_limits<std::uint64_t>::max();
    return static_cast<std::uint64_t>(std::trunc(v));
}

// A missing, non-numeric or non-finite value counts as not given, not as an error, and the session
// function then uses its own default.
std::optional<std::uint64_t> optional_position(const json::Json& params, std::string_view key) {
    const json::Json* v = param_value(params, key);
    if (!v || !v->is_number()) return std::nullopt;
    const double d = v->get<double>();
    if (!std::isfinite(d)) return std::nullopt;
    return to_position(d);
}

// Missing or unconvertible means false, so a caller can leave out modifiers that are not held.
bool flag(const json::Json& params, std::string_view key) {
    const json::Json* v = param_value(params, key);
    return v && value_as_bool(*v).value_or(false);
}

CommandResult edit_begin(Session& s, const json::Json& p) {
    auto id = required_node_id_param("text.edit.begin", p, "id");
    if (!id) return fail(id.error());
    // Without a caret the whole text is selected. The false marks a layer that existed before this
    // edit, which finish_text_edit looks at when the text ends up blank.
    if (auto r = begin_text_edit(s, *id, optional_position(p, "caret"), false); !r) return fail(r.error());
    return ok();
}

CommandResult edit_caret(Session& s, const json::Json& p) {
    auto index = required_number_param("text.edit.caret", p, "index");
    if (!index) return fail(index.error());
    if (auto r = text_edit_caret(s, to_position(*index), flag(p, "extend")); !r) return fail(r.error());
    return ok();
}

CommandResult edit_select_word(Session& s, const json::Json& p) {
    auto index = required_number_param("text.edit.selectWord", p, "index");
    if (!index) return fail(index.error());
    if (auto r = text_select_word(s, to_position(*index)); !r) return fail(r.error());
    return ok();
}

CommandResult edit_select_line(Session& s, const json::Json& p) {
    auto index = required_number_param("text.edit.selectLine", p, "index");
    if (!index) return fail(index.error());
    if (auto r = text_select_line(s, to_position(*index)); !r) return fail(r.error());
    return ok();
}

CommandResult edit_key(Session& s, const json::Json& p) {
    auto key = required_text_param("text.edit.key", p, "key");
    if (!key) return fail(key.error());
    if (auto r = text_edit_key(s, *key, flag(p, "shift"), flag(p, "alt"), flag(p, "cmd")); !r)
        return fail(r.error());
    return ok();
}

CommandResult edit_insert(Session& s, const json::Json& p) {
    // A missing text counts as empty, and apply_text_edit accepts that as nothing to type.
    const std::string text = text_param(p, "text").value_or("");
    if (auto r = apply_text_edit(s, text); !r) return fail(r.error());
    return ok();
}

CommandResult edit_preedit(Session& s, const json::Json& p) {
    const std::optional<std::uint64_t> cursor = optional_position(p, "cursor");
    // Here an empty or missing text cancels the composition.
    const std::string text = text_param(p, "text").value_or("");
    if (auto r = set_text_preedit(s, text, cursor); !r) return fail(r.error());
    return ok();
}

CommandResult edit_selection(Session& s, const json::Json&) {
    auto tab = current_tab(s);
    if (!tab) return fail(tab.error());
    // No open edit is an ordinary answer here, null instead of an error, so a caller can use this
    // to find out.
    if (!(*tab)->text_edit) return json::Json(nullptr);
    const TextEditState& st = *(*tab)->text_edit;
    // Caret and anchor go out unsorted, so a caller can tell which end of the selection moves.
    json::Json out{{"id", st.node}, {"caret", st.caret}, {"anchor", st.anchor}};
    auto text = selected_text(s);
    // A bare caret gives an empty string; null means the layer's text was not found.
    out["text"] = text ? json::Json(*text) : json::Json(nullptr);
    out["preedit"] = st.preedit ? json::Json{{"text", st.preedit->text}, {"cursor", st.preedit->cursor}}
                                : json::Json(nullptr);
    return out;
}

CommandResult edit_end(Session& s, const json::Json&) {
    if (auto r = finish_text_edit(s); !r) return fail(r.error());
    return ok();
}

CommandResult list_level(Session& s, bool outdent) {
    auto changed = text_list_indent(s, outdent);
    if (!changed) return fail(changed.error());
    // False covers no open edit, no list item in the selection, and items already at the deepest
    // level.
    return json::Json{{"changed", *changed}};
}
CommandResult list_indent(Session& s, const json::Json&) {
    return list_level(s, false);
}
CommandResult list_outdent(Session& s, const json::Json&) {
    return list_level(s, true);
}

}  // namespace

// The key names in the help of text.edit.key are matched in text_edit_key, which ignores an
// unknown name without an error, so the two have to be kept in step by hand.
std::vector<CommandRecord> text_edit_commands() {
    return {
        {"text.edit.begin", "Edit text", "{id, caret? (char index; default select all)}", edit_begin, false},
        {"text.edit.insert", "Type text", "{text}", edit_insert, true},
        {"text.edit.key", "Text key",
         "{key: Backspace|Delete|Left|Right|Up|Down|Home|End|Enter|Tab|Escape|SelectAll, shift?, alt?, cmd?} "
         " in "
         "a list, Tab nests the item and Shift+Tab, Enter on an empty item or Backspace at its start move it "
         "out",
         edit_key, true},
        {"text.listIndent", "Indent list", "{}  while editing: the selected list items a level deeper",
         list_indent, true},
        {"text.listOutdent", "Outdent list", "{}  while editing: the selected list items a level out",
         list_outdent, true},
        {"text.edit.caret", "Set caret", "{index, extend?}", edit_caret, false},
        {"text.edit.selectWord", "Select word", "{index}", edit_select_word, false},
        {"text.edit.selectLine", "Select line", "{index}", edit_select_line, false},
        {"text.edit.preedit", "Compose text (IME)",
         "{text (empty = cancel), cursor? (chars into text)}; shown at the caret, committed by "
         "text.edit.insert",
         edit_preedit, false},
        {"text.edit.selection", "Text selection", "{}", edit_selection, false},
        {"text.edit.end", "Stop editing text", "{}", edit_end, false},
    };
}

}  // namespace brendosta::engine
