#pragma once
// The in-place edit of one text layer on the canvas: which layer the active tab edits, its caret and
// selection, typing, keys, deletion, list keys and input-method compositions. Each keystroke changes the
// document at once; the edit gesture makes the whole edit one undo step "Edit text" when it ends.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "engine/errors.h"
#include "engine/session.h"
#include "model/text.h"

namespace brendosta::engine {

inline constexpr std::size_t kMaxPreeditChars = 1000;

EngineResult<model::TextData> text_layer_data(const Session& s, NodeId id);

EngineResult<void> begin_text_edit(Session& s, NodeId id, std::optional<std::uint64_t> caret, bool created);
EngineResult<void> finish_text_edit(Session& s);

struct TextEditRange {
    NodeId id = 0;
    std::uint64_t start = 0;
    std::uint64_t end = 0;
};
std::optional<TextEditRange> current_text_edit(const Session& s);

EngineResult<void> text_edit_key(Session& s, std::string_view key, bool shift, bool alt, bool cmd);
// Typed or pasted text replaces the selection; a lone space after "-", "*" or "1." at the start of a
// plain paragraph makes it a list item instead.
EngineResult<void> apply_text_edit(Session& s, std::string_view text);
EngineResult<void> text_edit_delete(Session& s, std::string_view key, bool cmd, bool alt);
EngineResult<void> set_text_selection(Session& s, std::uint64_t anchor, std::uint64_t caret);
EngineResult<void> text_edit_caret(Session& s, std::uint64_t index, bool extend);
EngineResult<void> text_select_word(Session& s, std::uint64_t index);
EngineResult<void> text_select_line(Session& s, std::uint64_t index);
std::optional<std::string> selected_text(const Session& s);
EngineResult<void> set_text_preedit(Session& s, std::string_view text, std::optional<std::uint64_t> cursor);

struct PreeditPreview {
    model::Document document;
    std::uint64_t start = 0;
    std::uint64_t end = 0;
    std::uint64_t cursor = 0;
};
std::optional<PreeditPreview> preedit_preview(const Session& s);

// Tab, Enter and Backspace inside lists; whether the key was handled.
EngineResult<bool> text_list_key(Session& s, std::string_view key, bool shift);
// Whether the edited text changed.
EngineResult<bool> text_list_indent(Session& s, bool outdent);

// "\r\n", then every CR, U+2028 and U+2029 become "\n"; other control characters but tab go.
std::string normalize_typed_text(std::string_view text);

}  // namespace brendosta::engine
