#pragma once
// The filters of the select-similar commands: which of the candidate ids (a page and its descendants)
// resemble the reference layer. Each filters the list in place, keeping candidate order; ids the
// document does not hold are dropped, and so is the reference itself except by `matching_ids`.

#include <vector>

#include "model/document.h"

namespace brendosta::engine {

using IdList = std::vector<model::NodeId>;

// Equal non-empty fills.
void same_fill_ids(const model::Document& doc, IdList& ids, model::NodeId ref_id, const model::Node& ref);
// Equal non-empty strokes and equal stroke settings.
void same_stroke_ids(const model::Document& doc, IdList& ids, model::NodeId ref_id, const model::Node& ref);
// Equal non-empty effects.
void same_effect_ids(const model::Document& doc, IdList& ids, model::NodeId ref_id, const model::Node& ref);
// Text layers with an equal base style (nothing unless the reference is text).
void same_text_ids(const model::Document& doc, IdList& ids, model::NodeId ref_id, const model::Node& ref);
// Text layers with the same font family and style, byte for byte.
void same_font_ids(const model::Document& doc, IdList& ids, model::NodeId ref_id, const model::Node& ref);
// Instances of the same main component (nothing unless the reference is an instance).
void same_instance_ids(const model::Document& doc, IdList& ids, model::NodeId ref_id, const model::Node& ref);
// Same kind, fills, strokes, effects and corners (empty lists allowed).
void same_properties_ids(const model::Document& doc, IdList& ids, model::NodeId ref_id,
                         const model::Node& ref);
// Same name and kind; the reference stays.
void matching_ids(const model::Document& doc, IdList& ids, const model::Node& ref);

}  // namespace brendosta::engine
