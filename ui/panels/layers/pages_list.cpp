/*
 * Plain functions turn a document's pages into rows, filter those rows, and turn pointer positions
 * into command parameters; none of them changes the document. A reorder runs from page_drop_slot
 * through page_move_index to page_move. Text for page_row_shown must first go through
 * normalise_page_query, because the match expects a query that is already lower-cased.
 */
#include "ui/panels/layers/pages_list.h"

#include <algorithm>
#include <cmath>

#include "base/unicode.h"
#include "ui/panels/layers/layer_tree.h"

namespace brendosta::ui {

bool is_divider_page(const model::Node& page) {
    return model::is_kind<model::Page>(page.kind) && page.children.empty() && !page.name.empty() &&
           page.name[0] == '-';
}

std::vector<PageRow> page_rows(const model::Document* doc) {
    std::vector<PageRow> rows;
    if (!doc) return rows;
    for (model::NodeId id : doc->pages)
        if (const model::Node* n = doc->nodes.find(id)) rows.push_back({n->name, id, is_divider_page(*n)});
    return rows;
}

std::string normalise_page_query(std::string_view text) {
    return base::to_lower(base::trim_white_space(text));
}

bool page_row_shown(const PageRow& row, std::string_view query) {
    if (query.empty()) return true;
    return !row.divider && base::lowered_contains(row.name, query);
}

std::size_t page_drop_slot(std::span<const float> row_centres, float pointer_y) {
    return static_cast<std::size_t>(
        std::count_if(row_centres.begin(), row_centres.end(), [&](float c) { return c < pointer_y; }));
}

std::optional<std::size_t> page_move_index(std::size_t from, std::size_t slot) {
    // Slots count gaps with the row still in place. Row 0 dropped at slot 4 becomes index 3, since
    // taking it out shifts the later rows up by one.
    if (slot == from || slot == from + 1) return std::nullopt;
    return slot > from ? slot - 1 : slot;
}

float pages_list_height(float available, std::optional<float> chosen) {
    // The floor of 96 keeps the bounds of std::clamp in order, which it requires: with 100
    // available, 100 - 136 is negative, so both bounds become 96.
    const float most = std::max(available - 40 - 96, 96.0f);
    const float start = chosen && std::isfinite(*chosen) ? *chosen : 0.4f * available;
    return std::clamp(start, 96.0f, most);
}

Command page_command(std::string_view id, model::NodeId page) {
    json::Json p = json::Json::object();
    p["id"] = json::json_uint(page);
    return Command{std::string(id), std::move(p), CommandMode::ui};
}

Command page_move(model::NodeId page, std::size_t index) {
    Command c = page_command("page.move", page);
    c.params["index"] = json::json_uint(index);
    return c;
}

Command page_rename(model::NodeId page, std::string name) {
    Command c = page_command("page.rename", page);
    c.params["name"] = std::move(name);
    return c;
}

Command move_to_page(model::NodeId dragged, std::span<const model::NodeId> selection, model::NodeId page) {
    json::Json p = json::Json::object();
    p["ids"] = id_array(dragged_layers(dragged, selection));
    p["page"] = json::json_uint(page);
    return Command{"object.moveToPage", std::move(p), CommandMode::ui};
}

}  // namespace brendosta::ui
