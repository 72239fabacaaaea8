#pragma once
// Style links after direct edits: a styled field that a command edited away from its style loses the
// link; text characters keep (or regain) a text style's id while their formatting still matches it.

#include <span>

#include "model/document.h"

namespace brendosta::engine {

using model::NodeId;

// Fill, stroke, effect and grid links of the listed layers whose list changed against `previous` and no
// longer equals the style's value as it stands for the layer. A link to a missing style stays; a style of
// the wrong kind always goes. Text links are left alone.
void detach_edited_styles(model::Document& doc, const model::Document& previous, std::span<const NodeId> ids);

// Text layers among the ids: character style ids that no longer match their style are cleared, a `text`
// link whose characters all match the style is spread onto them, and the link becomes the one id every
// character carries (none when mixed).
void sync_text_style_links(model::Document& doc, std::span<const NodeId> ids);

}  // namespace brendosta::engine
