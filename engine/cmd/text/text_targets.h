#pragma once
// How the text commands pick what they change, and how they write it: while a layer is edited on the
// canvas its selected characters (all of them for a bare caret), else whole text layers named by `ids` or
// `id` or selected, with every layer below them. A layer is written only when its text really changes,
// so a command that changes nothing leaves the document (and the undo history) as it was.

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "engine/errors.h"
#include "engine/session.h"
#include "json/value.h"
#include "model/text.h"

namespace brendosta::engine {

struct TextTargets {
    bool editing = false;
    // While editing: the edited layer and the selected range (start == end: only a caret).
    NodeId edited = 0;
    std::uint64_t start = 0;
    std::uint64_t end = 0;
    // The layers to change, each listed once, in the order found.
    std::vector<NodeId> layers;
};

// `expand_edited`: the edited layer with its descendants too (the layer-wide settings).
EngineResult<TextTargets> text_targets(Session& s, const json::Json& params, bool expand_edited = false);

// The named layers, each followed by everything below it, repeats dropped.
std::vector<NodeId> layers_and_descendants(const model::Document& doc, const std::vector<NodeId>& ids);

// Changes the text of every target that is a text layer through `edit` on a copy, and writes only the
// ones that changed. `edit` gets the range to change (the selection while editing, else the whole text).
// Bindings of the edited properties are dropped; `sync` brings the document up to date afterwards.
// Whether anything changed.
bool edit_target_texts(DocumentTab& tab, const TextTargets& targets, bool sync,
                       const std::function<void(model::TextData&, std::uint64_t, std::uint64_t)>& edit);

// The text of a layer, or nullptr for a missing layer or another kind.
const model::TextData* text_data_of(const model::Document& doc, NodeId id);

// Keyword text as the property language normalises it: lower camel case.
std::optional<std::size_t> keyword_index(const json::Json& v, std::span<const std::string_view> names);

}  // namespace brendosta::engine
