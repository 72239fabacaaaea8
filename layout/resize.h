#pragma once
// What follows a change of a layer's size: constrained children of frames, the content of groups, and the
// sizing settings a layer's kind and parent allow.

#include "model/document.h"

namespace brendosta::layout {

// The layer already has its new size: its children (only the absolute ones under an auto layout) move and
// resize by their constraints. Groups and boolean groups are left to scale_group_children.
void resize_node(model::Document& doc, model::NodeId id, double old_width, double old_height);

// Scales the group's children by (sx, sy) about the group's origin.
void scale_group_children(model::Document& doc, model::NodeId id, double sx, double sy);

// Corrects sizing_h and sizing_v to what the layer may have; true when it changed them.
bool normalize_sizing(model::Document& doc, model::NodeId id);
// normalize_sizing on the layer and then on each of its children.
bool normalize_sizing_around(model::Document& doc, model::NodeId id);
// The same after an edit, for a document whose layers were normalised before it: the children are
// normalised only when what their sizing reads of this layer differs from `before` (its record before the
// edit, null for a new layer). Edited children get their own call.
bool normalize_sizing_after_edit(model::Document& doc, model::NodeId id, const model::Node* before);

// The parent record that a run of calls over siblings looked up last, so that they look it up once. It
// stands while that layer's record is not written: the calls forget it when they write it.
struct SizingParent {
    model::NodeId id = 0;
    const model::Node* record = nullptr;
    bool known = false;
};
// normalize_sizing_after_edit with the layer's record `now` (null when it has none) found already.
bool normalize_sizing_after_edit(model::Document& doc, model::NodeId id, const model::Node* now,
                                 const model::Node* before, SizingParent& parent);

}  // namespace brendosta::layout
