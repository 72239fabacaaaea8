/*
 * Describes a layer, and its descendants to a given depth, either as a JSON tree or directly as
 * compact JSON text. describe_tree walks the document with its own stack and has a Describer
 * collect each layer's members, sorted by key; it then hands them to TreeOut or TextOut, which
 * must yield the same content. The members live in a buffer that the next layer reuses, so each
 * output has to consume or move them before the walk goes on. Along the way the walk keeps the
 * chain of ancestors and the last grid computed, which spares repeated look-ups.
 */
#include "engine/reports/layer_report.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <iterator>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <fmt/format.h>

#include "base/enum_names.h"
#include "engine/dev/dev_resources.h"
#include "engine/instance_rules.h"
#include "engine/reports/report_json.h"
#include "geom/affine.h"
#include "json/print.h"
#include "layout/grid_layout.h"
#include "model/json/dev_records_codec.h"
#include "model/json/effect_codec.h"
#include "model/json/export_codec.h"
#include "model/json/flow_codec.h"
#include "model/json/interaction_codec.h"
#include "model/json/layout_codec.h"
#include "model/json/paint_codec.h"
#include "model/json/prop_def_codec.h"
#include "model/json/stroke_codec.h"
#include "model/json/text_codec.h"
#include "model/node_geometry.h"
#include "model/style_runs.h"
#include "model/styles.h"
#include "model/text_format.h"
#include "model/tree.h"

namespace brendosta::engine {
namespace {

namespace mj = model::json;
using json::Json;

// Below this depth camel_keys returns values as they are, underscores included, which bounds its
// recursion.
constexpr std::size_t kMaxCamelDepth = 64;
// slot_name tests the layer itself and then up to this many frames above it, 17 in total.
constexpr int kMaxSlotFrames = 16;

// A text value kept as a view: a literal's, an enumeration name's or the document's, which outlive the
// description.
struct View {
    std::string_view text;
};

// A member with a literal key; its first eight bytes, big-endian, order most keys without a compare of
// the whole text. Its value is a tree, a text (a view or its own) or, when written as text, the compact
// text of a container in the writing's own buffer (so that no tree is built for it).
struct Member {
    enum class Form : std::uint8_t { json, view, owned, written };
    Member() = default;
    Member(std::string_view k, Json v) : prefix(prefix_of(k)), key(k), value(std::move(v)) {}
    Member(std::string_view k, View v) : prefix(prefix_of(k)), key(k), form(Form::view), view(v.text) {}
    Member(std::string_view k, std::string v)
        : prefix(prefix_of(k)), key(k), form(Form::owned), owned(std::move(v)) {}
    Member(std::string_view k, std::size_t at, std::size_t size)
        : prefix(prefix_of(k)), key(k), form(Form::written), written_at(at), written_size(size) {}
    // Shorter keys are padded with zero bytes, so "x" becomes 0x78 followed by seven zeros and
    // sorts before any longer key that begins with it. The bytes are taken as unsigned, as
    // string_view compares them, so both halves of operator< agree.
    static std::uint64_t prefix_of(std::string_view k) {
        std::uint64_t p = 0;
        for (std::size_t i = 0; i < 8; ++i)
            p = p << 8 | (i < k.size() ? static_cast<unsigned char>(k[i]) : 0u);
        return p;
    }
    // The full compare is needed for keys alike in their first eight bytes, such as
    // "textDecorationColor" and "textDecorationStyle", which share "textDeco".
    bool operator<(const Member& o) const { return prefix != o.prefix ? prefix < o.prefix : key < o.key; }
    // The value as a tree; a written value has none.
    Json take_json() {
        switch (form) {
            case Form::view:
                return Json(std::string(view));
            case Form::owned:
                return Json(std::move(owned));
            case Form::written:
                // Written members arise only when a description is made as text, and TreeOut,
                // which takes the values as trees, is used with trees alone, so this case is not
                // met there.
                return nullptr;
            case Form::json:
                break;
        }
        return std::move(value);
    }
    // The value's compact text; a written one is found in `written_text`.
    void write(std::string& out, std::string_view written_text) const {
        switch (form) {
            case Form::view:
                json::append_json_string(out, view);
                return;
            case Form::owned:
                json::append_json_string(out, owned);
                return;
            case Form::written:
                // The offsets mean something only together with the buffer they were taken from:
                // the describer's own, or the waiting text of TextOut after it has moved the
                // member there.
                out.append(written_text.substr(written_at, written_size));
                return;
            case Form::json:
                break;
        }
        json::append_json_compact(out, value);
    }

    std::uint64_t prefix = 0;
    std::string_view key;
    Form form = Form::json;
    Json value;
    std::string_view view;
    std::string owned;
    // A position and a length rather than a view, because the buffer goes on growing while members
    // are added and may move its text.
    std::size_t written_at = 0;
    std::size_t written_size = 0;
};

// Members in key order through their places, the last of equal keys kept as assignment through []
// would keep it: the places are sorted rather than the members, whose moves would move their trees.
struct Ordered {
    std::span<Member> members;
    std::span<const std::uint32_t> order;
    std::size_t size() const { return order.size(); }
    Member& operator[](std::size_t i) const { return members[order[i]]; }
};

// Fills `order` (room for every member) with the places in key order; the count kept.
std::size_t key_order(std::span<const Member> members, std::uint32_t* order) {
    // Few members: an insertion sort, stable.
    std::size_t n = 0;
    for (std::uint32_t i = 0; i < members.size(); ++i, ++n) {
        std::size_t j = n;
        // Places shift only past strictly greater keys, so members with equal keys stay in the
        // order in which they were added. The step below relies on this to find the latest one.
        for (; j > 0 && members[i] < members[order[j - 1]]; --j)
            order[j] = order[j - 1];
        order[j] = i;
    }
    std::size_t kept = 0;
    for (std::size_t k = 0; k < n; ++k) {
        // Of a run of equal keys only the last place is kept. Members with the keys a, b, a sort
        // to the places 0, 2, 1; place 0 is passed over because place 2 has the same key, which
        // leaves 2, 1 and a count of 2.
        if (k + 1 < n && members[order[k + 1]].key == members[order[k]].key) continue;
        order[kept++] = order[k];
    }
    return kept;
}

// The key order of a nested object's few members, without an allocation when they are few.
class SmallOrder {
  public:
    explicit SmallOrder(std::span<Member> members) {
        std::uint32_t* at = small_.data();
        // Up to 16 members are ordered in the array inside the object; more need the vector.
        if (members.size() > small_.size()) {
            large_.resize(members.size());
            at = large_.data();
        }
        // The span points into this object's own storage, so the order is good only while the
        // object lives and stays where it is.
        ordered_ = {members, {at, key_order(members, at)}};
    }
    const Ordered& get() const { return ordered_; }

