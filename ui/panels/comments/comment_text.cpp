/*
 * Works out, from plain text and a cursor, which @mention is being typed, whom to suggest for it
 * and what the text becomes when a name is chosen. update_mentions finds the query, gathers
 * candidates and stores them with the mention's byte range in a MentionState; comment_box_keys and
 * pick_mention later use that stored range to insert a name. The text must therefore be the one
 * the last update saw when a name is inserted. Positions are bytes inside, while cursors and
 * ranges handed out for the text field and for drawing are counted in characters.
 */
#include "ui/panels/comments/comment_text.h"

#include <algorithm>

#include "base/unicode.h"
#include "model/comments.h"

namespace brendosta::ui {
namespace {

// UTF-8 continuation bytes have the bits 10xxxxxx: 0xA9 & 0xC0 is 0x80, while 'A' (0x41) gives
// 0x40 and starts a character.
bool continuation(char c) {
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

// The character that ends at `end` (a boundary), with its start.
std::optional<std::pair<char32_t, std::size_t>> char_before(std::string_view text, std::size_t end) {
    // `end` must not exceed the text's size, as the byte before it is read directly; zero has no
    // character before it.
    if (end == 0) return std::nullopt;
    std::size_t start = end - 1;
    // A character is at most four bytes: walk back over at most three continuation bytes.
    for (int i = 0; i < 3 && start > 0 && continuation(text[start]); ++i)
        --start;
    // next_char advances the position it is given, so it gets a copy and `start` stays at the
    // character's first byte.
    std::size_t pos = start;
    const std::optional<char32_t> c = base::next_char(text, pos);
    if (!c) return std::nullopt;
    return std::pair{*c, start};
}

// substr stops at the text's end, so a text shorter than the prefix simply differs. An empty
// prefix matches everything, which is why a bare '@' suggests people at once.
bool begins_with(std::string_view text, std::string_view prefix) {
    return text.substr(0, prefix.size()) == prefix;
}

}  // namespace

// In the two bytes of "é", offset 1 moves back to 0 and offset 9 is clamped to 2. The size test in
// the loop keeps text[at] from being read at the end position.
std::size_t char_boundary_at_or_before(std::string_view text, std::size_t offset) {
    std::size_t at = std::min(offset, text.size());
    for (int i = 0; i < 3 && at > 0 && at < text.size() && continuation(text[at]); ++i)
        --at;
    return at;
}

// For "hi @Jo" with the cursor at 6 the '@' is at 3, the query is "Jo" and the answer is {3, 6}.
std::optional<std::pair<std::size_t, std::size_t>> mention_query_at(std::string_view text,
                                                                    std::size_t cursor) {
    const std::size_t end = char_boundary_at_or_before(text, cursor);
    if (end == 0) return std::nullopt;
    // The search starts just before the cursor, so an '@' to the right of it is ignored and the
    // nearest one on the left wins.
    const std::size_t at = text.rfind('@', end - 1);
    if (at == std::string_view::npos) return std::nullopt;
    const std::string_view query = text.substr(at + 1, end - at - 1);
    // A mention stays on one line: a line break between the '@' and the cursor ends it.
    if (query.find_first_of("\n\r") != std::string_view::npos) return std::nullopt;
    if (base::char_count(query) > kMaxMentionQueryChars) return std::nullopt;
    // Spaces inside a query are fine, so full names can be typed, but one at its end closes the
    // mention. This also keeps the list shut after insert_mention, which leaves the cursor behind
    // a space.
    if (!query.empty()) {
        const auto last = char_before(text, end);
        if (last && base::is_white_space(last->first)) return std::nullopt;
    }
    // An '@' straight after a letter or digit, as in "joe@site", belongs to a word and starts no
    // mention.
    if (at > 0) {
        const auto before = char_before(text, at);
        if (before && (base::is_alphabetic(before->first) || base::is_numeric(before->first)))
            return std::nullopt;
    }
    return std::pair{at, end};
}

std::vector<std::string> mention_candidates(std::span<const std::string> people, std::string_view query,
                                            std::string_view user) {
    std::vector<std::string> out;
    const std::string q = base::to_lower(query);
    for (const std::string& person : people) {
        if (out.size() == kMaxMentionCandidates) break;
        if (person == user) continue;
        const std::string lowered = base::to_lower(person);
        bool match = begins_with(lowered, q);
        // The words after the first, split at white space.
        std::size_t pos = 0;
        // Starts false so that the first word, already covered by the whole-name test above, is
        // not tried again.
        bool in_space = false;
        while (!match && pos < lowered.size()) {
            const std::size_t here = pos;
            const std::optional<char32_t> c = base::next_char(lowered, pos);
            if (!c) break;
            const bool space = base::is_white_space(*c);
            // The comparison runs from this word to the end of the name, not just over the word:
            // "maria l" matches "Ana Maria Lopez" at its second word.
            if (in_space && !space && begins_with(std::string_view(lowered).substr(here), q)) match = true;
            in_space = space;
        }
        if (match) out.push_back(person);
    }
    return out;
}

// "hi @Jo" with range [3, 6) and the name "Joan" becomes "hi @Joan " and the answer is 9. The
// insertion is built in its own string before the text is changed.
std::size_t insert_mention(std::string& text, std::size_t start, std::size_t end, std::string_view name) {
    const std::size_t s = char_boundary_at_or_before(text, start);
    const std::size_t e = char_boundary_at_or_before(text, end);
    if (e < s) return base::char_count(text);
    std::string inserted;
    inserted.reserve(name.size() + 2);
    inserted += '@';
    inserted += name;
    inserted += ' ';
    text.replace(s, e - s, inserted);
    return base::char_count(std::string_view(text).substr(0, s + inserted.size()));
}

// shown_in is asked again for each key because an earlier key may have closed the list: after
// Escape, an Enter in the same batch can count as a submit. The modulo below needs a list that is
// not empty.
BoxKeysResult comment_box_keys(MentionState& m, ui_support::WidgetId box, std::string& text,
                               std::vector<BoxKey>& keys) {
    BoxKeysResult out;
    for (auto it = keys.begin(); it != keys.end();) {
        const BoxKey k = *it;
        if (m.shown_in(box)) {
            // While the list shows it takes every one of these keys.
            const std::size_t n = m.candidates.size();
            switch (k) {
                case BoxKey::down:
                    m.highlighted = (m.highlighted + 1) % n;
                    break;
                case BoxKey::up:
                    // Adding n - 1 instead of subtracting 1 keeps the unsigned index from wrapping
                    // below zero: with four names, 0 goes to 3 and 3 goes to 2.
                    m.highlighted = (m.highlighted + n - 1) % n;
                    break;
                case BoxKey::escape:
                    // The box and the '@' offset are remembered so that update_mentions does not
                    // reopen the list for the same mention on its next call.
                    m.dismissed_box = box;
                    m.dismissed_at = m.start;
                    m.candidates.clear();
                    break;
                case BoxKey::enter:
                case BoxKey::tab: {
                    // A copy, taken before the list that holds the name is cleared.
                    const std::string name = m.candidates[std::min(m.highlighted, n - 1)];
                    out.cursor_chars = insert_mention(text, m.start, m.end, name);
                    m.candidates.clear();
                    break;
                }
            }
            it = keys.erase(it);
        } else if (k == BoxKey::enter) {
            out.enter = true;
            it = keys.erase(it);
        } else {
            ++it;
        }
    }
    return out;
}

void update_mentions(MentionState& m, ui_support::WidgetId box, std::string_view text,
                     std::optional<std::size_t> cursor, bool focused, std::span<const std::string> people,
                     std::string_view user) {
    // One state serves several boxes, so a box may only empty the list it owns; otherwise an idle
    // box would close the list of the one being typed in.
    auto empty_mine = [&] {
        if (m.box == box) {
            m.candidates.clear();
            m.box = 0;
            m.highlighted = 0;
        }
    };
    // A focused field that reports no cursor keeps its list; only losing the focus closes it.
    if (!cursor) {
        if (!focused) empty_mine();
        return;
    }
    const auto range = mention_query_at(text, *cursor);
    if (!range || (m.dismissed_box == box && m.dismissed_at == range->first)) {
        empty_mine();
        return;
    }
    std::vector<std::string> found =
        mention_candidates(people, text.substr(range->first + 1, range->second - range->first - 1), user);
    if (found.empty()) {
        empty_mine();
        return;
    }
    // The highlight survives further typing in the same mention and is clamped as the list
    // shrinks: row 4 of a list cut to two names becomes row 1. It must be worked out before the
    // fields below are overwritten.
    const bool same = m.box == box && m.start == range->first && !m.candidates.empty();
    const std::size_t highlighted = same ? std::min(m.highlighted, found.size() - 1) : 0;
    m.candidates = std::move(found);
    m.box = box;
    m.start = range->first;
    m.end = range->second;
    m.highlighted = highlighted;
}

// The index is checked against the current list, so a click on a row that is gone changes nothing.
std::optional<std::size_t> pick_mention(MentionState& m, ui_support::WidgetId box, std::string& text,
                                        std::size_t index) {
    if (!m.shown_in(box) || index >= m.candidates.size()) return std::nullopt;
    const std::string name = m.candidates[index];
    const std::size_t cursor = insert_mention(text, m.start, m.end, name);
    m.clear();
    return cursor;
}

bool comment_text_posts(std::string_view text, bool asked) {
    return asked && !base::trim_white_space(text).empty();
}

// Counts on from the previous mention instead of from the start of the text, which needs mentions
// in text order without overlap. In "é @Jo" a mention at bytes [3, 6) gives characters (2, 5), as
// "é" takes two bytes.
std::vector<std::pair<unsigned, unsigned>> mention_char_ranges(std::string_view text,
                                                               std::span<const std::string> names) {
    std::vector<std::pair<unsigned, unsigned>> out;
    std::size_t at = 0;  // bytes counted so far
    unsigned chars = 0;
    for (const model::Mention& m : model::find_mentions(text, names)) {
        chars += static_cast<unsigned>(base::char_count(text.substr(at, m.start - at)));
        const unsigned start = chars;
        chars += static_cast<unsigned>(base::char_count(text.substr(m.start, m.end - m.start)));
        out.emplace_back(start, chars);
        at = m.end;
    }
    return out;
}

}  // namespace brendosta::ui
