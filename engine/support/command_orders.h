#pragma once
// Orders and look-ups that command handlers share: missing font names and document colours in results,
// text style references renamed on import, capped reads of package images, the mode-setting actions of
// prototype interactions, and three small tests on texts and layers.

#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "format/zip.h"
#include "model/document.h"

namespace brendosta::engine {

using model::NodeId;
using VariantValues = std::map<std::string, std::string, std::less<>>;

// A component name read as variant values: parts split at ",", each a property name, "=" and a value,
// both trimmed; parts without "=" are skipped and the first part naming a property wins.
VariantValues variant_name_assignments(std::string_view name);

// Trimmed and lower-cased (Unicode), then byte order.
bool font_name_order(std::string_view a, std::string_view b);
// Stable sort by that order.
void sort_font_names(std::vector<std::string>& names);

struct DocumentColorEntry {
    model::Color color;
    std::uint64_t count = 0;
};
// Higher use first, then by "RRGGBB" ascending.
bool document_color_order(const DocumentColorEntry& a, const DocumentColorEntry& b);
void sort_document_colors(std::vector<DocumentColorEntry>& colors);

void rename_style_reference(const std::map<std::string, std::string, std::less<>>& ids,
                            model::TextStyle& style);

inline constexpr std::uint64_t kPackageImageLimit = 512ull << 20;
inline constexpr std::uint64_t kPackageImageBudget = 1ull << 30;
// The entry's bytes when it is within min(limit, 512 MiB); none for a missing, damaged or larger entry.
std::optional<std::string> read_archive_entry_capped(const format::ZipReader& zip, std::string_view name,
                                                     std::uint64_t limit);
// The budget a package reader spends on its images.
struct PackageImageReader {
    std::uint64_t remaining = kPackageImageBudget;
    std::optional<std::string> read(const format::ZipReader& zip, std::string_view name);
};

// The `setVariableMode` actions of an interaction list, in pre-order: conditional branches are opened
// for conditionals down to depth kActionWalkDepth - 1, so actions deeper than kActionWalkDepth are never met.
class ModeSettingActions {
  public:
    explicit ModeSettingActions(std::span<const model::Interaction> interactions);
    // The next action, or null at the end.
    const model::SetVariableMode* next();

  private:
    struct Frame {
        std::span<const model::Action> actions;
        std::size_t next = 0;
        int depth = 0;
    };
    std::span<const model::Interaction> interactions_;
    std::size_t interaction_ = 0;
    std::vector<Frame> stack_;
};

// A piece between "/" that is not blank.
bool folder_has_segment(std::string_view folder);
std::optional<std::size_t> position_of_text(std::span<const std::string> texts, std::string_view text);
// The first listed layer whose name reads as exactly these variant values (a missing layer has none).
std::optional<NodeId> layer_with_variant_values(const model::Document& doc, std::span<const NodeId> ids,
                                                const VariantValues& values);

}  // namespace brendosta::engine
