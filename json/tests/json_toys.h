/*
 * Reads one text with a codec in three ways and turns each outcome into a string, so that tests
 * can compare whole readings as table rows. The codecs are mostly constexpr tables over small
 * structs and variants, and show calls the render overload of the value read. read_three builds
 * the tree first, makes the buffered content from that tree and gives the text reader the raw text
 * anew; expect_rows then holds the three strings against a Golden row.
 */
#pragma once
// Test-only descriptors: a record with an alternative key, an internally tagged enum, a flattened record,
// and the harness that reads one text through the value tree, buffered content and the text reader and
// checks tables of such readings.

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>

#include <gtest/gtest.h>

#include "json/adjacent.h"
#include "json/buffered.h"
#include "json/name_table.h"
#include "json/plain_enum.h"
#include "json/record.h"
#include "json/scalars.h"
#include "json/tagged.h"
#include "json/text_reader.h"
#include "json/value.h"

namespace brendosta::json::toys {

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
    // Has to stand below kFields, since a static member's initializer sees only the names declared
    // before it in the class.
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

inline constexpr std::string_view kToyActionNames[] = {"navigate", "back", "openUrl"};
inline constexpr NameTable kToyActionTable{"ToyAction", kToyActionNames};

struct ToyActionCodec : TaggedCodec<ToyActionCodec, ToyAction> {
    static constexpr std::string_view kTypeName = "ToyAction";
    static constexpr TaggedDesc kTagged{"type", &kToyActionTable, "internally tagged enum ToyAction"};
    // The rows follow the order of kToyActionNames and of the alternatives of ToyAction: openUrl
    // is name 2 and alternative 2. unit_variant is given no index, so a new kind should take the
    // same place in all three lists.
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
    // Back is what remains once the others are ruled out; a new alternative without a branch above
    // would also print as back.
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

struct ToyPaint {
    float opacity = 1;
    ToyKind kind;
};
// Only opacity is declared, and OtherKeys::Keep passes the remaining keys to read_flattened. From
// `{"opacity":0.5,"type":"solid","color":7}` it gets type and color, and the result renders as
// `0.500000 solid 7`.
struct ToyPaintCodec : RecordCodec<ToyPaintCodec, ToyPaint> {
    static constexpr FieldDesc kFields[] = {field<&ToyPaint::opacity, F32Codec>("opacity")};
    static constexpr RecordDesc kRecord{"struct ToyPaint", kFields, OtherKeys::Keep};
    // The kept map is given up to ToyKindCodec. If that fails, its error becomes the record's own
    // and p.kind stays as it was.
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

// Two required fields declared in the opposite order of their keys' byte order.
struct Pair {
    double zeta = 0;
    double alpha = 0;
};
// render follows the declared order, so `{"alpha":1,"zeta":2}` gives `2.000000 1.000000`.
struct PairCodecToy : RecordCodec<PairCodecToy, Pair> {
    static constexpr FieldDesc kFields[] = {
        field<&Pair::zeta, F64Codec>("zeta", Presence::Required),
        field<&Pair::alpha, F64Codec>("alpha", Presence::Required),
    };
    static constexpr RecordDesc kRecord{"struct Pair", kFields};
};
inline std::string render(const Pair& p) {
    return std::to_string(p.zeta) + " " + std::to_string(p.alpha);
}

// An adjacently tagged unit value: {"unit": "pixels", "value": 5}.
struct Auto {};
// Holds the same double as Percent but is a type of its own, because render looks alternatives up
// by type and std::get_if needs that type to occur once.
struct Pixels {
    double value = 0;
};
struct Percent {
    double value = 0;
};
using ToyHeight = std::variant<Auto, Pixels, Percent>;
inline constexpr std::string_view kToyHeightNames[] = {"auto", "pixels", "percent"};
inline constexpr NameTable kToyHeightTable{"ToyHeight", kToyHeightNames};
// The unit key picks the row and the value key is read by that row's codec: pixels is row 1, so 5
// becomes Pixels and renders as `pixels 5.000000`. The auto row has no content codec.
struct ToyHeightCodec : AdjacentCodec<ToyHeightCodec, ToyHeight> {
    static constexpr AdjacentDesc kAdjacent{"unit", "value", &kToyHeightTable, "ToyHeight",
                                            "adjacently tagged enum ToyHeight"};
    static constexpr AdjacentVariant<ToyHeight> kVariants[] = {
        bare_adjacent<ToyHeight>("Auto"),
        content_adjacent<ToyHeight, 1, F64Codec>("Pixels"),
        content_adjacent<ToyHeight, 2, F64Codec>("Percent"),
    };
};
inline std::string render(const ToyHeight& h) {
    if (const auto* p = std::get_if<Pixels>(&h)) return "pixels " + std::to_string(p->value);
    if (const auto* p = std::get_if<Percent>(&h)) return "percent " + std::to_string(p->value);
    return "auto";
}

// A plain enumeration with content: "linear", {"bezier": {"x1": 1, "y1": 2}}, {"wrapped": 2.5}.
struct Linear {};
struct Bezier {
    double x1 = 0;
    double y1 = 0;
};
struct Wrapped {
    double value = 0;
};
using ToyCurve = std::variant<Linear, Bezier, Wrapped>;
struct BezierCodec : RecordCodec<BezierCodec, Bezier> {
    static constexpr FieldDesc kFields[] = {
        field<&Bezier::x1, F64Codec>("x1", Presence::Required),
        field<&Bezier::y1, F64Codec>("y1", Presence::Required),
    };
    static constexpr RecordDesc kRecord{"struct variant ToyCurve::Bezier", kFields};
};
inline constexpr std::string_view kToyCurveNames[] = {"linear", "bezier", "wrapped"};
// A struct variant reads the object under its name with a record codec, a newtype variant reads
// the bare value: `{"bezier":{"x1":1,"y1":2}}` renders as `bezier 1.000000 2.000000` and
// `{"wrapped":2.5}` as `wrapped 2.500000`.
struct ToyCurveCodec : PlainEnumCodec<ToyCurveCodec, ToyCurve> {
    static constexpr NameTable kNames{"ToyCurve", kToyCurveNames};
    static constexpr PlainVariant<ToyCurve> kVariants[] = {
        plain_unit<ToyCurve>(),
        plain_struct<ToyCurve, 1, BezierCodec>(),
        plain_newtype<ToyCurve, 2, F64Codec>(),
    };
};
inline std::string render(const ToyCurve& c) {
    if (const auto* b = std::get_if<Bezier>(&c))
        return "bezier " + std::to_string(b->x1) + " " + std::to_string(b->y1);
    if (const auto* w = std::get_if<Wrapped>(&c)) return "wrapped " + std::to_string(w->value);
    return "linear";
}

inline std::string render_key(std::uint64_t k) {
    return std::to_string(k);
}
inline std::string render(double d) {
    return std::to_string(d);
}
// Entries come in ascending key order, as std::map keeps them: 2 to 1.5 and 1 to 3 give
// `1=3.000000,2=1.500000`, and an empty map gives an empty string. For a V such as double only the
// render overloads declared above are found, since built-in types bring no namespace to
// argument-dependent lookup.
template <class K, class V>
std::string render(const std::map<K, V>& m) {
    std::string out;
    for (const auto& [k, v] : m) {
        if (!out.empty()) out += ',';
        ((out += render_key(k)) += '=') += render(v);
    }
    return out;
}

template <std::size_t N>
std::string render(const std::array<double, N>& a) {
    std::string out;
    for (double d : a) {
        if (!out.empty()) out += ',';
        out += std::to_string(d);
    }
    return out;
}

inline std::string render(std::size_t index) {
    return std::to_string(index);
}
// Without this overload a uint32_t would convert equally well to std::size_t and to double, and
// the call would be ambiguous.
inline std::string render(std::uint32_t v) {
    return std::to_string(v);
}
inline std::string render(const std::string& s) {
    return s;
}

// Reading outcomes, "ok {rendered}" or the error's text, from the three sources.
struct Outcomes {
    std::string value, buffered, text;
};

// Stands below the render overloads because those for double, std::string and the integers are not
// found through their argument's namespace.
template <class T>
std::string show(const CodecResult<T>& r) {
    if (r) return "ok " + render(*r);
    return r.error().to_string();
}

template <class Read>
Outcomes read_three(std::string_view text, Read&& read) {
    Outcomes out;
    auto tree = json_value_from_text(text);
    // A text the tree reader refuses ends here, with the error in value behind `tree: ` and the
    // other two empty. No Golden row can match that, so its input has to read as a tree.
    if (!tree) return {"tree: " + tree.error().to_string(), "", ""};
    out.value = show(read(*tree));
    // Made from the tree and not from the text, so what the tree has settled, such as which of two
    // repeated keys stays, is settled here too.
    auto content = content_from_json_value(*tree);
    out.buffered = content ? show(read(*content)) : content.error().to_string();
    TextReader reader(text);
    auto t = read(reader);
    if (t) {
        // A codec stops after its own value, so finish confirms that nothing else follows. It is
        // asked only after a success, which keeps the first error as the one shown.
        if (auto f = reader.finish(); !f) t = CodecFailure(f.error());
    }
    out.text = show(t);
    return out;
}

template <Codec C>
Outcomes read_three(std::string_view text) {
    return read_three(text, [](auto& source) {
        using S = std::decay_t<decltype(source)>;
        // The calls that do not fit the source type are discarded at compile time, so each
        // instance of the lambda holds just one of the three reads.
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
    // Needed for input such as `{"name":"a","name":"b"}` with ToyCodec: the tree keeps the last
    // name and gives `ok b 4.000000 front count=none`, while the text reader stops at the
    // duplicate field.
    std::string_view text = {};
};

// Reads each row's input through `read` and checks the three outcomes.
inline void expect_rows(std::span<const Golden> rows, Outcomes (*read)(std::string_view)) {
    for (const auto& row : rows) {
        SCOPED_TRACE(std::string(row.input));
        auto got = read(row.input);
        // EXPECT lets the test go on, so one wrong column hides neither the other two nor the
        // later rows.
        EXPECT_EQ(got.value, row.value);
        EXPECT_EQ(got.buffered, row.buffered.empty() ? row.value : row.buffered);
        EXPECT_EQ(got.text, row.text.empty() ? row.value : row.text);
    }
}

}  // namespace brendosta::json::toys
