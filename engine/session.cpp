/*
 * Turns loaded documents into tabs and keeps the selection, previews, view and version lists of
 * those tabs consistent. Documents are shared snapshots: document_make_mut copies one that another
 * holder still has, so has_unsaved_changes can tell a changed document by comparing pointers.
 * new_tab_from_document settles a document fully before its first snapshot is taken. set_selection
 * and discard_preview both pass through normalize_selection, which drops state that no longer fits
 * the document and page, and then raise the tab's revision. Version lists draw their revisions
 * from one process-wide counter.
 */
#include "engine/session.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <set>

#include "base/sole_owner.h"
#include "engine/sync.h"
#include "engine/sync/variable_apply.h"
#include "engine/vector_edit_state.h"
#include "json/value.h"
#include "model/component_index.h"
#include "model/node_geometry.h"
#include "model/tree.h"

namespace brendosta::engine {

// The last column decides whether apply_remembered_toggles copies the stored preference into a new
// tab. The size is fixed here and in the header: with fewer rows than that, the remaining ones
// would hold a null member pointer.
const std::array<ViewToggle, 16> kViewToggles = {{
    {"view.pixelGrid", &ViewState::pixel_grid, true},
    {"view.layoutGrids", &ViewState::layout_grids, true},
    {"view.rulers", &ViewState::rulers, true},
    {"view.slices", &ViewState::slices, true},
    {"view.comments", &ViewState::comments, true},
    {"view.multiplayerCursors", &ViewState::multiplayer_cursors, true},
    {"view.outlines", &ViewState::outlines, false},
    {"view.outlinesSelection", &ViewState::outlines_selection, false},
    {"view.outlinesHiddenLayers", &ViewState::outlines_hidden, true},
    {"view.outlinesObjectBounds", &ViewState::outlines_object_bounds, true},
    {"view.maskOutlines", &ViewState::mask_outlines, true},
    {"view.frameOutlines", &ViewState::frame_outlines, true},
    {"view.proofSrgb", &ViewState::proof_srgb, false},
    {"view.snapGeometry", &ViewState::snap_geometry, true},
    {"view.snapObjects", &ViewState::snap_objects, true},
    {"view.snapPixel", &ViewState::snap_pixel, true},
}};

Snapshot make_snapshot(model::Document doc) {
    return std::make_shared<const model::Document>(std::move(doc));
}

EngineResult<DocumentTab*> current_tab(Session& s) {
    // This also covers a session without tabs, where active is 0 and so is the size. The pointer
    // answered below points into the tabs vector and does not survive a tab being added or
    // removed.
    if (s.active >= s.tabs.size()) return fail(NoOpenDocument{});
    return &s.tabs[s.active];
}
EngineResult<const DocumentTab*> current_tab(const Session& s) {
    if (s.active >= s.tabs.size()) return fail(NoOpenDocument{});
    return &s.tabs[s.active];
}
EngineResult<DocumentTab*> current_tab_b(Session& s) {
    return current_tab(s);
}

std::optional<std::uint64_t> active_tab_id(const Session& s) {
    if (auto tab = current_tab(s)) return (*tab)->id;
    return std::nullopt;
}

DocumentTab* tab_by_id(Session& s, std::uint64_t id) {
    for (auto& t : s.tabs)
        if (t.id == id) return &t;
    return nullptr;
}

model::Document& document_make_mut(Snapshot& snapshot) {
    // A snapshot also held elsewhere, by tab.saved or an undo step for instance, is copied first
    // so that those holders keep their content. The copy has a new address, which is what makes
    // the tab count as changed. A null snapshot becomes an empty document.
    if (!snapshot || !base::is_sole_owner(snapshot))
        snapshot =
            snapshot ? std::make_shared<model::Document>(*snapshot) : std::make_shared<model::Document>();
    return const_cast<model::Document&>(*snapshot);
}

// Neither raises the tab's revision nor records an undo step.
EngineResult<model::Document*> document_mut(Session& s) {
    auto tab = current_tab(s);
    if (!tab) return fail(tab.error());
    return &document_make_mut((*tab)->document);
}

std::vector<NodeId> selected_ids(const Session& s) {
    auto tab = current_tab(s);
    return tab ? (*tab)->selection : std::vector<NodeId>{};
}

// Does nothing without an open tab. The ids may be raw: unknown ones, pages, repeats and layers of
// other pages are filtered out. The revision rises even when the selection ends up the same.
void set_selection(Session& s, std::vector<NodeId> ids) {
    auto tab = current_tab(s);
    if (!tab) return;
    (*tab)->selection = std::move(ids);
    normalize_selection(**tab);
    ++(*tab)->revision;
}

namespace {

// The page the layer lies on within the walk limit, or none.
std::optional<NodeId> page_within_limit(const model::Document& doc, NodeId id) {
    NodeId at = id;
    // The bound ends the walk even if parent links form a loop. The layer itself is looked at
    // first, so a page's own id answers itself.
    for (std::size_t step = 0; step <= model::kMaxUpSteps; ++step) {
        auto n = model::node_by_id(doc, at);
        if (!n) return std::nullopt;
        if (model::is_kind<model::Page>(n->kind)) return at;
        if (!n->parent) return std::nullopt;
        at = *n->parent;
    }
    return std::nullopt;
}

}  // namespace

// The selection is filtered first because the derived states further down are compared with the
// filtered list.
void normalize_selection(DocumentTab& tab) {
    const model::Document& doc = *tab.document;
    std::vector<NodeId> kept;
    std::set<NodeId> seen;
    for (NodeId id : tab.selection) {
        auto n = model::node_by_id(doc, id);
        if (!n || model::is_kind<model::Page>(n->kind)) continue;
        // A layer that reaches no page gives none, which never equals a page id, so it is dropped
        // like a layer of another page.
        if (page_within_limit(doc, id) != tab.page) continue;
        // The first occurrence wins and the order stays: 5, 3, 5 becomes 5, 3.
        if (seen.insert(id).second) kept.push_back(id);
    }
    tab.selection = std::move(kept);
    // Text editing and hover need only a node that still exists, whereas vector editing must also
    // lie on the shown page.
    if (tab.text_edit && !model::contains_node(doc, tab.text_edit->node)) tab.text_edit.reset();
    if (tab.hovered && !model::contains_node(doc, *tab.hovered)) tab.hovered.reset();
    if (tab.vector_edit) {
        if (page_within_limit(doc, tab.vector_edit->layer) != tab.page ||
            !vector_state_prune(*tab.vector_edit, doc))
            tab.vector_edit.reset();
    }
    // Order counts here but not for the group below: going from 3, 5 to 5, 3 drops selection_state
    // and keeps selection_group.
    if (tab.selection_state && tab.selection_state->made_for != tab.selection) tab.selection_state.reset();
    if (tab.selection_group) {
        std::set<NodeId> a(tab.selection.begin(), tab.selection.end());
        std::set<NodeId> b(tab.selection_group->made_for.begin(), tab.selection_group->made_for.end());
        // The size check catches repeats that the sets hide: 3, 3, 5 and 3, 5 give equal sets but
        // differ in length.
        if (a != b || tab.selection.size() != tab.selection_group->made_for.size())
            tab.selection_group.reset();
    }
}

// Starts at 1, so a tab still holding the default id 0 matches no id handed out. Relaxed order is
// enough because only uniqueness matters.
std::uint64_t next_tab_id() {
    static std::atomic<std::uint64_t> counter{1};
    return counter.fetch_add(1, std::memory_order_relaxed);
}

DocumentTab new_tab_from_document(model::Document doc, std::optional<std::string> path, bool tree_checked) {
    if (doc.pages.empty()) {
        model::normalize_loaded_document(doc);
        // Normalising changed the document, so the reader's check no longer vouches for it and the
        // full settling runs.
        tree_checked = false;
    }
    // A tree the reader just found sound needs only its text runs relinked.
    if (tree_checked)
        model::relink_text_styles(doc);
    else
        model::settle_document_nodes(doc);
    settle_variables(doc);
    if (!doc.touched.empty()) {
        // The sync compares the document with this copy, so it must be taken before the sync
        // changes anything.
        model::Document previous = doc;
        previous.touched.clear();
        sync_document_after_edit(doc, previous, default_sync_services());
        doc.touched.clear();
    }
    // Indexed here, once, so that the first edit of the tab does not index every layer.
    model::refresh_component_index(doc);
    // The stored current page counts only if it is among the document's pages, otherwise the first
    // page is shown. 0 stands for no page.
    NodeId page = 0;
    if (doc.current_page &&
        std::find(doc.pages.begin(), doc.pages.end(), *doc.current_page) != doc.pages.end()) {
        page = *doc.current_page;
    } else if (!doc.pages.empty()) {
        page = doc.pages.front();
    }
    DocumentTab tab;
    tab.document = make_snapshot(std::move(doc));
    // Sharing the pointer makes the tab start without unsaved changes, even if the settling above
    // altered what was loaded.
    tab.saved = tab.document;
    tab.path = std::move(path);
    tab.page = page;
    tab.id = next_tab_id();
    // Reads the tab's document and page, so both must be set before this call.
    zoom_to_fit_page(tab);
    return tab;
}

std::size_t append_active_tab(Session& s, DocumentTab tab) {
    s.tabs.push_back(std::move(tab));
    s.active = s.tabs.size() - 1;
    return s.active;
}

Session session_with_document(model::Document doc) {
    Session s;
    s.tabs.push_back(new_tab_from_document(std::move(doc)));
    s.active = 0;
    return s;
}

namespace {

// Fits the zoom to the bounds when they have extent; the centre always moves. False when not fitted.
void fit_view(ViewState& view, const geom::Rect& b, double max_zoom) {
    // One extent is enough: a horizontal line with zero height is still fitted by its width.
    bool fitted = std::isfinite(b.x0) && (b.x1 - b.x0 > 0 || b.y1 > b.y0);
    if (fitted) {
        // Leaves 64 units free on each side. A 1200 by 800 view and bounds of 2144 by 336 give fx
        // = 1072 / 2144 = 0.5 and fy = 672 / 336 = 2, so the zoom becomes 0.5. The tiny divisor
        // keeps a flat side from dividing by zero.
        double fx = std::max(view.width - 128, 50.0) / std::max(b.x1 - b.x0, 0.000001);
        double fy = std::max(view.height - 128, 50.0) / std::max(b.y1 - b.y0, 0.000001);
        double f = fy < fx ? fy : fx;  // fx when a value is not a number
        // The upper limit is applied last, so a max_zoom below 0.02 wins over the minimum.
        view.zoom = std::min(std::max(f, 0.02), max_zoom);
    }
    view.center_x = (b.x0 + b.x1) / 2;
    view.center_y = (b.y0 + b.y1) / 2;
}

}  // namespace

void zoom_to_fit_page(DocumentTab& tab) {
    auto b = tab.page ? model::children_page_bounds(*tab.document, tab.page) : std::nullopt;
    if (!b) {
        tab.view.zoom = 1;
        // Puts the page origin 100 units from the left and top edges at zoom 1: a 1200 by 800 view
        // is centred on 500, 300.
        tab.view.center_x = tab.view.width / 2 - 100;
        tab.view.center_y = tab.view.height / 2 - 100;
        return;
    }
    // The limit of 1 keeps small content from being magnified.
    fit_view(tab.view, *b, 1);
}

void zoom_view_to_rect(ViewState& view, const geom::Rect& r, double max_zoom) {
    fit_view(view, r, max_zoom);
}

bool discard_preview(DocumentTab& tab) {
    if (!tab.preview) return false;
    // Moved out before the reset, which would destroy the kept document and selection.
    VersionPreview p = std::move(*tab.preview);
    tab.preview.reset();
    tab.document = std::move(p.current);
    tab.selection = std::move(p.selection);
    tab.page = p.page;
    tab.text_edit.reset();
    tab.vector_edit.reset();
    tab.gesture.reset();
    // Must follow the restored document, selection and page, since the ids are checked against
    // them.
    normalize_selection(tab);
    ++tab.revision;
    return true;
}

namespace {
std::atomic<std::uint64_t> version_revisions{0};
}

VersionList::VersionList(std::vector<SavedVersion> versions) : items_(std::move(versions)) {
    bump();
}
VersionList::VersionList(VersionList&& other) noexcept
    : items_(std::move(other.items_)), revision_(other.revision_) {
    // Clearing gives the emptied list a fresh revision. Otherwise both lists would carry the same
    // revision with different contents.
    other.clear();
}
VersionList& VersionList::operator=(VersionList&& other) noexcept {
    // Without this test a self-move would end in clear() and lose the versions.
    if (this != &other) {
        items_ = std::move(other.items_);
        revision_ = other.revision_;
        other.clear();
    }
    return *this;
}
VersionList& VersionList::operator=(std::vector<SavedVersion> versions) {
    items_ = std::move(versions);
    bump();
    return *this;
}
void VersionList::push_back(SavedVersion v) {
    items_.push_back(std::move(v));
    bump();
}
// The index must be below size(); it is not checked here, unlike in edit().
void VersionList::erase(std::size_t index) {
    items_.erase(items_.begin() + static_cast<std::ptrdiff_t>(index));
    bump();
}
void VersionList::clear() {
    items_.clear();
    bump();
}
void VersionList::bump() {
    // fetch_add answers the old value, so adding 1 makes the first revision 1 and leaves 0 to
    // lists never edited.
    revision_ = version_revisions.fetch_add(1, std::memory_order_relaxed) + 1;
}

DocumentTab tab_with_versions(DocumentTab tab, std::vector<SavedVersion> versions) {
    tab.versions = std::move(versions);
    return tab;
}

DocumentTab tab_with_branches(DocumentTab tab, std::vector<BranchRecord> branches) {
    tab.branches = std::move(branches);
    return tab;
}

std::optional<std::pair<NodeId, std::size_t>> entered_container(const DocumentTab& tab) {
    // A guide counts as entered only while no layer is selected.
    if (!tab.guide || !tab.selection.empty()) return std::nullopt;
    auto [c, k] = *tab.guide;
    const model::Document& doc = *tab.document;
    auto n = model::node_by_id(doc, c);
    if (!n) return std::nullopt;
    const std::vector<model::Guide>* guides = nullptr;
    if (auto* page = std::get_if<model::Page>(&n->kind)) {
        if (c != tab.page) return std::nullopt;
        guides = &page->guides;
    } else {
        bool frame_like =
            model::is_kind<model::Frame>(n->kind) || model::is_kind<model::Component>(n->kind) ||
            model::is_kind<model::ComponentSet>(n->kind) || model::is_kind<model::Instance>(n->kind);
        if (!frame_like || !model::in_top_level_frame(doc, c)) return std::nullopt;
        // Guides belong to the top-level frame itself: its parent (sections looked through) is the page.
        auto up = model::ancestor_ids(doc, c);
        if (std::find(up.begin(), up.end(), tab.page) == up.end()) return std::nullopt;
        // Walks from the nearest parent up: a frame in a section on the page passes, a frame
        // inside another frame does not.
        for (NodeId a : up) {
            auto an = model::node_by_id(doc, a);
            if (!an) return std::nullopt;
            if (model::is_kind<model::Page>(an->kind)) break;
            if (!model::is_kind<model::Section>(an->kind)) return std::nullopt;
        }
        guides = &n->guides();
    }
    // The remembered index can outlast its guide, so it is checked against the current list.
    if (k >= guides->size()) return std::nullopt;
    return std::pair{c, k};
}

void apply_remembered_toggles(Session& s) {
    for (auto& tab : s.tabs) {
        // Each tab takes the preferences once, so a toggle changed in it later is not overwritten.
        // A toggle without a stored preference keeps its ViewState default.
        if (tab.toggles_applied) continue;
        for (const auto& row : kViewToggles) {
            if (!row.remembered) continue;
            auto it = s.prefs.view_toggles.find(row.command);
            if (it != s.prefs.view_toggles.end()) tab.view.*row.field = it->second;
        }
        tab.toggles_applied = true;
    }
}

void cancel_text_preview(DocumentTab& tab) {
    if (!tab.text_preview) return;
    // During a text preview this field holds the document from before it, so moving it back undoes
    // the preview.
    tab.document = std::move(tab.text_preview);
    tab.text_preview.reset();
    ++tab.revision;
}

// During a preview tab.document is only what is shown, and the real document waits in one of these
// fields. The reference points into the tab, so copy the snapshot before changing them.
const Snapshot& effective_snapshot(const DocumentTab& tab) {
    if (tab.preview) return tab.preview->current;
    if (tab.text_preview) return tab.text_preview;
    return tab.document;
}

bool has_unsaved_changes(const DocumentTab& tab) {
    // Compares pointers, not contents: undoing back to the saved snapshot itself reads as clean,
    // while retyping the old value by hand does not.
    return effective_snapshot(tab) != tab.saved || tab.extra_dirty;
}

std::size_t undo_count(const DocumentTab& tab) {
    return tab.history.undo.size();
}
std::size_t redo_count(const DocumentTab& tab) {
    return tab.history.redo.size();
}

json::Json session_summary(const Session& s) {
    json::Json out = json::Json::object();
    auto tab = current_tab(s);
    if (!tab) {
        out["documents"] = json::json_uint(0);
        return out;
    }
    const DocumentTab& t = **tab;
    out["document"] = t.document->name;
    out["path"] = t.path ? json::Json(*t.path) : json::Json(nullptr);
    out["dirty"] = has_unsaved_changes(t);
    out["page"] = json::json_uint(t.page);
    json::Json sel = json::Json::array();
    for (NodeId id : t.selection)
        sel.push_back(json::json_uint(id));
    out["selection"] = std::move(sel);
    // Indexed by the enum value, so kToolNames must keep the order of Tool.
    out["tool"] = std::string(kToolNames[static_cast<std::size_t>(s.tools.current)]);
    out["zoom"] = json::json_f64(t.view.zoom);
    out["undo"] = json::json_uint(undo_count(t));
    out["redo"] = json::json_uint(redo_count(t));
    out["documents"] = json::json_uint(s.tabs.size());
    return out;
}

}  // namespace brendosta::engine
