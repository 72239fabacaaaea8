#pragma once
// The style and variable half of the synchronisation after a command: bound styles refreshed from their
// variables when variables or styles changed, bound variables written into the layers in scope, changed
// styles written again into their users, and style links of directly edited fields ended. Then, around
// instance synchronisation, bound variables applied again to what it touched.

#include <set>
#include <span>
#include <string>
#include <vector>

#include "engine/sync.h"
#include "engine/sync/change_set.h"
#include "model/document.h"

namespace brendosta::engine {

// The rounds of instance synchronisation and variable application after it: a bound variant property
// can pick another variant, whose content then needs instance synchronisation again.
inline constexpr int kInstanceVariableRounds = 4;

// The layers whose bound variables may need writing: the changed layers, and the whole subtree of a
// layer whose mode choice, parent or main component changed (with the instances of a component whose
// modes changed). After a change of variables the sync adds the layers bound to the variables that now
// resolve differently (every layer when that cannot be told, or when a style is bound to one of them).
std::vector<NodeId> variable_scope(const Document& doc, const Document& before, const ChangeSet& changes);

// The styles that are new or differ from their state before, in style order.
std::vector<std::string> changed_style_ids(const Document& doc, const Document& before);

// `touched` gathers the layers changed so far (the document's touched set is folded into it). With
// `paint_only`, the layers this step alone changed and could only have repainted (fill and stroke colours,
// opacity) go there instead, ascending: sizes, places and structure stay as they were for them.
// `present`, when given, gets the layers of `touched` still there, ascending, unless the style link steps
// wrote something (then it is left empty and false is returned).
bool sync_styles_and_variables(const Document& before, Document& after, ChangeSet& touched,
                               const SyncServices& services, std::vector<NodeId>* paint_only = nullptr,
                               std::vector<NodeId>* present = nullptr);

// The stock binding and style steps fused: bound variables written into the layers in scope, then linked
// styles' values into those of them that link a style or are texts (bindings change neither). With
// `repaintable`, the layers in scope that these steps could only repaint go there. With `bound_to`, the
// scope is joined by every layer with a binding that names one of its refs, found as the layers are read.
void apply_variables_and_copy_styles(Document& doc, const Document& before, std::span<const NodeId> scope,
                                     RepaintableLayers* repaintable = nullptr,
                                     const VariableRefs* bound_to = nullptr);

// The stock fused step as the default services hold it (the binding and style steps over the layers in
// scope, without a bound-to set), by which the synchronisation recognises it.
void stock_variables_and_styles(Document& doc, const Document& before, std::span<const NodeId> scope,
                                RepaintableLayers* repaintable);

// After instance synchronisation: the layers it touched take their bound variables; when that writes
// anything, instances are synchronised again over those layers, at most kInstanceVariableRounds times.
void apply_variables_after_instances(const Document& before, Document& after, ChangeSet& touched,
                                     const SyncServices& services);

}  // namespace brendosta::engine
