/*
 * Runs the commands that set, save, delete and list the adjustments of image paints. A command
 * reads its parameters, works out the result on the current tab's document, and asks
 * document_make_mut for a writable one only when there is something to change. Adjusting and
 * saving both read a `filters` object through parse_image_filters, which looks its keys up in one
 * table of fields; the same table drives the way back to JSON. Presets live in the document's own
 * list, so saving and deleting change the file, and adjusting looks there before it turns to the
 * built-in ones.
 */
#include "engine/cmd/image/image_adjustments.h"

#include <array>
#include <cmath>

#include <fmt/format.h>

#include "base/unicode.h"
#include "engine/params/params.h"
#include "engine/reports/presets.h"
#include "engine/session.h"
#include "model/tree.h"

namespace brendosta::engine {
namespace {

constexpr std::string_view kAdjust = "image.adjust";
constexpr std::string_view kSave = "image.savePreset";
constexpr std::string_view kDelete = "image.deletePreset";

// Ties a JSON key to the member it sets. Reading and writing filters share this list, so an
// adjustment without a row here is refused on input and absent from output.
struct FilterField {
    std::string_view name;
    float model::ImageFilters::*field;
};
constexpr std::array<FilterField, 7> kFields = {{
    {"exposure", &model::ImageFilters::exposure},
    {"contrast", &model::ImageFilters::contrast},
    {"saturation", &model::ImageFilters::saturation},
    {"temperature", &model::ImageFilters::temperature},
    {"tint", &model::ImageFilters::tint},
    {"highlights", &model::ImageFilters::highlights},
    {"shadows", &model::ImageFilters::shadows},
}};

enum class Target { fills, strokes };

// Without a target text the fills are meant. Singular and plural give the same result, and other
// text is an error rather than a fallback.
EngineResult<Target> paint_target(std::string_view command, const json::Json& p) {
    auto t = text_param(p, "target");
    if (!t) return Target::fills;
    if (*t == "fill" || *t == "fills") return Target::fills;
    if (*t == "stroke" || *t == "strokes") return Target::strokes;
    return invalid_params(command, "target: fill|stroke");
}

std::vector<model::Paint>& paints_of(model::Node& n, Target t) {
    return t == Target::fills ? n.fills : n.strokes;
}
const std::vector<model::Paint>& paints_of(const model::Node& n, Target t) {
    return t == Target::fills ? n.fills : n.strokes;
}

bool has_image(const std::vector<model::Paint>& paints) {
    for (const model::Paint& p : paints)
        if (model::paint_is<model::ImagePaint>(p.kind)) return true;
    return false;
}

// Builds the new paint lists in `writes` and stores them after the loop, so an error met along the
// way leaves the document as it was.
CommandResult adjust(Session& s, const json::Json& p) {
    auto ids = target_ids_param(kAdjust, s, p);
    if (!ids) return fail(ids.error());
    auto target = paint_target(kAdjust, p);
    if (!target) return fail(target.error());
    // Left out or null, the index stays empty and every image paint of the chosen list is
    // adjusted. It counts paints of all kinds: with a solid fill followed by an image, the image
    // is at 1.
    std::optional<std::uint64_t> index;
    if (const json::Json* v = param_value(p, "index"); v && !v->is_null()) {
        auto n = required_count_param(kAdjust, p, "index");
        if (!n) return fail(n.error());
        index = *n;
    }
    std::optional<model::ImageFilters> preset;
    if (auto name = text_param(p, "preset")) {
        auto tab = current_tab(s);
        if (!tab) return fail(tab.error());
        // Saved presets are searched before the built-in ones, so a saved preset named `warm`
        // hides the built-in `warm`.
        for (const model::ImagePreset& saved : (*tab)->document->image_presets)
            if (saved.name == *name) {
                preset = saved.filters;
                break;
            }
        if (!preset) preset = model::image_filter_preset(*name);
        if (!preset) return invalid_params(kAdjust, fmt::format("no preset named `{}`", *name));
    }
    const json::Json* filters = param_value(p, "filters");
    // A null `filters` counts as left out, so on its own it doesn't satisfy the check below.
    if (filters && filters->is_null()) filters = nullptr;
    if (!preset && !filters) return invalid_params(kAdjust, "pass `preset` or `filters`");
    auto tab = current_tab(s);
    if (!tab) return fail(tab.error());
    DocumentTab& t = **tab;

    // Worked out on the snapshot first; layers are written only where a paint really changes.
    std::uint64_t changed = 0;
    std::vector<std::pair<NodeId, std::vector<model::Paint>>> writes;
    for (NodeId id : *ids) {
        model::NodeRecord n = model::node_by_id(*t.document, id);
        if (!n) return fail(NoSuchNode{id});
        const std::vector<model::Paint>& paints = paints_of(*n, *target);
        // Layers without images are passed over, which lets a mixed selection through. The command
        // fails only if no layer had a matching paint.
        if (!has_image(paints)) continue;
        std::vector<model::Paint> next = paints;
        std::uint64_t here = 0;
        for (std::size_t i = 0; i < next.size(); ++i) {
            auto* image = model::paint_if<model::ImagePaint>(&next[i].kind);
            if (!image || (index && *index != i)) continue;
            // A preset replaces the paint's adjustments as a whole; without one the paint's own
            // values are the start. `filters` then overwrites just the keys it names, so `warm`
            // with a tint of 0.3 keeps the preset's temperature.
            model::ImageFilters f = preset ? *preset : image->filters;
            if (filters) {
                auto read = parse_image_filters(kAdjust, f, *filters);
                if (!read) return fail(read.error());
                f = *read;
            }
            image->filters = f;
            // Counts the paints addressed, even one whose values come out the same, so `changed`
            // can be 1 while nothing is written.
            ++here;
        }
        changed += here;
        // A layer linked to a shared style is written even if its paints come out equal, because
        // the write is what drops the link.
        const bool linked = (*target == Target::fills ? n->styles->fill : n->styles->stroke).has_value();
        if (here > 0 && (!(next == paints) || linked)) writes.emplace_back(id, std::move(next));
    }
    if (changed == 0)
        return invalid_params(kAdjust,
                              index ? "no image paint at that index" : "the layers have no image paints");
    if (!writes.empty()) {
        model::Document& doc = document_make_mut(t.document);
        for (auto& [id, paints] : writes) {
            model::Node* n = model::node_mut(doc, id);
            paints_of(*n, *target) = std::move(paints);
            // The paints no longer match a shared style.
            if (*target == Target::fills)
                n->styles->fill.reset();
            else
                n->styles->stroke.reset();
        }
    }
    return json::Json{{"changed", json::json_uint(changed)}};
}

// Gives the name a preset is saved under: trimmed, without control characters and cut to
// kMaxPresetNameChars code points. A name with nothing left is refused.
EngineResult<std::string> preset_name(std::string_view command, const json::Json& p) {
    auto name = required_text_param(command, p, "name");
    if (!name) return fail(name.error());
    std::string out;
    std::size_t count = 0;
    const std::string_view trimmed = base::trim_white_space(*name);
    std::size_t pos = 0;
    while (count < kMaxPresetNameChars) {
        auto c = base::next_char(trimmed, pos);
        if (!c) break;
        // A control character is skipped before the count goes up, so it uses none of the 100
        // places: `A`, a tab and `B` give `AB` with a count of 2.
        if (*c <= 0x1F || (*c >= 0x7F && *c <= 0x9F)) continue;
        base::append_utf8(out, *c);
        ++count;
    }
    if (out.empty()) return invalid_params(command, "`name` is empty");
    return out;
}

// Takes the filters from the parameter, or else from the first matching image paint, then adds the
// entry or replaces the one with the same name.
CommandResult save_preset(Session& s, const json::Json& p) {
    auto name = preset_name(kSave, p);
    if (!name) return fail(name.error());
    model::ImageFilters filters;
    if (const json::Json* v = param_value(p, "filters"); v && !v->is_null()) {
        // Keys left out of `filters` come from a default ImageFilters, not from a layer.
        auto read = parse_image_filters(kSave, model::ImageFilters{}, *v);
        if (!read) return fail(read.error());
        filters = *read;
    } else {
        auto target = paint_target(kSave, p);
        if (!target) return fail(target.error());
        std::optional<std::uint64_t> index;
        // The index is read loosely here: 1.7 is cut to 1, and a negative or unreadable value
        // leaves it empty, so the first image paint is taken.
        if (const json::Json* iv = param_value(p, "index"))
            if (auto n = value_as_number(*iv); n && *n >= 0)
                index = static_cast<std::uint64_t>(std::trunc(*n));
        auto tab = current_tab(s);
        if (!tab) return fail(tab.error());
        std::optional<model::ImageFilters> found;
        for (NodeId id : ids_or_selection(s, p)) {
            model::NodeRecord n = model::node_by_id(*(*tab)->document, id);
            // An id that isn't in the document is skipped here, while image.adjust fails on it.
            if (!n) continue;
            const std::vector<model::Paint>& paints = paints_of(*n, *target);
            for (std::size_t i = 0; i < paints.size() && !found; ++i) {
                if (index && *index != i) continue;
                if (const auto* image = model::paint_if<model::ImagePaint>(&paints[i].kind))
                    found = image->filters;
            }
            if (found) break;
        }
        if (!found) return invalid_params(kSave, "pass `filters`, or select a layer with an image paint");
        filters = *found;
    }
    auto tab = current_tab(s);
    if (!tab) return fail(tab.error());
    DocumentTab& t = **tab;
    const std::vector<model::ImagePreset>& presets = t.document->image_presets;
    auto same = std::find_if(presets.begin(), presets.end(), [&](const auto& x) { return x.name == *name; });
    // The limit applies to new names only: with 500 presets saved, replacing one of them still
    // works.
    if (same == presets.end() && presets.size() >= kMaxImagePresets)
        return invalid_params(kSave, fmt::format("a file keeps at most {} presets", kMaxImagePresets));
    const model::ImagePreset entry{*name, filters};
    // Saving an equal entry again leaves the document alone.
    if (same == presets.end() || !(*same == entry)) {
        // Kept as a position, because `same` belongs to the list seen before document_make_mut,
        // which may hand back another document. For a new name it equals the list's size, and the
        // entry is appended.
        const std::size_t at = static_cast<std::size_t>(same - presets.begin());
        model::Document& doc = document_make_mut(t.document);
        if (at < doc.image_presets.size())
            doc.image_presets[at] = entry;
        else
            doc.image_presets.push_back(entry);
    }
    return json::Json{{"name", *name}, {"filters", image_filters_to_json(filters)}};
}

CommandResult delete_preset(Session& s, const json::Json& p) {
    auto name = required_text_param(kDelete, p, "name");
    if (!name) return fail(name.error());
    auto tab = current_tab(s);
    if (!tab) return fail(tab.error());
    const std::vector<model::ImagePreset>& presets = (*tab)->document->image_presets;
    // Checked on the read-only list first, so an unknown name fails without asking for a writable
    // document.
    if (std::none_of(presets.begin(), presets.end(), [&](const auto& x) { return x.name == *name; }))
        return invalid_params(kDelete, fmt::format("no preset named `{}`", *name));
    std::erase_if(document_make_mut((*tab)->document).image_presets,
                  [&](const model::ImagePreset& x) { return x.name == *name; });
    return json::Json{{"ok", true}};
}

// Needs an open tab even for the built-in presets, since the reply holds both lists.
CommandResult list_presets(Session& s, const json::Json&) {
    json::Json built_in = image_presets_to_json();
    auto tab = current_tab(s);
    if (!tab) return fail(tab.error());
    json::Json saved = json::Json::array();
    for (const model::ImagePreset& preset : (*tab)->document->image_presets)
        saved.push_back(
            json::Json{{"name", preset.name}, {"filters", image_filters_to_json(preset.filters)}});
    return json::Json{{"builtIn", std::move(built_in)}, {"saved", std::move(saved)}};
}

}  // namespace

// Works on a copy of `start`, so a bad key part-way gives an error and no half-applied result. An
// empty object returns `start`, clamped.
EngineResult<model::ImageFilters> parse_image_filters(std::string_view command, model::ImageFilters start,
                                                      const json::Json& value) {
    if (!value.is_object()) return invalid_params(command, "filters: an object of adjustments");
    model::ImageFilters out = start;
    for (auto it = value.begin(); it != value.end(); ++it) {
        auto n = value_as_number(it.value());
        // Numeric text such as "40" is accepted, booleans are not. The value is checked before the
        // key, so an unknown key with a bad value is reported as not being a number.
        if (!n || it.value().is_boolean())
            return invalid_params(command, fmt::format("filters.{}: a number", it.key()));
        auto field = std::find_if(kFields.begin(), kFields.end(),
                                  [&](const FilterField& f) { return f.name == it.key(); });
        if (field == kFields.end())
            return invalid_params(command, fmt::format("unknown adjustment `{}`", it.key()));
        out.*(field->field) = static_cast<float>(*n);
    }
    // Clamping comes last and covers the values taken from `start` too; an exposure of 40 ends as
    // 1.
    return model::clamp_filters(out);
}

json::Json image_filters_to_json(const model::ImageFilters& f) {
    json::Json out = json::Json::object();
    for (const FilterField& field : kFields)
        out[std::string(field.name)] = static_cast<double>(f.*(field.field));
    return out;
}

// The flag that ends a record is true for the three commands that can change the document and
// false for the list. Those three names repeat the constants used in error messages and must stay
// equal to them.
std::vector<CommandRecord> image_adjustment_commands() {
    return {
        {"image.adjust", "Adjust image",
         "{ids?, target? (fill|stroke, default fill), index? (default every image paint), preset? "
         "(vivid|muted|warm|cool|blackAndWhite|fade|reset, or the name of a preset saved in the file), "
         "filters? "
         "({exposure, contrast, saturation, temperature, tint, highlights, shadows}: each -1..1, applied "
         "over "
         "the preset)}  sets the adjustments of the layers' image paints; returns {changed}",
         adjust, true},
        {"image.savePreset", "Save image preset",
         "{name, filters? (default the adjustments of the first image paint of `ids`/the selection), ids?, "
         "target?, index?}  saved in the file; a preset with the same name is replaced",
         save_preset, true},
        {"image.deletePreset", "Delete image preset", "{name}", delete_preset, true},
        {"image.presets", "Image presets", "{} → {builtIn: [{id, label, filters}], saved: [{name, filters}]}",
         list_presets, false},
    };
}

}  // namespace brendosta::engine
