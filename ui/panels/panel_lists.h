#pragma once
// Small per-item conversions the panels draw from: recent-file names, the order of action search hits,
// the image preset that matches the current adjustments, people colours, merge choices, version rows,
// the text of selected text layers, small-capital folding, the drawing order of fixed layers, server rows,
// remembered row states and the waker of operations that run elsewhere.

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/live/online_files.h"
#include "engine/session.h"
#include "json/value.h"
#include "model/document.h"
#include "model/paint.h"
#include "ui/files/recent_files.h"

namespace brendosta::ui {

inline constexpr std::array<std::uint8_t, 4> kDefaultPersonColor = {0x00, 0x87, 0x5F, 0xFF};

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

struct PersonRow {
    std::string name;
    std::uint32_t client = 0;
    std::array<std::uint8_t, 4> color = kDefaultPersonColor;
};
// One row per person in order; a colour text that is no hex colour gives the default.
std::vector<PersonRow> person_rows(
    const std::vector<std::tuple<std::string, std::uint32_t, std::string>>& people);

struct VersionRow {
    std::string name;
    std::optional<std::string> description;
    std::uint64_t time = 0;
    bool is_auto = false;
};
std::vector<VersionRow> version_rows(const std::vector<engine::SavedVersion>& versions);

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

struct ServerRow {
    std::string label;
    bool present = false;
};
// One row per known server in key order: its label and whether an entry for it is present.
template <class Entry>
std::vector<ServerRow> server_rows(const std::map<std::string, std::optional<Entry>, std::less<>>& servers) {
    std::vector<ServerRow> rows;
    rows.reserve(servers.size());
    for (const auto& [address, entry] : servers)
        rows.push_back(ServerRow{std::string(engine::server_label(address)), entry.has_value()});
    return rows;
}

// The state remembered for each of `count` rows of a list (the look-up takes the row's index); 2 where
// nothing is remembered.
std::vector<std::uint8_t> remembered_row_states(
    std::size_t count, const std::function<std::optional<std::uint8_t>(std::size_t index)>& remembered);

// What an operation running elsewhere wakes when it is done: a repaint of the interface, so the next
// frame polls it again. Copies share the repaint; waking by value lets go of it.
class RepaintWaker {
  public:
    explicit RepaintWaker(std::shared_ptr<const std::function<void()>> repaint)
        : repaint_(std::move(repaint)) {}
    void wake() const {
        if (repaint_ && *repaint_) (*repaint_)();
    }
    void wake_and_release() && {
        auto repaint = std::move(repaint_);
        if (repaint && *repaint) (*repaint)();
    }

  private:
    std::shared_ptr<const std::function<void()>> repaint_;
};

}  // namespace brendosta::ui
