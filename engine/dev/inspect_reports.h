#pragma once
// The records dev-mode inspection answers with: the titled row groups of `inspect.properties`, the layers
// to hand over as files of `inspect.assets`, the frames and sections by handoff status of
// `inspect.readyForDev`, and the text an input method is composing (under `preedit` of a text layer's
// report).

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "json/value.h"
#include "model/node.h"

namespace brendosta::engine {

struct InspectRow {
    std::string label;
    std::string value;
    std::optional<std::string> color;  // rows that show a colour
    std::optional<std::string> token;  // the style or variable the value comes from
    bool operator==(const InspectRow&) const = default;
};

struct InspectSection {
    std::string title;  // "Layout", "Auto layout", "Typography", "Fills", "Strokes", "Effects"
    std::vector<InspectRow> rows;
    bool operator==(const InspectSection&) const = default;
};

enum class AssetKind : std::uint8_t { export_, icon, image };
inline constexpr std::array<std::string_view, 3> kAssetKindNames = {"export", "icon", "image"};

struct AssetEntry {
    model::NodeId id = 0;
    std::string name;
    AssetKind kind = AssetKind::export_;
    std::vector<std::string> exports;  // one text per file the layer gives
    bool operator==(const AssetEntry&) const = default;
};

struct ReadyForDevEntry {
    model::NodeId id = 0;
    std::string name;
    model::NodeId page = 0;
    model::DevStatus status = model::DevStatus::none;
    bool operator==(const ReadyForDevEntry&) const = default;
};

struct PreeditText {
    std::string text;
    std::uint64_t cursor = 0;  // within `text`
    bool operator==(const PreeditText&) const = default;
};

// `color` and `token` left out when absent.
json::Json inspect_row_to_value(const InspectRow& row);
json::Json inspect_section_to_value(const InspectSection& section);
json::Json asset_entry_to_value(const AssetEntry& entry);
json::Json ready_for_dev_entry_to_value(const ReadyForDevEntry& entry);
// Null when nothing is being composed.
json::Json preedit_to_value(const std::optional<PreeditText>& preedit);

}  // namespace brendosta::engine
