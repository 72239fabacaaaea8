#pragma once
// The component playground as values: taking a layer in (its tried values kept while it stays the
// same layer), the preview built on a copy of the document only when the key (tab, revision, layer,
// values, language) changed, the rows its properties give, and the values the rows hand back. Nothing
// here touches the document.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/dev/code_languages.h"
#include "engine/session.h"
#include "json/value.h"
#include "ui/state/dev_state.h"

namespace brendosta::ui {

inline constexpr std::size_t kMaxPlaygroundTextChars = 10000;
inline constexpr double kPlaygroundThumbnailPixels = 416;
inline constexpr float kPlaygroundPreviewHeight = 136;

// The preview for the layer, none when the pane is hidden (no tab, not a component, set or instance,
// or a preview that fails even without tried values).
const PlaygroundResult* refresh_playground(DevModeState& dev, const engine::DocumentTab& tab,
                                           engine::NodeId layer, engine::CodeLanguage language);

enum class PlaygroundRowKind : std::uint8_t { variant, boolean, text };
struct PlaygroundRow {
    PlaygroundRowKind kind = PlaygroundRowKind::text;
    std::string name;
    json::Json value;                  // null when missing
    std::vector<std::string> options;  // variant: the text options, in order
};
// One row per property of a variant, boolean or text type; other types and malformed entries get none.
std::vector<PlaygroundRow> playground_rows(const std::vector<json::Json>& properties);
// The definition of the property named `name` (the first with that name); null when there is none.
const json::Json& playground_definition(const std::vector<json::Json>& properties, std::string_view name);
// 32 for variant and text rows, 28 for boolean ones.
float playground_row_height(PlaygroundRowKind kind);

using PlaygroundEdit = std::pair<std::string, json::Json>;
// A committed text: none when it equals the shown text, else its first 10,000 characters.
std::optional<PlaygroundEdit> playground_text_edit(const PlaygroundRow& row, std::string_view committed);
// A toggle: the opposite of what the box shows (true only for the JSON true).
PlaygroundEdit playground_boolean_edit(const PlaygroundRow& row);
// The text the row's field shows: the value when it is a text, else empty.
std::string playground_shown_text(const PlaygroundRow& row);

// The code the Inspect tab shows in place of the layer's own: the preview's, while values are tried.
std::optional<std::string> playground_code(const PlaygroundState& state);
// After the rows: "Reset" empties the values, then the pending edit is set.
void apply_playground_edits(PlaygroundState& state, bool reset, std::optional<PlaygroundEdit> edit);

}  // namespace brendosta::ui
