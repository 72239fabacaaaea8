/*
 * Turns a selection of layers into the values its layout controls show, and turns clicks on those
 * controls into JSON properties to send. layout_section_model walks the ids once and hands each
 * looked-up layer to two accumulators, LayoutFold and DimensionsFold, which keep a running answer
 * plus flags telling "nothing seen yet" from "values differ". The layout fold must be finished
 * first, because the dimensions need to know whether one auto layout is shared. The remaining
 * functions keep no state: they read the finished values or a single auto layout and build menu
 * entries, labels, alignment cells and property objects.
 */
#include "ui/panels/design/layout_values.h"

#include <algorithm>
#include <cmath>

#include "engine/instance_rules.h"
#include "engine/layers/layer_queries.h"
#include "json/value.h"
#include "ui/i18n/lookup.h"
#include "ui/panels/vector/vector_points.h"

namespace brendosta::ui {
namespace {

using json::Json;

bool frame_like_kind(const model::Node& n) {
    return std::holds_alternative<model::Frame>(n.kind) || std::holds_alternative<model::Component>(n.kind) ||
           std::holds_alternative<model::ComponentSet>(n.kind) ||
           std::holds_alternative<model::Instance>(n.kind);
}

// An instance among the layer and its ancestors: only then can the engine's slot-aware look-ups find
// one, so most selections never build their chains.
bool instance_in_chain(const model::Document& doc, const model::Node& n) {
    const model::Node* at = &n;
    // The step cap ends the walk even if parent links form a loop; reaching it, like a parent id
    // that names no node, counts as no instance.
    for (int steps = 0; at && steps < 10000; ++steps) {
        if (std::holds_alternative<model::Instance>(at->kind)) return true;
        if (!at->parent) return false;
        at = doc.nodes.find(*at->parent);
    }
    return false;
}

// A size shown to two decimals, folded: a value equal to the last one seen rounds alike, so only a new
// value is rounded (a selection of equal sizes rounds once).
struct RoundedMerge {
    std::optional<double> shown;
    bool first = true, mixed = false;
    double last = 0;
    // Sizes are compared after rounding: 33.331 and 33.334 both show 33.33 and stay shared, while
    // a following 33.34 empties `shown`. Once mixed, later values are ignored, so an equal pair
    // further on can't bring a number back.
    void add(double v) {
        if (mixed || (!first && v == last)) return;
        const double r = round_hundredths(v);
        if (first) {
            shown = r;
            first = false;
        } else if (shown != r) {
            shown.reset();
            mixed = true;
        }
        last = v;
    }
};

// Folds one exact value into a shared one. An empty `shared` means either nothing seen or values
// that differ, so the two flags must be kept beside it and passed again on each call.
template <class T>
void merge(std::optional<T>& shared, bool& first, bool& mixed, const T& value) {
    if (first) {
        shared = value;
        first = false;
    } else if (!mixed && shared != value) {
        shared.reset();
        mixed = true;
    }
}

// Gives the cell index along the main axis. The -1 is the signal for spread alignment that
// auto_gap and both alignment cell functions test, so a new enumerator without its own case counts
// as spread.
int main_position(model::MainAlign a) {
    switch (a) {
        case model::MainAlign::min:
            return 0;
        case model::MainAlign::center:
            return 1;
        case model::MainAlign::max:
            return 2;
        default:
            return -1;  // spread
    }
}

int cross_position(model::CrossAlign a) {
    switch (a) {
        case model::CrossAlign::center:
            return 1;
        case model::CrossAlign::max:
            return 2;
        default:
            return 0;  // min and baseline
    }
}

// Indexed by cell position, so the order must match the numbers main_position and cross_position
// return.
constexpr std::array<std::string_view, 3> kPositions = {"min", "center", "max"};

}  // namespace

namespace {

// The layout state folded one layer at a time.
struct LayoutFold {
    explicit LayoutFold(const model::Document& d) : doc(d) {
        s.parents_are_grids = s.all_not_absolute = true;  // until a layer says otherwise
    }
    const model::Document& doc;
    SelectionLayoutState s;
    bool any = false, first_found = true, clip_first = true, clip_mixed = false, layout_mixed = false;
    // Null both before the first found layer and when that layer has no auto layout; `first_found`
    // tells the two apart.
    const model::AutoLayout* first_layout = nullptr;
    // Siblings share a parent: its chain is walked once for all of them.
    const model::Node* chain_of = nullptr;
    bool chain_has_instance = false;

