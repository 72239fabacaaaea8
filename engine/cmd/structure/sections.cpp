/*
 * Hides or shows the contents of sections and runs the developer hand-off: resolving changes,
 * comparing with a snapshot and stepping a focus view through the marked layers. is_dev_target is
 * the shared test for what can be handed off; ready_for_dev_layers uses it to build the list that
 * focus_view steps through. Toggling and resolving write to the document, comparing only reads it,
 * and the focus is kept on the tab. The list is rebuilt on each focus call, so it follows the
 * current marks and tree order.
 */
#include "engine/cmd/structure/sections.h"

#include <algorithm>
#include <cctype>

#include "engine/cmd/structure/structure_steps.h"
#include "engine/params/params.h"
#include "engine/reports/dev_compare.h"
#include "engine/session.h"
#include "engine/tabs/selection_steps.h"
#include "engine/ui_requests.h"
#include "model/node_geometry.h"
#include "model/outlines.h"
#include "model/tree.h"

namespace brendosta::engine {
namespace {

// Also bounds focus stepping: layers past the first 500 are reached by id or selection, not by
// direction.
constexpr std::size_t kMaxReadyList = 500;

bool is_section(const model::Document& doc, NodeId id) {
    auto n = model::node_by_id(doc, id);
    return n && model::is_kind<model::Section>(n->kind);
}

// The first of `sections` that is the layer or one of its ancestors.
std::optional<NodeId> enclosing_listed_section(const model::Document& doc, NodeId id,
                                               const std::vector<NodeId>& sections) {
    // The walk starts at the layer itself and goes up, so with nested listed sections the nearest
    // one is the answer.
    std::optional<NodeId> at = id;
    // The step limit ends the walk even if parent links were to form a loop.
    for (std::size_t step = 0; at && step <= model::kMaxUpSteps; ++step) {
        if (std::find(sections.begin(), sections.end(), *at) != sections.end()) return at;
        auto n = model::node_by_id(doc, *at);
        if (!n) return std::nullopt;
        at = n->parent;
    }
    return std::nullopt;
}

// Sets one common state on all chosen sections and ignores targets of other kinds, failing only
// when no section is left. The answer holds the state that was applied and the sections it was
// applied to.
CommandResult toggle_section_contents(Session& s, const json::Json& params) {
    constexpr std::string_view command = "section.toggleContents";
    auto targets = target_ids_param(command, s, params);
    if (!targets) return fail(targets.error());
    auto tab = current_tab(s);
    if (!tab) return fail(tab.error());
    const model::Document& before = *(*tab)->document;
    std::vector<NodeId> kept;
    for (NodeId id : *targets)
        if (is_section(before, id)) kept.push_back(id);
    if (kept.empty()) return invalid_params(command, "select a section");
    std::optional<bool> hidden;
    // A null `hidden` counts as not given, which leads to the toggle below.
    if (const json::Json* v = param_value(params, "hidden"); v && !v->is_null()) hidden = value_as_bool(*v);
    if (!hidden) {
        const bool all_hidden = std::all_of(kept.begin(), kept.end(), [&](NodeId id) {
            return std::get<model::Section>(model::node_by_id(before, id)->kind).contents_hidden;
        });
        // A mixed choice is hidden first: one hidden and one shown section give true, and a second
        // run, with both hidden, gives false.
        hidden = !all_hidden;
    }
    // When hiding, a selected layer inside one of the sections is replaced by that section, so the
    // selection does not point at layers that are no longer drawn. Two selected layers inside
    // section 5 become the single entry 5. This is worked out before document_make_mut, while
    // `before` is still the document to read.
    std::vector<NodeId> selection;
    for (NodeId id : (*tab)->selection) {
        NodeId pick = id;
        if (*hidden)
            if (auto sec = enclosing_listed_section(before, id, kept)) pick = *sec;
        if (std::find(selection.begin(), selection.end(), pick) == selection.end()) selection.push_back(pick);
    }
    model::Document& doc = document_make_mut((*tab)->document);
    for (NodeId id : kept)
        std::get<model::Section>(model::node_mut(doc, id)->kind).contents_hidden = *hidden;
    set_selection(s, selection);
    return json::Json{{"hidden", *hidden}, {"ids", ids_json(kept)}};
}

// Trims whitespace at both ends, then cuts the text; a reason of blanks alone becomes empty.
std::string trimmed_reason(std::string text) {
    auto space = [](unsigned char c) { return std::isspace(c) != 0; };
    while (!text.empty() && space(text.back()))
        text.pop_back();
    std::size_t start = 0;
    while (start < text.size() && space(text[start]))
        ++start;
    text.erase(0, start);
    // The first 500 characters (scalar values, not bytes).
    std::size_t chars = 0;
    // Bytes of the form 10xxxxxx continue a UTF-8 character and are not counted, so the cut falls
    // just before the first byte of the 501st character and never inside one. A text of 501
    // two-byte letters is cut from 1002 bytes to 1000.
    for (std::size_t i = 0; i < text.size(); ++i) {
        if ((static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) continue;
        if (chars == 500) {
            text.resize(i);
            break;
        }
        ++chars;
    }
    return text;
}

// Clears the changed flag on ready layers and hands the reason to their dev note, even when it is
// empty; the ready status itself is left alone. Targets that are not ready or have not changed are
// skipped, and the command fails if that leaves none.
CommandResult resolve_dev_change(Session& s, const json::Json& params) {
    constexpr std::string_view command = "dev.resolveChange";
    auto targets = target_ids_param(command, s, params);
    if (!targets) return fail(targets.error());
    const std::string reason = trimmed_reason(text_param(params, "reason").value_or(""));
    auto tab = current_tab(s);
    if (!tab) return fail(tab.error());
    model::Document& doc = document_make_mut((*tab)->document);
    std::vector<NodeId> resolved;
    for (NodeId id : *targets) {
        auto n = model::node_by_id(doc, id);
        if (!n) return fail(NoSuchNode{id});
        if (n->dev_status != model::DevStatus::readyForDev || !n->dev_changed) continue;
        model::Node* w = model::node_mut(doc, id);
        w->dev_changed = false;
        model::set_extra(*w, &model::NodeExtras::dev_note, reason);
        resolved.push_back(id);
    }
    if (resolved.empty())
        return invalid_params(command, "nothing selected has changed since it was marked ready for dev");
    return json::Json{{"ids", ids_json(resolved)}};
}

}  // namespace

bool is_dev_target(const model::Document& doc, NodeId id) {
    auto n = model::node_by_id(doc, id);
    if (!n) return false;
    if (model::is_kind<model::Section>(n->kind)) return true;
    const bool frame_like = model::is_kind<model::Frame>(n->kind) ||
                            model::is_kind<model::Component>(n->kind) ||
                            model::is_kind<model::ComponentSet>(n->kind);
    // A frame nested in another frame is therefore no target. The parent is looked up before its
    // kind is tested, so a parent id with no node gives false.
    return frame_like && n->parent && model::contains_node(doc, *n->parent) &&
           model::is_page_or_section(doc, *n->parent);
}

std::vector<NodeId> ready_for_dev_layers(const model::Document& doc) {
    std::vector<NodeId> out;
    std::size_t budget = model::walk_budget(doc);
    for (NodeId page : doc.pages) {
        // Walks the tree with an explicit stack instead of recursion. Children are pushed last to
        // first so that the first is popped first: a page with children 2 and 3 is visited as
        // page, 2, everything below 2, then 3. Children of a listed layer are still visited, so a
        // marked frame inside a marked section follows it in the list.
        std::vector<NodeId> stack{page};
        while (!stack.empty() && out.size() < kMaxReadyList && budget-- > 0) {
            const NodeId id = stack.back();
            stack.pop_back();
            auto n = model::node_by_id(doc, id);
            if (!n) continue;
            if (n->dev_status == model::DevStatus::readyForDev && is_dev_target(doc, id)) out.push_back(id);
            for (auto it = n->children.rbegin(); it != n->children.rend(); ++it)
                stack.push_back(*it);
        }
    }
    return out;
}

namespace {

// Picks a layer by direction or, without one, from the ids or selection, then selects it, records
// it as the tab's focus and zooms to it. A given direction wins over ids. Only the direction path
// needs a layer marked ready; an id may name any dev target.
CommandResult focus_view(Session& s, const json::Json& params) {
    constexpr std::string_view command = "dev.focus";
    auto tab_r = current_tab(s);
    if (!tab_r) return fail(tab_r.error());
    DocumentTab& tab = **tab_r;
    const std::vector<NodeId> ready = ready_for_dev_layers(*tab.document);
    NodeId chosen = 0;
    if (auto dir = text_param(params, "direction")) {
        std::string d = *dir;
        std::transform(d.begin(), d.end(), d.begin(), [](unsigned char c) { return std::tolower(c); });
        int step = 0;
        if (d == "next")
            step = 1;
        else if (d == "previous" || d == "prev")
            step = -1;
        else
            return invalid_params(command, "direction: next|previous");
        if (ready.empty()) return invalid_params(command, "nothing is ready for dev");
        auto at = tab.focus ? std::find(ready.begin(), ready.end(), *tab.focus) : ready.end();
        if (at != ready.end()) {
            const auto n = static_cast<std::ptrdiff_t>(ready.size());
            const std::ptrdiff_t p = at - ready.begin();
            // Wraps round at both ends. The C++ remainder keeps the sign, so `n` is added before
            // the second one: with 4 layers, stepping back from 0 gives (-1 + 4) % 4 = 3, and
            // stepping on from 3 gives 0.
            chosen = ready[static_cast<std::size_t>(((p + step) % n + n) % n)];
        } else {
            // With no focus, or one that is no longer in the list, next starts at the first layer
            // and previous at the last.
            chosen = step > 0 ? ready.front() : ready.back();
        }
    } else {
        const std::vector<NodeId> ids = ids_or_selection(s, params);
        if (ids.empty()) return invalid_params(command, "select a frame or section or pass `id`");
        chosen = ids.front();
    }
    if (!is_dev_target(*tab.document, chosen))
        return invalid_params(command, "focus on a frame at the top of a page or section, or a section");
    if (auto selected = select_layers(s, {chosen}); !selected) return fail(selected.error());
    DocumentTab& t = **current_tab(s);
    t.focus = chosen;
    if (auto bounds = model::node_page_bounds(*t.document, chosen)) {
        const double height = t.view.height;
        // The zoom is computed for a view 56 shorter, but at least 100 high, and the real height
        // is then restored. Moving the centre by half of 56, divided by the zoom to turn it into
        // document units, shifts the layer down: at zoom 2 that is 14 units. The 1e-9 floor
        // prevents a division by zero.
        t.view.height = std::max(height - 56, 100.0);
        zoom_view_to_rect(t.view, *bounds, 2);
        t.view.height = height;
        t.view.center_y -= 28 / std::max(t.view.zoom, 1e-9);
    }
    auto n = model::node_by_id(*t.document, chosen);
    auto page = model::page_of_node(*t.document, chosen);
    // The index counts from 0 and is null when the focused layer is not in the ready list, as with
    // an unmarked section chosen by id.
    auto index = std::find(ready.begin(), ready.end(), chosen);
    return json::Json{
        {"id", chosen},
        {"name", n->name},
        {"page", page ? json::Json(*page) : json::Json()},
        {"index",
         index != ready.end() ? json::Json(static_cast<std::uint64_t>(index - ready.begin())) : json::Json()},
        {"count", static_cast<std::uint64_t>(ready.size())}};
}

// Compares just the first given or selected layer, which must be a dev target that is still marked
// ready. The report is returned whether or not the view is asked to open.
CommandResult compare_dev_changes(Session& s, const json::Json& params) {
    constexpr std::string_view command = "dev.compare";
    const std::vector<NodeId> ids = ids_or_selection(s, params);
    if (ids.empty()) return invalid_params(command, "select a frame or section or pass `id`");
    auto tab = current_tab(s);
    if (!tab) return fail(tab.error());
    const model::Document& doc = *(*tab)->document;
    const NodeId id = ids.front();
    auto n = model::node_by_id(doc, id);
    if (!n) return invalid_params(command, "no such layer");
    if (!is_dev_target(doc, id) || n->dev_status != model::DevStatus::readyForDev)
        return invalid_params(command, "compare a frame or section marked ready for dev");
    json::Json report = compare_report_to_value(compare_with_dev_snapshot(doc, id));
    // Only a real boolean true opens the view.
    if (const json::Json* show = param_value(params, "show"); show && show->is_boolean() && show->get<bool>())
        emit_ui_event(s, "view.devCompare", json::Json{{"id", id}});
    return report;
}

// Clears only the tab's focus; the selection and zoom made by focus_view stay as they are.
CommandResult unfocus_view(Session& s, const json::Json&) {
    auto tab = current_tab(s);
    if (!tab) return fail(tab.error());
    (*tab)->focus.reset();
    return json::Json{{"focused", false}};
}

}  // namespace

// The flag that ends each record is true for the two commands that take the document through
// document_make_mut and false for the three that don't.
std::vector<CommandRecord> section_commands() {
    return {
        {"section.toggleContents", "Hide/Show section contents",
         "{ids?, hidden? (default: hide unless all are hidden)} (a hidden section shows only its name and "
         "outline; its layers aren't drawn or hit)",
         toggle_section_contents, true},
        {"dev.resolveChange", "Resolve change",
         "{ids?, reason?} (ready-for-dev frames and sections that changed since they were marked go back to "
         "Ready for dev; the reason is kept)",
         resolve_dev_change, true},
        {"dev.compare", "Compare changes",
         "{id? (default the first selected layer), show? (open the compare view in the app), ids? (in place "
         "of id)} → {id, name, "
         "changed, snapshot, added, removed, modified, truncated, changes: [{id, name, type, change: "
         "added|removed|changed, depth, layers, properties?: [{section, property, before, after, text}]}]}  "
         "what changed in a ready-for-dev frame or section since it was marked (`snapshot` is false when "
         "that "
         "isn't known: a file from before snapshots were kept)",
         compare_dev_changes, false},
        {"dev.focus", "Focus view",
         "{id? (a top-level frame or section; default the selection) | direction?: next|previous (the next "
         "ready-for-dev one, across pages), ids? (in place of id)} → {id, name, page, index, count}  show "
         "only that layer on the "
         "canvas (Escape or `dev.unfocus` ends it)",
         focus_view, false},
        {"dev.unfocus", "Exit focus view", "{} → {focused: false}", unfocus_view, false},
    };
}

}  // namespace brendosta::engine
