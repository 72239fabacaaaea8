/*
 * Turns file paths, image adjustments, text and layer orders into what the panels show, leaving
 * its input unchanged. The functions share no state and take what they need as arguments. Where a
 * result is optional, none means that there is nothing to offer. Both functions for the order of
 * fixed layers rest on one helper, which answers only when the stored order has to change.
 */
#include "ui/panels/panel_lists.h"

#include <algorithm>

#include "base/unicode.h"

namespace brendosta::ui {

std::string recent_file_display_name(std::string_view path) {
    std::string_view name = path;
    if (auto slash = path.find_last_of('/'); slash != std::string_view::npos) name = path.substr(slash + 1);
    // A path that ends in ".." names no file: it is shown whole.
    std::string_view shown = path;
    if (!name.empty() && name != "..") {
        shown = name;
        const std::size_t dot = name.rfind('.');
        // Only the last extension goes: "a.tar.gz" becomes "a.tar". A dot at position 0 starts a
        // hidden file's name, so ".profile" stays whole.
        if (dot != std::string_view::npos && dot != 0) shown = name.substr(0, dot);
    }
    return base::encode_utf8(base::decode_utf8(shown));
}

std::vector<RecentFileRow> recent_file_rows(
    std::span<const std::string> paths,
    const std::function<std::optional<RecentTimes>(std::string_view path)>& known) {
    std::vector<RecentFileRow> rows;
    rows.reserve(paths.size());
    for (const std::string& path : paths) {
        RecentFileRow row;
        row.path = path;
        // Calling an empty std::function throws, so without a reader the facts just stay unset.
        if (known) row.facts = known(path);
        row.name = recent_file_display_name(path);
        rows.push_back(std::move(row));
    }
    return rows;
}

std::optional<std::string_view> matching_adjustment_preset(const model::ImageFilters& current) {
    for (const model::BuiltinImagePreset& p : model::kBuiltinImagePresets) {
        // Without this, adjustments equal to those of "reset" would be shown as a chosen preset.
        if (p.name == "reset") continue;
        if (p.filters == current) return p.label;
    }
    return std::nullopt;
}

std::optional<std::vector<std::string>> selected_text_contents(const model::Document& doc,
                                                               const std::vector<model::NodeId>& ids) {
    std::vector<std::string> out;
    for (model::NodeId id : ids) {
        const model::Node* node = doc.nodes.find(id);
        // One unusable layer drops the whole result, so a caller never gets a list shorter than
        // the selection.
        if (!node) return std::nullopt;
        const auto* text = std::get_if<model::Text>(&node->kind);
        if (!text) return std::nullopt;
        out.push_back((*text)->characters);
    }
    return out;
}

std::string fold_small_capitals(std::string_view text) {
    // Works on code points, since each of these letters takes two bytes in UTF-8.
    std::u32string chars = base::decode_utf8(text);
    for (char32_t& c : chars) {
        switch (c) {
            case U'\u0262':
                c = U'G';
                break;
            case U'\u026A':
                c = U'I';
                break;
            case U'\u0274':
                c = U'N';
                break;
            case U'\u0280':
                c = U'R';
                break;
            case U'\u028F':
                c = U'Y';
                break;
            case U'\u029C':
                c = U'H';
                break;
            case U'\u029F':
                c = U'L';
                break;
            default:
                break;
        }
    }
    return base::encode_utf8(chars);
}

namespace {

// Splits the children into two groups, each in its old order, and joins them. With F fixed, [A, F,
// B] becomes [A, B, F], while [A, B, F] gives none.
std::optional<std::vector<model::NodeId>> fixed_last(const model::Document& doc, const model::Node& node) {
    if (model::is_kind<model::Page>(node.kind) || node.children.empty()) return std::nullopt;
    std::vector<model::NodeId> moving, fixed;
    for (model::NodeId child : node.children) {
        // An id without a node counts as not fixed, so the new order still holds every child.
        const model::Node* c = doc.nodes.find(child);
        (c && c->scroll_position == model::ScrollPosition::fixed ? fixed : moving).push_back(child);
    }
    if (fixed.empty()) return std::nullopt;
    moving.insert(moving.end(), fixed.begin(), fixed.end());
    if (moving == node.children) return std::nullopt;
    return moving;
}

}  // namespace

std::vector<std::pair<model::NodeId, std::vector<model::NodeId>>> fixed_children_last(
    const model::Document& doc) {
    std::vector<std::pair<model::NodeId, std::vector<model::NodeId>>> out;
    for (const auto& [id, node] : doc.nodes)
        if (auto order = fixed_last(doc, node)) out.emplace_back(id, std::move(*order));
    return out;
}

std::optional<std::vector<model::NodeId>> fixed_children_last_of(const model::Document& doc,
                                                                 model::NodeId layer) {
    const model::Node* n = doc.nodes.find(layer);
    return n ? fixed_last(doc, *n) : std::nullopt;
}

}  // namespace brendosta::ui
