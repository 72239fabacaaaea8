#pragma once
// Node values that commands build or compare beyond plain equality: the body of a new text layer, and
// whether a component changed since its library was last published.

#include <cstdint>
#include <optional>
#include <set>

#include "engine/values/previous_publication.h"
#include "model/document.h"

namespace brendosta::engine {

// The body of a new text layer: the model's default text style, no characters, runs or paragraphs.
model::TextData new_text_data();

// The manifest entry of one component of a new publication. The component keeps the version of its
// previous entry when neither it (moves and re-parenting aside) nor any of its descendants changed,
// else takes `new_version`. None when the id is not in the document.
std::optional<model::LibraryAsset> component_unchanged_since_publish(
    model::NodeId id, const model::Document& doc, std::optional<PreviousPublication> previous,
    std::uint64_t new_version, const std::set<model::NodeId>& published);

}  // namespace brendosta::engine
