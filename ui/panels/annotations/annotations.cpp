/*
 * Turns a document's annotations into plain models for drawing, and a user's choices into Command
 * values, without running them or changing the document. The edit and removal commands address an
 * annotation by layer id and position, so they fit the document state they were built from. The
 * filter functions convert between JSON, the kept AnnotationFilter and the text of its field. A
 * category filter holds just the category's id, so it has to be checked against the document's
 * current categories before it is relied on.
 */
#include "ui/panels/annotations/annotations.h"

#include <algorithm>

#include "base/ascii.h"
#include "engine/errors.h"
#include "engine/params/annotation_params.h"
#include "model/colour.h"
#include "ui/widgets/translate.h"

namespace brendosta::ui {

using json::Json;

namespace {

// The parameters that edits and removals share. The index is a position in the layer's list, not a
// lasting id, so a command should run before that list changes.
Json edit(model::NodeId layer, std::size_t index) {
    return Json{{"id", json::json_uint(layer)}, {"index", json::json_uint(index)}};
}

// Compares ids exactly and returns a pointer into `shown`, or null when no id is equal. The
// pointer lives no longer than the categories behind the span.
const model::AnnotationCategory* category_by_id(std::span<const model::AnnotationCategory> shown,
                                                std::string_view id) {
    for (const model::AnnotationCategory& c : shown)
        if (c.id == id) return &c;
    return nullptr;
}

}  // namespace

// The result is a view, not a copy: take it again after a command has changed the document.
std::span<const model::AnnotationCategory> shown_categories(const model::Document& doc) {
    return engine::effective_annotation_categories(doc);
}

std::vector<PinnedRowModel> pinned_rows(const model::Document& doc, model::NodeId layer,
                                        const model::Annotation& annotation) {
    std::vector<PinnedRowModel> rows;
    for (const auto& [property, value] : engine::pinned_property_values(doc, layer, annotation)) {
        PinnedRowModel r;
        r.key = std::string(property->id);
        r.label = std::string(tr(property->label));
        // A pin the layer has no value for keeps its row, with a dash and the missing flag, so the
        // user can still see that it is pinned. Its color and token stay unset.
        if (value) {
            r.value = value->value;
            r.color = value->color;
            r.token = value->token;
        } else {
            r.value = "\u2014";
            r.missing = true;
        }
        rows.push_back(std::move(r));
    }
    return rows;
}

std::optional<AnnotationsSectionModel> build_annotations_section(const model::Document& doc,
                                                                 model::NodeId layer) {
    const model::Node* node = doc.nodes.find(layer);
    if (!node) return std::nullopt;
    AnnotationsSectionModel m;
    m.layer = layer;
    m.dimmed = node->annotations().empty();
    // At the limit the add field is withheld, while the existing annotations are still built and
    // stay editable.
    m.add_field = node->annotations().size() < engine::kMaxAnnotationsPerLayer;
    for (std::size_t i = 0; i < node->annotations().size(); ++i) {
        const model::Annotation& a = node->annotations()[i];
        AnnotationModel am;
        // The index counts from 0 for the commands and the title from 1 for the reader: the first
        // annotation has index 0 and reads "Note 1".
        am.index = i;
        am.title = format_placeholders(tr("Note {n}"), {{"n", std::to_string(i + 1)}});
        am.label = a.label;
        // Copied, so the model holds no pointer into the document's categories. A null lookup
        // leaves the field empty, which the dropdown shows as "No category".
        if (const model::AnnotationCategory* c = engine::annotation_category_of(doc, a)) am.category = *c;
        am.properties = a.properties;
        am.pinned = pinned_rows(doc, layer, a);
        m.annotations.push_back(std::move(am));
    }
    return m;
}

Command remove_annotation_command(model::NodeId layer, std::size_t index) {
    return Command{"annotation.remove", edit(layer, index)};
}

Command annotation_category_command(model::NodeId layer, std::size_t index, const Json& category) {
    Json p = edit(layer, index);
    // The key is sent even when the category is cleared, with null as its value. A value of
    // another JSON type is treated as null too.
    p["category"] = category.is_string() ? category : Json(nullptr);
    return Command{"annotation.edit", std::move(p)};
}

Command annotation_note_command(model::NodeId layer, std::size_t index, const model::Annotation& annotation,
                                const std::string& text) {
    // Trimming decides only whether the note is blank; the label is sent as typed. A note of two
    // spaces removes an annotation without pins, but on one with a pin it is stored as those two
    // spaces.
    if (base::trim_ascii_space(text).empty() && annotation.properties.empty())
        return remove_annotation_command(layer, index);
    Json p = edit(layer, index);
    p["label"] = text;
    return Command{"annotation.edit", std::move(p)};
}

Command annotation_pin_command(model::NodeId layer, std::size_t index, const model::Annotation& annotation,
                               std::string_view key) {
    std::vector<std::string> props = annotation.properties;
    // Toggles the key in a copy of the list. A new key goes to the end, so the order is that of
    // pinning: toggling "a" in [a, b] gives [b], and toggling it again gives [b, a].
    if (auto it = std::find(props.begin(), props.end(), key); it != props.end())
        props.erase(it);
    else
        props.emplace_back(key);
    // Reached when the last pin is taken off an annotation with a blank note. Adding a pin cannot
    // lead here, since the list then holds at least that key.
    if (props.empty() && base::trim_ascii_space(annotation.label).empty())
        return remove_annotation_command(layer, index);
    Json list = Json::array();
    for (const std::string& k : props)
        list.push_back(k);
    // The command carries the complete new list rather than the toggled key, so `annotation` has
    // to be the current one or pins made since would be lost.
    Json p = edit(layer, index);
    p["properties"] = std::move(list);
    return Command{"annotation.edit", std::move(p)};
}

std::optional<Command> add_annotation_command(model::NodeId layer, const std::string& text) {
    // As with an edited note, the trimmed text serves the check alone and the label keeps its
    // outer spaces.
    if (base::trim_ascii_space(text).empty()) return std::nullopt;
    return Command{"annotation.add", Json{{"id", json::json_uint(layer)}, {"label", text}}};
}

std::vector<CategoryMenuRow> annotation_category_menu_rows(const model::Document& doc,
                                                           const std::optional<std::string>& current) {
    std::vector<CategoryMenuRow> rows;
    // Checked only when there is no current id. An id that matches none of the shown categories
    // leaves the whole menu without a check mark.
    rows.push_back({std::string(tr("No category")), !current, Json(nullptr), std::nullopt});
    for (const model::AnnotationCategory& c : shown_categories(doc))
        rows.push_back({c.name, current && *current == c.id, Json(c.id), c.color});
    return rows;
}

std::string category_menu_item_text(std::string_view name, bool current) {
    return (current ? std::string("\u2713 ") : std::string("    ")) + std::string(name);
}

std::vector<PinMenuRow> pin_menu_rows(const model::Document& doc, model::NodeId layer,
                                      std::span<const std::string> pinned) {
    std::vector<PinMenuRow> rows;
    const model::Node* node = doc.nodes.find(layer);
    for (const engine::PinnableProperty& p : engine::pinnable_properties()) {
        const bool is_pinned = std::find(pinned.begin(), pinned.end(), p.id) != pinned.end();
        // A pinned property stays in the menu even when the layer lacks it, since this is where it
        // can be unpinned. If the layer is not found, just the pinned ones are listed.
        if (!is_pinned && (!node || !engine::pinned_property_value(doc, *node, p))) continue;
        rows.push_back({std::string(p.id), std::string(tr(p.label)), is_pinned});
    }
    return rows;
}

std::optional<std::size_t> marked_palette_swatch(const model::Color& color) {
    const auto& palette = engine::category_palette();
    // Six digits hold no alpha, so a translucent colour marks the same swatch as its opaque form.
    // The first swatch with equal digits wins.
    const std::string hex = model::color_to_hex6(color);
    for (std::size_t i = 0; i < palette.size(); ++i)
        if (model::color_to_hex6(palette[i]) == hex) return i;
    return std::nullopt;
}

Command category_color_command(std::string_view id, const model::Color& color) {
    // The change is made on a copy, so the caller's colour keeps its alpha while the category is
    // given full opacity.
    model::Color opaque = color;
    opaque.a = 1;
    return Command{"annotation.editCategory",
                   Json{{"color", model::color_to_hex(opaque)}, {"id", std::string(id)}}};
}

std::string next_category_name(std::span<const model::AnnotationCategory> categories) {
    // Gaps are filled before the number grows: with "Category 1" and "Category 3" shown, and no id
    // in the way, k = 1 is taken and k = 2 is returned. The lookup is the one
    // parse_annotation_filter uses for ids and names.
    for (std::size_t k = 1; k <= categories.size() + 1; ++k) {
        const std::string name = "Category " + std::to_string(k);
        if (!engine::find_annotation_category(categories, name)) return name;
    }
    return {};
}

Command add_category_command(std::span<const model::AnnotationCategory> categories) {
    return Command{"annotation.addCategory", Json{{"name", next_category_name(categories)}}};
}

std::optional<Command> rename_category_command(const model::AnnotationCategory& category,
                                               std::string_view text) {
    const std::string name = std::string(base::trim_ascii_space(text));
    // Nothing is sent for a name that would change nothing. The comparison respects case, so
    // "draft" to "Draft" is a rename.
    if (name.empty() || name == category.name) return std::nullopt;
    return Command{"annotation.editCategory", Json{{"id", category.id}, {"name", name}}};
}

Command remove_category_command(std::string_view id) {
    return Command{"annotation.removeCategory", Json{{"id", std::string(id)}}};
}

AnnotationFilter valid_annotation_filter(const AnnotationFilter& filter, const model::Document& doc) {
    // Only a category filter can go stale; the other kinds hold no id and pass through unchanged.
    if (filter.kind == AnnotationFilter::Kind::category &&
        !category_by_id(shown_categories(doc), filter.category))
        return AnnotationFilter{};
    return filter;
}

tl::expected<AnnotationFilter, std::string> parse_annotation_filter(const model::Document* doc,
                                                                    const Json& value) {
    if (!doc) return tl::unexpected(engine::EngineError{engine::NoOpenDocument{}}.text());
    const std::string error = "annotationFilter: all|none|a category id or name";
    if (!value.is_string()) return tl::unexpected(error);
    const std::string text = std::string(base::trim_ascii_space(value.get<std::string>()));
    // The two words are tested before the categories, so a category named "None" cannot be reached
    // by its name. Case and outer spaces do not matter: " ALL " gives the default filter.
    if (base::ascii_lowered(text) == "all") return AnnotationFilter{};
    if (base::ascii_lowered(text) == "none") return AnnotationFilter{AnnotationFilter::Kind::none, {}};
    if (const model::AnnotationCategory* c = engine::find_annotation_category(shown_categories(*doc), text))
        return AnnotationFilter{AnnotationFilter::Kind::category, c->id};
    return tl::unexpected(error);
}

Json annotation_filter_json(const AnnotationFilter& filter) {
    // The category case leaves the switch for the return below, which writes the id rather than
    // the name.
    switch (filter.kind) {
        case AnnotationFilter::Kind::all:
            return "all";
        case AnnotationFilter::Kind::none:
            return "none";
        case AnnotationFilter::Kind::category:
            break;
    }
    return filter.category;
}

// `category` is null for an annotation without one. Such an annotation passes all and none, and
// fails a category filter whatever its id.
bool filter_passes(const AnnotationFilter& filter, const model::AnnotationCategory* category) {
    switch (filter.kind) {
        case AnnotationFilter::Kind::all:
            return true;
        case AnnotationFilter::Kind::none:
            return category == nullptr;
        case AnnotationFilter::Kind::category:
            break;
    }
    return category && category->id == filter.category;
}

// Null has two meanings, a filter of another kind or an id that is not found; callers that must
// tell them apart look at `kind`.
const model::AnnotationCategory* annotation_filter_category(const AnnotationFilter& filter,
                                                            const model::Document& doc) {
    if (filter.kind != AnnotationFilter::Kind::category) return nullptr;
    for (const model::AnnotationCategory& c : engine::effective_annotation_categories(doc))
        if (c.id == filter.category) return &c;
    return nullptr;
}

std::string annotation_category_filter_label(const AnnotationFilter& filter, const model::Document& doc) {
    // Tested first, because the lookup below also gives null for this kind and the label would
    // then fall through to "All categories".
    if (filter.kind == AnnotationFilter::Kind::none) return tr_owned("No category");
    if (const model::AnnotationCategory* c = annotation_filter_category(filter, doc)) return c->name;
    return tr_owned("All categories");
}

}  // namespace brendosta::ui
