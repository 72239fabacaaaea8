/*
 * Edits text records in place and resolves the layer, variant or default text that a component
 * property needs. The functions share no state; what they need comes in as arguments. The edits
 * finish by compacting what they changed: a default decoration look is removed, alike paragraphs
 * collapse into one setting, and style runs are normalised. The look-ups answer with an empty
 * optional when there is no match.
 */
#include "engine/cmd/node/text_helpers.h"

#include <algorithm>

#include "engine/layers/variant_values.h"
#include "engine/values/text_style_steps.h"
#include "model/style_runs.h"

namespace brendosta::engine {
namespace {

// It has the same type as the `indent` it is compared with, because `std::min` accepts just one
// type for both arguments.
constexpr std::uint8_t kMaxListIndent = 8;

// Lengths that are not in pixels, such as a percentage or auto, pass through unchanged.
void scale_pixels(model::LineHeight& value, double factor) {
    if (auto* px = std::get_if<model::LineHeightPixels>(&value)) px->value *= factor;
}

// The id is looked up once and not followed further: with a to b and b to c in the map, a style
// linked to a ends at b.
void remap_style_id(model::TextStyle& style, const std::map<std::string, std::string>& map,
                    bool keep_unmapped) {
    if (!style.style_id) return;
    if (auto it = map.find(*style.style_id); it != map.end()) {
        style.style_id = it->second;
    } else if (!keep_unmapped) {
        style.style_id.reset();
    }
}

bool is_component(const model::Document& doc, NodeId id) {
    const model::Node* n = doc.nodes.find(id);
    return n != nullptr && model::is_kind<model::Component>(n->kind);
}

}  // namespace

void set_font_style_name(model::TextStyle& style, std::string_view name) {
    style.font_style = std::string(name);
    clear_weight_axes(style);
}

void scale_decoration_look(model::TextStyle& style, double factor) {
    if (!style.decoration_look) return;
    model::DecorationLook& look = *style.decoration_look;
    scale_pixels(look.thickness, factor);
    scale_pixels(look.offset, factor);
    // The comparison comes after scaling, so that a style without special decoration has one form,
    // no record, and compares equal to others like it.
    if (look == model::DecorationLook{}) style.decoration_look.reset();
}

void set_paragraph_list_style(model::TextData& text, std::uint64_t start, std::uint64_t end,
                              model::ListStyle list) {
    const model::ParagraphSpan span = model::paragraph_span(text, start, end);
    const std::uint64_t count = model::paragraph_count(text);
    // Missing entries are filled with the text's default before any is changed. Without this, a
    // text of three paragraphs and no entries would have nothing to write to, and untouched
    // paragraphs would lose their setting.
    if (text.paragraphs.size() < count) text.paragraphs.resize(count, model::paragraph_default(text));
    // `span.last` is inclusive, and the size test keeps the loop inside the entries.
    for (std::uint64_t i = span.first; i <= span.last && i < text.paragraphs.size(); ++i) {
        model::ParaList& p = text.paragraphs[i];
        p.list = list;
        if (list == model::ListStyle::none) {
            p.start_offset = 0;
            p.indent = 0;
        } else {
            // The cap lowers deep indents, so 10 becomes 8 and 3 stays. A start offset belongs to
            // numbering, so it is reset for bullets and kept for the other list styles.
            p.indent = std::min(p.indent, kMaxListIndent);
            if (list == model::ListStyle::bulleted) p.start_offset = 0;
        }
    }
    // `front()` needs at least one entry, so the paragraph count or the existing entries must
    // provide it.
    const model::ParaList first = text.paragraphs.front();
    const bool plain_and_alike = std::all_of(
        text.paragraphs.begin(), text.paragraphs.end(),
        [&](const auto& p) { return p.indent == 0 && p.start_offset == 0 && p.list == first.list; });
    // Three bulleted paragraphs with no indent or offset become `list` = bulleted and no entries.
    // A single paragraph with indent 1 keeps all the entries.
    if (plain_and_alike) {
        text.list = first.list;
        text.paragraphs.clear();
    }
}

void remap_text_style_ids(model::TextData& text, const std::map<std::string, std::string>& map,
                          bool keep_unmapped) {
    remap_style_id(text.style, map, keep_unmapped);
    for (model::StyleRun& run : text.runs)
        remap_style_id(run.style, map, keep_unmapped);
    // Neighbouring runs that differed just in their style link can be equal after the remap, and
    // this merges them.
    model::normalize_style_runs(text);
}

std::optional<NodeId> property_layer_choice(const model::Document& doc, std::optional<NodeId> given,
                                            std::optional<NodeId> selected, NodeId component) {
    if (given) return given;
    // A given layer was returned above without these checks; they apply to the selection alone.
    if (!selected || *selected == component || is_component(doc, *selected)) return std::nullopt;
    return selected;
}

std::optional<NodeId> find_variant_with_value(const model::Document& doc, std::span<const NodeId> variants,
                                              std::string_view property, std::string_view value) {
    for (NodeId id : variants) {
        const model::Node* n = doc.nodes.find(id);
        // Ids without a node are passed over, so a stale entry does not end the search. Order in
        // `variants` decides between several matches.
        if (n == nullptr) continue;
        const VariantValues values = variant_name_assignments(n->name);
        if (auto it = values.find(property); it != values.end() && it->second == value) return id;
    }
    return std::nullopt;
}

std::optional<std::string> variant_value_filter(std::optional<std::string> value) {
    // "Large" passes, while "a=b" and "1,5" give nothing.
    if (!value || value->empty() || value->find_first_of(",=") != std::string::npos) return std::nullopt;
    return value;
}

std::optional<std::string> text_property_default(const model::Document& doc, std::optional<std::string> given,
                                                 std::optional<NodeId> layer) {
    // A given default wins even when it is an empty string, because only its presence is tested.
    if (given) return given;
    if (!layer) return std::nullopt;
    const model::Node* n = doc.nodes.find(*layer);
    if (n == nullptr) return std::nullopt;
    if (const auto* text = std::get_if<model::Text>(&n->kind)) return (*text)->characters;
    return std::nullopt;
}

}  // namespace brendosta::engine
