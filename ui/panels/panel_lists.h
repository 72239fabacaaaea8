#pragma once
// Small per-item conversions the panels draw from: recent-file names, the order of action search hits,
// the image preset that matches the current adjustments, merge choices, version rows,
// the text of selected text layers, small-capital folding and the drawing order of fixed layers.

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/session.h"
#include "json/value.h"
#include "model/document.h"
#include "model/paint.h"
#include "ui/files/recent_files.h"

namespace brendosta::ui {

// The file name without its last extension; a name that starts with a dot and has no other, and "..", are
// shown whole; a path without a file name is shown whole. Broken UTF-8 is replaced.
std::string recent_file_display_name(std::string_view path);

// One row of the home screen's recent files: what the recent-files reader found out about the file (none
// while nothing is known yet), its path and the name shown.
struct RecentFileRow {
    std::string path;
    std::optional<RecentTimes> facts;
    std::string name;
};
// One row per path in order; `known` gives what the reader found out about a path, if anything yet.
std::vector<RecentFileRow> recent_file_rows(
    std::span<const std::string> paths,
    const std::function<std::optional<RecentTimes>(std::string_view path)>& known);

// The label of the first built-in preset (never "reset") whose seven adjustments equal `current`.
std::optional<std::string_view> matching_adjustment_preset(const model::ImageFilters& current);

// The characters of each selected text layer in selection order; none when one is missing or no text.
std::optional<std::vector<std::string>> selected_text_contents(const model::Document& doc,
                                                               const std::vector<model::NodeId>& ids);

// The Latin small capitals ɢ ɪ ɴ ʀ ʏ ʜ ʟ as G I N R Y H L; every other character kept.
std::string fold_small_capitals(std::string_view text);

// For each layer (not a page) with a fixed child whose order does not already end with its fixed children:
// the order with the other children first and the fixed ones last, each group in its old order.
std::vector<std::pair<model::NodeId, std::vector<model::NodeId>>> fixed_children_last(
    const model::Document& doc);
// The same for one layer: its new order, or none.
std::optional<std::vector<model::NodeId>> fixed_children_last_of(const model::Document& doc,
                                                                 model::NodeId layer);

}  // namespace brendosta::ui
