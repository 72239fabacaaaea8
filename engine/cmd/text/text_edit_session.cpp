/*
 * Runs the editing of one text layer in a tab, from begin_text_edit, which opens a history
 * gesture, to finish_text_edit, which closes it. In between, the tab's text_edit holds the layer
 * id, the anchor and caret, and any composition. Positions count characters, not bytes, and are
 * clamped on use because the text can change under them. Typing, deleting and list changes work on
 * a copy of the text and go through store_text, which writes it back, syncs the document and sets
 * the caret; pure caret moves go through set_text_selection. Both drop the composition and raise
 * the tab's revision.
 */
#include "engine/cmd/text/text_edit_session.h"

#include <algorithm>

#include <fmt/format.h>

#include "base/unicode.h"
#include "engine/cmd/text/text_words.h"
#include "engine/history.h"
#include "engine/layers/layer_queries.h"
#include "engine/live/presence.h"
#include "engine/sync.h"
#include "engine/values/text_cutting.h"
#include "engine/values/text_data_edits.h"
#include "model/style_runs.h"
#include "model/tree.h"
#include "text/break_rules.h"
#include "text/caret.h"
#include "text/layout_cache.h"

namespace brendosta::engine {
namespace {

// Deepest indent text_list_key gives an item; Tab leaves an item at this level where it is.
constexpr std::uint8_t kMaxIndent = 8;

Message not_editing() {
    return Message{"not editing text"};
}
Message not_text() {
    return Message{"not a text layer"};
}

// Covers tab and line feed too, so normalize_typed_text has to let those two through, while a
// composition loses them.
bool is_control(char32_t c) {
    return c <= 0x1F || (c >= 0x7F && c <= 0x9F);
}

// Null for a missing node and for another kind of layer alike. The result points into the node and
// is not a copy, so an edit copies it before changing anything.
const model::TextData* text_of(const model::Document& doc, NodeId id) {
    model::NodeRecord n = model::node_by_id(doc, id);
    if (!n) return nullptr;
    const auto* t = std::get_if<model::Text>(&n->kind);
    return t ? &**t : nullptr;
}

// A missing layer counts as 0 characters, which makes set_text_selection clamp both ends to 0.
std::uint64_t char_count_of(const model::Document& doc, NodeId id) {
    const model::TextData* t = text_of(doc, id);
    return t ? model::text_char_count(*t) : 0;
}

// The edited layer's text for a change: missing "no such node", another kind "not a text layer".
EngineResult<const model::TextData*> edited_text(const DocumentTab& tab) {
    model::NodeRecord n = model::node_by_id(*tab.document, tab.text_edit->node);
    if (!n) return fail(NoSuchNode{tab.text_edit->node});
    const auto* t = std::get_if<model::Text>(&n->kind);
    if (!t) return fail(not_text());
    return &**t;
}

// For operations that need an open edit: without one they fail, whereas the selection functions
// quietly succeed.
EngineResult<DocumentTab*> editing_tab(Session& s) {
    auto tab = current_tab(s);
    if (!tab) return fail(tab.error());
    if (!(*tab)->text_edit) return fail(not_editing());
    return *tab;
}

// Writes the new text into the edited layer and brings the document up to date; caret and anchor are
// clamped and the composition goes.
void store_text(DocumentTab& tab, model::TextData text, std::uint64_t anchor, std::uint64_t caret) {
    // Keeps the old document alive past the change, as the sync below takes both states.
    const Snapshot before = tab.document;
    model::Document& doc = document_make_mut(tab.document);
    model::Node* node = model::node_mut(doc, tab.text_edit->node);
    // Counted before the text is moved into the node, since the clamping below needs the new
    // length.
    const std::uint64_t n = model::text_char_count(text);
    // A layer still named after its characters (a new one is "Text") follows them; a name given by hand
    // stays. Layers of an instance keep their component's names.
    model::TextData& stored = *std::get<model::Text>(node->kind);
    if (!node->source && node->name == text_layer_name(stored.characters))
        node->name = text_layer_name(text.characters);
    // Has to follow the name check, which compares the name with the old characters.
    stored = std::move(text);
    // Records that the instance has its own characters in place of its component's.
    if (node->source) node->overrides->insert("characters");
    sync_document_after_edit(doc, *before);
    TextEditState& st = *tab.text_edit;
    st.anchor = std::min<std::uint64_t>(anchor, n);
    st.caret = std::min<std::uint64_t>(caret, n);
    st.preedit.reset();
    ++tab.revision;
}

// Steps back to just after the previous line break: in "ab\ncd", 4 gives 3 and 2 gives 0. A
// position past the end counts as the end.
std::uint64_t paragraph_start(std::u32string_view chars, std::uint64_t p) {
    p = std::min<std::uint64_t>(p, chars.size());
    while (p > 0 && chars[p - 1] != U'\n')
        --p;
    return p;
}
// Stops on the line break, not after it: in "ab\ncd", 1 gives 2 and 4 gives 5.
std::uint64_t paragraph_end(std::u32string_view chars, std::uint64_t p) {
    p = std::min<std::uint64_t>(p, chars.size());
    while (p < chars.size() && chars[p] != U'\n')
        ++p;
    return p;
}

// The paragraphs list may be empty or shorter than the text, so a paragraph without an entry takes
// the text's default.
model::ParaList paragraph_entry(const model::TextData& text, std::uint64_t paragraph) {
    return paragraph < text.paragraphs.size() ? text.paragraphs[paragraph] : model::paragraph_default(text);
}

// Drops the per-paragraph entries when they say no more than one list style for the whole text:
// the same style throughout, with no indent and no start offset. One nested item is enough to keep
// them all.
void fold_plain_entries(model::TextData& text) {
    if (text.paragraphs.empty()) return;
    const model::ParaList first = text.paragraphs.front();
    const bool alike =
        std::all_of(text.paragraphs.begin(), text.paragraphs.end(), [&](const model::ParaList& p) {
            return p.indent == 0 && p.start_offset == 0 && p.list == first.list;
        });
    if (alike) {
        text.list = first.list;
        text.paragraphs.clear();
    }
}

// Deletes characters start..end of the edited layer (the caller has checked the layer).
void delete_range(DocumentTab& tab, const model::TextData& current, std::uint64_t start, std::uint64_t end) {
    // The copy comes first because current points into the document that store_text is about to
    // change.
    model::TextData text = current;
    model::replace_text_range(text, start, end, "");
    store_text(tab, std::move(text), start, start);
}

struct Layout {
    text::SharedTextLayout layout;
};
// A result has at least one line, which line_of and the Up and Down keys rely on when they
// subtract 1 from the line count.
std::optional<Layout> layout_of(const DocumentTab& tab) {
    model::NodeRecord n = model::node_by_id(*tab.document, tab.text_edit->node);
    if (!n) return std::nullopt;
    auto laid = text::layout_node_text(*n);
    if (!laid || !laid->layout || laid->layout->lines.empty()) return std::nullopt;
    return Layout{laid->layout};
}

// Clamped so that the result can index layout.lines.
std::size_t line_of(const text::TextLayout& layout, std::uint64_t p) {
    return std::min<std::size_t>(text::caret_position(layout, static_cast<unsigned>(p)).line,
                                 layout.lines.size() - 1);
}

}  // namespace

// Prepares typed or pasted text for storing: carriage returns and the Unicode line and paragraph
// separators become line feeds, and control characters other than tab and line feed are dropped.
// "a\r\nb\rc" becomes "a\nb\nc".
std::string normalize_typed_text(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    std::size_t pos = 0;
    while (auto c = base::next_char(text, pos)) {
        char32_t ch = *c;
        // next_char has already moved pos past this character, so text[pos] is the byte after it.
        if (ch == U'\r') {
            // "\r\n" is one break.
            if (pos < text.size() && text[pos] == '\n') ++pos;
            ch = U'\n';
        } else if (ch == 0x2028 || ch == 0x2029) {
            ch = U'\n';
        }
        if (is_control(ch) && ch != U'\t' && ch != U'\n') continue;
        base::append_utf8(out, ch);
    }
    return out;
}

// Returns a copy, so the caller may keep it across later edits.
EngineResult<model::TextData> text_layer_data(const Session& s, NodeId id) {
    auto tab = current_tab(s);
    if (!tab) return fail(tab.error());
    model::NodeRecord n = model::node_by_id(*(*tab)->document, id);
    if (!n) return fail(NoSuchNode{id});
    const auto* t = std::get_if<model::Text>(&n->kind);
    if (!t) return fail(Message{fmt::format("{} is not a text layer", id)});
    return **t;
}

// Opens the edit with a caret, or with the whole text selected when none is given. The layer is
// checked before the gesture starts, so a wrong id leaves no gesture open.
EngineResult<void> begin_text_edit(Session& s, NodeId id, std::optional<std::uint64_t> caret, bool created) {
    auto data = text_layer_data(s, id);
    if (!data) return fail(data.error());
    const std::uint64_t n = model::text_char_count(*data);
    // Stays open until finish_text_edit ends it, so each edit begun here needs that call.
    if (auto g = begin_gesture(s, "Edit text"); !g) return fail(g.error());
    DocumentTab& tab = **current_tab(s);
    TextEditState st;
    st.node = id;
    // With 5 characters, a caret of 9 puts both ends at 5; no caret gives anchor 0 and caret 5.
    st.caret = caret ? std::min(*caret, n) : n;
    st.anchor = caret ? std::min(*caret, n) : 0;
    st.created = created;
    tab.text_edit = st;
    tab.selection = {id};
    ++tab.revision;
    warn_shared_text_edit(s, id);
    return {};
}

// Closes the edit and its gesture, deleting a layer whose text is blank or only white space. With
// no edit open it succeeds and does nothing, so it can be called twice.
EngineResult<void> finish_text_edit(Session& s) {
    auto tab_r = current_tab(s);
    if (!tab_r) return fail(tab_r.error());
    DocumentTab& tab = **tab_r;
    if (!tab.text_edit) return {};
    // The state is taken out first: the edit is over even if a later step fails, and the code
    // below still needs its node and created flag.
    const TextEditState st = std::move(*tab.text_edit);
    tab.text_edit.reset();
    // A text of an instance left blank stays, as an empty text over its main's: the instance's layers
    // are its main's.
    if (const model::TextData* t = text_of(*tab.document, st.node);
        t && base::trim_white_space(t->characters).empty() && !enclosing_instance(*tab.document, st.node)) {
        const Snapshot before = tab.document;
        model::Document& doc = document_make_mut(tab.document);
        if (auto r = model::delete_node(doc, st.node); !r) return fail(Message{r.error().text()});
        sync_document_after_edit(doc, *before);
        // The selection held the layer that was just deleted.
        tab.selection.clear();
        // A layer made for this edit and left blank leaves no step behind.
        if (st.created && tab.gesture) tab.gesture->document = tab.document;
    }
    if (auto r = end_gesture(s); !r) return fail(r.error());
    // Raised even when the text is unchanged, since the edit state itself has gone.
    if (auto t = current_tab(s)) ++(*t)->revision;
    return {};
}

// Sorts the two ends, so start is never after end whichever way the selection was made. A bare
// caret gives an empty range.
std::optional<TextEditRange> current_text_edit(const Session& s) {
    auto tab = current_tab(s);
    if (!tab || !(*tab)->text_edit) return std::nullopt;
    const TextEditState& st = *(*tab)->text_edit;
    return TextEditRange{st.node, std::min(st.caret, st.anchor), std::max(st.caret, st.anchor)};
}

// Sets both ends, clamped to the text, and ends any composition without storing it. With no edit
// open it succeeds and does nothing.
EngineResult<void> set_text_selection(Session& s, std::uint64_t anchor, std::uint64_t caret) {
    auto tab_r = current_tab(s);
    if (!tab_r) return fail(tab_r.error());
    DocumentTab& tab = **tab_r;
    if (!tab.text_edit) return {};
    const std::uint64_t n = char_count_of(*tab.document, tab.text_edit->node);
    tab.text_edit->anchor = std::min(anchor, n);
    tab.text_edit->caret = std::min(caret, n);
    tab.text_edit->preedit.reset();
    ++tab.revision;
    return {};
}

EngineResult<void> text_edit_caret(Session& s, std::uint64_t index, bool extend) {
    auto tab = current_tab(s);
    if (!tab) return fail(tab.error());
    if (!(*tab)->text_edit) return {};
    // Extending keeps the anchor, so the selection grows or shrinks from there; otherwise both
    // ends meet at index.
    return set_text_selection(s, extend ? (*tab)->text_edit->anchor : index, index);
}

EngineResult<void> apply_text_edit(Session& s, std::string_view typed) {
    const std::string text = normalize_typed_text(typed);
    // Comes before the check for an open edit, so input that is empty or only dropped control
    // characters succeeds either way and leaves the selection and composition alone.
    if (text.empty()) return {};
    auto tab_r = editing_tab(s);
    if (!tab_r) return fail(tab_r.error());
    DocumentTab& tab = **tab_r;
    auto current = edited_text(tab);
    if (!current) return fail(current.error());
    const model::TextData& old = **current;
    const TextEditState& st = *tab.text_edit;
    const std::uint64_t n = model::text_char_count(old);
    const std::uint64_t s0 = std::min<std::uint64_t>(std::min(st.caret, st.anchor), n);
    const std::uint64_t e0 = std::min<std::uint64_t>(std::max(st.caret, st.anchor), n);

    // A space typed right after "*", "-" or "1." at the start of a paragraph makes a list item. In
    // "ab\n1." with the caret at 5, the lead is "1." and start is 3; the marker goes, the second
    // paragraph becomes numbered and the caret lands at 3. The space itself is not stored.
    if (text == " " && s0 == e0) {
        const std::size_t caret_byte = model::byte_at(old.characters, s0);
        // Offsets here are bytes, unlike the caret. At byte 0 the search could find a break that
        // lies after the caret, so the next line uses 0 in that case whatever was found.
        const std::size_t line_byte = old.characters.rfind('\n', caret_byte == 0 ? 0 : caret_byte - 1);
        const std::size_t from = caret_byte == 0 || line_byte == std::string::npos ? 0 : line_byte + 1;
        const std::string_view lead = std::string_view(old.characters).substr(from, caret_byte - from);
        const std::uint64_t paragraph = model::paragraph_index_at(old, s0);
        // Inside a list the same characters are ordinary text.
        if (paragraph_entry(old, paragraph).list == model::ListStyle::none &&
            (lead == "*" || lead == "-" || lead == "1.")) {
            const model::ListStyle style =
                lead == "1." ? model::ListStyle::numbered : model::ListStyle::bulleted;
            // The lead counts in characters here because replace_text_range takes character
            // positions.
            const std::uint64_t start = s0 - base::char_count(lead);
            model::TextData next = old;
            model::replace_text_range(next, start, s0, "");
            set_paragraph_list_style(next, start, start, style);
            store_text(tab, std::move(next), start, start);
            return {};
        }
    }
    model::TextData next = old;
    model::replace_text_range(next, s0, e0, text);
    // The caret goes after the inserted text: replacing 2..5 with "abc" puts it at 5.
    const std::uint64_t at = s0 + base::char_count(text);
    store_text(tab, std::move(next), at, at);
    return {};
}

// Deletes the selection if there is one, whatever the modifiers; otherwise it works out a range on
// one side of the caret. A key other than "Backspace" deletes forward.
EngineResult<void> text_edit_delete(Session& s, std::string_view key, bool cmd, bool alt) {
    auto tab_r = editing_tab(s);
    if (!tab_r) return fail(tab_r.error());
    DocumentTab& tab = **tab_r;
    auto current = edited_text(tab);
    if (!current) return fail(current.error());
    const model::TextData& old = **current;
    // One element per character, so positions can index it directly.
    const std::u32string chars = base::decode_utf8(old.characters);
    const std::uint64_t n = chars.size();
    const TextEditState& st = *tab.text_edit;
    const std::uint64_t s0 = std::min<std::uint64_t>(std::min(st.caret, st.anchor), n);
    const std::uint64_t e0 = std::min<std::uint64_t>(std::max(st.caret, st.anchor), n);
    if (s0 != e0) {
        delete_range(tab, old, s0, e0);
        return {};
    }
    const std::uint64_t c = s0;
    std::uint64_t from = c, to = c;
    if (key == "Backspace") {
        // Cmd wins over Alt. It stops at the paragraph's start, so in "ab\ncd" with the caret at 3
        // it deletes nothing, while plain Backspace steps back one grapheme cluster.
        if (cmd)
            from = paragraph_start(chars, c);
        else if (alt)
            from = previous_word_start(chars, c);
        else
            from =
                c == 0 ? 0 : text::grapheme_boundary_chars(old.characters, static_cast<unsigned>(c), false);
    } else {
        if (cmd)
            to = paragraph_end(chars, c);
        else if (alt)
            to = next_word_end(chars, c);
        else
            to = std::min<std::uint64_t>(
                c >= n ? n : text::grapheme_boundary_chars(old.characters, static_cast<unsigned>(c), true),
                n);
    }
    from = std::min(from, c);
    if (from == to) {
        // Nothing to delete; the composition still goes.
        tab.text_edit->preedit.reset();
        ++tab.revision;
        return {};
    }
    delete_range(tab, old, from, to);
    return {};
}

// Applies Tab, Enter or Backspace to list items and returns true if the key was used up. False
// sends text_edit_key on to its ordinary handling. Enter and Backspace act as Shift+Tab does, one
// level out, but only with a bare caret at the start of an item.
EngineResult<bool> text_list_key(Session& s, std::string_view key, bool shift) {
    auto tab_r = current_tab(s);
    if (!tab_r) return fail(tab_r.error());
    DocumentTab& tab = **tab_r;
    if (!tab.text_edit) return false;
    auto current = edited_text(tab);
    if (!current) return fail(current.error());
    const model::TextData& old = **current;
    const std::uint64_t n = model::text_char_count(old);
    const TextEditState& st = *tab.text_edit;
    const std::uint64_t s0 = std::min<std::uint64_t>(std::min(st.caret, st.anchor), n);
    const std::uint64_t e0 = std::min<std::uint64_t>(std::max(st.caret, st.anchor), n);
    const model::ParaList k = paragraph_entry(old, model::paragraph_index_at(old, s0));
    const std::size_t caret_byte = model::byte_at(old.characters, st.caret);
    const bool at_item_start = s0 == e0 && (caret_byte == 0 || old.characters[caret_byte - 1] == '\n');
    const bool at_end = caret_byte >= old.characters.size() || old.characters[caret_byte] == '\n';

    bool deeper = false;
    if (key == "Tab") {
        // One list item anywhere in the selection is enough for Tab to act on the list instead of
        // typing a tab.
        const model::ParagraphSpan span = model::paragraph_span(old, s0, e0);
        bool any = false;
        for (std::uint64_t p = span.first; p <= span.last && !any; ++p)
            any = paragraph_entry(old, p).list != model::ListStyle::none;
        if (!any) return false;
        deeper = !shift;
    } else if (key == "Enter") {
        // Start and end together mean an empty item; in an item with text, Enter goes on to add a
        // line break.
        if (k.list == model::ListStyle::none || !at_item_start || !at_end) return false;
    } else if (key == "Backspace") {
        if (k.list == model::ListStyle::none || !at_item_start) return false;
    } else {
        return false;
    }

    model::TextData next = old;
    // A folded text has no entries of its own, and the loop below edits entries.
    model::sync_paragraph_list(next);
    const model::ParagraphSpan span = model::paragraph_span(next, s0, e0);
    for (std::uint64_t p = span.first; p <= span.last && p < next.paragraphs.size(); ++p) {
        model::ParaList& e = next.paragraphs[p];
        // Plain paragraphs caught in a mixed selection stay plain.
        if (e.list == model::ListStyle::none) {
            e.indent = 0;
            e.start_offset = 0;
            continue;
        }
        if (deeper) {
            // The sum is an int, so an indent of 8 gives 9 and is cut back to 8 before it is
            // narrowed.
            e.indent = static_cast<std::uint8_t>(std::min<int>(e.indent + 1, kMaxIndent));
        } else if (e.indent == 0) {
            // An item already at the outermost level leaves the list: indent 2 takes two steps to
            // reach 0, and the third ends up here.
            e = model::ParaList{};
        } else {
            --e.indent;
        }
        // Bulleted items carry no start offset; a leftover one would also stop fold_plain_entries
        // from folding.
        if (e.list == model::ListStyle::bulleted) e.start_offset = 0;
    }
    fold_plain_entries(next);
    // Folding comes before this comparison so that both texts are in their compact form. The key
    // still counts as used, so Tab at the deepest level doesn't type a tab, and no document change
    // is made.
    if (next == old) {
        tab.text_edit->preedit.reset();
        ++tab.revision;
        return true;
    }
    // No characters changed, so anchor and caret keep their places and the selection survives
    // repeated Tabs.
    store_text(tab, std::move(next), st.anchor, st.caret);
    return true;
}

// Reports whether the text really changed, which the result of text_list_key can't tell, as it is
// also true for an item that can go no deeper.
EngineResult<bool> text_list_indent(Session& s, bool outdent) {
    auto tab_r = current_tab(s);
    if (!tab_r) return fail(tab_r.error());
    if (!(*tab_r)->text_edit) return false;
    // Holds the earlier document so that its text can still be read after the key has replaced it.
    const Snapshot before = (*tab_r)->document;
    const NodeId id = (*tab_r)->text_edit->node;
    auto handled = text_list_key(s, "Tab", outdent);
    if (!handled) return fail(handled.error());
    if (!*handled) return false;
    auto tab = current_tab(s);
    if (!tab) return false;
    const model::TextData* was = text_of(*before, id);
    const model::TextData* now = text_of(*(*tab)->document, id);
    return was && now && !(*was == *now);
}

// Takes a key name and modifiers. List handling gets the first try, then typing, ending and
// deleting; the rest work out a target position t, and one call at the end moves the caret or
// extends the selection.
EngineResult<void> text_edit_key(Session& s, std::string_view key, bool shift, bool alt, bool cmd) {
    // Accepts "ArrowLeft" as well as "Left".
    if (key.size() > 4 && key.starts_with("Arrow")) key.remove_prefix(5);
    auto tab_r = editing_tab(s);
    if (!tab_r) return fail(tab_r.error());
    {
        // Checks that the layer is still there and still text before a key is handled.
        DocumentTab& tab = **tab_r;
        auto data = text_layer_data(s, tab.text_edit->node);
        if (!data) return fail(data.error());
    }
    // With Alt or Cmd held, Backspace goes straight to the word or paragraph delete.
    if ((key == "Tab" || key == "Enter" || key == "Backspace") && !alt && !cmd) {
        auto handled = text_list_key(s, key, shift);
        if (!handled) return fail(handled.error());
        if (*handled) return {};
    }
    if (key == "Tab") return apply_text_edit(s, "\t");
    if (key == "Enter") return apply_text_edit(s, "\n");
    if (key == "Escape") return finish_text_edit(s);
    if (key == "Backspace" || key == "Delete") return text_edit_delete(s, key, cmd, alt);

    DocumentTab& tab = **tab_r;
    const model::TextData* current = text_of(*tab.document, tab.text_edit->node);
    if (!current) return fail(NoSuchNode{tab.text_edit->node});
    const std::u32string chars = base::decode_utf8(current->characters);
    const std::uint64_t n = chars.size();
    const TextEditState st = *tab.text_edit;
    const std::uint64_t caret = std::min<std::uint64_t>(st.caret, n);
    const std::uint64_t s0 = std::min<std::uint64_t>(std::min(st.caret, st.anchor), n);
    const std::uint64_t e0 = std::min<std::uint64_t>(std::max(st.caret, st.anchor), n);
    const bool none = !shift && !alt && !cmd;
    std::uint64_t t = 0;

    if (key == "Left" || key == "Right") {
        const bool right = key == "Right";
        // With a selection, a plain arrow only collapses it: 2..5 becomes 2 on Left and 5 on
        // Right.
        if (none && s0 != e0) return set_text_selection(s, right ? e0 : s0, right ? e0 : s0);
        // Shift moves the caret end. Without it the move starts from the edge of the selection on
        // the side of travel, so Alt+Right with 2..5 selected starts at 5.
        const std::uint64_t p = shift ? caret : (right ? e0 : s0);
        if (cmd) {
            t = right ? paragraph_end(chars, p) : paragraph_start(chars, p);
        } else if (alt) {
            t = right ? next_word_end(chars, p) : previous_word_start(chars, p);
        } else {
            std::optional<std::uint64_t> visual;
            if (auto laid = layout_of(tab)) {
                const text::TextLayout& layout = *laid->layout;
                // In a right-to-left line the arrow follows what is seen, since Right may mean an
                // earlier character. Other lines, and a failed visual move, step by grapheme
                // cluster in text order.
                if (layout.lines[line_of(layout, p)].rtl) {
                    if (auto v = text::caret_move_visual(layout, static_cast<unsigned>(p), right))
                        visual = std::min<std::uint64_t>(*v, n);
                }
            }
            if (visual) {
                t = *visual;
            } else if (right) {
                t = p >= n ? n
                           : std::min<std::uint64_t>(text::grapheme_boundary_chars(
                                                         current->characters, static_cast<unsigned>(p), true),
                                                     n);
            } else {
                t = p == 0
                        ? 0
                        : text::grapheme_boundary_chars(current->characters, static_cast<unsigned>(p), false);
            }
        }
    } else if (key == "Home") {
        // Home and End go by line breaks in the text, not by wrapped lines; Cmd widens them to the
        // whole text.
        t = cmd ? 0 : paragraph_start(chars, shift ? caret : s0);
    } else if (key == "End") {
        const std::uint64_t p = s0 != e0 && !shift ? e0 : caret;
        t = cmd ? n : paragraph_end(chars, p);
    } else if (key == "Up" || key == "Down") {
        const bool down = key == "Down";
        const std::uint64_t p = shift ? caret : (down ? e0 : s0);
        if (cmd) {
            t = down ? n : 0;
        } else if (auto laid = layout_of(tab)) {
            const text::TextLayout& layout = *laid->layout;
            const text::CaretPlace place = text::caret_position(layout, static_cast<unsigned>(p));
            const std::size_t line = std::min<std::size_t>(place.line, layout.lines.size() - 1);
            // Up on the first line goes to the start of the text and Down on the last line to its
            // end.
            if (!down && line == 0) {
                t = 0;
            } else if (down && line + 1 >= layout.lines.size()) {
                t = n;
            } else {
                const text::LayoutLine& next = layout.lines[down ? line + 1 : line - 1];
                // Keeps the caret's x and aims at the middle of the neighbouring line: top 20 and
                // height 10 give y 25.
                t = std::min<std::uint64_t>(text::hit_test_text(layout, place.x, next.top + next.height / 2),
                                            n);
            }
        } else {
            // Without a layout there are no lines to move between, so the caret stays at p, though
            // without Shift a selection still collapses there.
            t = p;
        }
    } else if (key == "SelectAll") {
        return set_text_selection(s, 0, n);
    } else {
        // An unknown key is accepted and changes nothing, not even the composition.
        return {};
    }
    // Shift keeps the anchor where it was; without it both ends meet at t.
    return set_text_selection(s, shift ? st.anchor : t, t);
}

// Selects the run of like characters around index, without crossing a line break. Outside words, a
// stretch of white space or of other signs is selected as a run of its own.
EngineResult<void> text_select_word(Session& s, std::uint64_t index) {
    auto tab_r = current_tab(s);
    if (!tab_r) return fail(tab_r.error());
    DocumentTab& tab = **tab_r;
    if (!tab.text_edit) return {};
    auto data = text_layer_data(s, tab.text_edit->node);
    if (!data) return fail(data.error());
    const std::u32string chars = base::decode_utf8(data->characters);
    const std::vector<WordClass> cls = word_classes(chars);
    const std::uint64_t n = chars.size();
    std::uint64_t i = std::min(index, n);
    // At the right edge of a word the word wins: if the letters of "foo bar" have a word class,
    // index 3 steps back to 2 and selects 0..3, and index 7, the end, selects 4..7.
    if (i > 0 && (i == n || cls[i] == WordClass::other) && cls[i - 1] != WordClass::other) --i;
    // At the end of the text or on a line break there is no run to take, so only the caret is set.
    if (i == n || chars[i] == U'\n') return set_text_selection(s, i, i);
    // Kinds: the word class, else white space apart from the rest.
    auto kind = [&](std::uint64_t j) -> int {
        if (cls[j] != WordClass::other) return static_cast<int>(cls[j]);
        return base::is_white_space(chars[j]) ? -1 : -2;
    };
    const int run = kind(i);
    std::uint64_t a = i, b = i;
    while (a > 0 && chars[a - 1] != U'\n' && kind(a - 1) == run)
        --a;
    while (b < n && chars[b] != U'\n' && kind(b) == run)
        ++b;
    return set_text_selection(s, a, b);
}

// A line here is a paragraph between line breaks, however it wraps, and the break itself is not
// selected.
EngineResult<void> text_select_line(Session& s, std::uint64_t index) {
    auto tab_r = current_tab(s);
    if (!tab_r) return fail(tab_r.error());
    DocumentTab& tab = **tab_r;
    if (!tab.text_edit) return {};
    const model::TextData* t = text_of(*tab.document, tab.text_edit->node);
    const std::u32string chars = t ? base::decode_utf8(t->characters) : std::u32string();
    const std::uint64_t i = std::min<std::uint64_t>(index, chars.size());
    return set_text_selection(s, paragraph_start(chars, i), paragraph_end(chars, i));
}

std::optional<std::string> selected_text(const Session& s) {
    auto range = current_text_edit(s);
    if (!range) return std::nullopt;
    const model::TextData* t = text_of(*(*current_tab(s))->document, range->id);
    if (!t) return std::nullopt;
    // substr needs byte offsets: in "aéb" the range 1..2 is bytes 1..3.
    const std::size_t a = model::byte_at(t->characters, range->start);
    const std::size_t b = model::byte_at(t->characters, range->end);
    return t->characters.substr(a, b - a);
}

// Replaces the composition, which is kept beside the text and not written into the layer until
// apply_text_edit is called with it. Empty text cancels it.
EngineResult<void> set_text_preedit(Session& s, std::string_view text, std::optional<std::uint64_t> cursor) {
    auto tab_r = editing_tab(s);
    if (!tab_r) return fail(tab_r.error());
    std::string kept;
    std::size_t count = 0;
    std::size_t pos = 0;
    // Control characters are skipped without counting, so count is the number of characters kept
    // and the cursor below is clamped to that.
    while (count < kMaxPreeditChars) {
        auto c = base::next_char(text, pos);
        if (!c) break;
        if (is_control(*c)) continue;
        base::append_utf8(kept, *c);
        ++count;
    }
    DocumentTab& tab = **tab_r;
    // Nothing to cancel, so the selection and the revision stay as they are.
    if (!tab.text_edit->preedit && kept.empty()) return {};
    // The first composed character replaces the selection, as typing would. This has to come
    // before the composition is set, because store_text clears it.
    if (!tab.text_edit->preedit && !kept.empty() && tab.text_edit->caret != tab.text_edit->anchor) {
        auto current = edited_text(tab);
        if (!current) return fail(current.error());
        const std::uint64_t n = model::text_char_count(**current);
        const std::uint64_t s0 =
            std::min<std::uint64_t>(std::min(tab.text_edit->caret, tab.text_edit->anchor), n);
        const std::uint64_t e0 =
            std::min<std::uint64_t>(std::max(tab.text_edit->caret, tab.text_edit->anchor), n);
        if (s0 != e0) delete_range(tab, **current, s0, e0);
    }
    if (kept.empty()) {
        tab.text_edit->preedit.reset();
    } else {
        // Without a cursor it stands after the last composed character.
        tab.text_edit->preedit = TextPreedit{kept, cursor ? std::min<std::uint64_t>(*cursor, count) : count};
    }
    ++tab.revision;
    return {};
}

// Builds a document that shows the composition in place, for display only: the insertion goes into
// out.document and the tab's document is just read. Nothing is returned without a composition or
// when the layer is no longer text.
std::optional<PreeditPreview> preedit_preview(const Session& s) {
    auto tab = current_tab(s);
    if (!tab || !(*tab)->text_edit || !(*tab)->text_edit->preedit) return std::nullopt;
    const TextEditState& st = *(*tab)->text_edit;
    const model::TextData* t = text_of(*(*tab)->document, st.node);
    if (!t) return std::nullopt;
    PreeditPreview out{*(*tab)->document};
    const std::uint64_t n = model::text_char_count(*t);
    const std::uint64_t at = std::min<std::uint64_t>(st.caret, n);
    model::Node* node = model::node_mut(out.document, st.node);
    model::replace_text_range(*std::get<model::Text>(node->kind), at, at, st.preedit->text);
    sync_document_after_edit(out.document, *(*tab)->document);
    const std::uint64_t len = base::char_count(st.preedit->text);
    // The range is in characters of the preview text: a caret at 4 with 3 composed characters and
    // a cursor of 2 gives start 4, end 7 and cursor 6.
    out.start = at;
    out.end = at + len;
    out.cursor = at + std::min<std::uint64_t>(st.preedit->cursor, len);
    return out;
}

}  // namespace brendosta::engine
