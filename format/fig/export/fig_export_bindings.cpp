/*
 * Translates a document's variable bindings and mode choices into the structures a .fig node
 * change carries. fig_variable_bindings sorts binding keys by their shape into paint, gradient
 * stop, effect, grid and plain field bindings, and gets the reference for each from
 * fig_variable_alias. Both that function and write_fig_variable_modes look up numbers in the
 * FigExporter, so variables, collections and modes must have been numbered before. What cannot be
 * resolved is left out with an export note instead of failing the export.
 */
#include <charconv>

#include "format/fig/export/fig_exporter.h"

namespace brendosta::format::fig {

namespace {

std::string_view resolved_type_name(model::VariableType t) {
    switch (t) {
        case model::VariableType::color:
            return "COLOR";
        case model::VariableType::number:
            return "FLOAT";
        case model::VariableType::string:
            return "STRING";
        case model::VariableType::boolean:
            return "BOOLEAN";
    }
    // Reached only by a value outside the enumerators, which is treated as a color.
    return "COLOR";
}

// Reads an index from a binding key. One leading plus is accepted, so +3 gives 3, while an empty
// text, a lone plus, -1 and 1a give nothing. A number too large for 64 bits also gives nothing, as
// from_chars reports it out of range.
std::optional<std::uint64_t> unsigned_number(std::string_view s) {
    if (!s.empty() && s.front() == '+') s.remove_prefix(1);
    if (s.empty()) return std::nullopt;
    for (char c : s)
        if (c < '0' || c > '9') return std::nullopt;
    std::uint64_t v = 0;
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (ec != std::errc() || p != s.data() + s.size()) return std::nullopt;
    return v;
}

// Cuts a key at its slashes: fills/0/color gives fills, 0 and color. The result has at least one
// part, and empty parts are kept, so an empty key gives one empty part. The parts are views into
// the key, which must outlive them.
std::vector<std::string_view> split(std::string_view key) {
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    while (true) {
        const auto slash = key.find('/', start);
        if (slash == std::string_view::npos) {
            parts.push_back(key.substr(start));
            return parts;
        }
        parts.push_back(key.substr(start, slash - start));
        start = slash + 1;
    }
}

// One binding key that maps directly to node fields, without an index in it.
struct PlainKey {
    std::string_view key;
    std::vector<std::pair<std::string_view, std::string_view>> fields;  // (variableField, node field)
};

// Table of the direct keys, built on first use. One key may drive several fields: padding yields
// four entries, one per side. Several keys may also share a node field, as width and height do
// with size; the variableField then tells them apart. Left and top padding go to the horizontal
// and vertical fields, while right and bottom have their own.
const std::vector<PlainKey>& plain_keys() {
    static const std::vector<PlainKey> kKeys = {
        {"width", {{"WIDTH", "size"}}},
        {"height", {{"HEIGHT", "size"}}},
        {"opacity", {{"OPACITY", "opacity"}}},
        {"visible", {{"VISIBLE", "visible"}}},
        {"minWidth", {{"MIN_WIDTH", "minSize"}}},
        {"maxWidth", {{"MAX_WIDTH", "maxSize"}}},
        {"minHeight", {{"MIN_HEIGHT", "minSize"}}},
        {"maxHeight", {{"MAX_HEIGHT", "maxSize"}}},
        {"gap", {{"STACK_SPACING", "stackSpacing"}}},
        {"crossGap", {{"STACK_COUNTER_SPACING", "stackCounterSpacing"}}},
        {"paddingLeft", {{"STACK_PADDING_LEFT", "stackHorizontalPadding"}}},
        {"paddingTop", {{"STACK_PADDING_TOP", "stackVerticalPadding"}}},
        {"paddingRight", {{"STACK_PADDING_RIGHT", "stackPaddingRight"}}},
        {"paddingBottom", {{"STACK_PADDING_BOTTOM", "stackPaddingBottom"}}},
        {"paddingHorizontal",
         {{"STACK_PADDING_LEFT", "stackHorizontalPadding"}, {"STACK_PADDING_RIGHT", "stackPaddingRight"}}},
        {"paddingVertical",
         {{"STACK_PADDING_TOP", "stackVerticalPadding"}, {"STACK_PADDING_BOTTOM", "stackPaddingBottom"}}},
        {"padding",
         {{"STACK_PADDING_LEFT", "stackHorizontalPadding"},
          {"STACK_PADDING_TOP", "stackVerticalPadding"},
          {"STACK_PADDING_RIGHT", "stackPaddingRight"},
          {"STACK_PADDING_BOTTOM", "stackPaddingBottom"}}},
        {"cornerRadius",
         {{"CORNER_RADIUS", "cornerRadius"},
          {"RECTANGLE_TOP_LEFT_CORNER_RADIUS", "rectangleTopLeftCornerRadius"},
          {"RECTANGLE_TOP_RIGHT_CORNER_RADIUS", "rectangleTopRightCornerRadius"},
          {"RECTANGLE_BOTTOM_LEFT_CORNER_RADIUS", "rectangleBottomLeftCornerRadius"},
          {"RECTANGLE_BOTTOM_RIGHT_CORNER_RADIUS", "rectangleBottomRightCornerRadius"}}},
        {"topLeftRadius", {{"RECTANGLE_TOP_LEFT_CORNER_RADIUS", "rectangleTopLeftCornerRadius"}}},
        {"topRightRadius", {{"RECTANGLE_TOP_RIGHT_CORNER_RADIUS", "rectangleTopRightCornerRadius"}}},
        {"bottomLeftRadius", {{"RECTANGLE_BOTTOM_LEFT_CORNER_RADIUS", "rectangleBottomLeftCornerRadius"}}},
        {"bottomRightRadius", {{"RECTANGLE_BOTTOM_RIGHT_CORNER_RADIUS", "rectangleBottomRightCornerRadius"}}},
        {"strokeWeight", {{"STROKE_WEIGHT", "strokeWeight"}}},
        {"strokeTopWeight", {{"BORDER_TOP_WEIGHT", "borderTopWeight"}}},
        {"strokeRightWeight", {{"BORDER_RIGHT_WEIGHT", "borderRightWeight"}}},
        {"strokeBottomWeight", {{"BORDER_BOTTOM_WEIGHT", "borderBottomWeight"}}},
        {"strokeLeftWeight", {{"BORDER_LEFT_WEIGHT", "borderLeftWeight"}}},
        {"characters", {{"TEXT_DATA", "textData"}}},
        {"fontSize", {{"FONT_SIZE", "fontSize"}}},
        {"fontFamily", {{"FONT_FAMILY", "fontName"}}},
        {"fontStyle", {{"FONT_STYLE", "fontName"}}},
        {"lineHeight", {{"LINE_HEIGHT", "lineHeight"}}},
        {"letterSpacing", {{"LETTER_SPACING", "letterSpacing"}}},
        {"paragraphSpacing", {{"PARAGRAPH_SPACING", "paragraphSpacing"}}},
        {"paragraphIndent", {{"PARAGRAPH_INDENT", "paragraphIndent"}}},
    };
    return kKeys;
}

constexpr std::string_view kUnboundNote =
    "variables bound to properties the format has no field for were written as their values";

}  // namespace

// Builds the variable data that points to a variable given by id or name. It returns nothing,
// after adding a note, when the variable is unknown or got no number because its collection is
// unknown; callers then leave the binding out.
std::optional<KiwiValue> fig_variable_alias(FigExporter& ex, std::string_view reference) {
    const model::Variable* v = nullptr;
    if (auto it = ex.variable_by_ref.find(reference); it != ex.variable_by_ref.end()) v = it->second;
    std::optional<std::uint32_t> local;
    if (v != nullptr)
        if (auto it = ex.variables.find(v->id); it != ex.variables.end()) local = it->second;
    if (!local) {
        add_export_note(ex, "bindings to variables that aren't in the document were written as their values");
        return std::nullopt;
    }
    return fig_object({{"value", fig_object({{"alias", fig_object({{"guid", fig_guid(1, *local)}})}})},
                       {"dataType", fig_enum("ALIAS")},
                       {"resolvedDataType", fig_enum(resolved_type_name(v->resolved_type))}});
}

// Sorts the bindings of a layer or style by target. The map is walked in key order and later
// entries overwrite earlier ones for the same target, so with both fill and fills/0/color present,
// the longer key decides the first fill's color.
FigBindings fig_variable_bindings(FigExporter& ex, const std::map<std::string, std::string>& bound) {
    FigBindings out;
    for (const auto& [key, reference] : bound) {
        // An instance's property values carry their own bindings.
        if (key.starts_with("componentProperties/")) continue;
        // Short forms for the first paint. The key's first part is true for fills and false for
        // strokes, so stroke is stored as false, 0.
        if (key == "fill" || key == "fills" || key == "fills/0" || key == "stroke") {
            if (auto alias = fig_variable_alias(ex, reference))
                out.paint_colors[{key != "stroke", 0}] = std::move(*alias);
            continue;
        }
        const auto parts = split(key);
        const bool paints = !parts.empty() && (parts[0] == "fills" || parts[0] == "strokes");
        // A gradient stop: fills/0/stops/2/color is stored under true, 0, 2.
        if (paints && parts.size() == 5 && parts[2] == "stops" && parts[4] == "color") {
            auto alias = fig_variable_alias(ex, reference);
            const auto i = unsigned_number(parts[1]);
            const auto j = unsigned_number(parts[3]);
            if (alias && i && j) out.stop_colors[{parts[0] == "fills", *i, *j}] = std::move(*alias);
            continue;
        }
        // The color of one paint: strokes/1/color is stored under false, 1.
        if (paints && parts.size() == 3 && parts[2] == "color") {
            auto alias = fig_variable_alias(ex, reference);
            const auto i = unsigned_number(parts[1]);
            if (alias && i) out.paint_colors[{parts[0] == "fills", *i}] = std::move(*alias);
            continue;
        }
        if (parts.size() == 3 && (parts[0] == "effects" || parts[0] == "layoutGrids")) {
            static const std::set<std::string_view> kEffect = {"color",   "radius",  "spread",
                                                               "offsetX", "offsetY", "startRadius"};
            static const std::set<std::string_view> kGrid = {"size", "count", "gutter", "offset"};
            const bool effects = parts[0] == "effects";
            const auto index = unsigned_number(parts[1]);
            // Both the index and the field name must be known: effects/0/radius passes, but
            // effects/0/size does not, since size belongs to grids.
            if (!index || !(effects ? kEffect : kGrid).contains(parts[2])) {
                add_export_note(ex, kUnboundNote);
                continue;
            }
            if (auto alias = fig_variable_alias(ex, reference))
                (effects ? out.effect_fields : out.grid_fields)[{*index, std::string(parts[2])}] =
                    std::move(*alias);
            continue;
        }
        bool plain = false;
        for (const auto& pk : plain_keys()) {
            if (pk.key != key) continue;
            // Set before the variable is looked up, so that a known key with a missing variable
            // gets the note about the variable and not also the one about the property.
            plain = true;
            for (const auto& [variable_field, node_field] : pk.fields) {
                // Built anew for each field because it is moved into the entry below.
                auto alias = fig_variable_alias(ex, reference);
                if (!alias) continue;
                auto number = ex.node_field_numbers.find(std::string(node_field));
                // The entry names its target twice: by the node field's schema number, which is 0
                // if the schema has no such field, and by the variableField name.
                out.consumption.push_back(fig_object(
                    {{"nodeField", fig_uint(number == ex.node_field_numbers.end() ? 0 : number->second)},
                     {"variableData", std::move(*alias)},
                     {"variableField", fig_enum(variable_field)}}));
            }
            break;
        }
        if (!plain) add_export_note(ex, kUnboundNote);
    }
    return out;
}

// Writes which mode a page or layer chooses for each variable collection. A choice is kept only if
// both the collection and that mode within it were numbered. With no choice left, the field is
// omitted.
void write_fig_variable_modes(FigExporter& ex, const model::Node& node, KiwiObject& fields) {
    KiwiArray entries;
    for (const auto& [collection, mode] : *node.var_modes) {
        auto c = ex.collections.find(collection);
        auto m = ex.modes.find({collection, mode});
        if (c == ex.collections.end() || m == ex.modes.end()) {
            add_export_note(ex, "variable modes of collections that aren't in the document were left out");
            continue;
        }
        // Collections are numbered in the guid space whose first part is 1 and modes in the one
        // with 2, matching how the internal canvas writes them.
        entries.push_back(fig_object({{"variableSetID", fig_object({{"guid", fig_guid(1, c->second)}})},
                                      {"variableModeID", fig_guid(2, m->second)}}));
    }
    if (!entries.empty())
        add_fig_field(fields, "variableModeBySetMap",
                      fig_object({{"entries", KiwiValue{std::move(entries)}}}));
}

}  // namespace brendosta::format::fig
