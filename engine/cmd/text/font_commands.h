#pragma once
// The font database for automation and the type pickers (families, styles, features and axes of a face,
// rescanning installed fonts, loading a font file), the families a document names that are missing, and
// refitting auto-sizing text once fonts arrive.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/registry.h"
#include "engine/session.h"
#include "model/document.h"
#include "text/font_queries.h"

namespace brendosta::engine {

struct MissingFamily {
    std::string family;        // as the document spells it, trimmed
    std::uint64_t layers = 0;  // text layers using it (0 when only styles or variables name it)
    bool operator==(const MissingFamily&) const = default;
};
// In byte order of the family names.
std::vector<MissingFamily> missing_fonts_report(const model::Document& doc);

// The texts of the variable found by id or name, following aliases 32 levels deep.
std::vector<std::string> variable_string_values(const model::Document& doc, std::string_view reference);

// Measures the auto-sizing text layers again (those listed, and using one of the families when given)
// and refits the ones whose size changed; their ids in id order.
std::vector<NodeId> refit_text(model::Document& doc, const std::optional<std::vector<NodeId>>& ids,
                               const std::optional<std::vector<std::string>>& families);
// On the current tab's document; none without one.
std::vector<NodeId> refit_active_text(Session& s, const std::vector<std::string>& families);

// The face `text.fonts` describes for a family: its `style` parameter, "Regular" when absent.
std::optional<text::SharedFace> font_for_family(const json::Json& params, std::string_view family);

std::vector<CommandRecord> font_commands();

}  // namespace brendosta::engine
