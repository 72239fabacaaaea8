#pragma once
// The markup of a layer tree for HTML, React and Leptos: one element per layer with a class, one CSS rule
// per element, component properties a layer is bound to written as expressions of the language; and
// the root class, markup and variant styles of a component's React or Leptos definition.

#include <cstddef>
#include <optional>
#include <string>
#include <tuple>
#include <unordered_map>
#include <vector>

#include "engine/dev/code_languages.h"
#include "engine/dev/code_names.h"
#include "engine/dev/component_code.h"
#include "engine/dev/layer_css.h"
#include "model/document.h"

namespace brendosta::engine {

struct CssRule {
    std::string path;  // empty for the run's root, else "{parent}/{name}#{n}"
    std::string class_name;
    std::string declarations;
};

// Layers deeper than this below the run's first depth become one comment line each; the code writers
// share it, and it bounds how far instances, slots and their contents nest.
inline constexpr std::size_t kMaxCodeDepthBelowBase = 12;

struct MarkupWriter {
    const model::Document* document = nullptr;
    CodeLanguage language = CodeLanguage::Html;  // Html, React or Leptos
    std::string markup;
    std::string stylesheet;
    CssClassNames class_names;
    std::optional<std::string> root_class;
    std::string root_attributes;
    std::vector<CssRule> rules;
    CssCustomProperties custom_properties;
    const ComponentCodeModel* model = nullptr;  // the component being generated, if any
    std::optional<model::NodeId> root;          // the run's top layer; set by the first emit
    std::optional<std::size_t> base_depth;      // the depth of the run's first layer
    // The cell declarations of the children of the grids met so far, by child.
    std::unordered_map<model::NodeId, std::string> grid_cells;
};

// Writes the layer and its descendants at `depth` (one indentation unit per level). Walks with a stack
// of its own, so a deep tree cannot exhaust the call stack.
void emit_node_markup(MarkupWriter& writer, model::NodeId layer, const std::string& path, std::size_t depth);
// ".class {\n", the declarations indented by two spaces, "}\n", into the stylesheet and the rules.
void append_css_rule(MarkupWriter& writer, std::string path, std::string class_name,
                     std::string declarations);
// The rules that keep the browser's defaults from changing the layout, scoped to the root's class and its
// descendants: sizes include padding and borders, as the design measures them, and paragraphs have no
// margins.
std::string css_reset_rules(const std::string& root_class);
// "<indent(depth)>" of the writer's language (two spaces for React, four for HTML and Leptos).
std::string markup_indent(CodeLanguage language, std::size_t depth);

struct ComponentMarkup {
    std::string root_class;
    std::string markup;
    std::string css;
};
// The definition's markup (the default variant's tree at depth 2, the root bound to the variant
// properties) and its CSS: the custom properties, the default's rules, then per other variant (64 at
// most) the lines in which it differs under attribute selectors.
ComponentMarkup component_markup_and_styles(const model::Document& doc, const ComponentCodeModel& model,
                                            CodeLanguage language);

}  // namespace brendosta::engine
