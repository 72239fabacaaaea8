/*
 * Creates, edits, duplicates, deletes and lists the shared styles kept in the current tab's
 * document. A style's value is one variant, StyleKind, filled either from JSON or from a layer's
 * own properties; the position of its alternative (0 paint, 1 text, 2 effect, 3 grid) is the
 * number passed between the helpers. Layers refer to a style by id, so an edit ends by reapplying
 * the style to the document, and a delete ends by clearing that id from the layers and text runs
 * that carry it. Commands that edit take a mutable document from the tab first, and library styles
 * are refused for edits.
 */
#include "engine/cmd/style/style_commands.h"

#include <fmt/format.h>

#include "base/ascii.h"
#include "engine/cmd/list/paint_image_data.h"
#include "engine/dispatcher.h"
#include "engine/library_guard.h"
#include "engine/params/command_errors.h"
#include "engine/params/ignored_keys.h"
#include "engine/params/paint_params.h"
#include "engine/params/param_readers.h"
#include "engine/params/params.h"
#include "engine/session.h"
#include "engine/sync/style_apply.h"
#include "engine/values/style_lookups.h"
#include "model/json/style_codec.h"
#include "model/style_runs.h"
#include "model/tree.h"
#include "model/variables.h"

namespace brendosta::engine {
namespace {

// A style value taken from the layer by a property word ("fill", "paint", "color", "stroke", "effect",
// "grid", "text"); none for another word, or "text" on a layer that is not text.
std::optional<model::StyleKind> style_value_from_layer(std::string_view word, const model::Node& layer) {
    // All three words mean the layer's fills; a stroke gives the same StylePaint type, so once the
    // style is stored nothing in its value tells which list it came from.
    if (word == "fill" || word == "paint" || word == "color") return model::StylePaint{layer.fills};
    if (word == "stroke") return model::StylePaint{layer.strokes};
    if (word == "effect") return model::StyleEffect{layer.effects};
    if (word == "grid") return model::StyleGrid{layer.grids()};
    if (word == "text") {
        const auto* text = std::get_if<model::Text>(&layer.kind);
        if (text == nullptr) return std::nullopt;
        // Reads the base style of the text, not its runs. A selected character range is handled
        // separately in style_create.
        return model::StyleText{model::text_style_for_style((*text)->style)};
    }
    return std::nullopt;
}

// A text style read from its document JSON form, without link and style id.
EngineResult<model::TextStyle> text_style_from_json(std::string_view command, const json::Json& v) {
    auto read = text_style_from_value(v);
    if (!read) return fail(json_value_error(command, read.error().to_string()));
    return model::text_style_for_style(*read);
}

// Reads a whole list or nothing: the first item that fails to parse, or that carries a key the
// reader does not know, ends the call with an error. The unknown key check comes after the read,
// so a malformed item reports its parse error first.
template <class T, class Read>
EngineResult<std::vector<T>> list_from_json(std::string_view command, const json::Json& v, Read&& read) {
    if (!v.is_array()) return fail(json_value_error(command, "expected a list"));
    std::vector<T> out;
    out.reserve(v.size());
    for (const json::Json& item : v) {
        auto one = read(item);
        if (!one) return fail(json_value_error(command, one.error().to_string()));
        if (auto key = ignored_key(item, read))
            return invalid_params(command, fmt::format("unknown key `{}` in `value`", *key));
        out.push_back(std::move(*one));
    }
    return out;
}

// A new value of the style's kind read from JSON: paints, a text style, effects or grids.
EngineResult<model::StyleKind> style_value_from_json(std::string_view command, std::size_t kind,
                                                     const json::Json& v) {
    // The case numbers are the variant index of StyleKind. style_update passes `kind.index()`
    // straight in and style_create passes the result of kind_of_word, so all three must keep the
    // same order; `default` stands for 3, the grids.
    switch (kind) {
        case 0: {
            auto paints = paint_list_value(v);
            if (!paints) return invalid_params(command, "value: paints");
            if (auto key = ignored_paint_key(v))
                return invalid_params(command, fmt::format("unknown key `{}` in `value`", *key));
            return model::StylePaint{std::move(*paints)};
        }
        case 1: {
            auto style = text_style_from_json(command, v);
            if (!style) return fail(style.error());
            if (auto key = ignored_key(v, text_style_from_value))
                return invalid_params(command, fmt::format("unknown key `{}` in `value`", *key));
            return model::StyleText{std::move(*style)};
        }
        case 2: {
            auto effects = list_from_json<model::Effect>(command, v, effect_from_value);
            if (!effects) return fail(effects.error());
            return model::StyleEffect{std::move(*effects)};
        }
        default: {
            auto grids = list_from_json<model::LayoutGrid>(command, v, layout_grid_from_value);
            if (!grids) return fail(grids.error());
            return model::StyleGrid{std::move(*grids)};
        }
    }
}

// Turns a missing value into an error that names the key. An empty string is not rejected here;
// for names that is left to normalize_style_name.
EngineResult<std::string> required_text(std::string_view command, const json::Json& params,
                                        std::string_view key) {
    auto v = text_param(params, key);
    if (!v) return invalid_params(command, fmt::format("`{}` must be a string", key));
    return *v;
}

// A missing key and a value that is no node id both come back as none, so style_create then falls
// back to the selection instead of reporting the bad id.
std::optional<NodeId> layer_param(const json::Json& params, std::string_view key) {
    const json::Json* v = param_value(params, key);
    return v == nullptr ? std::nullopt : value_as_node_id(*v);
}

// Falls back to 0, paint, for any word it does not know, so the caller has to vet the word first,
// as style_create does before it reads a `value`.
std::size_t kind_of_word(std::string_view type) {
    if (type == "text") return 1;
    if (type == "effect") return 2;
    if (type == "grid") return 3;
    return 0;
}

// The layer field that will refer to the new style. Unlike kind_of_word it keeps strokes apart
// from fills: both are paint styles, but they attach to different fields. Unknown words give
// "fillStyle" and are turned down later in style_create.
std::string_view field_word_of(std::string_view type) {
    if (type == "text") return "textStyle";
    if (type == "grid") return "gridStyle";
    if (type == "stroke") return "strokeStyle";
    if (type == "effect") return "effectStyle";
    return "fillStyle";
}

// The layer's bindings that the style's field takes over, on the style's own paths.
std::map<std::string, std::string> style_bindings_from_layer(const model::Node& layer, std::string_view field,
                                                             const model::StyleKind& value) {
    std::map<std::string, std::string> out;
    for (const auto& [key, var] : *layer.bound) {
        if (!binding_in_style_field(field, layer.kind, key)) continue;
        std::string path = key;
        // A paint style keeps its paints under "fills/" whichever list they came from, so a stroke
        // binding is rewritten: "strokes/0/color" drops its first 8 characters and becomes
        // "fills/0/color".
        if (field == "strokeStyle" && path.starts_with("strokes/")) path = "fills/" + path.substr(8);
        // A path that has no field type in the taken value is left out, so the style does not
        // start with a binding to something it lacks.
        if (style_field_type(value, path)) out.emplace(std::move(path), var);
    }
    return out;
}

// The value comes from the first source that applies: the `value` parameter, then the characters
// selected in an open text edit, then the layer given by `from` or the first selected one. A style
// made from characters or a layer is also applied back to them; one made from `value` is added to
// the list and touches no layer.
CommandResult style_create(Session& s, const json::Json& params) {
    constexpr std::string_view command = "style.create";
    auto type = required_text(command, params, "type");
    if (!type) return fail(type.error());
    std::string word = base::ascii_lowered(*type);
    auto name_text = required_text(command, params, "name");
    if (!name_text) return fail(name_text.error());
    auto name = normalize_style_name(*name_text);
    if (!name) return invalid_params(command, "name can't be empty");
    // An explicit `from` wins over the selection. With neither, `source` stays empty, which is an
    // error only if the value has to come from a layer.
    std::optional<NodeId> source = layer_param(params, "from");
    if (!source) {
        auto sel = selected_ids(s);
        if (!sel.empty()) source = sel.front();
    }
    const json::Json* value = param_value(params, "value");
    const bool has_value = value != nullptr && !value->is_null();
    auto tab = current_tab(s);
    // A missing tab is tolerated for the moment: `edit` stays empty, and the error is returned
    // once `text_case` has been worked out.
    std::optional<TextEditState> edit = tab ? (*tab)->text_edit : std::nullopt;
    // The caret may lie before or after the anchor, so the two are ordered by min and max: caret 7
    // and anchor 3 select 3 to 7. A bare caret has both equal and does not count, and a `from` or
    // selected layer other than the one being edited turns this case off.
    const bool text_case = word == "text" && edit &&
                           std::min(edit->caret, edit->anchor) < std::max(edit->caret, edit->anchor) &&
                           (!source || *source == edit->node) && !has_value;
    if (!tab) return fail(tab.error());
    model::Document& doc = document_make_mut((*tab)->document);

    model::StyleKind kind;
    std::map<std::string, std::string> bound;
    const std::string_view field = field_word_of(word);
    std::size_t range_start = 0, range_end = 0;
    if (has_value) {
        // "stroke" is missing from this list: it makes sense only as a property to take from a
        // layer, while given paints are simply a paint style. Checking here also keeps unknown
        // words from reaching kind_of_word, which would treat them as paint.
        if (word != "text" && word != "fill" && word != "paint" && word != "color" && word != "effect" &&
            word != "grid")
            return invalid_params(command, "type: paint|text|effect|grid");
        auto read = style_value_from_json(command, kind_of_word(word), *value);
        if (!read) return fail(read.error());
        kind = std::move(*read);
    } else if (text_case) {
        const model::Node* layer = model::node_by_id(doc, edit->node).get();
        const auto* text = layer ? std::get_if<model::Text>(&layer->kind) : nullptr;
        if (text == nullptr) return invalid_params(command, "not a text layer");
        range_start = std::min(edit->caret, edit->anchor);
        range_end = std::max(edit->caret, edit->anchor);
        // The style of the range is that of its first character. Runs are half open, so with runs
        // 0 to 5 and 5 to 9 and a selection of 3 to 7 the first run supplies the style; if no run
        // holds character 3, the base style stays.
        model::TextStyle style = (*text)->style;
        for (const model::StyleRun& run : (*text)->runs)
            if (run.start <= range_start && range_start < run.end) {
                style = run.style;
                break;
            }
        kind = model::StyleText{model::text_style_for_style(style)};
    } else {
        auto layer = source ? model::node_by_id(doc, *source) : nullptr;
        if (!layer) return invalid_params(command, "pass `value` or select a layer to take it from");
        auto taken = style_value_from_layer(word, *layer);
        if (!taken) return invalid_params(command, "that layer has no such property");
        kind = std::move(*taken);
        // Variable bindings are carried over only in this branch; styles made from `value` or from
        // a character range start without any.
        bound = style_bindings_from_layer(*layer, field, kind);
    }
    model::Style style;
    style.id = model::new_style_id(doc.styles, doc.client_id, doc.next_id);
    style.name = std::move(*name);
    style.description = text_param(params, "description").value_or("");
    style.kind = std::move(kind);
    style.bound = std::move(bound);
    const std::string id = style.id;
    const model::TextStyle* text_value =
        std::get_if<model::StyleText>(&style.kind) ? &std::get<model::StyleText>(style.kind).style : nullptr;
    // The text style is copied out before the push below, because `text_value` points into
    // `style`, which is moved from there.
    std::optional<model::TextStyle> range_style;
    if (text_value != nullptr) range_style = *text_value;
    doc.styles.push_back(std::move(style));
    if (text_case) {
        // The layer was found and checked to be text when the value was read, so neither the
        // pointer nor the variant is tested again.
        model::Node* layer = model::node_mut(doc, edit->node);
        auto& text = std::get<model::Text>(layer->kind);
        model::apply_text_style_range(*text, range_start, range_end, *range_style, id);
    } else if (!has_value) {
        // `source` holds a value here: without one, the branch that takes the value from a layer
        // has already returned an error.
        auto applied = apply_style_to_node(doc, *source, field, id);
        if (!applied) return fail(applied.error());
    }
    return json::Json{{"id", id}};
}

// The style keeps its kind for life: `value` is parsed as the existing kind, and `from` supplies
// that same property. `value` wins over `from`, and parameters left out leave their part of the
// style unchanged.
CommandResult style_update(Session& s, const json::Json& params) {
    constexpr std::string_view command = "style.update";
    auto ref = required_text(command, params, "style");
    if (!ref) return fail(ref.error());
    auto tab = current_tab(s);
    if (!tab) return fail(tab.error());
    model::Document& doc = document_make_mut((*tab)->document);
    auto at = style_index(doc, *ref);
    if (!at) return invalid_params(command, "no such style");
    if (is_library_style(doc, doc.styles.nth(*at).id))
        return unavailable(command, std::string(kLibraryEditRefusal));
    const std::size_t kind = doc.styles.nth(*at).kind.index();
    std::optional<model::StyleKind> value;
    if (const json::Json* v = param_value(params, "value"); v != nullptr && !v->is_null()) {
        // A paint style's image paints may bring their pictures as bytes.
        json::Json given = *v;
        // Each entry pairs a paint's position in the given list with its picture bytes. The bytes
        // are split off before parsing and stored once the paints exist, since store_paint_image
        // needs the parsed paint to work on. A single paint given without a list counts as
        // position 0.
        std::vector<std::pair<std::size_t, std::string>> pictures;
        if (kind == 0) {
            const bool list = given.is_array();
            for (std::size_t i = 0; i < (list ? given.size() : 1); ++i) {
                json::Json& entry = list ? given[i] : given;
                auto split = split_image_data(command, entry);
                if (!split) return fail(split.error());
                if (split->bytes) pictures.emplace_back(i, std::move(*split->bytes));
                entry = std::move(split->paint);
            }
        }
        auto read = style_value_from_json(command, kind, given);
        if (!read) return fail(read.error());
        value = std::move(*read);
        if (auto* paints = std::get_if<model::StylePaint>(&*value))
            for (const auto& [i, bytes] : pictures) {
                // The positions come from the input and are used on the parsed list, so one past
                // its end is skipped.
                if (i >= paints->paints.size()) continue;
                if (auto stored = store_paint_image(command, doc, paints->paints[i], bytes); !stored)
                    return fail(stored.error());
            }
    } else if (auto from = layer_param(params, "from")) {
        // If the layer does not exist or has no such property, `value` stays empty and the command
        // goes on with the name and description alone.
        if (auto layer = model::node_by_id(doc, *from))
            value = style_value_from_layer(model::kStyleKindNames[kind], *layer);
    }
    std::optional<std::string> name;
    if (auto text = text_param(params, "name")) {
        name = normalize_style_name(*text);
        if (!name) return invalid_params(command, "name can't be empty");
    }
    auto description = text_param(params, "description");
    // The style itself is changed only from here on, after the value, name and description have
    // been read, so a bad parameter returns before any of its fields is touched.
    model::Style* style = doc.styles.mutate_nth(*at);
    if (name) style->name = std::move(*name);
    if (description) style->description = std::move(*description);
    if (value) {
        style->kind = std::move(*value);
        // The bindings were recorded for the old value and have to be pruned against the new one.
        // A change of name or description alone skips this.
        prune_style_bindings(*style);
    }
    const std::string id = style->id;
    reapply_style(doc, id);
    return ok_result();
}

// "<name> copy", else the first free "<name> copy N" for N up to 999, else "<name> copy" again.
std::string copy_name(const model::Document& doc, const std::string& name) {
    // Compares whole names, folder part included, and case matters.
    auto taken = [&](const std::string& candidate) {
        for (const model::Style& st : doc.styles)
            if (st.name == candidate) return true;
        return false;
    };
    const std::string base = name + " copy";
    if (!taken(base)) return base;
    // Numbering starts at 2 because the plain copy counts as the first: with "Red copy" taken the
    // next is "Red copy 2". Duplicating "Red copy" itself gives "Red copy copy".
    for (int n = 2; n <= 999; ++n) {
        std::string candidate = fmt::format("{} {}", base, n);
        if (!taken(candidate)) return candidate;
    }
    return base;
}

// The copy keeps the description, value and bindings and gets a new name and id. No layer is
// changed, so those using the original go on referring to it.
CommandResult style_duplicate(Session& s, const json::Json& params) {
    constexpr std::string_view command = "style.duplicate";
    auto tab = current_tab(s);
    if (!tab) return fail(tab.error());
    auto ref = required_text(command, params, "style");
    if (!ref) return fail(ref.error());
    model::Document& doc = document_make_mut((*tab)->document);
    auto at = editable_style_index(doc, command, *ref);
    if (!at) return fail(at.error());
    model::Style copy = doc.styles.nth(*at);
    copy.name = copy_name(doc, copy.name);
    copy.id = model::new_style_id(doc.styles, doc.client_id, doc.next_id);
    const std::string id = copy.id;
    std::vector<model::Style> all = doc.styles.to_vector();
    // Nothing has altered the list since `at` was looked up, so the index still fits; for the last
    // style, `at + 1` is the end and the copy is appended.
    all.insert(all.begin() + static_cast<std::ptrdiff_t>(*at) + 1, std::move(copy));
    doc.styles.assign(std::move(all));
    return json::Json{{"id", id}};
}

// Clears the id from the base style and the runs but leaves the other text properties alone.
bool clear_text_style_ids(model::TextData& text, const std::string& id) {
    bool changed = false;
    if (text.style.style_id == id) {
        text.style.style_id.reset();
        changed = true;
    }
    for (model::StyleRun& run : text.runs)
        if (run.style.style_id == id) {
            run.style.style_id.reset();
            changed = true;
        }
    // Runs that differed only in their style id may now be equal, so the run list has to be
    // normalized again.
    if (changed) model::normalize_style_runs(text);
    return changed;
}

// Removes the style and the references to it. Layers keep their current paints, effects, grids and
// text properties, since only ids are cleared.
CommandResult style_delete(Session& s, const json::Json& params) {
    constexpr std::string_view command = "style.delete";
    auto ref = required_text(command, params, "style");
    if (!ref) return fail(ref.error());
    auto tab = current_tab(s);
    if (!tab) return fail(tab.error());
    model::Document& doc = document_make_mut((*tab)->document);
    auto at = style_index(doc, *ref);
    if (!at) return invalid_params(command, "no such style");
    const std::string id = doc.styles.nth(*at).id;
    if (is_library_style(doc, id)) return unavailable(command, std::string(kLibraryEditRefusal));
    doc.styles.erase(id);
    // Users are gathered first and changed in a second loop, so that no node is replaced while
    // `doc.nodes` is being walked, and layers without the style are never opened for writing.
    std::vector<NodeId> users;
    for (const auto& [nid, node] : doc.nodes) {
        const model::StyleRefs& refs = *node.styles;
        bool uses =
            refs.fill == id || refs.stroke == id || refs.effect == id || refs.grid == id || refs.text == id;
        // A text layer can use the style for some of its characters without naming it in its layer
        // references, so the base style and the runs are searched too.
        if (const auto* text = std::get_if<model::Text>(&node.kind); !uses && text != nullptr) {
            uses = (*text)->style.style_id == id;
            for (const model::StyleRun& run : (*text)->runs)
                uses = uses || run.style.style_id == id;
        }
        if (uses) users.push_back(nid);
    }
    for (NodeId nid : users) {
        model::Node* node = model::node_mut(doc, nid);
        model::StyleRefs refs = *node->styles;
        for (auto* ref_field : {&refs.fill, &refs.stroke, &refs.effect, &refs.grid, &refs.text})
            if (*ref_field == id) ref_field->reset();
        // A layer found only through its text has unchanged references, and then they are not
        // written.
        if (refs != *node->styles) node->styles = refs;
        if (auto* text = std::get_if<model::Text>(&node->kind)) clear_text_style_ids(**text, id);
    }
    return ok_result();
}

// Reads the document without making it mutable. `type` has to match a kind name exactly, with no
// lower-casing as in style_create, and an unknown one yields an empty list, not an error.
CommandResult style_list(Session& s, const json::Json& params) {
    auto type = text_param(params, "type");
    auto tab = current_tab(s);
    if (!tab) return fail(tab.error());
    const model::Document& doc = *(*tab)->document;
    json::Json out = json::Json::array();
    for (const model::Style& st : doc.styles) {
        if (type && model::kStyleKindNames[st.kind.index()] != *type) continue;
        out.push_back(model::json::style_to_value(st));
    }
    return out;
}

}  // namespace

// The last field of a record is true for the four commands that take a mutable document and false
// for style.list; a new command here should follow the same split.
std::vector<CommandRecord> style_value_commands() {
    return {
        {"style.create", "Create style",
         "{type: paint|text|effect|grid, name, from? (node id; default first selected), description?, value? "
         "(paints/effects/grids/text style JSON)}",
         style_create, true},
        {"style.update", "Edit style",
         "{style, name?, description?, value?, from? (node id: redefine from it)}", style_update, true},
        {"style.duplicate", "Duplicate style", "{style} → {id} (right below it, named \"<name> copy\")",
         style_duplicate, true},
        {"style.delete", "Delete style", "{style}", style_delete, true},
        {"style.list", "List styles", "{type?}", style_list, false},
    };
}

}  // namespace brendosta::engine
