/*
 * Parses names into variant values, puts fonts and colours in a fixed order, and reads package
 * images within a byte budget. The two stateful parts are PackageImageReader, whose budget shrinks
 * with each successful read, and ModeSettingActions, which walks nested actions on its own stack,
 * one result per call. Variant matching builds on the name parser, so layers are compared by
 * parsed values and not by spelling or part order.
 */
#include "engine/support/command_orders.h"

#include <algorithm>

#include "base/unicode.h"
#include "format/archive_entries.h"
#include "model/tree.h"

namespace brendosta::engine {

VariantValues variant_name_assignments(std::string_view name) {
    VariantValues out;
    std::size_t start = 0;
    while (start <= name.size()) {
        std::size_t comma = name.find(',', start);
        std::string_view part =
            name.substr(start, comma == std::string_view::npos ? std::string_view::npos : comma - start);
        // Only the first "=" splits, so "a=b=c" gives the property "a" with the value "b=c".
        if (auto eq = part.find('='); eq != std::string_view::npos) {
            std::string_view key = base::trim_white_space(part.substr(0, eq));
            std::string_view value = base::trim_white_space(part.substr(eq + 1));
            // emplace leaves an existing key alone, which is what makes the first part win.
            if (!key.empty()) out.emplace(std::string(key), std::string(value));
        }
        if (comma == std::string_view::npos) break;
        start = comma + 1;
    }
    return out;
}

bool font_name_order(std::string_view a, std::string_view b) {
    return base::to_lower(base::trim_white_space(a)) < base::to_lower(base::trim_white_space(b));
}

// Names that differ only in case or outer spaces keep their given order. The index beside each key
// lets the original strings be moved out after sorting.
void sort_font_names(std::vector<std::string>& names) {
    // Keys made once: lower-casing is not cheap enough to repeat per comparison.
    std::vector<std::pair<std::string, std::size_t>> keys;
    keys.reserve(names.size());
    for (std::size_t i = 0; i < names.size(); ++i)
        keys.emplace_back(base::to_lower(base::trim_white_space(names[i])), i);
    std::stable_sort(keys.begin(), keys.end(),
                     [](const auto& x, const auto& y) { return x.first < y.first; });
    std::vector<std::string> out;
    out.reserve(names.size());
    for (const auto& k : keys)
        out.push_back(std::move(names[k.second]));
    names = std::move(out);
}

bool document_color_order(const DocumentColorEntry& a, const DocumentColorEntry& b) {
    if (a.count != b.count) return a.count > b.count;
    return model::color_to_hex6(a.color) < model::color_to_hex6(b.color);
}

void sort_document_colors(std::vector<DocumentColorEntry>& colors) {
    std::stable_sort(colors.begin(), colors.end(), document_color_order);
}

void rename_style_reference(const std::map<std::string, std::string, std::less<>>& ids,
                            model::TextStyle& style) {
    if (!style.style_id) return;
    // An id that the map doesn't list stays as it is.
    if (auto it = ids.find(*style.style_id); it != ids.end()) style.style_id = it->second;
}

std::optional<std::string> read_archive_entry_capped(const format::ZipReader& zip, std::string_view name,
                                                     std::uint64_t limit) {
    auto bytes = format::read_archive_entry(zip, name, std::min(limit, kPackageImageLimit));
    if (!bytes) return std::nullopt;
    return std::move(*bytes);
}

// A failed read costs nothing. Once less than 512 MiB remains, the remainder itself becomes the
// cap, so a larger entry gives none while a smaller one can still be read later.
std::optional<std::string> PackageImageReader::read(const format::ZipReader& zip, std::string_view name) {
    auto bytes = read_archive_entry_capped(zip, name, remaining);
    if (bytes) remaining -= std::min<std::uint64_t>(remaining, bytes->size());
    return bytes;
}

// Only a view is kept, so the interactions must outlive this walker and the pointers it returns.
ModeSettingActions::ModeSettingActions(std::span<const model::Interaction> interactions)
    : interactions_(interactions) {}

const model::SetVariableMode* ModeSettingActions::next() {
    while (true) {
        if (stack_.empty()) {
            if (interaction_ >= interactions_.size()) return nullptr;
            stack_.push_back({interactions_[interaction_++].actions, 0, 0});
            continue;
        }
        Frame& top = stack_.back();
        if (top.next >= top.actions.size()) {
            stack_.pop_back();
            continue;
        }
        // The position advances before any branch is pushed, so the walk resumes after this
        // action. The depth is copied out because push_back may move the frames and leave `top`
        // dangling.
        const model::Action& action = top.actions[top.next++];
        const int depth = top.depth;
        if (const auto* mode = std::get_if<model::SetVariableMode>(&action.kind)) return mode;
        if (const auto* cond = std::get_if<model::Conditional>(&action.kind)) {
            if (depth < model::kActionWalkDepth) {
                // Pushed last block first, so the first block's actions come next.
                for (auto it = cond->blocks.rbegin(); it != cond->blocks.rend(); ++it)
                    stack_.push_back({it->actions, 0, depth + 1});
            }
        }
    }
}

bool folder_has_segment(std::string_view folder) {
    std::size_t start = 0;
    while (start <= folder.size()) {
        std::size_t slash = folder.find('/', start);
        std::string_view piece =
            folder.substr(start, slash == std::string_view::npos ? std::string_view::npos : slash - start);
        if (!base::trim_white_space(piece).empty()) return true;
        if (slash == std::string_view::npos) break;
        start = slash + 1;
    }
    return false;
}

std::optional<std::size_t> position_of_text(std::span<const std::string> texts, std::string_view text) {
    for (std::size_t i = 0; i < texts.size(); ++i) {
        if (texts[i] == text) return i;
    }
    return std::nullopt;
}

std::optional<NodeId> layer_with_variant_values(const model::Document& doc, std::span<const NodeId> ids,
                                                const VariantValues& values) {
    for (NodeId id : ids) {
        auto node = model::node_by_id(doc, id);
        VariantValues own = node ? variant_name_assignments(node->name) : VariantValues{};
        // The maps must match in full: "Size=L, State=On" doesn't match a request for Size=L
        // alone. Empty values match the first layer that is missing or has no assignments.
        if (own == values) return id;
    }
    return std::nullopt;
}

}  // namespace brendosta::engine
