/*
 * Compares two layers field by field and answers false at the first group of fields that differs.
 * node_eq is the widest test: it passes the layer's kind to node_kind_eq and its stroke record to
 * stroke_props_eq, which go on into the text and brush records. The functions share no state and
 * only read their arguments, so they can be called separately and in any order. Each result rests
 * on the fields listed in the function, so a field added to one of these records has no effect
 * until it is listed here too.
 */
#include "model/node_equality.h"

namespace brendosta::model {

bool brush_eq(const Brush& a, const Brush& b) {
    return a.spacing == b.spacing && a.size_jitter == b.size_jitter &&
           a.rotation_jitter == b.rotation_jitter && a.scatter == b.scatter && a.seed == b.seed &&
           a.preset == b.preset;
}

bool stroke_props_eq(const StrokeProps& a, const StrokeProps& b) {
    if (!(a.weight == b.weight && a.miter_limit == b.miter_limit && a.align == b.align &&
          a.sides == b.sides && a.cap_start == b.cap_start && a.cap_end == b.cap_end && a.join == b.join &&
          a.dashes == b.dashes && a.width_profile == b.width_profile))
        return false;
    // Presence has to agree first: the next line tests only a's brush before dereferencing both,
    // so a brush on one side alone must have been turned away by now.
    if (a.brush.has_value() != b.brush.has_value()) return false;
    return !a.brush || brush_eq(*a.brush, *b.brush);
}

bool text_style_eq(const TextStyle& a, const TextStyle& b) {
    return a.font_size == b.font_size && a.font_family == b.font_family && a.font_style == b.font_style &&
           a.line_height == b.line_height && a.letter_spacing == b.letter_spacing &&
           a.decoration == b.decoration && a.decoration_look == b.decoration_look &&
           a.text_case == b.text_case && a.fills == b.fills && a.link == b.link &&
           a.variations == b.variations && a.style_id == b.style_id;
}

// The base style goes through text_style_eq while the runs use their own operator==, so a change
// to what counts as an equal style may have to be made in both places.
bool text_data_eq(const TextData& a, const TextData& b) {
    return a.paragraph_spacing == b.paragraph_spacing && a.paragraph_indent == b.paragraph_indent &&
           a.list_spacing == b.list_spacing && a.hanging_punctuation == b.hanging_punctuation &&
           a.hanging_list == b.hanging_list && a.max_lines == b.max_lines && a.characters == b.characters &&
           text_style_eq(a.style, b.style) && a.runs == b.runs && a.auto_resize == b.auto_resize &&
           a.align_h == b.align_h && a.align_v == b.align_v && a.list == b.list &&
           a.paragraphs == b.paragraphs && a.leading_trim == b.leading_trim && a.features == b.features &&
           a.path == b.path;
}

bool node_kind_eq(const NodeKind& a, const NodeKind& b) {
    // With equal indexes, b is known to hold Text whenever a does, so the std::get below cannot
    // throw.
    if (a.index() != b.index()) return false;
    // The first * undoes the pointer from get_if and the second opens the handle that Text keeps
    // around its TextData. Other kinds fall through to the variant's own comparison.
    if (const auto* ta = std::get_if<Text>(&a)) return text_data_eq(**ta, *std::get<Text>(b));
    return a == b;
}

// Identity and position count as well as looks: id, parent and children are compared, so a copy of
// a layer under a new id is not equal to its source.
bool node_eq(const Node& a, const Node& b) {
    // Fixed-size fields.
    if (!(a.visible == b.visible && a.locked == b.locked && a.opacity == b.opacity && a.width == b.width &&
          a.height == b.height && a.clip == b.clip && a.is_mask == b.is_mask &&
          a.constrain_proportions == b.constrain_proportions && a.exposed == b.exposed &&
          a.dev_changed == b.dev_changed && a.id == b.id))
        return false;
    if (!(a.name == b.name && node_kind_eq(a.kind, b.kind) && a.parent == b.parent &&
          a.children == b.children && a.blend == b.blend && a.transform == b.transform))
        return false;
    if (!(a.fills == b.fills && a.strokes == b.strokes && stroke_props_eq(*a.stroke, *b.stroke) &&
          a.effects == b.effects && a.corners == b.corners && a.constraints == b.constraints &&
          a.layout == b.layout && a.child_layout == b.child_layout && a.mask_type == b.mask_type &&
          a.grids() == b.grids() && a.guides() == b.guides() && a.exports() == b.exports()))
        return false;
    return a.interactions == b.interactions && a.overflow == b.overflow &&
           a.scroll_position == b.scroll_position && a.styles == b.styles && a.bound == b.bound &&
           a.var_modes == b.var_modes && a.bool_op == b.bool_op && a.source == b.source &&
           a.dev_status == b.dev_status && a.dev_note() == b.dev_note() && a.overrides == b.overrides &&
           a.prop_refs == b.prop_refs && a.plugin_data == b.plugin_data &&
           a.annotations() == b.annotations() && a.code_links() == b.code_links() &&
           a.dev_resources() == b.dev_resources();
}

}  // namespace brendosta::model