  private:
    std::array<std::uint32_t, 16> small_;
    std::vector<std::uint32_t> large_;
    Ordered ordered_;
};

// An object made from ordered members in one allocation (with room for `extra` more).
Json object_of(const Ordered& members, std::size_t extra = 0) {
    Json out(json::Json::value_t::object);
    // The members must already be in ascending order without duplicates, which key_order has seen
    // to; the extra room lets the caller add childCount or children later without another
    // allocation.
    out.get_ref<Json::object_t&>().assign_sorted_unique_from(members.size() + extra, [&](auto&& put) {
        for (std::size_t i = 0; i < members.size(); ++i)
            put(std::string(members[i].key), members[i].take_json());
    });
    return out;
}

// An object made from members with literal keys.
Json object_of(std::span<Member> members) {
    // The temporary order lives until the end of this full expression, and so through the whole
    // call that reads it.
    return object_of(SmallOrder(members).get());
}

template <std::size_t N>
Json object_of(Member (&&members)[N]) {
    return object_of(std::span<Member>(members, N));
}

// The compact text of the object `object_of` makes of the members (none of them written).
void write_object(std::string& out, std::span<Member> members) {
    const SmallOrder order(members);
    const Ordered& in_order = order.get();
    out += '{';
    for (std::size_t i = 0; i < in_order.size(); ++i) {
        if (i > 0) out += ',';
        json::append_json_string(out, in_order[i].key);
        out += ':';
        // No buffer is passed for written text, so a nested object must not hold written members:
        // their offsets would have nothing to refer to.
        in_order[i].write(out, {});
    }
    out += '}';
}

// The members of one description as they are found, sorted at the end. When the description is written
// as text, the hot containers are written at once instead of built as trees.
class Members {
  public:
    explicit Members(bool as_text) : as_text_(as_text) {}
    bool as_text() const { return as_text_; }
    template <class V>
    void add(std::string_view key, V value) {
        // The type of the value chooses the member's form: a View stays a view, a std::string is
        // owned, and other values become JSON. Text wrapped in a View must outlive the
        // description.
        items_.emplace_back(key, std::move(value));
    }
    void add_object(std::string_view key, std::span<Member> members) {
        if (!as_text_) {
            add(key, object_of(members));
            return;
        }
        // The start is noted before the text is appended, so the difference in size afterwards is
        // exactly this member's length.
        const std::size_t at = written_.size();
        write_object(written_, members);
        items_.emplace_back(key, at, written_.size() - at);
    }
    template <std::size_t N>
    void add_object(std::string_view key, Member (&&members)[N]) {
        add_object(key, std::span<Member>(members, N));
    }
    // An array whose elements `write` appends as text, or `to_value` makes as trees.
    template <class T, class W, class V>
    void add_array(std::string_view key, const std::vector<T>& items, W&& write, V&& to_value) {
        // The two callbacks must describe an element alike, since which of them runs depends only
        // on the output form. write_paint and paint_report are such a pair.
        if (!as_text_) {
            Json out = Json::array();
            out.get_ref<Json::array_t&>().reserve(items.size());
            for (const T& item : items)
                out.push_back(to_value(item));
            add(key, std::move(out));
            return;
        }
        const std::size_t at = written_.size();
        written_ += '[';
        for (std::size_t i = 0; i < items.size(); ++i) {
            if (i > 0) written_ += ',';
            write(written_, items[i]);
        }
        written_ += ']';
        items_.emplace_back(key, at, written_.size() - at);
    }
    void clear() {
        items_.clear();
        written_.clear();
    }
    // The members added since clear(), in key order; valid until the next add or clear.
    Ordered sorted() {
        // The sorted places and the span over the members both refer to vectors held here, which
        // is why adding or clearing ends their use.
        order_.resize(items_.size());
        return {items_, {order_.data(), key_order(items_, order_.data())}};
    }
    // Where the written members' text is.
    std::string_view written() const { return written_; }

