#pragma once
// A synthetic team library on one page: a Theme collection with Light and Dark modes, ten variables,
// paint and text styles, a grid of icon components and the Button, Input, Badge, Card and Nav sets,
// their variants bound to the variables and styles. Built on the model directly and deterministic: the
// same options give the same ids, names and positions. Derived state (instance content, variable
// values, layout, text measurement) is left to the caller's one refresh.

#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/synthetic_ds/builders.h"
#include "model/variables.h"

namespace brendosta::synthetic_ds {

struct SyntheticOptions {
    std::uint64_t icons = 0;   // at least 2 are made
    std::uint64_t sizes = 0;   // 1..3 of Small, Medium, Large
    std::uint64_t states = 0;  // 1..4
    std::uint64_t types = 0;   // Button 1..3, Input 1..2, Badge types + 1 in 1..4
    std::uint64_t themes = 0;  // 1..2 of Light, Dark
};

struct SyntheticDesignSystem {
    std::vector<NodeId> icons;
    std::string theme_collection;
    std::string light_mode;
    std::string dark_mode;
    NodeId button_set = 0;
    NodeId input_set = 0;
    NodeId card_set = 0;
    NodeId nav_set = 0;
    NodeId badge_set = 0;
    // Icons plus the variants of the five sets.
    std::uint64_t component_count = 0;
};

using VariantProperties = std::vector<std::pair<std::string, std::vector<std::string>>>;
using PropDefs = std::map<std::string, model::PropDef>;

BuildResult<SyntheticDesignSystem> build_synthetic_design_system(model::Document& doc, NodeId page,
                                                                 const SyntheticOptions& options);

// "ds:" and the name in lower case, spaces as "-".
std::string token_id(std::string_view name);
model::Variable make_theme_variable(const std::string& collection, const std::string& light,
                                    const std::string& dark, std::string_view name, model::VariableType type,
                                    const model::VariableValue& light_value,
                                    const model::VariableValue& dark_value);

// Replaces the layer's auto layout by a hugging one of the mode; a missing layer is passed over.
void apply_hug_auto_layout(model::Document& doc, NodeId id, model::LayoutMode mode, double gap,
                           double padding);
// A 60 × 16 text at (0, 0) under the parent taking the named text style when there is one.
BuildResult<NodeId> add_styled_text(model::Document& doc, NodeId parent, std::string_view characters,
                                    std::string name, const std::string& text_style);
void bind_variable(model::Document& doc, NodeId id, const std::string& field, std::string_view variable);
void bind_property(model::Document& doc, NodeId id, const std::string& field, const std::string& property);
// An instance at (0, 0), last under the parent, with its name recorded as an override.
BuildResult<NodeId> add_named_instance(model::Document& doc, NodeId component, NodeId parent,
                                       std::string name, bool exposed);
// "Name=Value" for each name the combination holds, in the order of the names.
std::vector<std::string> variant_name_parts(std::span<const std::string> names,
                                            const std::map<std::string, std::string>& combination);
std::optional<NodeId> find_secondary_variant(const model::Document& doc, std::span<const NodeId> ids);

// The value combinations of the properties, the first varying slowest.
std::vector<std::map<std::string, std::string>> variant_combinations(const VariantProperties& props);
// A solid paint of an opaque "#RRGGBB" colour.
model::Paint solid_hex(std::string_view hex);

struct SetBuilt {
    NodeId set = 0;
    std::uint64_t variants = 0;
};
BuildResult<SetBuilt> build_card_set(model::Document& doc, NodeId parent, double y,
                                     const VariantProperties& props, NodeId badge, NodeId button,
                                     const PropDefs& defs);
BuildResult<SetBuilt> build_nav_set(model::Document& doc, NodeId parent, double y,
                                    const VariantProperties& props, std::span<const NodeId> icons,
                                    NodeId item, NodeId profile, const PropDefs& defs);

}  // namespace brendosta::synthetic_ds
