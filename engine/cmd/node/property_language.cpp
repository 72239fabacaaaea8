/*
 * Turns JSON property values into model values and carries out the layer edits that need more than
 * a plain assignment. The readers leave the document alone: a bad value comes back as an empty
 * optional, or as an invalid-parameters error where the reader is given the command's name.
 * Numbers inside sides, features and variations all pass through number_value, and enumerations
 * through normalize_enum_text. The operations that take an id look the layer up, check it, and
 * only then fetch it for writing. Replacing paints or dropping auto layout also clears the
 * variable bindings that no longer fit.
 */
#include "engine/cmd/node/property_language.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include <fmt/format.h>

#include "base/unicode.h"
#include "engine/catalogue.h"
#include "engine/dev/compare_report.h"
#include "engine/params/list_params.h"
#include "engine/params/params.h"
#include "engine/values/binding_pruning.h"
#include "json/print.h"
#include "layout/resize.h"
#include "layout/scale_geometry.h"
#include "model/node_geometry.h"
#include "model/tree.h"

namespace brendosta::engine {

// Lower stages take effect first, whatever the order in the object: {"x": 10, "rotation": 30, "w":
// 200} is applied as w, rotation, x. A position written after the size and the turn is the one
// that stands.
std::uint8_t property_apply_stage(std::string_view key) {
    if (key == "w" || key == "h" || key == "width" || key == "height") return 0;
    if (key == "rotation") return 2;
    if (key == "x" || key == "y") return 3;
    if (key == "boundVariables") return 4;
    return 1;
}

// The entry is looked up once, on the first call, and is dereferenced unchecked, so the catalogue
// must contain node.set. The view does not own its text, which therefore has to live as long as
// the program uses it.
std::string_view known_properties_text() {
    // The catalogue's parameter text of node.set is the list the unknown-key message ends with.
    static const std::string_view text = catalogue_entry("node.set")->params;
    return text;
}

// node_set uses this to choose the layers that skip layout keys, and auto_layout_for_key to refuse
// them, so both follow the same list of kinds.
bool can_have_auto_layout(const model::Node& node) {
    return model::is_kind<model::Frame>(node.kind) || model::is_kind<model::Component>(node.kind) ||
           model::is_kind<model::ComponentSet>(node.kind) || model::is_kind<model::Instance>(node.kind);
}

namespace {

bool is_separator(char32_t c) {
    return c == U' ' || c == U'-' || c == U'_';
}

// Case mapping works on text and may give more than one character. Such a character is kept as it
// is, so one character always stays one character.
char32_t simple_lower(char32_t c) {
    std::string s;
    base::append_utf8(s, c);
    std::u32string out = base::decode_utf8(base::to_lower(s));
    return out.size() == 1 ? out[0] : c;
}

// Where the mapping turns a sharp s into "SS", the result has two characters and the sharp s is
// returned unchanged.
char32_t simple_upper(char32_t c) {
    std::string s;
    base::append_utf8(s, c);
    std::u32string out = base::decode_utf8(base::to_upper(s));
    return out.size() == 1 ? out[0] : c;
}

// Beyond ASCII, a letter is lower case when it has a different upper form and is its own lower
// form. An accented e passes; a character without case, such as a Chinese one, fails the first
// test.
bool is_lower_letter(char32_t c) {
    if (c >= U'a' && c <= U'z') return true;
    if (c < 0x80) return false;
    return simple_upper(c) != c && simple_lower(c) == c;
}

std::string ascii_lower(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

}  // namespace

// "SPACE_BETWEEN" has no lower-case letter: S is lowered as the first character, the rest of the
// word is lowered too, the underscore raises B, and the result is "spaceBetween". "SpaceBetween"
// has lower-case letters, so only its first character changes and the inner B survives.
// "space-between" ends up the same.
std::optional<std::string> normalize_enum_text(const json::Json& v) {
    if (!v.is_string()) return std::nullopt;
    const auto& raw = v.get_ref<const std::string&>();
    std::u32string all = base::decode_utf8(raw);
    const bool has_lower = std::any_of(all.begin(), all.end(), is_lower_letter);
    std::u32string chars = base::decode_utf8(base::trim_white_space(raw));
    std::u32string out;
    out.reserve(chars.size());
    bool raise = false;
    for (std::size_t i = 0; i < chars.size(); ++i) {
        char32_t c = chars[i];
        if (is_separator(c)) {
            // A run of separators raises the next character just once, and a separator at the end
            // leaves no trace.
            raise = true;
            continue;
        }
        if (i == 0)
            c = simple_lower(c);
        else if (raise)
            c = simple_upper(c);
        else if (!has_lower)
            c = simple_lower(c);
        raise = false;
        out.push_back(c);
    }
    return base::encode_utf8(out);
}

std::optional<double> number_value(const json::Json& v) {
    // Booleans are turned away before value_as_number sees them, so a flag can never pass as 0 or
    // 1.
    if (v.is_boolean()) return std::nullopt;
    return value_as_number(v);
}

std::optional<std::string> value_text(const json::Json& v) {
    if (v.is_string()) return v.get<std::string>();
    if (v.is_number()) return json::json_to_compact_text(v);
    return std::nullopt;
}

// Works on bytes, which is sound in UTF-8: E2 only ever starts a character, so the three-byte test
// cannot match in the middle of another one.
std::string normalize_line_breaks(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\r') {
            out.push_back('\n');
            // Steps over the LF of a CR LF pair, so that "a\r\nb" gives one line break and not
            // two.
            if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
            continue;
        }
        // U+2028 and U+2029 are E2 80 A8 and E2 80 A9.
        if (c == '\xE2' && i + 2 < text.size() && text[i + 1] == '\x80' &&
            (text[i + 2] == '\xA8' || text[i + 2] == '\xA9')) {
            out.push_back('\n');
            // Skips the two remaining bytes of the separator; the loop's own step passes the
            // first.
            i += 2;
            continue;
        }
        out.push_back(c);
    }
    return out;
}

