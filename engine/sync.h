#pragma once
// Bringing a document up to date after a change: bound variables and styles applied again, text boxes
// measured, instances following their mains, groups refitted, auto layout run, dev-ready frames
// remembering their first look, comments following their layers. The services of other subsystems come
// through a table, so that each lands on its own and the order of the steps stays in one place.

#include <functional>
#include <set>
#include <span>
#include <string>
#include <vector>

#include "layout/text_measure.h"
#include "model/document.h"

namespace brendosta::engine {

using model::Document;
using model::NodeId;

// The layers a step read whose kind, style links and bindings let bound variables and styles only repaint
// them (no text, no effect, grid or text style, bindings of fill and stroke colours and opacity alone),
// ascending; `linked` holds those of them that link a style and have bindings (a layer without any keeps
// its links: the style step writes a linked list only with the style's value).
struct RepaintableLayers {
    std::vector<NodeId> ids;
    std::vector<NodeId> linked;
};

// Texts a binding can hold to name a variable: ids and names.
using VariableRefs = std::set<std::string, std::less<>>;

struct SyncServices {
    // Styles bound to variables take their values again.
    std::function<void(Document&)> resource_scan;
    // Bound variables written into the layers in scope.
    std::function<void(Document&, std::span<const NodeId>)> apply_bound_variables;
    // Linked styles' values written into the layers in scope, resolved in their modes.
    std::function<void(Document&, const Document& previous, std::span<const NodeId>)> resource_copy;
    // Both of the above over the layers in scope in one pass, when set (the stock pair: the binding step
    // reads every layer anyway, so it names those the style step must look at). The layers in scope that
    // could only be repainted go to the last argument when it is given.
    std::function<void(Document&, const Document& previous, std::span<const NodeId>, RepaintableLayers*)>
        apply_variables_and_styles;
    // The same over the layers in scope and every layer with a binding that names one of the variables
    // given, when set: those layers are found as the step reads each layer, rather than in a pass of their
    // own before it. When empty they are found first and join the scope.
    std::function<void(Document&, const Document& previous, std::span<const NodeId>, const VariableRefs&,
                       RepaintableLayers*)>
        apply_variables_and_styles_bound_to;
    // A new or edited style applied again to every layer and text range using it.
    // The styles given are written again into their users, in that order.
    std::function<void(Document&, std::span<const std::string> style_ids)> reapply_styles;
    // Links of styled fields that the command edited away from their style removed.
    std::function<void(Document&, const Document& previous, std::span<const NodeId>)> detach_edited_styles;
    // Text characters keep or regain the ids of the text styles they still match.
    std::function<void(Document&, std::span<const NodeId>)> sync_text_style_links;
    // Handed the layer's record before the command (null when it is new).
    std::function<void(Document&, NodeId, const model::Node* before)> refit_groups_around;
    const layout::TextMeasure* text_measure = nullptr;
    std::function<void(Document&, NodeId, double width, double height)> scale_node_geometry;
    std::function<void(Document&, const Document& previous, std::span<const NodeId> present,
                       std::span<const NodeId> changed)>
        sync_instances_with_mains;
    std::function<void(Document&, NodeId)> fit_group_to_children;
    std::function<void(Document&, NodeId)> delete_node;
    std::function<void(Document&, NodeId)> run_auto_layout;
    std::function<void(Document&, const Document& previous)> sync_comment_anchors;
};

// The services built so far; the others are left empty and their steps skipped.
const SyncServices& default_sync_services();

// The layer differs from before only in `transform` and `visible`.
bool moved_only(const Document& previous, const Document& doc, NodeId id);

// False when synchronisation would end at once: nothing touched, styles and variables as before.
bool sync_needed(const Document& doc, const Document& previous);

// Afterwards the document's touched set is empty. Never fails.
void sync_document_after_edit(Document& doc, const Document& previous, const SyncServices& services);
inline void sync_document_after_edit(Document& doc, const Document& previous) {
    sync_document_after_edit(doc, previous, default_sync_services());
}

}  // namespace brendosta::engine