    // Comparing with the first found layer is enough: if each later one equals it, they equal one
    // another. Two layers without auto layout both give null and so agree, while null against a
    // layout is mixed.
    void add(const FoundLayer& f) {
        any = true;
        const model::Node* n = f.node;
        if (!n) return missing();
        if (s.frame_like && !frame_like_kind(*n)) s.frame_like = false;
        const model::AutoLayout* own = n->layout.has_value() ? &*n->layout : nullptr;
        if (first_found) first(own);
        // A shared box is equal without a look inside.
        else if (!layout_mixed && own != first_layout && (!own || !first_layout || !(*own == *first_layout)))
            mixed_layout();
        const model::Node* parent = f.parent;
        // The engine look-ups run just for an instance or a layer whose parent chain holds one,
        // and stop once both answers are yes.
        if ((!s.any_instance || !s.inside_instance) &&
            (std::holds_alternative<model::Instance>(n->kind) || (parent && parent_in_instance(*parent))))
            look_for_instances(f.id);
        // One layer without a parent, or whose parent isn't laid out as a grid, settles this as
        // false for the whole selection.
        if (s.parents_are_grids) {
            const model::AutoLayout* pl = parent && parent->layout.has_value() ? &*parent->layout : nullptr;
            if (!pl || pl->mode != model::LayoutMode::grid) s.parents_are_grids = false;
        }
        if (n->child_layout->absolute) s.all_not_absolute = false;
        if (!clip_mixed) merge(s.clip_state, clip_first, clip_mixed, n->clip);
    }
    // The rare turns, out of the loop's way.
    [[gnu::noinline]] void missing() {
        // A missing id counts against these two answers but leaves the shared layout, clipping and
        // absolute flag alone, since those describe found layers.
        s.frame_like = false;
        s.parents_are_grids = false;
    }
    [[gnu::noinline]] void first(const model::AutoLayout* own) {
        first_layout = own;
        s.shared_layout = own ? SharedLayout{*own} : SharedLayout{LayoutNone{}};
        first_found = false;
    }
    [[gnu::noinline]] void mixed_layout() {
        s.shared_layout = LayoutMixed{};
        layout_mixed = true;
    }
    // The first look-up counts the layer itself, the second starts above it: an instance that lies
    // in no other instance sets `any_instance` but not `inside_instance`.
    [[gnu::noinline]] void look_for_instances(NodeId id) {
        if (!s.any_instance && engine::enclosing_instance_or_self(doc, id)) s.any_instance = true;
        if (!s.inside_instance && engine::enclosing_instance(doc, id)) s.inside_instance = true;
    }
    bool parent_in_instance(const model::Node& parent) {
        // Remembers just the latest parent, so siblings next to each other in the selection share
        // one walk, while alternating parents are walked again.
        if (chain_of != &parent) {
            chain_of = &parent;
            chain_has_instance = instance_in_chain(doc, parent);
        }
        return chain_has_instance;
    }
    // Moves the state out, so the fold is spent afterwards. With no ids the two optimistic
    // starting values were never tested and are turned to false here.
    SelectionLayoutState done() && {
        if (!any) s.parents_are_grids = s.all_not_absolute = false;
        return std::move(s);
    }
};

// The dimensions folded one layer at a time.
struct DimensionsFold {
    DimensionsState d;
    bool any = false;
    RoundedMerge width, height;
    std::array<RoundedMerge, 4> limits;
    bool sh_first = true, sh_mixed = false, sv_first = true, sv_mixed = false;
    // Counts layers that have each bound, to be compared with `found` at the end: a minimum width
    // of 50 on two of three layers gives 2 against 3, so no shared value.
    std::array<std::size_t, 4> lim_count{};
    // Each found layer clears either `all_on` or `all_off`; when both end up cleared the state is
    // mixed.
    bool any_found = false, all_on = true, all_off = true, any_absolute = false;
    std::size_t found = 0;
    const model::ChildLayout* last_child = nullptr;
    bool last_had_bounds = false;

