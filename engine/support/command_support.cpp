/*
 * Holds the look-ups and small edits that commands apply to text styles, image files, component
 * properties, paints and layer outlines. Apart from the text style setters, the functions read the
 * document and leave it unchanged, and most report a missing layer or unusable input as an empty
 * optional. Variant naming goes through variant_name_properties, which slot_property_name uses to
 * avoid clashes across a whole set. Outlines of boolean operations are computed by one recursive
 * helper, shared by the direct query and the pick query that first applies the exclusion test.
 */
#include "engine/support/command_support.h"

#include <algorithm>
#include <cstdlib>

#include "base/ascii.h"
#include "base/number_text.h"
#include "base/unicode.h"
#include "engine/file_access.h"
#include "geom/path_ops.h"
#include "model/outlines.h"
#include "model/text_format.h"
#include "model/tree.h"
#include "pathops/boolean.h"
#include "text/caret.h"

namespace brendosta::engine {

// ---- Words

std::optional<model::DevStatus> parse_dev_status(std::string_view text) {
    // The index in the name table is the enum value, so the table and the enum must keep the same
    // order.
    for (std::size_t i = 0; i < model::kDevStatusNames.size(); ++i) {
        if (base::ascii_iequal(text, model::kDevStatusNames[i])) return static_cast<model::DevStatus>(i);
    }
    return std::nullopt;
}

bool is_auto_word(std::string_view text) {
    return base::ascii_iequal(text, "auto");
}

// ---- Text styles

namespace {

// Every field of the look has to be tested here: change_look drops a look that passes, and a field
// left out would be lost with it.
bool is_default_look(const model::DecorationLook& look) {
    const model::DecorationLook d;
    return look.style == d.style && look.skip_ink == d.skip_ink &&
           std::holds_alternative<model::LineHeightAuto>(look.thickness) &&
           std::holds_alternative<model::LineHeightAuto>(look.offset) && !look.color;
}

// Edits a copy of the stored look, or a default one when none is stored, then stores it only if it
// differs from the default. A style set back to its defaults thus ends up the same as one that was
// never changed.
template <class Change>
void change_look(model::TextStyle& style, Change&& change) {
    model::DecorationLook look = style.decoration_look.value_or(model::DecorationLook{});
    change(look);
    if (is_default_look(look))
        style.decoration_look.reset();
    else
        style.decoration_look = std::move(look);
}

}  // namespace

// No value means automatic, so clearing the last custom metric can remove the whole look.
void set_decoration_metric(model::TextStyle& style, DecorationMetric which, std::optional<double> value) {
    change_look(style, [&](model::DecorationLook& look) {
        model::LineHeight metric = value ? model::LineHeight(model::LineHeightPixels{*value})
                                         : model::LineHeight(model::LineHeightAuto{});
        (which == DecorationMetric::thickness ? look.thickness : look.offset) = metric;
    });
}

void set_decoration_color(model::TextStyle& style, std::optional<model::Color> color) {
    change_look(style, [&](model::DecorationLook& look) { look.color = color; });
}

// The current style name is kept when the new family has it, or when no styles are given.
// Otherwise the style nearest in weight is taken, and a tie goes to the one listed first: for a
// wanted weight of 500, weights 400 and 600 are both 100 away, so the earlier wins.
void apply_font_family(model::TextStyle& style, std::string_view family,
                       std::span<const std::string> styles) {
    style.font_family = std::string(family);
    if (styles.empty()) return;
    if (std::find(styles.begin(), styles.end(), style.font_style) != styles.end()) return;
    // Read before font_style is replaced, so it still reflects the old style name.
    const int wanted = model::text_style_weight(style);
    const std::string* best = nullptr;
    int best_distance = 0;
    for (const std::string& name : styles) {
        const int distance = std::abs(static_cast<int>(model::font_style_weight(name)) - wanted);
        if (!best || distance < best_distance) {
            best = &name;
            best_distance = distance;
        }
    }
    style.font_style = *best;
}

std::string weight_text(const model::TextStyle& style) {
    return base::format_uint(model::text_style_weight(style));
}

namespace {

// The unit is part of the text, so 120 pixels and 120 percent don't compare as equal.
std::string unit_text(std::string_view unit, double v) {
    return std::string(unit) + "(" + base::format_positional(v) + ")";
}

std::string compare_part(const model::TextStyle& s, TextCompareProp prop) {
    switch (prop) {
        case TextCompareProp::fontFamily:
            return s.font_family;
        case TextCompareProp::fontStyle:
            return s.font_style;
        case TextCompareProp::fontWeight:
            return weight_text(s);
        case TextCompareProp::fontSize:
            return base::format_positional(s.font_size);
        case TextCompareProp::lineHeight:
            if (const auto* px = std::get_if<model::LineHeightPixels>(&s.line_height))
                return unit_text("Pixels", px->value);
            if (const auto* pc = std::get_if<model::LineHeightPercent>(&s.line_height))
                return unit_text("Percent", pc->value);
            return "Auto";
        case TextCompareProp::letterSpacing:
            if (const auto* px = std::get_if<model::LetterSpacingPixels>(&s.letter_spacing))
                return unit_text("Pixels", px->value);
            return unit_text("Percent", std::get<model::LetterSpacingPercent>(s.letter_spacing).value);
    }
    return {};
}

}  // namespace

// The layer's base style comes first, then one part per style run in order, joined by commas. Two
// runs therefore give three parts. Run positions and characters are not included, and a layer that
// isn't text gives none.
std::optional<std::string> text_compare_text(const model::Node& layer, TextCompareProp prop) {
    const auto* text = std::get_if<model::Text>(&layer.kind);
    if (!text) return std::nullopt;
    const model::TextData& data = **text;
    std::string out = compare_part(data.style, prop);
    for (const model::StyleRun& run : data.runs) {
        out += ',';
        out += compare_part(run.style, prop);
    }
    return out;
}

// ---- Images by content hash

namespace {

// Letters, digits, "-" and "_" only, so the name can hold neither a folder separator nor a dot.
// The endings tried later are added after this test.
bool is_name_hash(std::string_view hash) {
    if (hash.empty() || hash.size() > 128) return false;
    return std::all_of(hash.begin(), hash.end(),
                       [](char c) { return base::ascii_alnum(c) || c == '-' || c == '_'; });
}

bool is_hex_hash(std::string_view hash) {
    return !hash.empty() && std::all_of(hash.begin(), hash.end(), [](char c) {
        return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
    });
}

// An empty folder gives the bare name, without a leading "/".
std::string in_folder(std::string_view folder, std::string_view name) {
    std::string path(folder);
    if (!path.empty() && path.back() != '/') path += '/';
    path.append(name);
    return path;
}

}  // namespace

std::optional<std::string> image_by_hash_name(const std::optional<std::string>& folder,
                                              std::string_view hash) {
    if (!folder || !is_name_hash(hash)) return std::nullopt;
    // The bare hash is tried first, then the endings in this order. The first file that can be
    // read within the size limit is returned, whatever its content.
    static constexpr std::string_view kEndings[] = {"", ".png", ".jpg", ".jpeg", ".gif", ".webp"};
    for (std::string_view ending : kEndings) {
        std::string name(hash);
        name.append(ending);
        if (auto bytes = read_file_limited(in_folder(*folder, name), kMaxImageFileBytes))
            return std::move(*bytes);
    }
    return std::nullopt;
}

// Unlike image_by_hash_name, this accepts hex digits only and tries just the bare name, without
// endings.
std::optional<std::string> image_by_hash_hex(std::string_view folder, std::string_view hash) {
    if (!is_hex_hash(hash)) return std::nullopt;
    auto bytes = read_file_checked(in_folder(folder, hash));
    if (!bytes) return std::nullopt;
    return std::move(*bytes);
}

// ---- Component properties

std::string variant_property_name(std::string_view part) {
    // Without "=" or "/" the end is npos and the whole part is taken: "Size=Large", "Size/Large"
    // and " Size " all give "Size".
    const std::size_t end = part.find_first_of("=/");
    return std::string(base::trim_white_space(part.substr(0, end)));
}

// Names come in the order written, and repeats are kept. A part without "=" or with a blank name
// is skipped, so "Size=L, Draft, =x" gives only "Size".
std::vector<std::string> variant_name_properties(std::string_view variant_name) {
    std::vector<std::string> out;
    std::size_t from = 0;
    while (from <= variant_name.size()) {
        const std::size_t comma = variant_name.find(',', from);
        std::string_view part = variant_name.substr(
            from, comma == std::string_view::npos ? std::string_view::npos : comma - from);
        if (part.find('=') != std::string_view::npos) {
            std::string name(base::trim_white_space(part.substr(0, part.find('='))));
            if (!name.empty()) out.push_back(std::move(name));
        }
        if (comma == std::string_view::npos) break;
        from = comma + 1;
    }
    return out;
}

std::optional<NodeId> default_variant(const model::Document& doc, NodeId set) {
    const model::Node* s = doc.nodes.find(set);
    if (!s || !model::is_kind<model::ComponentSet>(s->kind)) return std::nullopt;
    // The top-left variant: the smallest x + y, then the smaller y, then the smaller x; ties and
    // comparisons with NaN keep the earlier child.
    std::optional<NodeId> best;
    double best_sum = 0, best_y = 0, best_x = 0;
    for (NodeId child : s->children) {
        const model::Node* c = doc.nodes.find(child);
        if (!c || !model::is_kind<model::Component>(c->kind)) continue;
        const double x = c->transform.e, y = c->transform.f, sum = x + y;
        // For variants at (0, 40) and (40, 0) both sums are 40, so the smaller y decides and (40,
        // 0) is chosen.
        bool better =
            !best || best_sum > sum || (best_sum == sum && (best_y > y || (best_y == y && best_x > x)));
        if (better) {
            best = child;
            best_sum = sum;
            best_y = y;
            best_x = x;
        }
    }
    return best;
}

// A component set stands for its default variant and a component for itself; other layers,
// instances included, give none.
std::optional<NodeId> component_of_layer(const model::Document& doc, NodeId id) {
    const model::Node* n = doc.nodes.find(id);
    if (!n) return std::nullopt;
    if (model::is_kind<model::ComponentSet>(n->kind)) return default_variant(doc, id);
    if (model::is_kind<model::Component>(n->kind)) return id;
    return std::nullopt;
}

std::string trimmed_property_name(std::string_view name) {
    return std::string(base::trim_white_space(name));
}

namespace {

// Accepts a null node and answers false, which slot_property_name relies on when the component is
// missing.
bool defines_property(const model::Node* n, const std::string& name) {
    const auto* c = n ? std::get_if<model::Component>(&n->kind) : nullptr;
    return c && c->props.contains(name);
}

}  // namespace

// Finds a property name that is free in the component or, for a variant, in its whole set. Both
// the properties its variants define and the property names written in their layer names count as
// taken.
std::string slot_property_name(const model::Document& doc, std::string_view layer_name, NodeId component) {
    std::string cleaned;
    for (char c : layer_name)
        if (c != ',' && c != '=') cleaned += c;
    // Trimming follows the cut to 100 characters, so a space left at the cut is removed too.
    std::string base(base::trim_white_space(base::char_substr(cleaned, 0, 100)));
    if (base.empty()) base = "Slot";

    const model::Node* comp = doc.nodes.find(component);
    const model::Node* set = nullptr;
    if (comp && comp->parent) {
        const model::Node* p = doc.nodes.find(*comp->parent);
        if (p && model::is_kind<model::ComponentSet>(p->kind)) set = p;
    }
    std::vector<const model::Node*> holders;
    std::vector<std::string> variant_props;
    if (set) {
        for (NodeId child : set->children) {
            const model::Node* v = doc.nodes.find(child);
            if (!v || !model::is_kind<model::Component>(v->kind)) continue;
            holders.push_back(v);
            for (std::string& name : variant_name_properties(v->name))
                variant_props.push_back(std::move(name));
        }
    } else {
        holders.push_back(comp);
    }
    auto taken = [&](const std::string& name) {
        for (const model::Node* h : holders)
            if (defines_property(h, name)) return true;
        return std::find(variant_props.begin(), variant_props.end(), name) != variant_props.end();
    };
    if (!taken(base)) return base;
    // Numbering starts at 2: with "Icon" and "Icon 2" taken, the result is "Icon 3".
    for (int n = 2; n <= 9999; ++n) {
        std::string candidate = base + " " + std::to_string(n);
        if (!taken(candidate)) return candidate;
    }
    return base;
}

// ---- Paints, carets, outlines, styles

std::optional<model::Paint> paint_of_target(const model::Document& doc, const PaintTarget& target) {
    const model::Node* n = doc.nodes.find(target.id);
    if (!n) return std::nullopt;
    const std::vector<model::Paint>* list = target.fills ? &n->fills : &n->strokes;
    if (target.range) {
        const auto* text = std::get_if<model::Text>(&n->kind);
        // Character ranges apply to the fills of text layers only; strokes have no range form.
        if (!text || !target.fills) return std::nullopt;
        const auto [start, end] = *target.range;
        const model::TextData& data = **text;
        if (end < start || end > model::text_char_count(data)) return std::nullopt;
        // An empty range is accepted only at 0, which lets a text without characters still give
        // its paint.
        if (start == end && start != 0) return std::nullopt;
        const model::TextStyle* style = &data.style;
        // Runs are half-open and only the range's first character is looked up. With a run over 3
        // to 6, a range starting at 5 uses that run, while one starting at 6 uses a later run or
        // the base style.
        for (const model::StyleRun& run : data.runs) {
            if (run.start <= start && start < run.end) {
                style = &run.style;
                break;
            }
        }
        // A style without fills of its own falls back to the layer's fills chosen above.
        if (style->fills) list = &*style->fills;
    }
    if (target.index >= list->size()) return std::nullopt;
    return (*list)[static_cast<std::size_t>(target.index)];
}

unsigned caret_move_by_arrow(const text::TextLayout& layout, unsigned caret, std::string_view key) {
    // Any key other than "Right" moves left. When the layout offers no move, the caret stays where
    // it is.
    return text::caret_move_visual(layout, caret, key == "Right").value_or(caret);
}

// True for an excluded layer and for its ancestors, found by walking up from each excluded id.
// Descendants of an excluded layer are not matched.
bool excluded_from_pick(std::span<const NodeId> excluded, const model::Document& doc, NodeId candidate) {
    for (NodeId id : excluded) {
        if (id == candidate) return true;
        NodeId cur = id;
        // The step limit ends the walk even if parent links form a loop.
        for (std::size_t step = 0; step < model::kMaxUpSteps; ++step) {
            const model::Node* n = doc.nodes.find(cur);
            if (!n || !n->parent) break;
            if (*n->parent == candidate) return true;
            cur = *n->parent;
        }
    }
    return false;
}

namespace {

// Combines the visible children in child order, recursing into nested boolean operations. Each
// child's path is moved by that child's own transform, so the result is in the coordinates of
// `op`, whose transform is not applied.
std::optional<geom::Path> boolean_outline_at(const model::Document& doc, const model::Node& op,
                                             std::size_t depth) {
    const auto* kind = std::get_if<model::BooleanOp>(&op.kind);
    // The depth limit ends the recursion. A nested operation beyond it gives no path and is left
    // out of its parent's operands.
    if (!kind || depth >= kMaxBooleanNesting) return std::nullopt;
    std::vector<geom::Path> operands;
    for (NodeId child : op.children) {
        const model::Node* c = doc.nodes.find(child);
        if (!c || !c->visible) continue;
        std::optional<geom::Path> path = model::is_kind<model::BooleanOp>(c->kind)
                                             ? boolean_outline_at(doc, *c, depth + 1)
                                             : model::node_shape_path(*c);
        if (path) operands.push_back(geom::transformed(*path, c->transform));
    }
    if (operands.empty()) return std::nullopt;
    return pathops::apply_bool_op_many(operands, kind->op);
}

}  // namespace

std::optional<geom::Path> boolean_result_outline(const model::Document& doc, NodeId id) {
    const model::Node* n = doc.nodes.find(id);
    if (!n) return std::nullopt;
    return boolean_outline_at(doc, *n, 0);
}

std::optional<geom::Path> layer_outline_unless_excluded(std::span<const NodeId> excluded,
                                                        const model::Document& doc, NodeId candidate) {
    if (excluded_from_pick(excluded, doc, candidate)) return std::nullopt;
    const model::Node* n = doc.nodes.find(candidate);
    if (!n) return std::nullopt;
    // A boolean operation's outline comes from its children, while other kinds are outlined from
    // the node alone.
    if (model::is_kind<model::BooleanOp>(n->kind)) return boolean_outline_at(doc, *n, 0);
    return model::node_outline_path(*n);
}

// The position is counted while iterating, and the first style with the id wins.
std::optional<std::size_t> style_position_by_id(const model::StyleList& styles, std::string_view id) {
    std::size_t i = 0;
    for (const model::Style& s : styles) {
        if (s.id == id) return i;
        ++i;
    }
    return std::nullopt;
}

}  // namespace brendosta::engine