// Two numbers alternate: [8, 16] gives 8, 16, 8, 16. Entries that are no numbers are dropped
// before counting, so [8, null, 16] reads the same. Three numbers, none, or more than four make
// the value invalid.
std::optional<std::array<double, 4>> four_sides_value(const json::Json& v) {
    if (v.is_array()) {
        std::vector<double> kept;
        for (const auto& e : v) {
            if (auto n = number_value(e)) {
                kept.push_back(*n);
                // A fifth number already settles the answer, so a long array is not read to its
                // end.
                if (kept.size() > 4) return std::nullopt;
            }
        }
        if (kept.size() == 1) return std::array<double, 4>{kept[0], kept[0], kept[0], kept[0]};
        if (kept.size() == 2) return std::array<double, 4>{kept[0], kept[1], kept[0], kept[1]};
        if (kept.size() == 4) return std::array<double, 4>{kept[0], kept[1], kept[2], kept[3]};
        return std::nullopt;
    }
    if (auto n = number_value(v)) return std::array<double, 4>{*n, *n, *n, *n};
    return std::nullopt;
}

namespace {

// The outer optional says whether the value was valid, the inner one whether there is a profile;
// null is thus a valid value meaning uniform. `in_object` is true for a value found under `points`
// or `preset` and stops an object inside an object, which also bounds the recursion to one level.
std::optional<std::optional<model::WidthProfile>> width_profile_member(const json::Json& v, bool in_object) {
    if (v.is_null()) return std::optional<model::WidthProfile>();
    if (v.is_string()) {
        auto preset = model::parse_width_profile_preset(v.get_ref<const std::string&>());
        if (!preset) return std::nullopt;
        return model::width_profile_preset(*preset);  // none for uniform
    }
    if (v.is_array()) {
        std::vector<model::WidthPoint> points;
        // The cap limits only the memory set aside up front. A longer list is still read whole,
        // with the vector growing as needed.
        points.reserve(std::min<std::size_t>(v.size(), 4096));
        for (const auto& e : v) {
            auto p = width_point_from_value(e);
            // One unreadable point makes the whole list invalid, unlike four_sides_value, which
            // skips such entries.
            if (!p) return std::nullopt;
            points.push_back(*p);
        }
        model::WidthProfile profile = model::normalize_width_profile(std::move(points));
        // A list left without points after normalising counts as uniform, the same result as null.
        if (profile.points.empty()) return std::optional<model::WidthProfile>();
        return std::optional<model::WidthProfile>(std::move(profile));
    }
    if (v.is_object() && !in_object) {
        // `points` wins when both members are present: `preset` is not consulted then, even if
        // `points` turns out invalid.
        if (auto it = v.find("points"); it != v.end()) return width_profile_member(*it, true);
        if (auto it = v.find("preset"); it != v.end()) return width_profile_member(*it, true);
    }
    return std::nullopt;
}

}  // namespace

std::optional<std::optional<model::WidthProfile>> width_profile_value(const json::Json& v) {
    return width_profile_member(v, false);
}

