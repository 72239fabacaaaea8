#pragma once
// The engine side of presence in a live session: this app's presence built and sent when it changed,
// following another participant's view (and stopping when the user moves away), the spotlight, why
// cursor chat is unavailable, and the warning when others edit the same text.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/errors.h"
#include "engine/reports/view_report.h"
#include "engine/session.h"

namespace brendosta::engine {

inline constexpr std::string_view kNeedLiveSessionReason = "cursor chat and spotlight need a live session";
inline constexpr std::string_view kOldHostReason =
    "the session's host runs an older version without cursor chat and spotlight";

// Equal within 1e-9 of the larger magnitude (at least 1).
bool view_numbers_equal(double a, double b);

// The presence of a tab: page, pointer, the first 10000 selected ids, the visible rectangle and the
// caret range of the text being edited.
Presence tab_presence(const DocumentTab& tab, std::optional<geom::Point> pointer);

// Every frame, for the current tab's entry: a live entry sends its presence when it changed.
void publish_presence(Session& s, std::uint64_t entry_id);
// The core of `collab.follow`.
EngineResult<void> follow_person(Session& s, std::uint32_t client_id);
void apply_followed_view(Session& s, std::uint64_t entry_id);
// The core of `collab.spotlight`.
EngineResult<void> set_spotlight(Session& s, bool on);
std::optional<std::string_view> cursor_chat_unavailable_reason(const Session& s);

// The client ids, in id order, of the people of the current tab's joined session editing the layer.
std::vector<std::uint32_t> others_editing_text(const Session& s, NodeId layer);
// "Ann is editing this text", "Ann and Bo are editing this text", "Ann and 2 others are editing this
// text"; none for nobody.
std::optional<std::string> editing_phrase(const std::vector<std::string>& names);
// Sets the notice "{} too: the version finished last is kept" when others edit the layer; never refuses.
void warn_shared_text_edit(Session& s, NodeId layer);

}  // namespace brendosta::engine