  private:
    bool as_text_;
    std::vector<Member> items_;
    std::vector<std::uint32_t> order_;
    std::string written_;
};

Json rounded(double v) {
    // Two decimals are kept, so 10.126 gives 10.13. An infinite or NaN input, or one that
    // overflows when multiplied, ends as null.
    const double r = std::round(v * 100) / 100;
    if (!std::isfinite(r)) return nullptr;
    // Small negative values round to negative zero: -0.004 becomes -0.0, which compares equal to 0
    // and is replaced so that no "-0" reaches the output.
    return json::json_f64(r == 0 ? 0.0 : r);
}

// Object keys at every depth lose their underscores, the next character raised (size_jitter: sizeJitter).
Json camel_keys(const Json& v, std::size_t depth = 0) {
    if (depth > kMaxCamelDepth) return v;
    if (v.is_array()) {
        Json out = Json::array();
        for (const Json& e : v)
            out.push_back(camel_keys(e, depth + 1));
        return out;
    }
    if (!v.is_object()) return v;
    Json out = Json::object();
    for (const auto& [key, value] : v.items()) {
        std::string name;
        bool raise = false;
        for (char c : key) {
            if (c == '_') {
                raise = true;
                continue;
            }
            // Only a lower-case ASCII letter is raised, and the mark is dropped after one
            // character whatever it was: "grid_2d" becomes "grid2d". Several underscores in a row
            // act as one.
            name.push_back(raise && c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c);
            raise = false;
        }
        // If two keys become the same name, the one met later replaces the earlier.
        out[name] = camel_keys(value, depth + 1);
    }
    return out;
}

template <class T, class F>
Json array_of(const std::vector<T>& items, F&& to_value) {
    Json out = Json::array();
    out.get_ref<Json::array_t&>().reserve(items.size());
    for (const T& item : items)
        out.push_back(to_value(item));
    return out;
}

bool frame_like(const model::NodeKind& kind) {
    return model::is_kind<model::Frame>(kind) || model::is_kind<model::Component>(kind) ||
           model::is_kind<model::ComponentSet>(kind) || model::is_kind<model::Instance>(kind);
}

std::string_view kind_text(const model::NodeKind& kind) {
    // Looked up by the variant's index, so the texts must stand in the order of the alternatives
    // of NodeKind. A kind added or moved there needs the same change here.
    static constexpr std::array<std::string_view, 16> kTexts = {
        "PAGE", "FRAME",  "GROUP", "SECTION",           "RECTANGLE", "ELLIPSE",       "POLYGON",  "STAR",
        "LINE", "VECTOR", "TEXT",  "BOOLEAN_OPERATION", "COMPONENT", "COMPONENT_SET", "INSTANCE", "SLICE"};
    return kTexts[kind.index()];
}

double rotation_degrees(const geom::Affine& t) {
    // The sign is turned, so a matrix with a = 0 and b = 1 gives -90. Tiny results, negative zero
    // among them, become plain 0.
    double r = -std::atan2(t.b, t.a) * 57.29577951308232;
    if (std::abs(r) < 1e-9) r = 0;
    // Half a turn is always reported as 180: a = -1 with b = 0 first gives -180, and adding 360
    // brings it into the range above -180 up to 180.
    if (r <= -180) r += 360;
    return r;
}

Json width_profile_report(const model::WidthProfile& profile) {
    Json points = Json::array();
    points.get_ref<Json::array_t&>().reserve(profile.points.size());
    for (const model::WidthPoint& p : profile.points) {
        // An even point is written as [t, scale], a biased one as [t, one side, other side]. With
        // a scale of 2 and a bias of 0.5 the sides are 1 and 3, so their mean is still the scale.
        if (p.bias == 0) {
            points.push_back(Json::array({json::json_f64(p.t), json::json_f64(p.scale)}));
        } else {
            points.push_back(Json::array({json::json_f64(p.t), json::json_f64((1 - p.bias) * p.scale),
                                          json::json_f64((1 + p.bias) * p.scale)}));
        }
    }
    Json preset = nullptr;
    // The preset is found by comparing the profile itself; one that matches none is given as null.
    if (auto number = model::width_profile_preset_of(profile))
        preset = std::string(model::kWidthPresetIds[*number]);
    return object_of({{"points", std::move(points)}, {"preset", std::move(preset)}});
}

// The members of a solid paint's description; their count.
std::size_t solid_paint_members(const model::Paint& paint, const model::SolidPaint& solid,
                                Member (&members)[5]) {
    // The caller's array holds exactly the most there can be: two fixed members and three optional
    // ones. Another member here needs a larger array in both callers. Order does not matter, as
    // the members are sorted later.
    members[0] = {"color", model::color_to_hex(solid.color)};
    members[1] = {"type", View{"solid"}};
    std::size_t n = 2;
    if (paint.opacity < 1) members[n++] = {"opacity", json::json_f32(paint.opacity)};
    if (paint.blend != model::BlendMode::normal) members[n++] = {"blend", View{blend_mode_name(paint.blend)}};
    if (!paint.visible) members[n++] = {"visible", false};
    return n;
}

void write_paint(std::string& out, const model::Paint& paint) {
    // Solid paints take the short way through a few members on the stack, while other kinds are
    // first built as a tree. The choice must match the one in paint_report, or text and tree would
    // differ.
    const auto* solid = model::paint_if<model::SolidPaint>(&paint.kind);
    if (solid == nullptr) {
        json::append_json_compact(out, mj::paint_to_value(paint));
        return;
    }
    Member members[5];
    write_object(out, std::span<Member>(members, solid_paint_members(paint, *solid, members)));
}

void stroke_keys(Members& out, const model::Node& node) {
    // Without a stroke paint none of the stroke keys is written, even if a weight or dashes are
    // set.
    if (node.strokes.empty()) return;
    const model::StrokeProps& s = *node.stroke;
    out.add_array("strokes", node.strokes, write_paint, paint_report);
    out.add("strokeWeight", json::json_f64(s.weight));
    out.add("strokeAlign", View{base::name_of(s.align)});
    if (s.sides) {
        out.add("strokeSides", Json::array({json::json_f64((*s.sides)[0]), json::json_f64((*s.sides)[1]),
                                            json::json_f64((*s.sides)[2]), json::json_f64((*s.sides)[3])}));
    }
    if (!s.dashes.empty()) out.add("dashes", array_of(s.dashes, json::json_f64));
    // A miter join is the unstated default, and its angle is reported only when the limit differs
    // from 4.
    if (s.join != model::StrokeJoin::miter) {
        out.add("strokeJoin", View{base::name_of(s.join)});
    } else if (s.miter_limit != 4) {
        // The limit is held between 1 and 100, which keeps 1 / limit within the domain of asin,
        // and NaN counts as 1. A limit of 2 gives 2 * asin(0.5), an angle of 60 degrees; a limit
        // of 1 gives 180.
        const double limit = std::clamp(std::isnan(s.miter_limit) ? 1.0 : s.miter_limit, 1.0, 100.0);
        out.add("miterAngle", rounded(2 * std::asin(1 / limit) * 180 / 3.14159265358979323846));
    }
    if (s.width_profile && !s.width_profile->points.empty())
        out.add("widthProfile", width_profile_report(*s.width_profile));
    if (s.brush) out.add("brush", camel_keys(mj::brush_to_value(*s.brush)));
}

void corner_keys(Members& out, const model::Node& node) {
    const auto& r = node.corners.radii;
    // With no radius above zero the function ends here, so smoothing goes unreported as well.
    if (!std::any_of(r.begin(), r.end(), [](double v) { return v > 0; })) return;
    // Four equal radii become one number; otherwise the member is an array of four in the order in
    // which they are stored.
    if (r[0] == r[1] && r[1] == r[2] && r[2] == r[3]) {
        out.add("cornerRadius", json::json_f64(r[0]));
    } else {
        out.add("cornerRadius", array_of(std::vector<double>(r.begin(), r.end()), json::json_f64));
    }
    if (node.corners.smoothing > 0) out.add("cornerSmoothing", json::json_f64(node.corners.smoothing));
}

// Where a layer stands: its parent and the layers above that, nearest last, as the description's walk
// met them. Only when every one of them names the next as its parent (a sound tree) do the chain's
// layers stand for the look-ups of an upward walk; otherwise the walks look the layers up.
struct Place {
    const model::Node* parent = nullptr;
    std::span<const model::Node* const> above;  // ends with the parent
    bool chained = false;
};

// The cells a grid frame gives its children, kept for the frame's next child.
struct GridCache {
    model::NodeId frame = 0;
    std::optional<layout::GridLayout> grid;
    // Tells a frame that was computed and gave no grid from one not computed yet, so an empty
    // result is remembered too.
    bool held = false;
    const std::optional<layout::GridLayout>& of(const model::Document& doc, model::NodeId id) {
        // Only one frame is held. When the walk goes down into a nested grid and comes back, the
        // outer frame's cells are computed again for its next child.
        if (!held || frame != id) {
            grid = layout::compute_grid_layout(doc, id);
            frame = id;
            held = true;
        }
        return grid;
    }
};

void layout_keys(Members& out, const model::Document& doc, const model::Node& node, const model::Node* parent,
                 GridCache& grids) {
    const model::ChildLayout& child = *node.child_layout;
    const bool parent_layout = parent != nullptr && parent->layout.has_value();
    if (node.layout) out.add("layout", camel_keys(mj::auto_layout_to_value(*node.layout)));
    // Sizing is told where it has an effect on the layer: it lays out its own children, its parent
    // lays it out, or it is a text.
    if (node.layout || parent_layout || model::is_kind<model::Text>(node.kind)) {
        out.add("sizing", object_of({{"horizontal", mj::sizing_to_value(child.sizing_h)},
                                     {"vertical", mj::sizing_to_value(child.sizing_v)}}));
    }
    if (child.absolute) out.add("absolute", true);
    if (child.min_w) out.add("minWidth", json::json_f64(*child.min_w));
    if (child.max_w) out.add("maxWidth", json::json_f64(*child.max_w));
    if (child.min_h) out.add("minHeight", json::json_f64(*child.min_h));
    if (child.max_h) out.add("maxHeight", json::json_f64(*child.max_h));
    if (parent_layout && parent->layout->mode == model::LayoutMode::grid) {
        if (const auto& grid = grids.of(doc, parent->id)) {
            for (const layout::GridPlacement& p : grid->placements) {
                // The placements cover all the frame's children, so this layer's is searched by
                // id; a layer without one gets no gridCell.
                if (p.node != node.id) continue;
                auto align = [](const std::optional<model::CellAlign>& a) -> Json {
                    return a ? mj::cell_align_to_value(*a) : Json(nullptr);
                };
                // The column and row are the computed cell, even for a layer that was placed
                // automatically; anchored tells whether the layer itself fixes at least one of
                // them. A span of 0 is reported as 1.
                out.add("gridCell",
                        object_of({{"column", json::json_uint(p.column)},
                                   {"row", json::json_uint(p.row)},
                                   {"columnSpan", json::json_uint(std::max<std::size_t>(p.column_span, 1))},
                                   {"rowSpan", json::json_uint(std::max<std::size_t>(p.row_span, 1))},
                                   {"anchored", child.grid_column.has_value() || child.grid_row.has_value()},
                                   {"alignH", align(child.grid_align_h)},
                                   {"alignV", align(child.grid_align_v)}}));
                break;
            }
        }
    }
    // Constraints are given when the parent is frame-like and does not position the layer itself,
    // either for want of a layout or because the layer is absolute in it.
    if (parent != nullptr && frame_like(parent->kind) && (!parent_layout || child.absolute))
        out.add_object("constraints", {{"horizontal", mj::h_constraint_to_value(node.constraints.horizontal)},
                                       {"vertical", mj::v_constraint_to_value(node.constraints.vertical)}});
}

std::optional<std::string> slot_name(const model::Document& doc, const model::Node& node,
                                     const Place& place) {
    if (!model::is_kind<model::Frame>(node.kind)) return std::nullopt;
    const model::Node* at = &node;
    std::size_t up = place.above.size();
    // The search climbs through plain frames only and takes the nearest slot. Any other kind of
    // parent ends it, and the level limit ends it in a tree whose parent links run in a circle.
    for (int level = 0; at != nullptr && level <= kMaxSlotFrames; ++level) {
        if (auto slot = slot_property_of(doc, at->id)) return slot->first;
        if (!at->parent) break;
        // Over a sound chain the next layer up is read from the walk's list; when that list is
        // used up, or was not sound, the document is asked.
        at = place.chained && up > 0 ? place.above[--up] : doc.nodes.find(*at->parent);
        if (at == nullptr || !model::is_kind<model::Frame>(at->kind)) break;
    }
    return std::nullopt;
}

void dev_and_wiring_keys(Members& out, const model::Document& doc, const model::Node& node,
                         const Place& place) {
    if (frame_like(node.kind)) out.add("clip", node.clip);
    if (node.dev_status != model::DevStatus::none) out.add("devStatus", View{base::name_of(node.dev_status)});
    if (node.dev_changed) out.add("devChanged", true);
    if (!node.dev_note().empty()) out.add("devNote", node.dev_note());
    if (const auto* section = std::get_if<model::Section>(&node.kind))
        out.add("sectionContentsHidden", section->contents_hidden);
    if (node.is_mask) {
        out.add("isMask", true);
        out.add("maskType", View{base::name_of(node.mask_type)});
    }
    if (!node.grids().empty()) out.add("grids", camel_keys(array_of(node.grids(), mj::layout_grid_to_value)));
    if (!node.exports().empty()) out.add("exports", array_of(node.exports(), mj::export_setting_to_value));
    if (!node.annotations().empty())
        out.add("annotations", array_of(node.annotations(), mj::annotation_to_value));
    if (!node.code_links().empty())
        out.add("codeLinks", camel_keys(array_of(node.code_links(), mj::code_link_to_value)));
    // Only a layer's own links and an instance's main's can be listed.
    if (!node.dev_resources().empty() || model::is_kind<model::Instance>(node.kind)) {
        // An instance passes the test above without links of its own, so the result may still be
        // empty and is then left out.
        if (Json links = dev_resources_json(doc, node.id); !links.empty())
            out.add("devResources", std::move(links));
    }
    if (!node.interactions.empty()) out.add("interactions", mj::interaction_list_to_value(node.interactions));
    // As soon as one style is set all five keys are written, with null for those that are not.
    if (const model::StyleRefs& refs = *node.styles; !model::style_refs_is_empty(refs)) {
        auto ref = [](const std::optional<std::string>& id) { return id ? Json(*id) : Json(nullptr); };
        out.add("styles", object_of({{"fill", ref(refs.fill)},
                                     {"stroke", ref(refs.stroke)},
                                     {"effect", ref(refs.effect)},
                                     {"grid", ref(refs.grid)},
                                     {"text", ref(refs.text)}}));
    }
    if (!node.bound->empty()) {
        Json bound = Json::object();
        for (const auto& [key, variable] : *node.bound)
            bound[key] = variable;
        out.add("boundVariables", std::move(bound));
    }
    if (!node.overrides->empty()) {
        Json overrides = Json::array();
        for (const std::string& key : *node.overrides)
            overrides.push_back(key);
        out.add("overrides", std::move(overrides));
    }
    if (auto slot = slot_name(doc, node, place)) out.add("slot", std::move(*slot));
    // A layer may carry an operation without standing in a boolean group; it is reported only as
    // an operand of one.
    if (node.bool_op && place.parent != nullptr && model::is_kind<model::BooleanOp>(place.parent->kind))
        out.add("operandOperation", View{base::name_of(*node.bool_op)});
}

void text_keys(Members& out, const model::TextData& text) {
    const model::TextStyle& style = text.style;
    out.add("characters", text.characters);
    out.add("fontFamily", style.font_family);
    out.add("fontStyle", style.font_style);
    out.add("fontSize", json::json_f64(style.font_size));
    if (!style.variations.empty()) {
        Json axes = Json::object();
        for (const auto& [tag, value] : style.variations)
            axes[tag] = json::json_f64(value);
        out.add("fontVariations", std::move(axes));
    }
    // Line height and letter spacing are given as formatted text rather than numbers, because the
    // formatted text carries their unit.
    out.add("lineHeight", model::format_line_height(style.line_height));
    out.add("letterSpacing", model::format_letter_spacing(style.letter_spacing));
    out.add("textAlign", View{base::name_of(text.align_h)});
    out.add("textAutoResize", View{base::name_of(text.auto_resize)});
    if (text.path) out.add("textPath", mj::text_path_to_value(*text.path));
    if (style.decoration != model::TextDecoration::none)
        out.add("textDecoration", View{base::name_of(style.decoration)});
    if (style.decoration_look) {
        const model::DecorationLook& look = *style.decoration_look;
        out.add("textDecorationStyle", View{base::name_of(look.style)});
        out.add("textDecorationThickness", model::format_line_height(look.thickness));
        out.add("textDecorationOffset", model::format_line_height(look.offset));
        out.add("textDecorationSkipInk", look.skip_ink);
        // A decoration without a colour of its own reads "auto"; a set one is written as a hash
        // and six hex digits, without alpha.
        std::string color = "auto";
        if (look.color) color = fmt::format("#{}", model::color_to_hex6(*look.color));
        out.add("textDecorationColor", std::move(color));
    }
    if (!text.paragraphs.empty()) {
        Json types = Json::array();
        Json indents = Json::array();
        Json offsets = Json::array();
        // The three arrays run in parallel, one element per paragraph. Offsets are gathered for
        // every paragraph so that positions match, but the array is written only if at least one
        // differs from 0.
        bool any_offset = false;
        for (const model::ParaList& p : text.paragraphs) {
            types.push_back(std::string(base::name_of(p.list)));
            indents.push_back(json::json_uint(p.indent));
            offsets.push_back(json::json_uint(p.start_offset));
            any_offset = any_offset || p.start_offset != 0;
        }
        out.add("lineTypes", std::move(types));
        out.add("lineIndentations", std::move(indents));
        if (any_offset) out.add("listStartOffsets", std::move(offsets));
    } else if (text.list != model::ListStyle::none) {
        // The text's single list style counts only while there are no per-paragraph entries; the
        // two forms never appear together.
        out.add("listStyle", View{base::name_of(text.list)});
    }
    if (text.list_spacing != 0) out.add("listSpacing", json::json_f64(text.list_spacing));
    if (text.hanging_punctuation) out.add("hangingPunctuation", true);
    if (text.hanging_list) out.add("hangingList", true);
    if (text.leading_trim != model::LeadingTrim::none)
        out.add("leadingTrim", View{base::name_of(text.leading_trim)});
    if (!text.runs.empty()) out.add("styledRuns", array_of(text.runs, mj::style_run_to_value));
    Json ranges = Json::array();
    for (const model::TextSpan& span : model::text_style_spans(text)) {
        // Spans without a named style and empty spans are skipped, so the ranges may leave gaps.
        // Each range is [start, end, style id].
        if (span.style != nullptr && span.style->style_id && span.end > span.start)
            ranges.push_back(
                Json::array({json::json_uint(span.start), json::json_uint(span.end), *span.style->style_id}));
    }
    if (!ranges.empty()) out.add("textStyleRanges", std::move(ranges));
}

void kind_keys(Members& out, const model::Document& doc, const model::Node& node) {
    if (const auto* page = std::get_if<model::Page>(&node.kind)) {
        out.add("background", model::color_to_hex(page->background));
        if (!page->flows.empty()) out.add("flows", mj::flow_list_to_value(page->flows));
    } else if (const auto* e = std::get_if<model::Ellipse>(&node.kind)) {
        // A full turn with no hole is a plain ellipse and gets no arc. A sweep of half pi is
        // reported as 90 degrees, and inner stays a ratio.
        if (std::abs(e->sweep) < 6.283185306179586 || e->inner > 0) {
            out.add("arc", object_of({{"start", json::json_f64(e->start * 180 / 3.14159265358979323846)},
                                      {"sweep", json::json_f64(e->sweep * 180 / 3.14159265358979323846)},
                                      {"inner", json::json_f64(e->inner)}}));
        }
    } else if (const auto* polygon = std::get_if<model::Polygon>(&node.kind)) {
        out.add("pointCount", json::json_uint(polygon->count));
    } else if (const auto* star = std::get_if<model::Star>(&node.kind)) {
        out.add("pointCount", json::json_uint(star->count));
        out.add("innerRadius", json::json_f64(star->inner_ratio));
    } else if (const auto* vector = std::get_if<model::Vector>(&node.kind)) {
        out.add("vertices", json::json_uint(vector->network.vertices.size()));
        out.add("segments", json::json_uint(vector->network.segments.size()));
    } else if (const auto* text = std::get_if<model::Text>(&node.kind)) {
        text_keys(out, **text);
    } else if (const auto* boolean = std::get_if<model::BooleanOp>(&node.kind)) {
        out.add("booleanOperation", View{base::name_of(boolean->op)});
    } else if (const auto* component = std::get_if<model::Component>(&node.kind)) {
        if (!component->description.empty()) out.add("description", component->description);
        if (!component->props.empty())
            out.add("componentPropertyDefinitions", mj::prop_defs_to_value(component->props));
    } else if (const auto* instance = std::get_if<model::Instance>(&node.kind)) {
        out.add("mainComponent", json::json_uint(instance->component));
        // The main component may be gone from the document; its id is reported all the same, with
        // a null name.
        const model::Node* main = doc.nodes.find(instance->component);
        out.add("mainComponentName", main != nullptr ? Json(main->name) : Json(nullptr));
        if (!instance->props.empty()) {
            Json values = Json::object();
            for (const auto& [name, value] : instance->props)
                values[name] = value.get();
            out.add("componentProperties", std::move(values));
        }
    }
}

// The upward walks of the model's geometry, over the chain where it holds.
geom::Affine in_container(const model::Document& doc, const model::Node& node, const Place& place) {
    // An unsound chain leaves the work to the model's own walk. The loop below has to give the
    // same answer as that function, or equal layers would report different positions depending on
    // how they were reached.
    if (!place.chained) return model::transform_in_container(doc, node.id);
    geom::Affine result = node.transform;
    const model::Node* n = &node;
    std::size_t up = place.above.size();
    for (std::size_t steps = 0; steps < model::kMaxUpSteps && n->parent && up > 0; ++steps) {
        const model::Node* p = place.above[--up];
        // Groups do not count as containers, so their transforms are folded in until another kind
        // of parent stops the climb: a layer at x 5 in a group at x 10 inside a frame reports x
        // 15.
        if (!model::is_group_like(p->kind)) break;
        result = p->transform * result;
        n = p;
    }
    return result;
}

geom::Affine to_page(const model::Document& doc, const model::Node& node, const Place& place) {
    if (!place.chained) return model::node_transform_to_page(doc, node.id);
    geom::Affine result;
    std::size_t budget = model::kMaxAncestors;
    const model::Node* n = &node;
    std::size_t up = place.above.size();
    while (n != nullptr) {
        // The page ends the climb before its own transform is applied, so the result is in page
        // coordinates.
        if (model::is_kind<model::Page>(n->kind)) break;
        result = n->transform * result;
        // The budget bounds the climb by the same kind of limit that describe_tree puts on the
        // list of layers above its root.
        if (--budget == 0) break;
        // A layer whose parent lies beyond the collected chain is treated as the top.
        n = n->parent && up > 0 ? place.above[--up] : nullptr;
    }
    return result;
}

void layer_keys(Members& out, const model::Document& doc, const model::Node& node, const Place& place,
                GridCache& grids) {
    const geom::Affine local = in_container(doc, node, place);
    out.add("x", rounded(local.e));
    out.add("y", rounded(local.f));
    out.add("width", rounded(node.width));
    out.add("height", rounded(node.height));
    // Rotation comes from the layer's own transform, whereas x and y come from the one folded over
    // its groups. An unrotated layer has no key.
    if (const double r = rotation_degrees(node.transform); std::abs(r) > 1e-6)
        out.add("rotation", rounded(r));
    // The box encloses the transformed rectangle with its sides along the page axes: a 100 by 50
    // layer turned by 90 degrees has bounds of 50 by 100, while width and height above remain 100
    // and 50.
    const geom::Rect box =
        geom::transform_rect_bounds(geom::Rect{0, 0, node.width, node.height}, to_page(doc, node, place));
    out.add_object("absoluteBounds", {{"x", rounded(box.x0)},
                                      {"y", rounded(box.y0)},
                                      {"width", rounded(box.x1 - box.x0)},
                                      {"height", rounded(box.y1 - box.y0)}});
    if (!node.visible) out.add("visible", false);
    if (node.locked) out.add("locked", true);
    if (node.opacity < 1) out.add("opacity", json::json_f32(node.opacity));
    // Pass-through and normal blending both count as the default and are left out.
    if (node.blend != model::BlendMode::passThrough && node.blend != model::BlendMode::normal)
        out.add("blend", View{blend_mode_name(node.blend)});
    // Fills are handed over with both callbacks, since paints are among the containers that are
    // written straight to text when no tree is wanted.
    if (!node.fills.empty()) out.add_array("fills", node.fills, write_paint, paint_report);
    stroke_keys(out, node);
    if (!node.effects.empty()) out.add("effects", camel_keys(array_of(node.effects, mj::effect_to_value)));
    corner_keys(out, node);
    layout_keys(out, doc, node, place.parent, grids);
    dev_and_wiring_keys(out, doc, node, place);
}

}  // namespace

json::Json paint_report(const model::Paint& paint) {
    const auto* solid = model::paint_if<model::SolidPaint>(&paint.kind);
    if (solid == nullptr) return mj::paint_to_value(paint);
    Member members[5];
    // Going through object_of gives the members in key order, the order in which write_object puts
    // them in write_paint.
    return object_of(std::span<Member>(members, solid_paint_members(paint, *solid, members)));
}

namespace {

// Describes layers one after another, keeping what their walk has found out.
class Describer {
  public:
    Describer(const model::Document& doc, bool as_text) : doc_(doc), members_(as_text) {}