// Bias splits the scale between two sides: scale 2 with bias 0.25 is written as [t, 1.5, 2.5].
// Without bias the shorter pair [t, scale] is enough. JSON has no NaN or infinity, so such numbers
// become null.
json::Json width_point_to_value(const model::WidthPoint& point) {
    auto number = [](double x) { return std::isfinite(x) ? json::json_f64(x) : json::Json(); };
    if (point.bias == 0) return json::Json::array({number(point.t), number(point.scale)});
    return json::Json::array(
        {number(point.t), number(point.scale * (1 - point.bias)), number(point.scale * (1 + point.bias))});
}

json::Json width_profile_to_value(const std::optional<model::WidthProfile>& profile) {
    // Uniform is written as null, which width_profile_value reads back as uniform.
    if (!profile || profile->points.empty()) return json::Json();
    json::Json out = json::Json::array();
    for (const auto& p : profile->points)
        out.push_back(width_point_to_value(p));
    return out;
}

// Matches the whole text without trimming or dropping separators, so "Hug Contents" is accepted
// but "hug-contents" and " hug" are not.
std::optional<model::Sizing> sizing_from_text(const json::Json& v) {
    if (!v.is_string()) return std::nullopt;
    const std::string text = ascii_lower(v.get_ref<const std::string&>());
    if (text == "fixed") return model::Sizing::fixed;
    if (text == "hug" || text == "auto" || text == "hug contents") return model::Sizing::hug;
    if (text == "fill" || text == "stretch" || text == "fill container") return model::Sizing::fill;
    return std::nullopt;
}

EngineResult<std::vector<std::pair<std::string, FeatureState>>> font_features_value(std::string_view command,
                                                                                    const json::Json& v) {
    // Null is refused here as a whole, while font_variations_value takes it as an empty list.
    if (!v.is_object()) return invalid_params(command, "features: {tag: bool}, e.g. {\"liga\": false}");
    std::vector<std::pair<std::string, FeatureState>> out;
    for (auto it = v.begin(); it != v.end(); ++it) {
        if (!model::is_valid_tag(it.key()))
            return invalid_params(command,
                                  fmt::format("`{}` is not a 4-character OpenType feature tag", it.key()));
        const json::Json& value = it.value();
        FeatureState state;
        if (value.is_null()) {
            // Null is kept apart from false: `unset` and `off` reach the caller as different
            // states.
            state = FeatureState::unset;
        } else if (value.is_boolean()) {
            state = value.get<bool>() ? FeatureState::on : FeatureState::off;
        } else if (auto n = number_value(value)) {
            // Zero means off and any other number on; numeric text counts as well, so "0" is off
            // and "1" is on.
            state = *n != 0 ? FeatureState::on : FeatureState::off;
        } else {
            return invalid_params(command, fmt::format("feature `{}` must be true, false or null", it.key()));
        }
        out.emplace_back(it.key(), state);
    }
    return out;
}

// The inner optional is empty for an axis given as null, so the caller can tell that from an axis
// given a number. The first bad tag or value fails the whole object and nothing of it is returned.
EngineResult<std::vector<std::pair<std::string, std::optional<double>>>> font_variations_value(
    std::string_view command, const json::Json& v) {
    std::vector<std::pair<std::string, std::optional<double>>> out;
    if (v.is_null()) return out;
    if (!v.is_object())
        return invalid_params(command, "variations: {axis: number}, e.g. {\"wght\": 550, \"wdth\": 85}");
    for (auto it = v.begin(); it != v.end(); ++it) {
        if (!model::is_valid_tag(it.key()))
            return invalid_params(command,
                                  fmt::format("`{}` is not a 4-character OpenType axis tag", it.key()));
        if (it.value().is_null()) {
            out.emplace_back(it.key(), std::nullopt);
            continue;
        }
        std::optional<double> n;
        n = number_value(it.value());
        // The limit is inclusive: 1,000,000 and -1,000,000 still pass.
        if (!n || std::fabs(*n) > 1'000'000)
            return invalid_params(command, fmt::format("axis `{}` must be a number or null", it.key()));
        out.emplace_back(it.key(), *n);
    }
    return out;
}

// ---- Layer operations

std::string layer_label(const model::Node& node) {
    return fmt::format("{} \u201c{}\u201d ({})", node.id, node.name, layer_type_name(node.kind));
}

// Fields not listed here keep the initial values of AutoLayout itself. A layer gets this layout
// when a setter first asks for one through auto_layout_or_default.
model::AutoLayout default_auto_layout() {
    model::AutoLayout layout;
    layout.mode = model::LayoutMode::horizontal;
    layout.wrap = false;
    layout.gap = 0;
    layout.cross_gap = 10;
    layout.padding = {0, 0, 0, 0};
    layout.grid_columns = 2;
    layout.grid_rows = 2;
    layout.strokes_included = true;
    layout.reverse_z = false;
    return layout;
}

