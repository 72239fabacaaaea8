/*
 * Small models with their codecs, and read_three, which puts one input through all three reading
 * paths of a codec. The input is parsed to a tree for from_value, the tree is converted for
 * from_buffered, and the original text is read afresh for from_text. show turns each result into a
 * string through the render overload of its type, so a test can compare the outcomes with a Golden
 * row as plain text.
 */
#pragma once
// Test-only descriptors: a record with an alternative key, an internally tagged enum, a flattened record,
// and the harness that reads one text through the value tree, buffered content and the text reader.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "doc/json/buffered.h"
#include "doc/json/enums.h"
#include "doc/json/record.h"
#include "doc/json/scalars.h"
#include "doc/json/tagged.h"
#include "doc/json/text_reader.h"
#include "doc/json/value.h"

namespace brendosta::doc::json::toys {

struct Toy {
    std::string name;
    double radius = 4;
    bool show_behind = false;
    std::optional<std::uint32_t> count;
};

struct ToyCodec : RecordCodec<ToyCodec, Toy> {
    static constexpr FieldDesc kFields[] = {
        field<&Toy::name, TextCodec>("name", Presence::Required),
        field<&Toy::radius, F64Codec>("radius"),
        field<&Toy::show_behind, BoolCodec>("show_behind", Presence::Defaulted, "showBehind"),
        field<&Toy::count, OptCodec<U32Codec>>("count", Presence::Optional),
    };
    static constexpr RecordDesc kRecord{"struct Toy", kFields};
};

inline std::string render(const Toy& t) {
    std::string out = t.name + " " + std::to_string(t.radius) + (t.show_behind ? " behind" : " front");
    out += t.count ? " count=" + std::to_string(*t.count) : " count=none";
    return out;
}

struct Navigate {
    std::uint64_t dest = 0;
    bool preserve_scroll = false;
};
struct Back {};
struct OpenUrl {
    std::string url;
};
using ToyAction = std::variant<Navigate, Back, OpenUrl>;

struct NavigateCodec : RecordCodec<NavigateCodec, Navigate> {
    static constexpr FieldDesc kFields[] = {
        field<&Navigate::dest, U64Codec>("dest", Presence::Required),
        field<&Navigate::preserve_scroll, BoolCodec>("preserve_scroll", Presence::Defaulted,
                                                     "preserveScroll"),
    };
    static constexpr RecordDesc kRecord{"struct variant ToyAction::Navigate", kFields};
};
struct OpenUrlCodec : RecordCodec<OpenUrlCodec, OpenUrl> {
    static constexpr FieldDesc kFields[] = {field<&OpenUrl::url, TextCodec>("url", Presence::Required)};
    static constexpr RecordDesc kRecord{"struct variant ToyAction::OpenUrl", kFields};
};

// The position of a name is the index of its alternative in ToyAction, so the order must match the
// variant and kVariants: "openUrl" is found at 2, which selects OpenUrlCodec.
inline constexpr std::string_view kToyActionNames[] = {"navigate", "back", "openUrl"};
inline constexpr NameTable kToyActionTable{"ToyAction", kToyActionNames};

struct ToyActionCodec : TaggedCodec<ToyActionCodec, ToyAction> {
    static constexpr std::string_view kTypeName = "ToyAction";
    static constexpr TaggedDesc kTagged{"type", &kToyActionTable, "internally tagged enum ToyAction"};
    // The index given to body_variant has to be that of the alternative its codec fills; Back has
    // no fields and needs no codec.
    static constexpr VariantBody<ToyAction> kVariants[] = {
        body_variant<ToyAction, 0, NavigateCodec>("Navigate"),
        unit_variant<ToyAction>("Back"),
        body_variant<ToyAction, 2, OpenUrlCodec>("OpenUrl"),
    };
};

inline std::string render(const ToyAction& a) {
    if (const auto* n = std::get_if<Navigate>(&a)) {
        return "navigate " + std::to_string(n->dest) + (n->preserve_scroll ? " preserve" : "");
    }
    if (const auto* u = std::get_if<OpenUrl>(&a)) return "openUrl " + u->url;
    return "back";
}

// A record whose kind shares its object.
struct Solid {
    std::uint32_t color = 0;
};
struct Clear {};
using ToyKind = std::variant<Solid, Clear>;
struct SolidCodec : RecordCodec<SolidCodec, Solid> {
    static constexpr FieldDesc kFields[] = {field<&Solid::color, U32Codec>("color", Presence::Required)};
    static constexpr RecordDesc kRecord{"struct variant ToyKind::Solid", kFields};
};
inline constexpr std::string_view kToyKindNames[] = {"solid", "clear"};
inline constexpr NameTable kToyKindTable{"ToyKind", kToyKindNames};
struct ToyKindCodec : TaggedCodec<ToyKindCodec, ToyKind> {
    static constexpr std::string_view kTypeName = "ToyKind";
    static constexpr TaggedDesc kTagged{"type", &kToyKindTable, "internally tagged enum ToyKind"};
    static constexpr VariantBody<ToyKind> kVariants[] = {
        body_variant<ToyKind, 0, SolidCodec>("Solid"),
        unit_variant<ToyKind>("Clear"),
    };
};

// The tag and fields of kind lie beside opacity: {"opacity": 0.5, "type": "solid", "color": 7}
// renders as "0.500000 solid 7". A default ToyPaint holds Solid, the first alternative.
struct ToyPaint {
    float opacity = 1;
    ToyKind kind;
};
struct ToyPaintCodec : RecordCodec<ToyPaintCodec, ToyPaint> {
    static constexpr FieldDesc kFields[] = {field<&ToyPaint::opacity, F32Codec>("opacity")};
    static constexpr RecordDesc kRecord{"struct ToyPaint", kFields, OtherKeys::Keep};
    // Receives the keys that kFields does not name, which OtherKeys::Keep collects instead of
    // discarding; for a solid paint these are type and color. An error from the kind becomes the
    // record's error, and p.kind is set only on success.
    static CodecResult<void> read_flattened(ToyPaint& p, BufferedValue::Map&& kept) {
        auto kind = ToyKindCodec::from_kept(std::move(kept));
        if (!kind) return CodecFailure(std::move(kind.error()));
        p.kind = std::move(*kind);
        return {};
    }
};

inline std::string render(const ToyPaint& p) {
    std::string out = std::to_string(p.opacity);
    if (const auto* s = std::get_if<Solid>(&p.kind)) return out + " solid " + std::to_string(s->color);
    return out + " clear";
}

// Serves reads that yield a variant index. std::size_t brings no namespace into argument-dependent
// lookup, so this overload has to stay above show to be found there.
inline std::string render(std::size_t index) {
    return std::to_string(index);
}

// Reading outcomes, "ok {rendered}" or the error's text, from the three sources.
struct Outcomes {
    std::string value, buffered, text;
};

template <class T>
std::string show(const CodecResult<T>& r) {
    if (r) return "ok " + render(*r);
    return r.error().to_string();
}

template <class Read>
Outcomes read_three(std::string_view text, Read&& read) {
    Outcomes out;
    auto tree = json_value_from_text(text);
    // Input that does not parse never reaches the codec: the error stands in value behind "tree:
    // ", and the other two outcomes stay empty.
    if (!tree) return {"tree: " + tree.error().to_string(), "", ""};
    out.value = show(read(*tree));
    auto content = content_from_json_value(*tree);
    out.buffered = content ? show(read(*content)) : content.error().to_string();
    // Reading the original text again, not the tree, keeps what the tree loses, such as the order
    // of keys and repeated keys.
    TextReader reader(text);
    auto t = read(reader);
    // finish() is asked only after a successful read, so the codec's own error is kept; if
    // finish() fails, its error replaces the value already read.
    if (t) {
        if (auto f = reader.finish(); !f) t = CodecFailure(f.error());
    }
    out.text = show(t);
    return out;
}

template <Codec C>
Outcomes read_three(std::string_view text) {
    return read_three(text, [](auto& source) {
        using S = std::decay_t<decltype(source)>;
        // The lambda is instantiated once per source type, and if constexpr discards the other
        // branches, which would not compile because each codec function takes its own source. The
        // last branch serves TextReader.
        if constexpr (std::is_same_v<S, Json>) {
            return C::from_value(source);
        } else if constexpr (std::is_same_v<S, BufferedValue>) {
            return C::from_buffered(source);
        } else {
            return C::from_text(source);
        }
    });
}

// A golden row: `value` is what the value tree gives; `buffered` and `text` are empty when they agree
// with it.
struct Golden {
    std::string_view input;
    std::string_view value;
    std::string_view buffered = {};
    std::string_view text = {};
};

}  // namespace brendosta::doc::json::toys
