#pragma once
// The pages section's model: its rows with the divider rule, the search filter, where a reorder drop
// lands, the list's height against the layer tree, and the commands its rows ask for.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "model/document.h"
#include "ui/panels/ui_step.h"

namespace brendosta::ui {

struct PageRow {
    std::string name;
    model::NodeId id = 0;
    bool divider = false;
    bool operator==(const PageRow&) const = default;
};

// A page without layers whose name starts with "-" is drawn as a divider.
bool is_divider_page(const model::Node& page);
std::vector<PageRow> page_rows(const model::Document* doc);
// The query: trimmed, lower-cased; empty filters nothing.
std::string normalise_page_query(std::string_view text);
// Whether the row shows under the query (dividers never show while filtering).
bool page_row_shown(const PageRow& row, std::string_view query);

// The insertion slot of a drop: the recorded rows whose centre lies above the pointer.
std::size_t page_drop_slot(std::span<const float> row_centres, float pointer_y);
// The index `page.move` takes for row `from` dropped at `slot`; none for its own place or just below.
std::optional<std::size_t> page_move_index(std::size_t from, std::size_t slot);

// The list's height: the chosen height (else 40 % of `available`) within [96, available − 136].
float pages_list_height(float available, std::optional<float> chosen);

Command page_command(std::string_view id, model::NodeId page);
Command page_move(model::NodeId page, std::size_t index);
Command page_rename(model::NodeId page, std::string name);
// The layers a drop onto a page moves: the selection when the dragged layer is in it, else that layer.
Command move_to_page(model::NodeId dragged, std::span<const model::NodeId> selection, model::NodeId page);

}  // namespace brendosta::ui
