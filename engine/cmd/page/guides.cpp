/*
 * Handles the ruler guide commands, where a guide is named by its owner and its position in that
 * owner's list. A command finds the owner and reads its parameters first, then asks
 * writable_guides for the list, which gives the tab a document it may change. Reads and writes
 * both reach the list through guides_of, since a page keeps it inside its kind and a frame keeps
 * it on the node. The tab remembers a selected guide as the same pair of owner and position, so
 * removing a guide must also correct that pair.
 */
#include "engine/cmd/page/guides.h"

#include <algorithm>

#include "engine/params/params.h"
#include "engine/session.h"
#include "model/outlines.h"
#include "model/tree.h"

namespace brendosta::engine {
namespace {

// An add is refused once the list holds this many, so the highest index it hands out is 9999.
constexpr std::size_t kMaxGuides = 10000;
constexpr double kMaxOffset = 10'000'000;

// Frame-like, with nothing but sections between it and its page.
bool is_top_level_frame(const model::Document& doc, const model::Node& n) {
    if (!model::is_frame_like(n.kind)) return false;
    // Sections are stepped over, so a frame in a section on a page passes, while a frame inside
    // another frame stops at that frame and fails. Running out of ancestors without meeting a page
    // fails too.
    for (NodeId a : model::ancestor_ids(doc, n.id)) {
        auto up = model::node_by_id(doc, a);
        if (!up) return false;
        if (model::is_kind<model::Page>(up->kind)) return true;
        if (!model::is_kind<model::Section>(up->kind)) return false;
    }
    return false;
}

// `frame`, else `page`, else the current page; it must be a page or a top-level frame-like layer.
EngineResult<NodeId> guide_owner_param(std::string_view command, const Session& s, const json::Json& params) {
    auto tab = current_tab(s);
    if (!tab) return fail(tab.error());
    std::optional<NodeId> id = node_id_param(params, "frame");
    if (!id) id = node_id_param(params, "page");
    if (!id) id = (*tab)->page;
    const model::Document& doc = *(*tab)->document;
    auto n = model::node_by_id(doc, *id);
    if (!n) return invalid_params(command, "no such page or frame");
    // Ids from both keys meet the same test, so `page` may name a top-level frame and `frame` may
    // name a page.
    if (!model::is_kind<model::Page>(n->kind) && !is_top_level_frame(doc, *n))
        return invalid_params(command, "guides go on a page or a top-level frame");
    return *id;
}

// The owner's list for writing, copied out of the snapshot first.
EngineResult<std::vector<model::Guide>*> writable_guides(Session& s, NodeId owner) {
    // The tab is dereferenced without a check: callers must already have had current_tab succeed,
    // directly or through guide_owner_param.
    DocumentTab& t = **current_tab(s);
    model::Node* w = model::node_mut(document_make_mut(t.document), owner);
    if (!w) return fail(NoSuchNode{owner});
    return guides_of(*w);
}

// Zero for a missing owner makes every index fail the callers' range check. Like writable_guides,
// it needs an open tab.
std::size_t guide_count(const Session& s, NodeId owner) {
    auto n = model::node_by_id(*(*current_tab(s))->document, owner);
    return n ? guides_of(*n)->size() : 0;
}

EngineResult<double> offset_param(std::string_view command, const json::Json& params) {
    auto offset = required_number_param(command, params, "offset");
    if (!offset) return fail(offset.error());
    // Offsets out of range are pulled in, not refused: 5e7 is stored as 10,000,000 and -5e7 as
    // -10,000,000.
    return std::clamp(*offset, -kMaxOffset, kMaxOffset);
}

// The owner and an index below its guide count.
struct GuideRef {
    NodeId owner = 0;
    std::size_t index = 0;
};
// The index is compared with the current count before it is cast to size_t, so the pair stays
// valid only until that list next shrinks.
EngineResult<GuideRef> guide_ref_param(std::string_view command, const Session& s, const json::Json& params) {
    auto owner = guide_owner_param(command, s, params);
    if (!owner) return fail(owner.error());
    auto index = required_count_param(command, params, "index");
    if (!index) return fail(index.error());
    if (*index >= guide_count(s, *owner)) return invalid_params(command, "no such guide");
    return GuideRef{*owner, static_cast<std::size_t>(*index)};
}

CommandResult guide_add(Session& s, const json::Json& params) {
    constexpr std::string_view command = "guide.add";
    auto owner = guide_owner_param(command, s, params);
    if (!owner) return fail(owner.error());
    auto offset = offset_param(command, params);
    if (!offset) return fail(offset.error());
    // Without a usable `vertical` the guide is vertical.
    const bool vertical = bool_param(params, "vertical").value_or(true);
    auto guides = writable_guides(s, *owner);
    if (!guides) return fail(guides.error());
    if ((*guides)->size() >= kMaxGuides) return invalid_params(command, "too many guides");
    (*guides)->push_back(model::Guide{vertical, *offset});
    return json::Json{{"index", (*guides)->size() - 1}};
}

CommandResult guide_move(Session& s, const json::Json& params) {
    constexpr std::string_view command = "guide.move";
    auto owner = guide_owner_param(command, s, params);
    if (!owner) return fail(owner.error());
    auto index = required_count_param(command, params, "index");
    if (!index) return fail(index.error());
    auto offset = offset_param(command, params);
    if (!offset) return fail(offset.error());
    // Tested on the read-only document, so a refused move never asks for a writable one. The write
    // below indexes the list without a check of its own.
    if (*index >= guide_count(s, *owner)) return invalid_params(command, "no such guide");
    auto guides = writable_guides(s, *owner);
    if (!guides) return fail(guides.error());
    (**guides)[*index].offset = *offset;
    return json::Json{{"ok", true}};
}

CommandResult guide_remove(Session& s, const json::Json& params) {
    constexpr std::string_view command = "guide.remove";
    auto tab = current_tab(s);
    if (!tab) return fail(tab.error());
    DocumentTab& t = **tab;
    GuideRef ref;
    // A given index is resolved against the owner that `frame` or `page` names, or the current
    // page without either.
    if (param_value(params, "index")) {
        auto given = guide_ref_param(command, s, params);
        if (!given) return fail(given.error());
        ref = *given;
    } else {
        auto selected = entered_container(t);
        if (!selected) return invalid_params(command, "no guide is selected (pass `index`)");
        ref = GuideRef{selected->first, selected->second};
    }
    auto guides = writable_guides(s, ref.owner);
    if (!guides) return fail(guides.error());
    (*guides)->erase((*guides)->begin() + static_cast<std::ptrdiff_t>(ref.index));
    // The stored position must follow the erase. With guide 2 selected, removing 0 makes it 1,
    // removing 2 drops the selection, and removing 3 changes nothing. A selected guide of another
    // owner is left as it is.
    if (t.guide && t.guide->first == ref.owner) {
        if (t.guide->second == ref.index)
            t.guide.reset();
        else if (ref.index < t.guide->second)
            --t.guide->second;
    }
    return json::Json{{"ok", true}};
}

CommandResult guide_select(Session& s, const json::Json& params) {
    constexpr std::string_view command = "guide.select";
    auto tab = current_tab(s);
    if (!tab) return fail(tab.error());
    DocumentTab& t = **tab;
    // No index means deselect: no owner is looked up, and the answer is an empty Json.
    if (!param_value(params, "index")) {
        t.guide.reset();
        ++t.revision;
        return json::Json();
    }
    auto ref = guide_ref_param(command, s, params);
    if (!ref) return fail(ref.error());
    set_selection(s, {});
    t.guide = std::pair{ref->owner, ref->index};
    // Raised on both successful paths, although the guide list itself does not change.
    ++t.revision;
    return json::Json{{"index", ref->index}, {"owner", ref->owner}};
}

CommandResult guide_clear(Session& s, const json::Json& params) {
    auto owner = guide_owner_param("guide.clear", s, params);
    if (!owner) return fail(owner.error());
    // The list is emptied in place, so clearing one that is already empty succeeds as well.
    auto guides = writable_guides(s, *owner);
    if (!guides) return fail(guides.error());
    (*guides)->clear();
    return json::Json{{"ok", true}};
}

}  // namespace

// The returned pointer refers into the node, so it must not outlive it.
const std::vector<model::Guide>* guides_of(const model::Node& owner) {
    if (auto* page = std::get_if<model::Page>(&owner.kind)) return &page->guides;
    return &owner.guides();
}

std::vector<model::Guide>* guides_of(model::Node& owner) {
    if (auto* page = std::get_if<model::Page>(&owner.kind)) return &page->guides;
    return &owner.extras->guides;
}

// The last field is true for the rows that write to the document; guide.select changes only tab
// state and has false.
std::vector<CommandRecord> guide_commands() {
    return {
        {"guide.add", "Add guide", "{vertical (bool), offset, frame? | page?} → {index}", guide_add, true},
        {"guide.move", "Move guide", "{index, offset, frame? | page?}", guide_move, true},
        {"guide.remove", "Remove guide", "{index?, frame? | page?} (no index: the selected guide)",
         guide_remove, true},
        {"guide.select", "Select guide",
         "{index?, frame? | page?}  a ruler guide to delete or nudge (deselects layers; no index: none)",
         guide_select, false},
        {"guide.clear", "Remove all guides", "{frame? | page?}", guide_clear, true},
    };
}

}  // namespace brendosta::engine
