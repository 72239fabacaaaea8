#pragma once
// What the section and status block shows for a selection, as values: whether it applies, the section
// colour presets and the current one, the hide-contents box, the shared dev status, the change to
// resolve or the last change's note, and the parameters its rows send. The drawing lives in
// section_status_draw.

#include <array>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "json/value.h"
#include "model/document.h"
#include "model/export_settings.h"
#include "model/node.h"
#include "ui/i18n/lookup.h"

namespace brendosta::ui {

using model::NodeId;

// ---- Shared values of a multiple selection (missing ids skipped; none when they differ or none is found)

std::optional<std::vector<model::ExportSetting>> common_exports(const model::Document& doc,
                                                                std::span<const NodeId> ids);
std::optional<std::string> common_dev_note(const model::Document& doc, std::span<const NodeId> ids);
struct DevStatusValue {
    model::DevStatus status = model::DevStatus::none;
    bool changed = false;
    bool operator==(const DevStatusValue&) const = default;
};
// None: mixed (also when no id is found).
std::optional<DevStatusValue> common_dev_status(const model::Document& doc, std::span<const NodeId> ids);
// "Mixed", "No status", "Changed", "Ready for dev", "Completed" (English keys).
std::string_view dev_status_key(const std::optional<DevStatusValue>& status);

// ---- Section colours

struct SectionColourPreset {
    std::string_view name;  // English key
    std::string_view hex;   // as sent
};
inline constexpr std::array<SectionColourPreset, 8> kSectionColourPresets = {
    {{i18n::tr_key("White"), "#FFFFFF"},
     {i18n::tr_key("Gray"), "#EDEDED"},
     {i18n::tr_key("Red"), "#FFE0DE"},
     {i18n::tr_key("Orange"), "#FFE8D1"},
     {i18n::tr_key("Yellow"), "#FFF4C2"},
     {i18n::tr_key("Green"), "#DDF5E3"},
     {i18n::tr_key("Blue"), "#DCEBFF"},
     {i18n::tr_key("Violet"), "#EBE3FF"}}};
// Six upper-case hex digits every found layer's first fill shares, when it is solid for all of them.
std::optional<std::string> section_common_colour(const model::Document& doc, std::span<const NodeId> ids);
// Whether the preset's hex (its '#' removed, ASCII case ignored) is the common colour.
bool section_preset_current(const std::optional<std::string>& common, std::string_view preset_hex);
json::Json section_colour_props(std::string_view preset_hex);

// ---- The block

struct SectionStatusModel {
    bool all_sections = false;     // the colour and hide-contents rows show
    bool contents_hidden = false;  // every layer is a section whose contents are hidden
    std::optional<DevStatusValue> status;
    bool any_changed = false;              // some layer is ready for dev and changed: the resolve row
    std::optional<std::string> last_note;  // shown when nothing changed and all share a non-empty note
};
// None: the block is hidden (empty selection, a missing id, or a layer that is not a section or a
// frame, component or set directly on a page or in a section).
std::optional<SectionStatusModel> section_status_model(const model::Document& doc,
                                                       std::span<const NodeId> ids);

json::Json hide_contents_params(std::span<const NodeId> ids, bool ticked);
// {ids, reason trimmed}; the reason left out when nothing is left of it.
json::Json resolve_change_params(std::span<const NodeId> ids, std::string_view reason);
json::Json resize_to_fit_params(std::span<const NodeId> ids);

// The status menu's entries and the value each sets.
inline constexpr std::array<std::pair<std::string_view, std::string_view>, 3> kDevStatusEntries = {
    {{i18n::tr_key("No status"), "none"},
     {i18n::tr_key("Ready for dev"), "readyForDev"},
     {i18n::tr_key("Completed"), "completed"}}};
json::Json dev_status_props(std::string_view value);

// "Fit to contents" with the shortcut in parentheses when one is bound (text already translated).
std::string resize_to_fit_tooltip(std::string_view label, std::string_view shortcut);

}  // namespace brendosta::ui
