/*
 * Turns what a caller sends into things the style commands can use: a clean name, a position in
 * the document's style list, or a style value. Look-ups give positions rather than references, and
 * editable_style_index adds the library check on top of style_index. Values come from a layer's
 * current properties or from JSON, and text styles pass through model::text_style_for_style on
 * both ways.
 */
#include "engine/cmd/style/style_support.h"

#include <algorithm>

#include <fmt/format.h>

#include "base/unicode.h"
#include "engine/library_guard.h"
#include "engine/params/command_errors.h"
#include "engine/params/paint_params.h"
#include "engine/params/param_readers.h"
#include "model/style_runs.h"

namespace brendosta::engine {

std::optional<std::string> normalize_style_name(std::string_view text) {
    std::string out;
    std::size_t start = 0;
    // The `<=` allows a last pass with an empty piece when the text is empty or ends in a slash;
    // start then becomes size + 1 and ends the loop. " Brand / /Red " gives "Brand/Red".
    while (start <= text.size()) {
        std::size_t slash = text.find('/', start);
        if (slash == std::string_view::npos) slash = text.size();
        std::string_view piece = base::trim_white_space(text.substr(start, slash - start));
        if (!piece.empty()) {
            if (!out.empty()) out += '/';
            out += piece;
        }
        start = slash + 1;
    }
    if (out.empty()) return std::nullopt;
    // The limit counts characters, not bytes, so it is first turned into a byte offset; cutting at
    // 500 bytes could split a UTF-8 sequence.
    out.resize(base::byte_offset(out, kStyleNameLimit));
    return out;
}

// A style belongs to a library when an import record names it as its local id.
bool is_library_style(const model::Document& doc, std::string_view style_id) {
    const auto& records = doc.libraries->styles;
    return std::any_of(records.begin(), records.end(),
                       [&](const model::ImportedRecord& r) { return r.local == style_id; });
}

// Id and name are tested together in one pass, so list order decides when several styles match.
std::optional<std::size_t> style_index(const model::Document& doc, std::string_view ref) {
    std::size_t i = 0;
    for (const model::Style& st : doc.styles) {
        if (st.id == ref || st.name == ref) return i;
        ++i;
    }
    return std::nullopt;
}

// An unknown style is a parameter error, a library style an unavailable command; callers can tell
// the two apart.
EngineResult<std::size_t> editable_style_index(const model::Document& doc, std::string_view command,
                                               std::string_view ref) {
    auto at = style_index(doc, ref);
    if (!at) return invalid_params(command, fmt::format("no style `{}`", ref));
    if (is_library_style(doc, doc.styles.nth(*at).id))
        return unavailable(command, std::string(kLibraryEditRefusal));
    return *at;
}

// The lists are copied from the layer as they stand, so an empty fill list gives a paint style
// without paints, not none.
std::optional<model::StyleKind> style_value_from_layer(std::string_view word, const model::Node& layer) {
    if (word == "fill" || word == "paint" || word == "color") return model::StylePaint{layer.fills};
    if (word == "stroke") return model::StylePaint{layer.strokes};
    if (word == "effect") return model::StyleEffect{layer.effects};
    if (word == "grid") return model::StyleGrid{layer.grids};
    if (word == "text") {
        const auto* text = std::get_if<model::Text>(&layer.kind);
        if (text == nullptr) return std::nullopt;
        return model::StyleText{model::text_style_for_style((*text)->style)};
    }
    return std::nullopt;
}

EngineResult<model::TextStyle> text_style_from_json(std::string_view command, const json::Json& v) {
    auto read = text_style_from_value(v);
    if (!read) return fail(json_value_error(command, read.error().to_string()));
    return model::text_style_for_style(*read);
}

namespace {

// The first item that cannot be read fails the whole list, so no partial value gets out; an empty
// list is valid.
template <class T, class Read>
EngineResult<std::vector<T>> list_from_json(std::string_view command, const json::Json& v, Read&& read) {
    if (!v.is_array()) return fail(json_value_error(command, "expected a list"));
    std::vector<T> out;
    out.reserve(v.size());
    for (const json::Json& item : v) {
        auto one = read(item);
        if (!one) return fail(json_value_error(command, one.error().to_string()));
        out.push_back(std::move(*one));
    }
    return out;
}

}  // namespace

// `kind` is 0 for paints, 1 for text and 2 for effects; any other number is read as grids.
EngineResult<model::StyleKind> style_value_from_json(std::string_view command, std::size_t kind,
                                                     const json::Json& v) {
    switch (kind) {
        case 0: {
            auto paints = paint_list_value(v);
            if (!paints) return invalid_params(command, "value: paints");
            return model::StylePaint{std::move(*paints)};
        }
        case 1: {
            auto style = text_style_from_json(command, v);
            if (!style) return fail(style.error());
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

}  // namespace brendosta::engine