    // The layer's own keys, without its children, in key order; valid until the next call.
    Ordered own(const model::Node& node, const Place& place) {
        // Emptying the shared member list ends the use of whatever the previous call returned.
        members_.clear();
        members_.add("id", json::json_uint(node.id));
        members_.add("name", View{node.name});
        members_.add("type", View{kind_text(node.kind)});
        // A page has no place or size of its own, so it skips the geometry, paint and layout keys
        // and gets its name, plug-in data and kind keys.
        if (!model::is_kind<model::Page>(node.kind)) layer_keys(members_, doc_, node, place, grids_);
        if (!node.plugin_data->empty()) {
            Json data = Json::object();
            for (const auto& [key, value] : *node.plugin_data)
                data[key] = value;
            members_.add("pluginData", std::move(data));
        }
        kind_keys(members_, doc_, node);
        return members_.sorted();
    }
    // Where the text of the last layer's written members is.
    std::string_view written() const { return members_.written(); }

  private:
    const model::Document& doc_;
    Members members_;
    // Kept across calls so that the children of one grid frame share its computed cells.
    GridCache grids_;
};

// What a description says of a layer's children.
enum class Below : std::uint8_t { nothing, count, described };

// Builds the value tree of the descriptions as the walk gives them.
class TreeOut {
  public:
    static constexpr bool kAsText = false;
    void missing() { put(nullptr); }
    void open(const Ordered& own, std::string_view, const model::Node& node, Below below) {
        // Room for one more member is set aside when childCount or children will follow, so adding
        // it needs no new allocation.
        Json out = object_of(own, below == Below::nothing ? 0 : 1);
        if (below == Below::count)
            out.get_ref<Json::object_t&>().try_emplace("childCount", json::json_uint(node.children.size()));
        if (below != Below::described) {
            put(std::move(out));
            return;
        }
        Json children(Json::value_t::array);
        children.get_ref<Json::array_t&>().reserve(node.children.size());
        // The unfinished object waits on the stack, and later layers are appended to its children
        // until close() is called for it.
        open_.push_back({std::move(out), std::move(children)});
    }
    void close() {
        Open done = std::move(open_.back());
        // The layer has to leave the stack before put(), which adds to whatever is then on top:
        // its parent, or the root when nothing is left.
        open_.pop_back();
        done.out.get_ref<Json::object_t&>().try_emplace("children", std::move(done.children));
        put(std::move(done.out));
    }
    Json take() { return std::move(root_); }

