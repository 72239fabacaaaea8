#pragma once
// The comment text box's logic: the @mention being typed, the people it suggests, inserting a chosen
// name, the suggestion keys and when the text counts as submitted. Offsets are bytes of UTF-8 text
// unless named as characters; an offset inside a character is moved back to the character's start and
// one past the end is the end, so nothing can cut a character in two.

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "ui/panels/comments/comment_state.h"

namespace brendosta::ui {

inline constexpr std::size_t kMaxMentionQueryChars = 40;

// The byte offset clamped to the text and moved back to the start of its character.
std::size_t char_boundary_at_or_before(std::string_view text, std::size_t offset);

// The mention being typed before the cursor: [the '@', cursor), none when there is none.
std::optional<std::pair<std::size_t, std::size_t>> mention_query_at(std::string_view text,
                                                                    std::size_t cursor);

// At most six names in the people's order: not the user, and the lower-cased name or one of its words
// begins with the lower-cased query.
std::vector<std::string> mention_candidates(std::span<const std::string> people, std::string_view query,
                                            std::string_view user);

// Replaces [start, end) with "@name " and answers the cursor after it, in characters; with end before
// start the text is unchanged and the answer is its length in characters.
std::size_t insert_mention(std::string& text, std::size_t start, std::size_t end, std::string_view name);

// Plain key presses (no modifiers) the box may take, in input order.
enum class BoxKey : std::uint8_t { down, up, escape, enter, tab };

struct BoxKeysResult {
    bool enter = false;                       // Enter with no list open: submit, when the text allows
    std::optional<std::size_t> cursor_chars;  // a name was inserted: the box's cursor goes here
};
// The keys of a focused box `box`: the list's keys while its suggestions show, else Enter. Taken keys
// are removed from `keys`.
BoxKeysResult comment_box_keys(MentionState& m, ui_support::WidgetId box, std::string& text,
                               std::vector<BoxKey>& keys);

// After the field drew: the suggestions of `box` for the text and its cursor (bytes; none when the
// field reported no cursor).
void update_mentions(MentionState& m, ui_support::WidgetId box, std::string_view text,
                     std::optional<std::size_t> cursor, bool focused, std::span<const std::string> people,
                     std::string_view user);

// A click on the suggestion row `index`: inserts it, answers the cursor (characters) and clears the list.
std::optional<std::size_t> pick_mention(MentionState& m, ui_support::WidgetId box, std::string& text,
                                        std::size_t index);

// The characters of each @mention of one of `names` in the text, in text order: what a message draws
// in semibold in the mention colour.
std::vector<std::pair<unsigned, unsigned>> mention_char_ranges(std::string_view text,
                                                               std::span<const std::string> names);

// Whether a submit asked for (Enter or the send button) posts: the trimmed text is not empty.
bool comment_text_posts(std::string_view text, bool asked);

}  // namespace brendosta::ui
