#pragma once
// The others' text editing on the canvas: each person's selection tinted in their colour, their caret
// and a name tag above it that warns when the user edits the same text layer.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "ui/canvas/canvas_points.h"
#include "ui/panels/live/person_marks.h"

namespace brendosta::ui {

struct AppState;

struct PeerTextMark {
    std::uint32_t client = 0;
    ui_support::Colour colour;
    std::vector<std::array<ui_support::Point, 4>> tint;  // selection pieces on screen
    ui_support::Point caret_top, caret_bottom;
    std::string tag;
    std::size_t selection_start = 0, selection_end = 0, caret = 0;  // clamped to the text
};

// A peer's edited range against a text of `length` characters: the selection cut at the end (none when
// empty or reversed) and the caret, which is the range's end, at most the end.
struct PeerTextRange {
    std::optional<std::pair<std::size_t, std::size_t>> selection;
    std::size_t caret = 0;
    bool operator==(const PeerTextRange&) const = default;
};
PeerTextRange clamp_peer_text_range(std::uint64_t start, std::uint64_t end, bool empty, std::size_t length);

// In ascending client id; none unless the active tab syncs with its session.
std::vector<PeerTextMark> peer_text_marks(const AppState& app, ScreenPoint canvas_origin);
void paint_peer_text_marks(const PersonPaint& p, const std::vector<PeerTextMark>& marks);
void peer_text_editing_marks(const AppState& app, const PersonPaint& p, ScreenPoint canvas_origin);

}  // namespace brendosta::ui
