#pragma once
// The "Selection colors" section's model: the colours of the selection, cached per (ids in order,
// document snapshot, tab), and what its hex and opacity fields turn a colour into.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/layers/paint_targets.h"
#include "engine/session.h"
#include "model/paint.h"

namespace brendosta::ui {

struct AppState;

struct SelectionColorsCache {
    std::vector<model::NodeId> ids;
    engine::Snapshot document;
    std::vector<engine::SelectionColor> colours;
    std::uint64_t tab = 0;
};

// The colours to show for the selection: the cache when it is for these ids in this order and this tab,
// and for this snapshot unless a text is being edited; else computed and stored, except during a text
// edit, which shows nothing until it ends.
std::vector<engine::SelectionColor> selection_colours(std::optional<SelectionColorsCache>& cache,
                                                      const engine::Snapshot& document,
                                                      const std::vector<model::NodeId>& ids,
                                                      std::uint64_t tab, bool editing_text);

// The hex field: a solid paint of the parsed colour keeping visibility and blend; its opacity is the
// parsed alpha when below 1, else the entry's. None for text that is not a colour ("Invalid color").
std::optional<model::Paint> hex_entry_paint(const model::Paint& entry, std::string_view text);
// The opacity field: "50", "50%", "50%%" → 0.5, clamped to 0..1; none for anything else.
std::optional<model::Paint> opacity_entry_paint(const model::Paint& entry, std::string_view text);
// "100%", "50%", "33.33%".
std::string opacity_text(float opacity);

// {targets} as the selection colour commands take them.
json::Json targets_json(const std::vector<engine::PaintTarget>& targets);

// Opens the colour picker on one colour of the selection.
void open_selection_color_picker(AppState& app, std::vector<engine::PaintTarget> targets);

}  // namespace brendosta::ui