  private:
    struct Open {
        Json out;
        Json children;
    };
    void put(Json v) {
        if (open_.empty())
            root_ = std::move(v);
        else
            open_.back().children.push_back(std::move(v));
    }
    std::vector<Open> open_;
    Json root_;
};

// Writes the descriptions as compact text as the walk gives them, the text TreeOut's tree prints as: a
// described layer's members after "children" wait for its children to be written.
class TextOut {
  public:
    static constexpr bool kAsText = true;
    explicit TextOut(std::string& out) : out_(out) {}
    void missing() {
        element();
        out_ += "null";
    }
    void open(const Ordered& own, std::string_view written, const model::Node& node, Below below) {
        element();
        out_ += '{';
        first_member_ = true;
        // Nothing in a layer's own keys uses these two names, so the extra key can be set between
        // the sorted members without a clash.
        const std::string_view below_key = below == Below::count ? "childCount" : "children";
        std::size_t i = 0;
        if (below != Below::nothing) {
            // Members that sort before the extra key are written first: for "children" that
            // includes "absoluteBounds" and "blend", whereas "clip" and "fills" come after it and
            // must wait.
            for (; i < own.size() && own[i].key < below_key; ++i)
                member(own[i], written);
        }
        if (below == Below::count) {
            key("childCount");
            json::append_json_compact(out_, json::json_uint(node.children.size()));
        }
        if (below == Below::described) {
            key("children");
            out_ += '[';
            // The two sizes mark where this layer's share of the waiting lists begins, before
            // anything of it is added.
            open_.push_back({waiting_.size(), waiting_text_.size()});
            // Their written text is kept with them: the next layer's members take the describer's place.
            for (; i < own.size(); ++i) {
                Member& m = own[i];
                if (m.form == Member::Form::written) {
                    const std::size_t at = waiting_text_.size();
                    waiting_text_.append(written.substr(m.written_at, m.written_size));
                    // The offset is moved over to the new buffer; left alone it would point into
                    // the describer's text, which the next layer overwrites.
                    m.written_at = at;
                }
                waiting_.push_back(std::move(m));
            }
            // The array of children has just been opened, so its first element takes no comma.
            first_element_ = true;
            return;
        }
        for (; i < own.size(); ++i)
            member(own[i], written);
        out_ += '}';
    }
    void close() {
        out_ += ']';
        // The object already holds at least the children key, so a waiting member needs a comma
        // before it, whatever deeper layers left in this flag.
        first_member_ = false;
        const Open open = open_.back();
        open_.pop_back();
        for (std::size_t j = open.members; j < waiting_.size(); ++j)
            member(waiting_[j], waiting_text_);
        // Cutting both lists back to the marks leaves exactly the waiting members of the layers
        // still open further out.
        waiting_.erase(waiting_.begin() + static_cast<std::ptrdiff_t>(open.members), waiting_.end());
        waiting_text_.resize(open.text);
        out_ += '}';
        // This layer now stands in the enclosing array, so a sibling after it needs a comma.
        first_element_ = false;
    }

