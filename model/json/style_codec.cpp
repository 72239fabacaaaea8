/*
 * Reads and writes shared styles and a layer's style references. A style's kind is flattened into
 * the style object, so reading takes two steps: StyleRecord claims the style's own keys and keeps
 * the others, then KindTagged picks the kind from the kept `type` tag and reads that kind's body.
 * Writing goes the other way, using the index of the active StyleKind alternative for the tag and
 * std::visit for the body. The order of the alternatives therefore ties together the variant
 * table, the name list and both writers.
 */
#include "model/json/style_codec.h"

#include <map>
#include <string>
#include <utility>

#include "json/record.h"
#include "json/scalars.h"
#include "json/tagged.h"
#include "json/value.h"
#include "json/writer.h"
#include "model/json/effect_codec.h"
#include "model/json/enums.h"
#include "model/json/layout_codec.h"
#include "model/json/paint_codec.h"
#include "model/json/text_codec.h"

namespace brendosta::model::json {

namespace {

// Body of one kind, holding a single required key. The same shape repeats for the next three
// bodies, so a style tagged as paint but lacking `paints` is an error rather than an empty style.
struct PaintBody : RecordCodec<PaintBody, StylePaint> {
    static constexpr FieldDesc kFields[] = {
        field<&StylePaint::paints, ListCodec<PaintCodec>>("paints", Presence::Required),
    };
    static constexpr RecordDesc kRecord{"struct variant StyleKind::Paint", kFields};
};

struct TextBody : RecordCodec<TextBody, StyleText> {
    static constexpr FieldDesc kFields[] = {
        field<&StyleText::style, TextStyleCodec>("style", Presence::Required),
    };
    static constexpr RecordDesc kRecord{"struct variant StyleKind::Text", kFields};
};

struct EffectBody : RecordCodec<EffectBody, StyleEffect> {
    static constexpr FieldDesc kFields[] = {
        field<&StyleEffect::effects, ListCodec<EffectCodec>>("effects", Presence::Required),
    };
    static constexpr RecordDesc kRecord{"struct variant StyleKind::Effect", kFields};
};

struct GridBody : RecordCodec<GridBody, StyleGrid> {
    static constexpr FieldDesc kFields[] = {
        field<&StyleGrid::grids, ListCodec<LayoutGridCodec>>("grids", Presence::Required),
    };
    static constexpr RecordDesc kRecord{"struct variant StyleKind::Grid", kFields};
};

// Chooses the body codec from the tag. With "type":"effect" the match is variant 2, so EffectBody
// reads `effects`.
struct KindTagged : TaggedCodec<KindTagged, StyleKind> {
    static constexpr std::string_view kTypeName = "StyleKind";
    static constexpr TaggedDesc kTagged{"type", &kStyleKindTable, "internally tagged enum StyleKind"};
    // The numbers 0 to 3 must follow the order of the alternatives in StyleKind, and
    // kStyleKindTable must list its names in that order too. The writers look names up by
    // StyleKind's index(), so a mismatch would write one kind and read back another.
    static constexpr VariantBody<StyleKind> kVariants[] = {
        body_variant<StyleKind, 0, PaintBody>("Paint"),
        body_variant<StyleKind, 1, TextBody>("Text"),
        body_variant<StyleKind, 2, EffectBody>("Effect"),
        body_variant<StyleKind, 3, GridBody>("Grid"),
    };
};

using StringMap = TextMapCodec<TextCodec, std::map<std::string, std::string>>;

// `type` and the body keys are deliberately absent from this table. OtherKeys::Keep holds on to
// unclaimed entries and passes them to read_flattened instead of dropping them.
struct StyleRecord : RecordCodec<StyleRecord, Style> {
    static constexpr FieldDesc kFields[] = {
        field<&Style::id, TextCodec>("id", Presence::Required),
        field<&Style::name, TextCodec>("name", Presence::Required),
        field<&Style::description, TextCodec>("description"),
        field<&Style::bound, StringMap>("bound"),
    };
    static constexpr RecordDesc kRecord{"struct Style", kFields, OtherKeys::Keep};
    // For {"id":"a","name":"n","type":"paint","paints":[]} the table takes `id` and `name`, and
    // `kept` carries `type` and `paints`. The entries are moved on, so they are consumed here.
    static CodecResult<void> read_flattened(Style& s, BufferedValue::Map&& kept) {
        auto kind = KindTagged::from_kept(std::move(kept));
        // The kind's error is passed up unchanged and s.kind is not assigned.
        if (!kind) return CodecFailure(std::move(kind.error()));
        s.kind = std::move(*kind);
        return {};
    }
};

using OptText = OptCodec<TextCodec>;

// The table order is also the order of the array form, so a new reference belongs at the end. Each
// entry accepts null as none.
struct StyleRefsRecord : RecordCodec<StyleRefsRecord, StyleRefs> {
    static constexpr FieldDesc kFields[] = {
        field<&StyleRefs::fill, OptText>("fill"),     field<&StyleRefs::stroke, OptText>("stroke"),
        field<&StyleRefs::effect, OptText>("effect"), field<&StyleRefs::grid, OptText>("grid"),
        field<&StyleRefs::text, OptText>("text"),
    };
    static constexpr RecordDesc kRecord{"struct StyleRefs", kFields};
};

}  // namespace

// The members of both codecs just forward to the file-local records, which keeps the engines and
// the paint, text, effect and layout codecs out of the header.
CodecResult<Style> StyleCodec::from_value(const Json& v) {
    return StyleRecord::from_value(v);
}
CodecResult<Style> StyleCodec::from_buffered(const BufferedValue& v) {
    return StyleRecord::from_buffered(v);
}
CodecResult<Style> StyleCodec::from_text(TextReader& r) {
    return StyleRecord::from_text(r);
}

CodecResult<StyleRefs> StyleRefsCodec::from_value(const Json& v) {
    return StyleRefsRecord::from_value(v);
}
CodecResult<StyleRefs> StyleRefsCodec::from_buffered(const BufferedValue& v) {
    return StyleRefsRecord::from_buffered(v);
}
CodecResult<StyleRefs> StyleRefsCodec::from_text(TextReader& r) {
    return StyleRefsRecord::from_text(r);
}

// Runs the second step of reading a style on its own. The caller's map is given up and should not
// be used afterwards.
CodecResult<StyleKind> style_kind_from_entries(BufferedValue::Map&& kept) {
    return KindTagged::from_kept(std::move(kept));
}

CodecResult<std::vector<Style>> deserialize_style_list(TextReader& r) {
    return ListCodec<StyleCodec>::from_text(r);
}

// --- Value trees ------------------------------------------------------------------------------------

namespace {

// An empty list becomes [] rather than null or nothing, which matters because the body keys are
// required on reading.
template <class T, class F>
Json list_to_value(const std::vector<T>& list, F&& one) {
    Json out = Json::array();
    for (const auto& x : list)
        out.push_back(one(x));
    return out;
}

Json optional_text(const std::optional<std::string>& t) {
    return t ? Json(*t) : Json();
}

}  // namespace

Json style_to_value(const Style& s) {
    Json out = Json::object();
    out["id"] = s.id;
    out["name"] = s.name;
    out["description"] = s.description;
    // The active alternative's index selects the tag, so kStyleKindNames must be in the order of
    // the StyleKind alternatives.
    out["type"] = kStyleKindNames[s.kind.index()];
    std::visit(
        [&](const auto& k) {
            using K = std::decay_t<decltype(k)>;
            // K has had its const and reference removed by decay_t. Without that it would be const
            // StylePaint& and none of these comparisons would match.
            if constexpr (std::is_same_v<K, StylePaint>) {
                out["paints"] = list_to_value(k.paints, paint_to_value);
            } else if constexpr (std::is_same_v<K, StyleText>) {
                out["style"] = text_style_to_value(k.style);
            } else if constexpr (std::is_same_v<K, StyleEffect>) {
                out["effects"] = list_to_value(k.effects, [](const Effect& e) { return effect_to_value(e); });
            } else {
                // The last branch takes whatever alternative is left, at present the grids. A
                // fifth kind would land here too and needs a branch of its own, both here and in
                // serialize_style.
                out["grids"] = list_to_value(k.grids, layout_grid_to_value);
            }
        },
        s.kind);
    // `bound` is optional when read, so leaving out an empty map loses nothing.
    if (!s.bound.empty()) {
        Json bound = Json::object();
        for (const auto& [path, variable] : s.bound)
            bound[path] = variable;
        out["bound"] = std::move(bound);
    }
    return out;
}

// An unset reference keeps its key with null, so the result has five keys in every case.
Json style_refs_to_value(const StyleRefs& r) {
    Json out = Json::object();
    out["fill"] = optional_text(r.fill);
    out["stroke"] = optional_text(r.stroke);
    out["effect"] = optional_text(r.effect);
    out["grid"] = optional_text(r.grid);
    out["text"] = optional_text(r.text);
    return out;
}

// --- Compact text -----------------------------------------------------------------------------------

void serialize_style(JsonWriter& w, const Style& s) {
    // The order of these calls fixes the key order of the text, with the tag ahead of the body it
    // describes.
    JsonObject o = w.object();
    o.field("id", s.id);
    o.field("name", s.name);
    o.field("description", s.description);
    o.field("type", kStyleKindNames[s.kind.index()]);
    std::visit(
        [&](const auto& k) {
            using K = std::decay_t<decltype(k)>;
            if constexpr (std::is_same_v<K, StylePaint>) {
                JsonArray a = o.key("paints").array();
                for (const auto& p : k.paints)
                    write_paint(a.element(), p);
                // The array must be closed before `bound` or the end of the object is written, as
                // the writer produces its text in sequence.
                a.end();
            } else if constexpr (std::is_same_v<K, StyleText>) {
                serialize_text_style(o.key("style"), k.style);
            } else if constexpr (std::is_same_v<K, StyleEffect>) {
                JsonArray a = o.key("effects").array();
                for (const auto& e : k.effects)
                    write_effect(a.element(), e);
                a.end();
            } else {
                JsonArray a = o.key("grids").array();
                for (const auto& g : k.grids)
                    serialize_layout_grid(a.element(), g);
                a.end();
            }
        },
        s.kind);
    // Same omission as in style_to_value. The nested object is ended before the outer one.
    if (!s.bound.empty()) {
        JsonObject bound = o.key("bound").object();
        for (const auto& [path, variable] : s.bound)
            bound.field(path, variable);
        bound.end();
    }
    o.end();
}

void serialize_style_refs(JsonWriter& w, const StyleRefs& r) {
    // No field is guarded by a condition, in step with the five fixed keys of style_refs_to_value.
    JsonObject o = w.object();
    o.field("fill", r.fill);
    o.field("stroke", r.stroke);
    o.field("effect", r.effect);
    o.field("grid", r.grid);
    o.field("text", r.text);
    o.end();
}

}  // namespace brendosta::model::json
