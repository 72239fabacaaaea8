/*
 * Turns the property names kept in annotations into table entries, reads those entries' values off
 * a layer, and walks a tree for layers that carry annotations. A name is first resolved against a
 * fixed table; the entry found then selects either a single row of a section or the rows of the
 * section that no other entry claims. Values come from a finished table or are built for one
 * layer, and both paths join rows in the same way. The walk uses its own stack and a lookup that
 * remembers its last position in the node map, so the document must not change while it runs.
 */
#include "engine/dev/pinned_properties.h"

#include <algorithm>

#include "base/ascii.h"
#include "base/unicode.h"
#include "engine/dev/layer_property_table.h"

namespace brendosta::engine {
namespace {

// The order decides which entry a lookup finds first. The last column must equal the row label in
// the layer table, which can differ from the menu label: cornerRadius reads the row "Radius". The
// size is written out, so raise 21 with a new entry, and lower it with a removed one or an empty
// entry is left at the end.
constexpr std::array<PinnableProperty, 21> kPinnable = {{
    {"width", "Width", "Layout", "Width"},
    {"height", "Height", "Layout", "Height"},
    {"top", "Top", "Layout", "Top"},
    {"left", "Left", "Layout", "Left"},
    {"rotation", "Rotation", "Layout", "Rotation"},
    {"opacity", "Opacity", "Layout", "Opacity"},
    {"cornerRadius", "Corner radius", "Layout", "Radius"},
    {"direction", "Direction", "Auto layout", "Direction"},
    {"gap", "Gap", "Auto layout", "Gap"},
    {"padding", "Padding", "Auto layout", "Padding"},
    {"alignment", "Alignment", "Auto layout", "Align"},
    {"fontFamily", "Font", "Typography", "Font"},
    {"fontStyle", "Font style", "Typography", "Style"},
    {"fontSize", "Font size", "Typography", "Size"},
    {"lineHeight", "Line height", "Typography", "Line height"},
    {"letterSpacing", "Letter spacing", "Typography", "Letter spacing"},
    {"textAlign", "Text align", "Typography", "Align"},
    {"fill", "Fill", "Fills", std::nullopt},
    {"stroke", "Stroke", "Strokes", std::nullopt},
    {"strokeWeight", "Stroke weight", "Strokes", "Weight"},
    {"effects", "Effects", "Effects", std::nullopt},
}};

// Channels are 0 to 255 and are not checked; 0xFF becomes exactly 1. Alpha is fixed at opaque.
constexpr model::Color rgb8(int r, int g, int b) {
    return model::Color{static_cast<float>(r) / 255.0f, static_cast<float>(g) / 255.0f,
                        static_cast<float>(b) / 255.0f, 1.0f};
}

// A row some other pinnable property of the section names on its own.
bool claimed_row(std::string_view section, std::string_view row) {
    // The section is compared too, since "Align" is a row of both Auto layout and Typography. An
    // entry without a row claims nothing, because an empty optional differs from every string.
    return std::any_of(kPinnable.begin(), kPinnable.end(),
                       [&](const PinnableProperty& p) { return p.section == section && p.row == row; });
}

}  // namespace

// The span views a constant table, so it and pointers to its entries stay valid for the whole run.
std::span<const PinnableProperty> pinnable_properties() {
    return kPinnable;
}

std::string pinnable_property_ids_text() {
    std::string out;
    for (const PinnableProperty& p : kPinnable) {
        if (!out.empty()) out += ", ";
        out += p.id;
    }
    return out;
}

const PinnableProperty* find_pinnable_property(std::string_view text) {
    const std::string_view wanted = base::trim_white_space(text);
    // Id and label are tested together on each entry, so an earlier entry's label would win over a
    // later entry's id. " corner RADIUS " finds cornerRadius through its label.
    for (const PinnableProperty& p : kPinnable)
        if (base::ascii_iequal(p.id, wanted) || base::ascii_iequal(p.label, wanted)) return &p;
    return nullptr;
}

std::optional<PinnedValue> pinned_property_value(std::span<const InspectSection> sections,
                                                 const PinnableProperty& property) {
    const auto section = std::find_if(sections.begin(), sections.end(),
                                      [&](const InspectSection& s) { return s.title == property.section; });
    // A missing section or row gives no value, which callers can tell from a row whose value is an
    // empty text.
    if (section == sections.end()) return std::nullopt;
    if (property.row) {
        for (const InspectRow& r : section->rows)
            if (r.label == *property.row) return PinnedValue{r.value, r.token, r.color};
        return std::nullopt;
    }
    std::optional<PinnedValue> out;
    for (const InspectRow& r : section->rows) {
        // Strokes holds a "Weight" row that strokeWeight names, so "stroke" leaves it out of its
        // joined text.
        if (claimed_row(property.section, r.label)) continue;
        if (!out) {
            // The first unclaimed row supplies token and colour; later rows add text alone. Rows
            // "A" and "B" give "A, B" with the token of A.
            out = PinnedValue{r.value, r.token, r.color};
        } else {
            out->value += ", ";
            out->value += r.value;
        }
    }
    return out;
}

std::optional<PinnedValue> pinned_property_value(const model::Document& doc, const model::Node& layer,
                                                 const PinnableProperty& property) {
    if (property.row) {
        std::optional<InspectRow> r = layer_property_row(doc, layer, property.section, *property.row);
        if (!r) return std::nullopt;
        // The row is a local copy, so its strings can be moved out.
        return PinnedValue{std::move(r->value), std::move(r->token), std::move(r->color)};
    }
    std::optional<PinnedValue> out;
    // Receives the section's rows one by one instead of building the whole table. The joining must
    // stay the same as in the overload above, or a pinned value would differ from the table's.
    visit_layer_property_section(doc, layer, property.section, ColorFormat::hex, [&](InspectRow&& r) {
        if (claimed_row(property.section, r.label)) return;
        if (!out) {
            out = PinnedValue{std::move(r.value), std::move(r.token), std::move(r.color)};
        } else {
            out->value += ", ";
            out->value += r.value;
        }
    });
    return out;
}

std::vector<std::pair<const PinnableProperty*, std::optional<PinnedValue>>> pinned_property_values(
    const model::Document& doc, model::NodeId layer, const model::Annotation& annotation) {
    std::vector<std::pair<const PinnableProperty*, std::optional<PinnedValue>>> out;
    if (annotation.properties.empty()) return out;
    // Null when the layer is gone; the properties are then still listed, without values.
    const model::Node* n = doc.nodes.find(layer);
    out.reserve(annotation.properties.size());
    // Names that match no table entry are dropped, so the result can be shorter than the
    // annotation's list.
    for (const std::string& id : annotation.properties)
        if (const PinnableProperty* p = find_pinnable_property(id))
            out.emplace_back(p, n ? pinned_property_value(doc, *n, *p) : std::nullopt);
    return out;
}

const std::array<model::Color, 8>& category_palette() {
    static const std::array<model::Color, 8> palette = {
        rgb8(0x2F, 0x6F, 0xEB), rgb8(0x8A, 0x4F, 0xE0), rgb8(0x1E, 0x9E, 0x6A), rgb8(0xD9, 0x7A, 0x06),
        rgb8(0xD6, 0x3A, 0x3A), rgb8(0xD1, 0x3F, 0x9B), rgb8(0x11, 0x92, 0xA8), rgb8(0x6B, 0x72, 0x80),
    };
    return palette;
}

namespace {

// Looks layers up in a walk that mostly meets them in ascending id order (layers made one after another
// get rising ids): the next id is then usually the next entry of the map, found by one step instead of a
// search from the root. The records a few entries on are asked for early, so that their waits for
// memory overlap the work on this one.
class NearLookup {
  public:
    explicit NearLookup(const model::NodeMap& nodes) : nodes_(nodes) {}