  private:
    void element() {
        if (!first_element_) out_ += ',';
        first_element_ = false;
    }
    void key(std::string_view k) {
        if (!first_member_) out_ += ',';
        first_member_ = false;
        json::append_json_string(out_, k);
        out_ += ':';
    }
    void member(const Member& m, std::string_view written) {
        key(m.key);
        m.write(out_, written);
    }
    // Where an open layer's waiting members, and their written text, begin.
    struct Open {
        std::size_t members;
        std::size_t text;
    };

    std::string& out_;
    // Works as a stack: the members of outer layers lie first and those of the innermost open
    // layer last, so closing a layer touches only the end.
    std::vector<Member> waiting_;
    std::string waiting_text_;
    std::vector<Open> open_;
    bool first_element_ = true;  // nothing written yet in the array being filled (or at the top)
    bool first_member_ = true;   // nothing written yet in the object being filled
};

// A layer whose children are described in turn.
struct Walking {
    const model::Node* node = nullptr;
    // The levels still to be described below this layer. It is at least 1 here, as layers at depth
    // 0 are not put on the walk's stack.
    std::uint32_t depth = 0;
    std::size_t next = 0;
    bool chained = false;  // the chain above it, and it, name their parents in turn
};

Below below_of(const model::Node& node, std::uint32_t depth) {
    // A layer without children gets neither childCount nor children, at any depth.
    if (node.children.empty()) return Below::nothing;
    return depth == 0 ? Below::count : Below::described;
}

// The walk of the description, handing each layer to `out` in the order of the text.
template <class Out>
void describe_tree(const model::Document& doc, model::NodeId id, std::uint32_t depth, Out& out) {
    const model::Node* node = doc.nodes.find(id);
    if (node == nullptr) {
        out.missing();
        return;
    }
    // Trees run deeper than any client reads; the walk keeps its own stack, so no depth can exhaust ours.
    depth = std::min(depth, kMaxNodeReportDepth);
    // The layers above the root as its parent links give them, up to its page: the chain of every
    // layer below it goes on from there.
    std::vector<const model::Node*> above;
    // The climb stops at the page, at a missing parent or at the limit, which also ends it when
    // parent links form a circle.
    for (const model::Node* at = node; at->parent && above.size() < model::kMaxAncestors;) {
        at = doc.nodes.find(*at->parent);
        if (at == nullptr) break;
        above.push_back(at);
        if (model::is_kind<model::Page>(at->kind)) break;
    }
    // The climb found the nearest layer first, but Place expects the list to end with the parent.
    std::reverse(above.begin(), above.end());
    Describer describe(doc, Out::kAsText);
    // The list was made by following parent links, so it counts as chained from the start.
    const Place root_place{above.empty() ? nullptr : above.back(), above, true};
    Ordered own = describe.own(*node, root_place);
    // The members must be handed over at once: the next call of own() reuses their storage.
    out.open(own, describe.written(), *node, below_of(*node, depth));
    if (below_of(*node, depth) != Below::described) return;
    std::vector<Walking> stack{{node, depth, 0, true}};
    // From here the list of layers above and the stack grow and shrink together, so its last
    // element is always the layer whose children are being visited.
    above.push_back(node);
    while (!stack.empty()) {
        Walking& top = stack.back();
        if (top.next == top.node->children.size()) {
            out.close();
            stack.pop_back();
            above.pop_back();
            continue;
        }
        // The position is advanced before anything is pushed, because a push may move the stack
        // and with it the entry that `top` refers to.
        const model::Node* child = doc.nodes.find(top.node->children[top.next++]);
        // A child id without a layer becomes null in the array, so the positions still match the
        // parent's list of children.
        if (child == nullptr) {
            out.missing();
            continue;
        }
        // The chain holds only while each child names the layer that lists it. Once one link
        // disagrees, everything below it counts as unchained and falls back to look-ups in the
        // document.
        const bool chained = top.chained && child->parent == top.node->id;
        // An unchained child is described by the parent it names itself, not by the layer under
        // which it was found.
        const model::Node* parent =
            chained ? top.node : (child->parent ? doc.nodes.find(*child->parent) : nullptr);
        // The subtraction cannot wrap around, since a layer on the stack has a depth of at least
        // 1.
        const Below below = below_of(*child, top.depth - 1);
        // The view of the layers above is taken anew for each child, as adding to the vector may
        // move its storage.
        own = describe.own(*child, {parent, above, chained});
        out.open(own, describe.written(), *child, below);
        if (below != Below::described) continue;
        stack.push_back({child, top.depth - 1, 0, chained});  // `top` is not used after this
        above.push_back(child);
    }
}

}  // namespace

json::Json node_report(const model::Document& doc, model::NodeId id, std::uint32_t depth) {
    TreeOut out;
    describe_tree(doc, id, depth, out);
    return out.take();
}

void append_node_report_text(std::string& out, const model::Document& doc, model::NodeId id,
                             std::uint32_t depth) {
    // The text is appended to what `out` already holds, and nothing is put before it, so a caller
    // that places it in a larger document writes its own separators.
    TextOut text(out);
    describe_tree(doc, id, depth, text);
}

}  // namespace brendosta::engine
