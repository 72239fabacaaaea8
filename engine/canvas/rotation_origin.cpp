/*
 * Keeps and resolves the point a tab's selection rotates about. The state carries a copy of the
 * selection it was made for: the readers test that copy through state_belongs and fall back to the
 * box centre, while both commands go through rotation_origin_state, which resets a stale state
 * before they write to it. Reading never changes the state.
 */
#include "engine/canvas/rotation_origin.h"

#include <cmath>

#include "engine/canvas/canvas_steps.h"
#include "engine/canvas/point_transforms.h"

namespace brendosta::engine {

namespace {

// An empty selection is refused before the comparison, since an empty stored copy would otherwise
// match it.
bool state_belongs(const DocumentTab& tab) {
    const RotationOriginState& st = tab.rotation_origin;
    return st.kind != RotationOriginState::Kind::unset && !tab.selection.empty() &&
           st.selection == tab.selection;
}

geom::Affine first_layer_transform(const DocumentTab& tab) {
    if (tab.selection.empty()) return geom::Affine::identity();
    return world_transform(tab.selection.front(), *tab.document).second;
}

}  // namespace

std::optional<geom::Point> selection_box_center(const model::Document& doc, std::span<const NodeId> ids) {
    std::vector<std::pair<geom::Affine, const model::Node*>> layers;
    for (NodeId id : ids) {
        if (const model::Node* n = doc.nodes.find(id))
            layers.emplace_back(world_transform(id, doc).second, n);
    }
    if (layers.empty()) return std::nullopt;
    double angle = std::atan2(layers.front().first.b, layers.front().first.a);
    for (const auto& [m, n] : layers) {
        // Once one layer differs, angle becomes 0 and stays 0, because later layers can only agree
        // with 0 or set it again. Two layers at 30 degrees are measured in a frame turned by 30;
        // one at 30 and one at 0 use the page's axes.
        if (std::abs(std::atan2(m.b, m.a) - angle) > 1e-9) angle = 0;
    }
    if (!std::isfinite(angle)) angle = 0;
    const geom::Affine turn = geom::Affine::rotate(angle);
    const geom::Affine back = geom::Affine::rotate(-angle);
    geom::Rect box{INFINITY, INFINITY, -INFINITY, -INFINITY};
    for (const auto& [m, n] : layers) {
        for (geom::Point c : {geom::Point{0, 0}, geom::Point{n->width, 0}, geom::Point{n->width, n->height},
                              geom::Point{0, n->height}}) {
            // Corners are turned back by the shared angle, so the box is tight around the layers;
            // its centre is then turned forward into page space.
            const geom::Point p = back.apply(m.apply(c));
            box = {std::min(box.x0, p.x), std::min(box.y0, p.y), std::max(box.x1, p.x),
                   std::max(box.y1, p.y)};
        }
    }
    const geom::Point centre = turn.apply(geom::Point{(box.x0 + box.x1) / 2, (box.y0 + box.y1) / 2});
    if (!std::isfinite(centre.x) || !std::isfinite(centre.y)) return std::nullopt;
    return centre;
}

EngineResult<RotationOriginState*> rotation_origin_state(DocumentTab& tab, std::string_view command) {
    if (tab.selection.empty()) return unavailable(command, "nothing is selected");
    // Counted before the caller writes through the returned pointer, so callers need not bump it;
    // it rises even if nothing ends up different.
    ++tab.revision;
    RotationOriginState& st = tab.rotation_origin;
    if (st.kind == RotationOriginState::Kind::unset || st.selection != tab.selection) {
        st.selection = tab.selection;
        st.kind = RotationOriginState::Kind::automatic;
        st.shown = false;
    }
    return &st;
}

std::optional<geom::Point> custom_rotation_origin(const DocumentTab& tab) {
    const RotationOriginState& st = tab.rotation_origin;
    if (st.kind != RotationOriginState::Kind::custom || !state_belongs(tab)) return std::nullopt;
    const geom::Point p = first_layer_transform(tab).apply(st.custom);
    if (!std::isfinite(p.x) || !std::isfinite(p.y)) return std::nullopt;
    return p;
}

std::optional<geom::Point> rotation_origin(const DocumentTab& tab) {
    if (auto p = custom_rotation_origin(tab)) return p;
    return selection_box_center(*tab.document, tab.selection);
}

std::optional<geom::Point> shown_rotation_origin(const DocumentTab& tab) {
    if (!state_belongs(tab) || !tab.rotation_origin.shown || tab.text_edit || tab.vector_edit)
        return std::nullopt;
    return rotation_origin(tab);
}

EngineResult<void> set_rotation_origin(Session& s, std::optional<geom::Point> point) {
    auto tab = current_tab(s);
    if (!tab) return fail(tab.error());
    DocumentTab& t = **tab;
    const geom::Affine m = first_layer_transform(t);
    auto st = rotation_origin_state(t, "transform.setRotationOrigin");
    if (!st) return fail(st.error());
    (*st)->kind = RotationOriginState::Kind::automatic;
    if (point && std::abs(m.determinant()) > 1e-12) {
        // With an unrotated, unscaled layer at (100,50), the page point (120,60) is stored as
        // (20,10); after the layer moves to (200,50) it reads back as (220,60). A near-singular
        // transform skips this and leaves the origin automatic, and the command still succeeds.
        const geom::Point local = affine_inverse(m).apply(*point);
        if (std::isfinite(local.x) && std::isfinite(local.y)) {
            (*st)->kind = RotationOriginState::Kind::custom;
            (*st)->custom = local;
        }
    }
    return {};
}

// A state just reset for a new selection is hidden, so the first toggle on it shows the handle.
EngineResult<bool> show_rotation_origin(Session& s, std::optional<bool> on) {
    auto tab = current_tab(s);
    if (!tab) return fail(tab.error());
    auto st = rotation_origin_state(**tab, "transform.rotationOrigin");
    if (!st) return fail(st.error());
    (*st)->shown = on ? *on : !(*st)->shown;
    return (*st)->shown;
}

}  // namespace brendosta::engine