// Makes no check of the layer's kind; auto_layout_for_key does that before calling. The reference
// points into the node, so it holds only while the node and its layout stay in place.
model::AutoLayout& auto_layout_or_default(model::Node& node) {
    if (!node.layout) node.layout = default_auto_layout();
    return *node.layout;
}

// Success already changes the node when it had no layout, even if the caller then writes nothing
// through the pointer. A refusal leaves the node as it was.
EngineResult<model::AutoLayout*> auto_layout_for_key(std::string_view command, std::string_view key,
                                                     model::Node& node) {
    if (!can_have_auto_layout(node))
        return invalid_params(
            command,
            fmt::format("`{}` is an auto layout property, and layer {} \u201c{}\u201d is a {} (only frames, "
                        "components and instances have auto layout)",
                        key, node.id, node.name, layer_type_name(node.kind)));
    return &auto_layout_or_default(node);
}

// Sets one axis only, but may also change the parent's sizing on that axis and the text's
// auto-resize mode. The Hug and Fill checks come before any write, so a refused call leaves the
// document unchanged.
EngineResult<void> set_layer_sizing(std::string_view command, model::Document& doc, NodeId id,
                                    model::Sizing sizing, bool horizontal) {
    model::NodeRecord node = model::node_by_id(doc, id);
    if (!node) return fail(NoSuchNode{id});
    const bool is_text = model::is_kind<model::Text>(node->kind);
    if (sizing == model::Sizing::hug && !node->layout && !is_text)
        return invalid_params(command, "Hug needs auto layout or text");
    if (sizing == model::Sizing::fill) {
        model::NodeRecord parent = node->parent ? model::node_by_id(doc, *node->parent) : nullptr;
        if (!parent || !parent->layout) return invalid_params(command, "Fill needs an auto layout parent");
        const model::Sizing parent_sizing =
            horizontal ? parent->child_layout->sizing_h : parent->child_layout->sizing_v;
        // A parent that hugs takes its size from its children, while a filling child takes its
        // size from the parent. To break that circle the parent becomes fixed on this axis; its
        // other axis is left alone.
        if (parent_sizing == model::Sizing::hug) {
            model::Node* p = model::node_mut(doc, parent->id);
            (horizontal ? p->child_layout->sizing_h : p->child_layout->sizing_v) = model::Sizing::fixed;
        }
    }
    layout::normalize_sizing_around(doc, id);
    // Fetched only after normalising, which works on the document itself, so that the new sizing
    // is written last and onto the current node.
    model::Node* w = model::node_mut(doc, id);
    if (!w) return fail(NoSuchNode{id});
    (horizontal ? w->child_layout->sizing_h : w->child_layout->sizing_v) = sizing;
    // The text mode follows from both axes after the change. Hug across gives widthAndHeight
    // whatever the other axis says; hug down alone gives height, so a text with fill across and
    // hug down keeps its width and grows in height; otherwise the mode is none.
    if (auto* text = std::get_if<model::Text>(&w->kind)) {
        if (w->child_layout->sizing_h == model::Sizing::hug)
            (*text)->auto_resize = model::TextAutoResize::widthAndHeight;
        else if (w->child_layout->sizing_v == model::Sizing::hug)
            (*text)->auto_resize = model::TextAutoResize::height;
        else
            (*text)->auto_resize = model::TextAutoResize::none;
    }
    return {};
}

// The layer's own geometry is scaled first, then its content by kind: children of groups and
// boolean groups are scaled in proportion, a section's children are left alone, and other layers
// go through layout::resize_node with the old size.
EngineResult<void> resize_layer(model::Document& doc, NodeId id, double width, double height) {
    model::NodeRecord node = model::node_by_id(doc, id);
    if (!node) return fail(NoSuchNode{id});
    // The old size is read before scaling, as both the group's factors and resize_node need it
    // afterwards.
    const double w0 = node->width;
    const double h0 = node->height;
    const bool is_group =
        model::is_kind<model::Group>(node->kind) || model::is_kind<model::BooleanOp>(node->kind);
    const bool is_section = model::is_kind<model::Section>(node->kind);
    if (std::fabs(width - w0) < 1e-9 && std::fabs(height - h0) < 1e-9) {
        model::node_mut(doc, id);
        return {};
    }
    if (!layout::scale_node_geometry(doc, id, width, height)) return fail(NoSuchNode{id});
    if (is_group) {
        // Widening a group from 200 to 300 scales its children by 1.5 across. An old side of
        // practically zero gives no ratio, so the factor is 1 and the children keep their extent
        // on that axis.
        const double sx = w0 > 1e-9 ? width / w0 : 1;
        const double sy = h0 > 1e-9 ? height / h0 : 1;
        layout::scale_group_children(doc, id, sx, sy);
    } else if (!is_section) {
        layout::resize_node(doc, id, w0, h0);
    }
    return {};
}

