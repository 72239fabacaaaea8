// The record engine over any text, through its three sources: document text, a value tree and buffered
// content (from the tree, and captured from the text). Where the text repeats no key, tree and text agree
// on whether a record reads and on the record read, and so do the two contents, which read at least as
// much.

#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "base/unicode.h"
#include "fuzz/fuzz_check.h"
#include "json/adjacent.h"
#include "json/buffered.h"
#include "json/containers.h"
#include "json/name_table.h"
#include "json/plain_enum.h"
#include "json/record.h"
#include "json/scalars.h"
#include "json/tagged.h"
#include "json/text_reader.h"
#include "json/value.h"

namespace brendosta::json::fuzz {
namespace {

// An internally tagged action: {"type": "navigate", "dest": 3}.
struct Navigate {
    // For {"type": "navigate", "dest": 3} this becomes 3, and preserve_scroll keeps its initial
    // false.
    std::uint64_t dest = 0;
    bool preserve_scroll = false;
    bool operator==(const Navigate&) const = default;
};
struct Back {
    bool operator==(const Back&) const = default;
};
struct OpenUrl {
    std::string url;
    bool operator==(const OpenUrl&) const = default;
};
using Action = std::variant<Navigate, Back, OpenUrl>;

struct NavigateCodec : RecordCodec<NavigateCodec, Navigate> {
    // The two fields differ in presence: dest has to be given, while preserve_scroll may be left
    // out and is listed under two spellings.
    static constexpr FieldDesc kFields[] = {
        field<&Navigate::dest, U64Codec>("dest", Presence::Required),
        field<&Navigate::preserve_scroll, BoolCodec>("preserve_scroll", Presence::Defaulted,
                                                     "preserveScroll"),
    };
    static constexpr RecordDesc kRecord{"struct variant Action::Navigate", kFields};
};
// Names OtherKeys::Refuse where NavigateCodec leaves the setting out, so one tagged type runs both
// ways of treating unknown keys.
struct OpenUrlCodec : RecordCodec<OpenUrlCodec, OpenUrl> {
    static constexpr FieldDesc kFields[] = {field<&OpenUrl::url, TextCodec>("url", Presence::Required)};
    static constexpr RecordDesc kRecord{"struct variant Action::OpenUrl", kFields, OtherKeys::Refuse};
};
// These names stand in the order of the Action alternatives, and so do the entries of kVariants:
// navigate is 0, back 1 and openUrl 2. Reordering one list means reordering all three, along with
// the indices given to body_variant.
inline constexpr std::string_view kActionNames[] = {"navigate", "back", "openUrl"};
inline constexpr NameTable kActionTable{"Action", kActionNames};
struct ActionCodec : TaggedCodec<ActionCodec, Action> {
    static constexpr std::string_view kTypeName = "Action";
    static constexpr TaggedDesc kTagged{"type", &kActionTable, "internally tagged enum Action"};
    static constexpr VariantBody<Action> kVariants[] = {
        body_variant<Action, 0, NavigateCodec>("Navigate"),
        unit_variant<Action>("Back"),
        body_variant<Action, 2, OpenUrlCodec>("OpenUrl"),
    };
};

// An adjacently tagged height: {"unit": "pixels", "value": 5}.
struct Auto {
    bool operator==(const Auto&) const = default;
};
struct Pixels {
    double value = 0;
    bool operator==(const Pixels&) const = default;
};
struct Percent {
    double value = 0;
    bool operator==(const Percent&) const = default;
};
using Height = std::variant<Auto, Pixels, Percent>;
inline constexpr std::string_view kHeightNames[] = {"auto", "pixels", "percent"};
inline constexpr NameTable kHeightTable{"Height", kHeightNames};
// The unit decides whether content belongs beside it: "auto" is declared bare, while "pixels" and
// "percent" each take a number under "value". As above, names, variants and alternatives share one
// order.
struct HeightCodec : AdjacentCodec<HeightCodec, Height> {
    static constexpr AdjacentDesc kAdjacent{"unit", "value", &kHeightTable, "Height",
                                            "adjacently tagged enum Height"};
    static constexpr AdjacentVariant<Height> kVariants[] = {
        bare_adjacent<Height>("Auto"),
        content_adjacent<Height, 1, F64Codec>("Pixels"),
        content_adjacent<Height, 2, F64Codec>("Percent"),
    };
};

// A plain enumeration with content: "linear", {"bezier": {"x1": 1, "y1": 2}}, {"wrapped": 2.5}.
struct Linear {
    bool operator==(const Linear&) const = default;
};
struct Bezier {
    double x1 = 0;
    double y1 = 0;
    bool operator==(const Bezier&) const = default;
};
struct Wrapped {
    double value = 0;
    bool operator==(const Wrapped&) const = default;
};
using Curve = std::variant<Linear, Bezier, Wrapped>;
// Both coordinates are required, so {"bezier": {"x1": 1}} is refused and y1 is not left at 0.
struct BezierCodec : RecordCodec<BezierCodec, Bezier> {
    static constexpr FieldDesc kFields[] = {
        field<&Bezier::x1, F64Codec>("x1", Presence::Required),
        field<&Bezier::y1, F64Codec>("y1", Presence::Required),
    };
    static constexpr RecordDesc kRecord{"struct variant Curve::Bezier", kFields};
};
inline constexpr std::string_view kCurveNames[] = {"linear", "bezier", "wrapped"};
// Covers the three shapes a variant can take here: a bare name, a name with a record, and a name
// with a single value. The indices 1 and 2 must match the places of Bezier and Wrapped in Curve.
struct CurveCodec : PlainEnumCodec<CurveCodec, Curve> {
    static constexpr NameTable kNames{"Curve", kCurveNames};
    static constexpr PlainVariant<Curve> kVariants[] = {
        plain_unit<Curve>(),
        plain_struct<Curve, 1, BezierCodec>(),
        plain_newtype<Curve, 2, F64Codec>(),
    };
};

// A record whose kind shares its object: {"opacity": 0.5, "type": "solid", "color": 7}.
struct Solid {
    std::uint32_t color = 0;
    bool operator==(const Solid&) const = default;
};
struct Clear {
    bool operator==(const Clear&) const = default;
};
using Kind = std::variant<Solid, Clear>;
struct SolidCodec : RecordCodec<SolidCodec, Solid> {
    static constexpr FieldDesc kFields[] = {field<&Solid::color, U32Codec>("color", Presence::Required)};
    static constexpr RecordDesc kRecord{"struct variant Kind::Solid", kFields};
};
inline constexpr std::string_view kKindNames[] = {"solid", "clear"};
inline constexpr NameTable kKindTable{"Kind", kKindNames};
struct KindCodec : TaggedCodec<KindCodec, Kind> {
    static constexpr std::string_view kTypeName = "Kind";
    static constexpr TaggedDesc kTagged{"type", &kKindTable, "internally tagged enum Kind"};
    static constexpr VariantBody<Kind> kVariants[] = {
        body_variant<Kind, 0, SolidCodec>("Solid"),
        unit_variant<Kind>("Clear"),
    };
};
// A default Paint holds the first Kind alternative, a Solid of color 0, until read_flattened
// replaces it.
struct Paint {
    double opacity = 1;
    Kind kind;
    bool operator==(const Paint&) const = default;
};
struct PaintCodec : RecordCodec<PaintCodec, Paint> {
    static constexpr FieldDesc kFields[] = {field<&Paint::opacity, F64Codec>("opacity")};
    // Keep is what supplies read_flattened: keys that are not fields of Paint are collected for
    // it, where otherwise the tag and the color would be lost.
    static constexpr RecordDesc kRecord{"struct Paint", kFields, OtherKeys::Keep};
    // Hands the kept keys to KindCodec as if they were an object of their own. With {"opacity":
    // 0.5, "type": "solid", "color": 7}, opacity goes to its field, "type" and "color" arrive in
    // kept, and the kind becomes Solid with color 7. If the kind does not read, its error becomes
    // the error of the whole paint and p.kind is left alone.
    static CodecResult<void> read_flattened(Paint& p, BufferedValue::Map&& kept) {
        auto kind = KindCodec::from_kept(std::move(kept));
        if (!kind) return CodecFailure(std::move(kind.error()));
        p.kind = std::move(*kind);
        return {};
    }
};

// Every kind of field at once. (No 32-bit floats: text rounds them once, the other sources twice.)
struct Item {
    std::string name;
    double radius = 4;
    bool show_behind = false;
    std::optional<std::uint32_t> count;
    std::int64_t offset = 0;
    std::uint8_t small = 0;
    std::vector<Action> actions;
    std::map<std::string, Height, std::less<>> heights;
    Curve curve;
    // The braces set both numbers to zero. Without them an Item whose pair is not read would hold
    // indeterminate values, and the comparisons between sources would mean nothing.
    std::array<double, 2> pair{};
    // JSON object keys are text, so a numeric id such as 3 arrives as the key "3" and has to be
    // read back from it.
    std::map<std::uint64_t, Paint> paints;
    // Items nest through this field, which gives the readers recursive input. It also tells a
    // missing list from an empty one.
    std::optional<std::vector<Item>> children;
    // Compares every member, so a new field joins the checks in read_four_ways as soon as it is
    // declared. Its type needs an equality under which a value equals itself.
    bool operator==(const Item&) const = default;
};
// The tables are only declared here and defined below the class, because the entry for children
// uses ListCodec<ItemCodec>, which needs ItemCodec itself.
struct ItemCodec : RecordCodec<ItemCodec, Item> {
    static const FieldDesc kFields[];
    static const RecordDesc kRecord;
};
const FieldDesc ItemCodec::kFields[] = {
    field<&Item::name, TextCodec>("name", Presence::Required),
    field<&Item::radius, F64Codec>("radius"),
    field<&Item::show_behind, BoolCodec>("show_behind", Presence::Defaulted, "showBehind"),
    field<&Item::count, OptCodec<U32Codec>>("count", Presence::Optional),
    field<&Item::offset, I64Codec>("offset"),
    field<&Item::small, U8Codec>("small"),
    field<&Item::actions, ListCodec<ActionCodec>>("actions"),
    field<&Item::heights, TextMapCodec<HeightCodec>>("heights"),
    field<&Item::curve, CurveCodec>("curve"),
    field<&Item::pair, PairCodec>("pair"),
    field<&Item::paints, IdMapCodec<PaintCodec>>("paints"),
    field<&Item::children, OptCodec<ListCodec<ItemCodec>>>("children", Presence::Optional),
};
// Stays below the definition of kFields, since the declaration in the class leaves the array's
// length open.
const RecordDesc ItemCodec::kRecord{"struct Item", ItemCodec::kFields};

// Whether some map in the content names a key twice (text keeps both, a tree only the last).
bool repeats_a_key(const BufferedValue& root) {
    std::vector<const BufferedValue*> stack{&root};
    while (!stack.empty()) {
        const BufferedValue* v = stack.back();
        stack.pop_back();
        if (const auto* seq = v->seq()) {
            for (const auto& e : *seq)
                stack.push_back(&e);
        } else if (const auto* map = v->map()) {
            // Starts anew for each map, because a key repeats only within the same object: {"a":
            // {"a": 1}} has no repeat.
            std::map<std::string_view, int> seen;
            for (const auto& e : *map) {
                // The count is read before it is raised: in {"a": 1, "a": 2} the first "a" sees 0
                // and the second sees 1, which ends the search. Keys without a text name are not
                // counted, though their values are still searched.
                if (auto name = e.key.name(); name && seen[*name]++ > 0) return true;
                stack.push_back(&e.value);
            }
        }
    }
    return false;
}

// Reads one text with codec C from four sources and compares the results. The text and the tree
// must agree with each other, and so must the two contents. Between the pairs the rule runs one
// way: what the tree reads, its content must read as well, but not the reverse.
template <Codec C>
void read_four_ways(std::string_view text) {
    TextReader reader(text);
    auto from_text = C::from_text(reader);
    if (from_text) {
        // The codec stops at the end of its value. Failing on what follows turns a good read into
        // a refusal, so the result speaks for the whole text, as the tree's does.
        if (auto f = reader.finish(); !f) from_text = CodecFailure(f.error());
    }
    auto tree = json_value_from_text(text);
    // Skipped fields are only checked for grammar, so text may read what the tree, bounded in depth,
    // refuses; nothing to compare then.
    if (!tree) return;
    // The first reader has already moved through the text, so the capture needs one of its own.
    TextReader capture(text);
    auto captured = capture.read_content();
    FUZZ_CHECK(captured.has_value(), "text that reads as a tree reads as content");
    // Needs the captured content, which still holds both copies of a repeated key, and must come
    // before the comparisons, which such a key could break without a codec being wrong.
    if (repeats_a_key(*captured)) return;

    auto from_tree = C::from_value(*tree);
    auto content = content_from_json_value(*tree);
    FUZZ_CHECK(content.has_value(), "a tree fits buffered content");
    auto from_content = C::from_buffered(*content);
    auto from_captured = C::from_buffered(*captured);
    // Besides being a rule of its own, this lets the block below dereference from_text after
    // testing only from_tree.
    FUZZ_CHECK(from_tree.has_value() == from_text.has_value(), "tree and text agree");
    FUZZ_CHECK(from_content.has_value() == from_captured.has_value(),
               "content from the tree or the text agree");
    // Buffered content reads more: an integer identifier names a variant by position there.
    if (from_tree) FUZZ_CHECK(from_content.has_value(), "content reads what the tree reads");
    // Equal success is not enough: a source could read the record and still fill a field
    // differently, so the values are compared too.
    if (from_tree) {
        FUZZ_CHECK(*from_tree == *from_text, "tree and text read the same record");
        FUZZ_CHECK(*from_tree == *from_content, "tree and its content read the same record");
    }
    // Stands outside the block above because the contents may read where the tree refuses, and
    // they must still agree then.
    if (from_content) FUZZ_CHECK(*from_content == *from_captured, "both contents read the same record");
}

}  // namespace
}  // namespace brendosta::json::fuzz

using namespace brendosta::json::fuzz;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    // The first byte picks the reader, the rest is the text.
    const std::string_view text(reinterpret_cast<const char*>(data) + 1, size - 1);
    // Bytes that are not UTF-8 are dropped here, so the four sources are compared on valid text
    // only.
    if (!brendosta::base::is_valid_utf8(text)) return 0;
    // The remainder makes every first byte usable: 5 picks the same reader as 1. Changing the
    // number or order of the cases gives saved inputs another reader.
    switch (data[0] % 4) {
        case 0:
            // Item contains the other types as fields, but only behind its required name. The
            // cases below start at those types directly, so short inputs reach them.
            read_four_ways<ItemCodec>(text);
            break;
        case 1:
            read_four_ways<PaintCodec>(text);
            break;
        case 2:
            read_four_ways<brendosta::json::ListCodec<ActionCodec>>(text);
            break;
        default:
            // Reads an object from names to heights, such as {"x": {"unit": "pixels", "value":
            // 5}}, which puts the adjacent tagging one level below the top.
            read_four_ways<brendosta::json::TextMapCodec<HeightCodec>>(text);
            break;
    }
    return 0;
}