    const model::Node* find(model::NodeId id) {
        // Tries the next entry first and moves the prefetch position by one too, which keeps the
        // distance between them.
        if (at_ != end_ && at_.key() < id) {
            ++at_;
            if (ahead_ != end_) {
                ++ahead_;
                prefetch(ahead_);
            }
        }
        // The step missed, or the wanted id lies behind. With ids 5, 6, 9, going from 5 to 6 takes
        // the step, while going from 9 back to 6 searches and sets the prefetch position anew.
        if (at_ == end_ || at_.key() != id) {
            at_ = nodes_.lower_bound(id);
            ahead_ = at_;
            for (int i = 0; i < kAhead && ahead_ != end_; ++i) {
                ++ahead_;
                prefetch(ahead_);
            }
        }
        return at_ != end_ && at_.key() == id ? &at_.value() : nullptr;
    }

  private:
    static constexpr int kAhead = 6;
    void prefetch(const model::NodeMap::const_iterator& it) const {
        // The end position has no entry to read, so it must be ruled out before the value is
        // taken.
        if (it == end_) return;
        const model::Node& n = it.value();
        __builtin_prefetch(&n.children);
        __builtin_prefetch(&n.extras);
    }

    const model::NodeMap& nodes_;
    // Members are initialised in declaration order: nodes_ must come before end_, and end_ before
    // the two positions that copy it.
    const model::NodeMap::const_iterator end_ = nodes_.end();
    model::NodeMap::const_iterator at_ = end_;
    model::NodeMap::const_iterator ahead_ = end_;
};

}  // namespace

std::vector<const model::Node*> collect_annotated_nodes(const model::Document& doc, model::NodeId root) {
    std::vector<const model::Node*> out;
    std::vector<model::NodeId> stack{root};
    NearLookup nodes(doc.nodes);
    std::size_t visited = 0;
    while (!stack.empty() && out.size() < kMaxAnnotatedLayers && visited < kMaxAnnotationWalkNodes) {
        const model::NodeId id = stack.back();
        stack.pop_back();
        const model::Node* n = nodes.find(id);
        // Ids without a record are skipped and do not count as visited.
        if (n == nullptr) continue;
        ++visited;
        if (!n->annotations().empty()) out.push_back(n);
        // Pushed in reverse so that the first child is popped first: for children a, b the whole
        // subtree of a comes before b.
        stack.insert(stack.end(), n->children.rbegin(), n->children.rend());
    }
    return out;
}

std::vector<model::NodeId> collect_annotated_layers(const model::Document& doc, model::NodeId root) {
    std::vector<model::NodeId> out;
    for (const model::Node* n : collect_annotated_nodes(doc, root))
        out.push_back(n->id);
    return out;
}

}  // namespace brendosta::engine