// Records where the direct children lie on the page. Taken before a section changes and handed to
// restore_page_transforms afterwards, the list keeps them in place while the section moves under
// them. A missing layer gives an empty list.
std::vector<std::pair<NodeId, geom::Affine>> section_children_transforms(const model::Document& doc,
                                                                         NodeId id) {
    std::vector<std::pair<NodeId, geom::Affine>> out;
    model::NodeRecord node = model::node_by_id(doc, id);
    if (!node) return out;
    out.reserve(node->children.size());
    for (NodeId child : node->children)
        out.emplace_back(child, model::node_transform_to_page(doc, child));
    return out;
}

// Goes through the list in order and stops at the first failure; transforms set before it stay
// set.
EngineResult<void> restore_page_transforms(model::Document& doc,
                                           const std::vector<std::pair<NodeId, geom::Affine>>& transforms) {
    for (const auto& [id, m] : transforms) {
        if (auto r = model::set_page_transform(doc, id, m); !r) {
            // The model has its own error types: a missing layer becomes the engine's NoSuchNode
            // with the same id, and other errors are passed on as their text.
            if (const auto* missing = std::get_if<model::NoSuchNode>(&r.error().kind))
                return fail(NoSuchNode{missing->id});
            return fail(Message{r.error().text()});
        }
    }
    return {};
}

// A missing layer, a layer without a parent and a parent that is no boolean group all end in the
// same error, because each leaves nothing usable in `parent`. Null clears the layer's own
// operation.
EngineResult<void> set_operand_operation(std::string_view command, model::Document& doc, NodeId id,
                                         const json::Json& value) {
    model::NodeRecord node = model::node_by_id(doc, id);
    model::NodeRecord parent = node && node->parent ? model::node_by_id(doc, *node->parent) : nullptr;
    if (!parent || !model::is_kind<model::BooleanOp>(parent->kind))
        return invalid_params(command, "not a boolean group or a layer in one");
    std::optional<model::BoolOp> op;
    if (!value.is_null()) {
        auto index = enum_index(value, model::kBoolOpNames);
        if (!index)
            return invalid_params(
                command,
                "booleanOperation / operandOperation: union|subtract|intersect|exclude (null: the group's, "
                "for operands)");
        // The position in the name list is used directly as the enum value, so kBoolOpNames must
        // keep the order of BoolOp.
        op = static_cast<model::BoolOp>(*index);
    }
    model::node_mut(doc, id)->bool_op = op;
    return {};
}

// Bindings are tied to a paint by list and position, so the old list is kept to compare with the
// new one position by position.
void replace_paint_list(model::Node& node, PaintListKind which, std::vector<model::Paint> paints) {
    std::vector<model::Paint>& list = which == PaintListKind::fills ? node.fills : node.strokes;
    std::vector<model::Paint> old = std::exchange(list, std::move(paints));
    // The const view lets the test for emptiness go without asking for write access to the
    // bindings.
    if (std::as_const(node.bound)->empty()) return;
    const PaintList slot_list = which == PaintListKind::fills ? PaintList::fills : PaintList::strokes;
    // Runs over the old positions, since those are the ones existing bindings refer to. When three
    // paints become one, position 0 is compared with its successor and the entries of positions 1
    // and 2 are removed outright.
    for (std::size_t i = 0; i < old.size(); ++i) {
        const model::Paint* now = i < list.size() ? &list[i] : nullptr;
        if (now)
            remove_stale_paint_bindings(*node.bound, slot_list, i, &old[i], *now);
        else
            prune_entries(*node.bound, [&](const std::string& key, const std::string&) {
                // Keys that do not parse as a paint slot belong to other properties and are kept.
                auto slot = parse_paint_slot(key);
                return slot && slot->list == slot_list && slot->index == i;
            });
    }
}

void drop_auto_layout_bindings(model::Node& node) {
    // Layers without bindings leave early, again through the const view.
    if (std::as_const(node.bound)->empty()) return;
    remove_auto_layout_bindings(*node.bound);
}

}  // namespace brendosta::engine