    void add(const FoundLayer& layer) {
        const model::Node* n = layer.node;
        // Runs for the first id even when it names no layer, so the `first_` fields then stay 0
        // and false. The `found_` fields wait for a real layer: a missing id followed by a 120
        // wide layer gives 0 and 120.
        if (!any) {
            any = true;
            d.all_text = d.all_in_auto_layout = true;
            if (n) {
                d.first_width = n->width;
                d.first_height = n->height;
                const model::ChildLayout& c = *n->child_layout;
                d.first_has = {c.min_w.has_value(), c.max_w.has_value(), c.min_h.has_value(),
                               c.max_h.has_value()};
            }
        }
        if (!n) return;
        if (!any_found) {
            d.found_width = n->width;
            d.found_height = n->height;
        }
        any_found = true;
        ++found;
        width.add(n->width);
        height.add(n->height);
        (n->constrain_proportions ? all_off : all_on) = false;
        const model::ChildLayout& c = *n->child_layout;
        // Layers that keep the default share one record: without bounds, it adds nothing new.
        if (&c != last_child || last_had_bounds) child_record(c);
        if (d.all_text && !std::holds_alternative<model::Text>(n->kind)) d.all_text = false;
        if (d.all_in_auto_layout && (!layer.parent || !layer.parent->layout.has_value()))
            d.all_in_auto_layout = false;
    }
    // Repeating a record changes neither the sizing nor the absolute flag, but its bounds must be
    // counted once per layer. That is why `last_had_bounds` makes add() call this again for a
    // shared record that has some.
    void child_record(const model::ChildLayout& c) {
        last_child = &c;
        merge(d.sizing_h, sh_first, sh_mixed, c.sizing_h);
        merge(d.sizing_v, sv_first, sv_mixed, c.sizing_v);
        const std::array<const std::optional<double>*, 4> bounds = {&c.min_w, &c.max_w, &c.min_h, &c.max_h};
        last_had_bounds = false;
        for (std::size_t k = 0; k < 4; ++k) {
            if (!bounds[k]->has_value()) continue;
            last_had_bounds = true;
            d.limits[k].any = true;
            ++lim_count[k];
            limits[k].add(**bounds[k]);
        }
        if (c.absolute) any_absolute = true;
    }
    DimensionsState done(bool has_auto_layout) && {
        d.has_auto_layout = has_auto_layout;
        // With nothing found, the trues set by the first id were never tested against a layer.
        if (!any_found) {
            d.all_text = false;
            d.all_in_auto_layout = false;
        }
        d.width = width.shown;
        d.height = height.shown;
        // A bound only some layers have is mixed.
        for (std::size_t k = 0; k < 4; ++k)
            d.limits[k].value = lim_count[k] == found ? limits[k].shown : std::nullopt;
        // The empty case has to come first, because `all_on` and `all_off` are both still true
        // then.
        d.constrain = !any_found ? Tristate::off
                      : all_on   ? Tristate::on
                      : all_off  ? Tristate::off
                                 : Tristate::mixed;
        // One absolutely placed layer withdraws the fill option from the whole selection.
        d.can_fill = d.all_in_auto_layout && !any_absolute;
        d.shows_limits = has_auto_layout || d.can_fill;
        return std::move(d);
    }
};

}  // namespace

// The result points into `s` and is valid only as long as that state lives unchanged; it is null
// for both none and mixed.
const model::AutoLayout* shared_auto_layout(const SelectionLayoutState& s) {
    return std::get_if<model::AutoLayout>(&s.shared_layout);
}

LayoutSectionModel layout_section_model(const model::Document& doc, std::span<const NodeId> ids) {
    LayoutFold layout(doc);
    DimensionsFold dimensions;
    // Selected siblings share their parent: it is looked up once for a run of them.
    std::optional<NodeId> last_parent;
    const model::Node* last_parent_node = nullptr;
    // A missing id still goes to both folds, with a null node, as each has its own rule for it. An
    // id listed twice is counted twice.
    for (NodeId id : ids) {
        FoundLayer f{id, doc.nodes.find(id), nullptr};
        if (f.node && f.node->parent) {
            // The layer's parent is known to be set here, so the empty starting value can't match
            // and the first parent is looked up.
            if (f.node->parent != last_parent) {
                last_parent = f.node->parent;
                last_parent_node = doc.nodes.find(*last_parent);
            }
            f.parent = last_parent_node;
        }
        layout.add(f);
        dimensions.add(f);
    }
    LayoutSectionModel m{std::move(layout).done(), {}};
    // Reads the layout already stored in `m`, so the line above must come first.
    m.dimensions = std::move(dimensions).done(shared_auto_layout(m.layout) != nullptr);
    return m;
}

// ---- Dimensions

bool DimensionsState::any_limit(bool horizontal) const {
    return horizontal ? limits[0].any || limits[1].any : limits[2].any || limits[3].any;
}

std::vector<SizingMenuEntry> sizing_menu_entries(const DimensionsState& d, bool horizontal) {
    const std::string key = horizontal ? "sizingH" : "sizingV";
    // Start of the min and max pair in `kLimitKeys`, `first_has` and `limits`: 0 and 1 are the
    // widths, 2 and 3 the heights.
    const std::size_t lo = horizontal ? 0 : 2;
    std::vector<SizingMenuEntry> out;
    out.push_back({i18n::tr_key("Fixed"), Json{{key, "fixed"}}});
    if (d.has_auto_layout || d.all_text) out.push_back({i18n::tr_key("Hug contents"), Json{{key, "hug"}}});
    if (d.can_fill) out.push_back({i18n::tr_key("Fill container"), Json{{key, "fill"}}});
    if (!d.shows_limits) return out;
    // For a state built by layout_section_model the separator has an entry after it: either the
    // first layer lacks a bound and an add entry follows, or it has both and the remove entry
    // does.
    out.push_back({"", Json::object()});
    // The add entries follow the first selected id alone, but removal looks at the whole
    // selection, so "Add min width" and "Remove min and max" can appear together.
    const double size = horizontal ? d.first_width : d.first_height;
    if (!d.first_has[lo])
        out.push_back({horizontal ? i18n::tr_key("Add min width") : i18n::tr_key("Add min height"),
                       Json{{std::string(kLimitKeys[lo]), json::json_f64(size)}}});
    if (!d.first_has[lo + 1])
        out.push_back({horizontal ? i18n::tr_key("Add max width") : i18n::tr_key("Add max height"),
                       Json{{std::string(kLimitKeys[lo + 1]), json::json_f64(size)}}});
    if (d.any_limit(horizontal))
        out.push_back({i18n::tr_key("Remove min and max"), remove_limits_props(horizontal)});
    return out;
}

std::string_view sizing_label(const std::optional<model::Sizing>& s) {
    // No value also comes from a selection in which no layer was found, so that reads "Mixed" too.
    if (!s) return i18n::tr_key("Mixed");
    switch (*s) {
        case model::Sizing::hug:
            return i18n::tr_key("Hug");
        case model::Sizing::fill:
            return i18n::tr_key("Fill|sizing");
        case model::Sizing::fixed:
            break;
    }
    return i18n::tr_key("Fixed");
}

json::Json add_limit_props(const DimensionsState& d, std::size_t limit) {
    // Uses the first found layer, so a missing id at the head of the selection doesn't make the
    // new bound 0. Limit 2 with a height of 40 gives minHeight 40; an index above 3 is treated as
    // maxHeight.
    const double size = limit < 2 ? d.found_width : d.found_height;
    return Json{{std::string(kLimitKeys[std::min<std::size_t>(limit, 3)]), json::json_f64(size)}};
}

json::Json remove_limits_props(bool horizontal) {
    const std::size_t lo = horizontal ? 0 : 2;
    Json p = Json::object();
    // Both keys are written as null, whichever of the two bounds the layers have.
    p[std::string(kLimitKeys[lo])] = nullptr;
    p[std::string(kLimitKeys[lo + 1])] = nullptr;
    return p;
}

json::Json constrain_props(Tristate state) {
    // Mixed counts as not on, so the first click turns it on for the selection and the next turns
    // it off.
    return Json{{"constrainProportions", state != Tristate::on}};
}

// ---- Alignment box

bool alignment_cell_active(const model::AutoLayout& layout, int c, int r) {
    // Columns run along the main axis except in vertical mode, where rows do. With main center and
    // cross max, the active cell is column 1, row 2 in horizontal mode and column 2, row 1 in
    // vertical mode.
    const bool vertical = layout.mode == model::LayoutMode::vertical;
    const int main = vertical ? r : c, cross = vertical ? c : r;
    const int mp = main_position(layout.main_align);
    const bool cross_spread = layout.mode != model::LayoutMode::grid && layout.wrap &&
                              layout.content_align == model::ContentAlign::spaceBetween;
    // Spread main alignment lights a full line of three cells along the main axis. If wrapped
    // lines are spread as well, the cross test passes everywhere and all nine cells are active.
    const bool main_ok = mp < 0 || main == mp;
    const bool cross_ok = cross_spread || cross == cross_position(layout.cross_align);
    return main_ok && cross_ok;
}

json::Json alignment_cell_props(const model::AutoLayout& layout, int c, int r) {
    const bool vertical = layout.mode == model::LayoutMode::vertical;
    // Clamped because both numbers index `kPositions`.
    const int main = std::clamp(vertical ? r : c, 0, 2), cross = std::clamp(vertical ? c : r, 0, 2);
    // Outside grids a spread alignment survives the click, which then moves just the cross
    // position: vertical with spaceBetween, column 2, row 0 sends spaceBetween and max. In a grid
    // the clicked position replaces it.
    const bool spread = layout.mode != model::LayoutMode::grid && main_position(layout.main_align) < 0;
    const std::string m =
        spread ? std::string(model::kMainAlignNames[static_cast<std::size_t>(layout.main_align)])
               : std::string(kPositions[static_cast<std::size_t>(main)]);
    return Json{{"mainAlign", m}, {"crossAlign", std::string(kPositions[static_cast<std::size_t>(cross)])}};
}

json::Json baseline_props(const model::AutoLayout& layout) {
    // Switching baseline off goes to min; the cross alignment held before baseline isn't
    // remembered.
    return Json{{"crossAlign", layout.cross_align == model::CrossAlign::baseline ? "min" : "baseline"}};
}

// ---- Gaps and padding

bool auto_gap(const model::AutoLayout& layout) {
    return main_position(layout.main_align) < 0;
}

std::string_view gap_mode_label(const model::AutoLayout& layout) {
    switch (layout.main_align) {
        case model::MainAlign::spaceBetween:
            return i18n::tr_key("Space between");
        case model::MainAlign::spaceAround:
            return i18n::tr_key("Space around");
        case model::MainAlign::spaceEvenly:
            return i18n::tr_key("Space evenly");
        // Covers min, center and max. An added spreading alignment needs its own case here, since
        // auto_gap would already report it as spread while this label said "Fixed gap".
        default:
            return i18n::tr_key("Fixed gap");
    }
}

std::optional<double> combined_padding(const model::AutoLayout& layout, bool horizontal) {
    // top, right, bottom, left
    const double a = horizontal ? layout.padding[3] : layout.padding[0];
    const double b = horizontal ? layout.padding[1] : layout.padding[2];
    // The sides are compared as shown, so 8.001 and 8.004 count as equal and give 8.
    if (round_hundredths(a) != round_hundredths(b)) return std::nullopt;
    return round_hundredths(a);
}

}  // namespace brendosta::ui
