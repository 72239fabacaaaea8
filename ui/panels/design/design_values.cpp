/*
 * Reduces a selection of layer ids to the plain values a design panel displays, reading the
 * document and changing nothing in it. Most functions run one of the local helpers over the ids:
 * each layer yields a value, and the helper returns the common one or none, which stands for
 * mixed. Missing ids are handled in two ways: the value helpers and found_layers skip them, while
 * every_found, which decides many of the conditions, fails on the first one. Numbers are mostly
 * rounded before they are compared, so layers that would display the same text count as equal. No
 * state is kept between calls, so they may come in any order.
 */
#include "ui/panels/design/design_values.h"

#include <cmath>

#include "base/number_text.h"
#include "engine/layers/layer_lists.h"
#include "engine/layers/layer_queries.h"
#include "model/colour.h"
#include "model/node_geometry.h"
#include "model/style_runs.h"
#include "model/tree.h"
#include "ui/i18n/layer_kinds.h"
#include "ui/i18n/lookup.h"
#include "ui/widgets/translate.h"

namespace brendosta::ui {
namespace {

// The scale is ten to the power of the wanted decimals: 100 turns 12.346 into 12.35. Halves go
// away from zero, so 0.125 becomes 0.13 and -0.125 becomes -0.13.
double round_to(double v, double scale) {
    return std::round(v * scale) / scale;
}

using NodeWalk = base::PMapWalk<model::Node>;

// The value of every found layer when all agree exactly; none otherwise or when none is found.
template <class T, class F>
Shared<T> shared_of(const model::Document& doc, std::span<const NodeId> ids, F value) {
    // NaN is unequal to itself, so two found layers that both yield NaN give none, but a single
    // found layer passes its NaN through. polygon_values and stroke_values clear that case
    // themselves.
    Shared<T> first;
    NodeWalk walk(doc.nodes);
    for (NodeId id : ids) {
        const model::Node* n = walk.find(id);
        if (!n) continue;
        const T v = value(*n);
        if (!first)
            first = v;
        else if (!(*first == v))
            return std::nullopt;
    }
    return first;
}

// The same for numbers compared within `tolerance` of the first found value.
template <class F>
Shared<double> shared_near(const model::Document& doc, std::span<const NodeId> ids, double tolerance,
                           F value) {
    // Every value is compared with the first one and not with its neighbour, so small differences
    // cannot add up along a long selection.
    Shared<double> first;
    NodeWalk walk(doc.nodes);
    for (NodeId id : ids) {
        const model::Node* n = walk.find(id);
        if (!n) continue;
        const std::optional<double> v = value(*n);
        // A layer without a value is skipped like a missing one, so an ellipse selected with a
        // rectangle still shows the ellipse's numbers instead of mixed.
        if (!v) continue;
        if (!first)
            first = *v;
        else if (!(std::abs(*first - *v) < tolerance))
            return std::nullopt;
    }
    return first;
}

// Returns a pointer to the first found layer's list and copies nothing, so the result must not be
// used after the document's nodes change or go away. The accessor has to return a reference to a
// list that outlives the call, since its address is kept across the loop.
template <class T>
const std::vector<T>* common_list(const model::Document& doc, std::span<const NodeId> ids,
                                  const std::vector<T>& (*list)(const model::Node&)) {
    const std::vector<T>* first = nullptr;
    NodeWalk walk(doc.nodes);
    for (NodeId id : ids) {
        const model::Node* n = walk.find(id);
        if (!n) continue;
        // The address is compared before the contents, so a list met twice, as with a repeated id,
        // costs no element-by-element comparison.
        const std::vector<T>& l = list(*n);
        if (!first)
            first = &l;
        else if (first != &l && !(*first == l))
            return nullptr;
    }
    return first;
}

// This and the three accessors below exist as plain functions because common_list takes a function
// pointer, from which it also checks the element type.
const std::vector<model::Paint>& fills_of(const model::Node& n) {
    return n.fills;
}
const std::vector<model::Paint>& strokes_of(const model::Node& n) {
    return n.strokes;
}
const std::vector<model::Effect>& effects_of(const model::Node& n) {
    return n.effects;
}
const std::vector<model::LayoutGrid>& grids_of(const model::Node& n) {
    return n.grids();
}

// The plural keys, listed so that the catalogue holds them ("Rectangle" + i18n::tr_key("s")).
constexpr std::array<std::string_view, 19> kPluralKeys = {
    i18n::tr_key("Pages"),      i18n::tr_key("Frames"),         i18n::tr_key("Groups"),
    i18n::tr_key("Sections"),   i18n::tr_key("Rectangles"),     i18n::tr_key("Ellipses"),
    i18n::tr_key("Polygons"),   i18n::tr_key("Stars"),          i18n::tr_key("Lines"),
    i18n::tr_key("Vectors"),    i18n::tr_key("Texts"),          i18n::tr_key("Unions"),
    i18n::tr_key("Subtracts"),  i18n::tr_key("Intersects"),     i18n::tr_key("Excludes"),
    i18n::tr_key("Components"), i18n::tr_key("Component sets"), i18n::tr_key("Instances"),
    i18n::tr_key("Slices")};

// Kinds whose corners can be rounded at all. Ellipses, lines, texts, groups and boolean groups are
// left out, and one such layer in the selection turns the radius flag off.
bool radius_kind(const model::Node& n) {
    return std::holds_alternative<model::Frame>(n.kind) || std::holds_alternative<model::Section>(n.kind) ||
           std::holds_alternative<model::Rectangle>(n.kind) ||
           std::holds_alternative<model::Polygon>(n.kind) || std::holds_alternative<model::Star>(n.kind) ||
           std::holds_alternative<model::Vector>(n.kind) || is_container_kind(n);
}

// The radius kinds minus polygons, stars and vectors, whose corners are not a fixed set of four.
// It must stay a subset of radius_kind, because appearance_values asks for both.
bool four_corner_kind(const model::Node& n) {
    return std::holds_alternative<model::Frame>(n.kind) || std::holds_alternative<model::Section>(n.kind) ||
           std::holds_alternative<model::Rectangle>(n.kind) || is_container_kind(n);
}

// Kinds offered a separate stroke weight per side. Sections have four corners but are not included
// here.
bool side_kind(const model::Node& n) {
    return std::holds_alternative<model::Rectangle>(n.kind) || is_container_kind(n);
}

}  // namespace

std::vector<const model::Node*> found_layers(const model::Document& doc, std::span<const NodeId> ids) {
    std::vector<const model::Node*> out;
    // The number of ids is an upper bound, reached when none is missing. A repeated id gives a
    // repeated pointer, and the pointers belong to the document.
    out.reserve(ids.size());
    for (NodeId id : ids)
        if (const model::Node* n = doc.nodes.find(id)) out.push_back(n);
    return out;
}

// Sections and groups do not count as containers. The corner, side, constraint and section
// conditions all build on this test, so a kind added here changes each of them.
bool is_container_kind(const model::Node& n) {
    return std::holds_alternative<model::Frame>(n.kind) || std::holds_alternative<model::Component>(n.kind) ||
           std::holds_alternative<model::ComponentSet>(n.kind) ||
           std::holds_alternative<model::Instance>(n.kind);
}

SectionFlags section_flags(const model::Document& doc, std::span<const NodeId> ids, bool vector_edit,
                           bool vector_points, bool scale_tool) {
    SectionFlags f;
    f.vector_edit = vector_edit;
    f.vector_points = vector_points;
    f.scale_tool = scale_tool;
    // Point editing suppresses the arc and polygon flags, while the container and text flags below
    // are set regardless of it.
    f.arc = !vector_edit && every_found(doc, ids, [](const model::Node& n) {
        return std::holds_alternative<model::Ellipse>(n.kind);
    });
    // A selection made up of ellipses cannot also be polygons or stars, so a set arc flag saves
    // the second scan.
    f.polygon = !vector_edit && !f.arc && every_found(doc, ids, [](const model::Node& n) {
        return std::holds_alternative<model::Polygon>(n.kind) || std::holds_alternative<model::Star>(n.kind);
    });
    f.containers = every_found(doc, ids, is_container_kind);
    // One found text layer is enough here and missing ids do not matter, unlike the flags above
    // that need every id to be found and to match.
    for (NodeId id : ids)
        if (const model::Node* n = doc.nodes.find(id); n && std::holds_alternative<model::Text>(n->kind))
            f.any_text = true;
    return f;
}

std::optional<NodeId> first_in_instance(const model::Document& doc, std::span<const NodeId> ids) {
    // The result is the id of the selected layer itself, not that of the instance around it.
    for (NodeId id : ids)
        if (engine::enclosing_instance(doc, id)) return id;
    return std::nullopt;
}

std::string type_label_key(const model::Document& doc, std::span<const NodeId> ids) {
    std::optional<std::string_view> key;
    for (NodeId id : ids) {
        const model::Node* n = doc.nodes.find(id);
        if (!n) continue;
        const std::string_view k = i18n::layer_kind_key(*n);
        if (!key)
            key = k;
        else if (*key != k)
            return "Mixed";
    }
    // No key means that no id was found, which includes an empty selection.
    if (!key) return "Mixed";
    // The number of ids decides between singular and plural, not the number of layers found: two
    // ids of which only one rectangle is found still give "Rectangles".
    if (ids.size() == 1) return std::string(*key);
    const std::string plural = std::string(*key) + "s";
    for (std::string_view p : kPluralKeys)
        if (p == plural) return std::string(p);
    return plural;
}

bool single_frame(const model::Document& doc, std::span<const NodeId> ids) {
    return ids.size() == 1 && every_found(doc, ids, [](const model::Node& n) {
               return std::holds_alternative<model::Frame>(n.kind);
           });
}

bool all_groups(const model::Document& doc, std::span<const NodeId> ids) {
    return every_found(doc, ids,
                       [](const model::Node& n) { return std::holds_alternative<model::Group>(n.kind); });
}

std::optional<model::BoolOp> common_boolean_op(const model::Document& doc, std::span<const NodeId> ids) {
    // A single selected boolean group answers with its own operation, even when it sits inside
    // another boolean group. Any other single layer goes on to the parent rule below.
    if (ids.size() == 1)
        if (const model::Node* n = doc.nodes.find(ids[0]))
            if (const auto* b = std::get_if<model::BooleanOp>(&n->kind)) return b->op;
    std::optional<model::BoolOp> common;
    for (NodeId id : ids) {
        const model::Node* n = doc.nodes.find(id);
        const model::Node* parent = n && n->parent ? doc.nodes.find(*n->parent) : nullptr;
        const auto* b = parent ? std::get_if<model::BooleanOp>(&parent->kind) : nullptr;
        // One missing layer, or one whose parent is not a boolean group, makes the whole answer
        // none.
        if (!b) return std::nullopt;
        // An operation set on the child itself wins over its parent group's, so two children of
        // the same group can still differ and give none.
        const model::BoolOp op = n->bool_op.value_or(b->op);
        if (common && *common != op) return std::nullopt;
        common = op;
    }
    return common;
}

float type_chevron_x(float left, float label_width) {
    return left + 26 + label_width;
}

ArcValues arc_values(const model::Document& doc, std::span<const NodeId> ids) {
    const auto arc = [](const model::Node& n) { return std::get_if<model::Ellipse>(&n.kind); };
    ArcValues v;
    v.start = shared_near(doc, ids, 1e-9, [&](const model::Node& n) -> std::optional<double> {
        const auto* e = arc(n);
        if (!e) return std::nullopt;
        // The factor is 180/π, from radians to degrees. fmod keeps the sign of its input, so a
        // start of -π/2 comes out as -90 and the next line lifts it to 270.
        double deg = std::fmod(e->start * 57.29577951308232, 360.0);
        if (deg < 0) deg += 360;
        return round_to(deg, 100);
    });
    v.sweep = shared_near(doc, ids, 1e-9, [&](const model::Node& n) -> std::optional<double> {
        const auto* e = arc(n);
        if (!e) return std::nullopt;
        // Dividing by 2π gives the share of a full turn: a sweep of π shows as 50, and a negative
        // sweep keeps its sign.
        return round_to(e->sweep / 6.283185307179586 * 100, 100);
    });
    v.ratio = shared_near(doc, ids, 1e-9, [&](const model::Node& n) -> std::optional<double> {
        const auto* e = arc(n);
        if (!e) return std::nullopt;
        return round_to(e->inner * 100, 100);
    });
    return v;
}

PolygonValues polygon_values(const model::Document& doc, std::span<const NodeId> ids) {
    PolygonValues v;
    v.all_stars = every_found(
        doc, ids, [](const model::Node& n) { return std::holds_alternative<model::Star>(n.kind); });
    v.count = shared_of<double>(doc, ids, [](const model::Node& n) {
        if (const auto* p = std::get_if<model::Polygon>(&n.kind)) return static_cast<double>(p->count);
        if (const auto* s = std::get_if<model::Star>(&n.kind)) return static_cast<double>(s->count);
        // NaN marks a layer that has no count. Next to a polygon with 5 it compares unequal and
        // gives none, and so do two NaN values. Only when a single layer is found does it reach
        // the check below, which clears it.
        return std::nan("");
    });
    if (v.count && std::isnan(*v.count)) v.count.reset();
    // The ratio exists for stars only, so one polygon in the selection leaves it empty even though
    // the count may still be shared.
    if (v.all_stars)
        v.ratio = shared_near(doc, ids, 1e-9, [](const model::Node& n) -> std::optional<double> {
            const auto* s = std::get_if<model::Star>(&n.kind);
            if (!s) return std::nullopt;
            // Multiplying by 1000 and dividing by 10 gives a percentage with one decimal: 0.382
            // becomes 38.2.
            return std::round(s->inner_ratio * 1000) / 10;
        });
    return v;
}

bool has_alignment_target(const model::Document& doc, std::span<const NodeId> ids) {
    // The count is taken after engine::topmost_layers has reduced the selection, so the number of
    // ids passed in does not decide the result.
    const std::vector<NodeId> top = engine::topmost_layers(doc, ids);
    if (top.size() >= 2) return true;
    if (top.size() != 1) return false;
    const model::Node* n = doc.nodes.find(top[0]);
    const model::Node* parent = n && n->parent ? doc.nodes.find(*n->parent) : nullptr;
    // A single layer needs a parent to align within, and a page does not serve as one.
    return parent && !std::holds_alternative<model::Page>(parent->kind);
}

Shared<double> shared_x(const model::Document& doc, std::span<const NodeId> ids) {
    // The position is relative to the layer's container, taken from the translation part of the
    // transform. Rounding comes first, so 10.001 and 10.004 share 10, while 10.004 and 10.006
    // become 10 and 10.01 and count as mixed.
    return shared_of<double>(doc, ids, [&](const model::Node& n) {
        return round_to(model::transform_in_container(doc, n.id).e, 100);
    });
}

Shared<double> shared_y(const model::Document& doc, std::span<const NodeId> ids) {
    return shared_of<double>(doc, ids, [&](const model::Node& n) {
        return round_to(model::transform_in_container(doc, n.id).f, 100);
    });
}

double rotation_degrees(const geom::Affine& t) {
    // The negative factor flips the sign of the matrix angle: a = 0 and b = 1 is 90 for atan2 and
    // -90 here.
    double r = std::atan2(t.b, t.a) * -57.29577951308232;
    if (std::abs(r) < 1e-9) r = 0;
    // A half turn with a = -1 and b = 0 arrives as -180 and is shown as 180, so the same rotation
    // does not appear under two numbers.
    if (r <= -180) r += 360;
    // Rounding a small negative angle such as -0.001 yields negative zero, and adding 0.0 turns it
    // into plain zero.
    return round_to(r, 100) + 0.0;  // no −0
}

Shared<double> shared_rotation(const model::Document& doc, std::span<const NodeId> ids) {
    // This reads the layer's own transform, whereas shared_x and shared_y use the one relative to
    // the container.
    return shared_of<double>(doc, ids, [](const model::Node& n) { return rotation_degrees(n.transform); });
}

bool absolute_toggle_shown(const model::Document& doc, std::span<const NodeId> ids) {
    return every_found(doc, ids, [&](const model::Node& n) {
        const model::Node* parent = n.parent ? doc.nodes.find(*n.parent) : nullptr;
        return parent && parent->layout.has_value();
    });
}

bool all_absolute(const model::Document& doc, std::span<const NodeId> ids) {
    // Missing ids are ignored here, while absolute_toggle_shown fails on them. The two can
    // therefore disagree about the same selection.
    const auto layers = found_layers(doc, ids);
    if (layers.empty()) return false;
    for (const model::Node* n : layers)
        if (!n->child_layout->absolute) return false;
    return true;
}

bool constraints_shown(const model::Document& doc, std::span<const NodeId> ids) {
    return every_found(doc, ids, [&](const model::Node& n) {
        const model::Node* parent = n.parent ? doc.nodes.find(*n.parent) : nullptr;
        // Constraints apply where the parent does not place the child itself: in a container
        // without auto layout, or for a child set to absolute inside one that has it. Layers
        // directly on a page, in a group or in a section do not qualify.
        return parent && is_container_kind(*parent) &&
               (!parent->layout.has_value() || n.child_layout->absolute);
    });
}

Shared<model::Constraints> shared_constraints(const model::Document& doc, std::span<const NodeId> ids) {
    return shared_of<model::Constraints>(doc, ids, [](const model::Node& n) { return n.constraints; });
}

// Names other than these two come back as the very view passed in, so the result lives no longer
// than the caller's text.
std::string_view constraint_label(std::string_view variant_name) {
    if (variant_name == "LeftRight") return i18n::tr_key("Left & right");
    if (variant_name == "TopBottom") return i18n::tr_key("Top & bottom");
    return variant_name;
}

std::string_view horizontal_constraint_name(model::HConstraint c) {
    // The enum's numeric value is the index, so the names must stay in the order of the
    // model::HConstraint enumerators. The remainder keeps the index inside the array: a value of 5
    // would read "Left".
    static constexpr std::array<std::string_view, 5> kNames = {"Left", "Right", "LeftRight", "Center",
                                                               "Scale"};
    return kNames[static_cast<std::size_t>(c) % 5];
}

std::string_view vertical_constraint_name(model::VConstraint c) {
    // The same indexing as for the horizontal names, so this order has to follow
    // model::VConstraint.
    static constexpr std::array<std::string_view, 5> kNames = {i18n::tr_key("Top"), i18n::tr_key("Bottom"),
                                                               "TopBottom", "Center", "Scale"};
    return kNames[static_cast<std::size_t>(c) % 5];
}

AppearanceValues appearance_values(const model::Document& doc, std::span<const NodeId> ids) {
    AppearanceValues v;
    const auto layers = found_layers(doc, ids);
    // Starts as true only when a layer was found, so an empty selection is not reported as hidden.
    // One visible layer is enough to clear it.
    v.all_hidden = !layers.empty();
    for (const model::Node* n : layers)
        if (n->visible) v.all_hidden = false;
    v.mask_row = every_found(doc, ids, [](const model::Node& n) { return n.is_mask; });
    v.mask_type = shared_of<model::MaskType>(doc, ids, [](const model::Node& n) { return n.mask_type; });
    v.opacity = shared_of<double>(
        doc, ids, [](const model::Node& n) { return std::round(static_cast<double>(n.opacity) * 100); });
    v.radius = every_found(doc, ids, radius_kind);
    v.four_corners = v.radius && every_found(doc, ids, four_corner_kind);
    // A layer with individual corners gives no uniform value, which makes the field mixed.
    bool uniform = true;
    // The callback also records through the captured flag whether a layer's corners differ.
    // shared_of may stop before seeing every layer, but only when it already returns none, so the
    // flag is complete whenever there is a value to judge.
    v.radius_value = shared_of<double>(doc, ids, [&](const model::Node& n) {
        const auto& r = n.corners.radii;
        if (!(r[0] == r[1] && r[1] == r[2] && r[2] == r[3])) uniform = false;
        return round_to(r[0], 100);
    });
    // Two layers with radii 4, 8, 8, 8 agree on the first corner, and without this reset the field
    // would show 4 for both.
    if (!uniform) v.radius_value.reset();
    // The four radii are compared unrounded, so they can be mixed while the rounded uniform radius
    // above is shared.
    v.radii =
        shared_of<std::array<double, 4>>(doc, ids, [](const model::Node& n) { return n.corners.radii; });
    v.smoothing = shared_of<double>(
        doc, ids, [](const model::Node& n) { return std::round(n.corners.smoothing * 100); });
    v.blend = shared_of<model::BlendMode>(doc, ids, [](const model::Node& n) { return n.blend; });
    return v;
}

std::string_view blend_label(model::BlendMode mode) {
    // Indexed by the numeric value of model::BlendMode, so the order must match its enumerators. A
    // value past the end falls back to entry 1, "Normal".
    static constexpr std::array<std::string_view, 19> kLabels = {
        i18n::tr_key("Pass through"), i18n::tr_key("Normal"),      i18n::tr_key("Darken"),
        i18n::tr_key("Multiply"),     i18n::tr_key("Plus darker"), i18n::tr_key("Color burn"),
        i18n::tr_key("Lighten"),      i18n::tr_key("Screen"),      i18n::tr_key("Plus lighter"),
        i18n::tr_key("Color dodge"),  i18n::tr_key("Overlay"),     i18n::tr_key("Soft light"),
        i18n::tr_key("Hard light"),   i18n::tr_key("Difference"),  i18n::tr_key("Exclusion"),
        i18n::tr_key("Hue"),          i18n::tr_key("Saturation"),  i18n::tr_key("Color"),
        i18n::tr_key("Luminosity")};
    const auto i = static_cast<std::size_t>(mode);
    return i < kLabels.size() ? kLabels[i] : kLabels[1];
}

bool blend_row_shown(const Shared<model::BlendMode>& blend, bool blend_open) {
    if (blend_open) return true;
    // Mixed modes arrive as none and do not show the row by themselves; it then depends on
    // blend_open.
    return blend && *blend != model::BlendMode::passThrough && *blend != model::BlendMode::normal;
}

std::size_t local_variable_count(const model::Document& doc) {
    std::size_t n = 0;
    for (const model::Variable& v : doc.variables.variables) {
        bool imported = false;
        // Imported variables are also in the document's own list and are recognised by a record
        // whose local id matches. Each variable is counted at most once, however many records name
        // it.
        for (const model::ImportedRecord& r : doc.libraries->variables)
            if (r.local == v.id) imported = true;
        if (!imported) ++n;
    }
    return n;
}

bool has_local_styles(const model::Document& doc) {
    for (const model::Style& s : doc.styles) {
        bool imported = false;
        for (const model::ImportedRecord& r : doc.libraries->styles)
            if (r.local == s.id) imported = true;
        // One style without an import record settles the answer, so the remaining styles are not
        // looked at.
        if (!imported) return true;
    }
    return false;
}

std::vector<OfferedCollection> offered_collections(const model::Document& doc,
                                                   std::span<const LoadedLibrary> libraries) {
    std::vector<OfferedCollection> out;
    for (const VariableModeRow& row : variable_mode_rows(doc, libraries)) {
        OfferedCollection o;
        o.name = row.collection.name;
        // A local collection is addressed by its own id. A library row brings its own optional
        // local id, and when that is none, explicit_mode reports the collection as inherited.
        o.entry.local_id = row.library ? row.local_id : std::optional<std::string>(row.collection.id);
        // The library reference is a pair and is set only when both halves are known.
        if (row.library && row.library_collection)
            o.entry.library = {{*row.library, *row.library_collection}};
        for (const model::Mode& m : row.collection.modes)
            o.entry.modes.emplace_back(m.id, m.name);
        o.library_key = row.library;
        o.library_name = row.library_name;
        out.push_back(std::move(o));
    }
    return out;
}

std::vector<std::optional<std::string>> variable_mode_captions(std::span<const OfferedCollection> offered) {
    // The result has one entry per offered row, so it can be read by the same index. Rows from
    // library A, A, a local one and A again give A, none, none, A.
    std::vector<std::optional<std::string>> out;
    std::optional<std::pair<std::string, std::string>> last;  // key, name
    for (const OfferedCollection& o : offered) {
        if (!o.library_key) {
            last.reset();
            out.emplace_back();
            continue;
        }
        std::pair<std::string, std::string> mine{*o.library_key, o.library_name};
        // Key and name both have to match, so two libraries with the same name still get a caption
        // each. An empty last value equals nothing, which brings the caption back after a local
        // row.
        if (last == mine) {
            out.emplace_back();
        } else {
            out.emplace_back(o.library_name);
            last = std::move(mine);
        }
    }
    return out;
}

CurrentMode explicit_mode(const model::Document& doc, std::span<const NodeId> ids, const ModeCollection& c) {
    if (!c.local_id) return InheritedMode{};
    // A separate flag is needed because an empty common value is a real answer, a layer without a
    // choice, and cannot also mean that no layer was seen yet.
    bool first = true;
    std::optional<std::string> common;
    for (NodeId id : ids) {
        const model::Node* n = doc.nodes.find(id);
        if (!n) continue;
        std::optional<std::string> mine;
        if (auto it = n->var_modes->find(*c.local_id); it != n->var_modes->end()) mine = it->second;
        if (first) {
            common = mine;
            first = false;
        } else if (mine != common) {
            // A layer without a choice next to one with a choice ends here too, since an empty
            // optional differs from a filled one.
            return MixedModes{};
        }
    }
    if (!common) return InheritedMode{};
    return *common;
}

std::string inherited_mode_name(const model::Document& doc, std::span<const NodeId> ids,
                                const ModeCollection& c) {
    if (c.modes.empty()) return {};
    // The first mode is the default and is replaced only when the first selected layer inherits a
    // choice for this collection. The other selected layers are not consulted.
    std::string id = c.modes.front().first;
    if (c.local_id && !ids.empty()) {
        const model::ChosenModes chosen = model::inherited_modes(doc, ids[0]);
        if (auto it = chosen.find(*c.local_id); it != chosen.end()) id = it->second;
    }
    for (const auto& [mode_id, name] : c.modes)
        if (mode_id == id) return name;
    return {};
}

std::string mode_field_text(const ModeCollection& c, const CurrentMode& state, std::string_view auto_text) {
    if (std::holds_alternative<InheritedMode>(state)) return std::string(auto_text);
    if (std::holds_alternative<MixedModes>(state)) return tr_owned("Mixed");
    // The two checks above leave only the mode id in the variant, which std::get relies on. An id
    // that is not among the collection's modes gives an empty text.
    const std::string& id = std::get<std::string>(state);
    for (const auto& [mode_id, name] : c.modes)
        if (mode_id == id) return name;
    return {};
}

const std::vector<model::Paint>* common_paints(const model::Document& doc, std::span<const NodeId> ids,
                                               bool fills) {
    return common_list<model::Paint>(doc, ids, fills ? fills_of : strokes_of);
}

const std::vector<model::Effect>* common_effects(const model::Document& doc, std::span<const NodeId> ids) {
    return common_list<model::Effect>(doc, ids, effects_of);
}

const std::vector<model::LayoutGrid>* common_grids(const model::Document& doc, std::span<const NodeId> ids) {
    return common_list<model::LayoutGrid>(doc, ids, grids_of);
}

std::string paint_label(const model::Paint& paint) {
    if (const auto* s = model::paint_if<model::SolidPaint>(&paint.kind))
        return model::color_to_hex6(s->color);
    if (const auto* g = model::paint_if<model::Gradient>(&paint.kind)) {
        static constexpr std::array<std::string_view, 4> kKinds = {"Linear", "Radial", "Angular", "Diamond"};
        // The gradient kind's numeric value is the index, so the names must follow its
        // enumerators, and the remainder keeps it within the four entries.
        return std::string(kKinds[static_cast<std::size_t>(g->kind) % 4]);
    }
    return model::paint_is<model::ImagePaint>(paint.kind) ? "Image" : "Pattern";
}

std::string layout_grid_label(const model::LayoutGrid& g) {
    // A count of 0 means automatic unless the grid stretches, in which case it is treated as one
    // track: columns with count 0 and stretch read "1 column", and count 12 reads "12 columns".
    const bool automatic = g.count == 0 && g.align != model::GridAlign::stretch;
    const std::uint64_t n = g.count == 0 ? 1 : g.count;
    switch (g.kind) {
        case model::GridKind::grid:
            return tr_format("Grid ({size})", {{"size", base::format_positional(g.size)}});
        case model::GridKind::columns:
            return automatic ? tr_owned("Auto columns") : tr_plural("{n} column", "{n} columns", n);
        case model::GridKind::rows:
            break;
    }
    return automatic ? tr_owned("Auto rows") : tr_plural("{n} row", "{n} rows", n);
}

RangeFill text_range_fill(const model::Document& doc, NodeId id, std::uint64_t start, std::uint64_t end) {
    RangeFill out;
    const model::Node* n = doc.nodes.find(id);
    const auto* text = n ? std::get_if<model::Text>(&n->kind) : nullptr;
    if (!text) return out;
    for (const model::TextSpan& span : model::text_style_spans(**text)) {
        // Both ranges are half open. For the range [3, 5) a span [0, 3) is skipped and a span [3,
        // 8) counts. An empty range matches a span only when it lies strictly inside it.
        if (!(span.start < end && start < span.end)) continue;
        const std::vector<model::Paint>& paints = span.style->fills ? *span.style->fills : n->fills;
        if (!out.paints)
            out.paints = paints;
        else if (!(*out.paints == paints))
            out.mixed = true;
    }
    return out;
}

StrokeValues stroke_values(const model::Document& doc, std::span<const NodeId> ids) {
    StrokeValues v;
    v.weight = shared_of<double>(doc, ids, [](const model::Node& n) { return n.stroke->weight; });
    // A NaN weight from a single found layer would pass through shared_of as a number, so it is
    // turned into none.
    if (v.weight && std::isnan(*v.weight)) v.weight.reset();
    v.align = shared_of<model::StrokeAlign>(doc, ids, [](const model::Node& n) { return n.stroke->align; });
    v.individual_offered = every_found(doc, ids, side_kind);
    const auto layers = found_layers(doc, ids);
    bool all_sides = !layers.empty();
    for (const model::Node* n : layers)
        if (!n->stroke->sides) all_sides = false;
    // The callback dereferences the optional sides, so it may run only after each found layer is
    // known to have them. A selection where only some layers do gives none.
    if (all_sides)
        v.sides =
            shared_of<std::array<double, 4>>(doc, ids, [](const model::Node& n) { return *n.stroke->sides; });
    return v;
}

// The move is treated as a removal followed by an insertion, and the order matters because `to` is
// a position in the shortened list. Moving 0 to 3 takes item 2 to 1 and leaves it there; moving 3
// to 0 leaves item 1 in place at first and then pushes it to 2.
std::size_t index_after_move(std::size_t p, std::size_t from, std::size_t to) {
    if (p == from) return to;
    if (from < p) --p;
    if (p >= to) ++p;
    return p;
}

}  // namespace brendosta::ui
