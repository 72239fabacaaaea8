// The small readers the foreign imports share, over damaged data: the input as REST JSON, and as a small
// tree of decoded kiwi values built from its bytes. Every reader ends, and what it promises holds: points,
// sizes and scale factors finite, counts in range, guids as two decimal numbers, names from their table,
// warning and note lists capped.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "json/json_type.h"

#include "fuzz/byte_source.h"
#include "fuzz/fuzz_check.h"
#include "model/json/import_support.h"

using namespace brendosta;
using namespace brendosta::model::json;
using brendosta::fuzz::ByteSource;

namespace {

// The 48th level still passes; the bracket that opens a 49th makes shallow_enough refuse the text
// before it is parsed.
constexpr std::size_t kMaxDepth = 48;
// One budget for everything a single KiwiBuilder makes through value(), so the records, the extra
// value and the other layers in check_fig share these 300.
constexpr std::size_t kMaxKiwiValues = 300;
// The root is depth 0. Arrays and objects are drawn only at depths 0 to 6, so nothing sits deeper
// than 7 and the recursion in value() ends.
constexpr int kMaxKiwiDepth = 7;

// --- REST --------------------------------------------------------------------------------------------

// Nesting of the text outside strings, so that what is parsed stays shallow.
bool shallow_enough(std::string_view text) {
    // Counts open brackets without matching their kinds; whether the text is well formed is left
    // to the parser. Text that ends inside a string passes too.
    std::size_t depth = 0;
    bool in_string = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (in_string) {
            // Skips the escaped character, so the quote in \" does not end the string and a
            // bracket after it is not counted as nesting.
            if (c == '\\')
                ++i;
            else if (c == '"')
                in_string = false;
        } else if (c == '"') {
            in_string = true;
        } else if (c == '[' || c == '{') {
            if (++depth > kMaxDepth) return false;
        } else if ((c == ']' || c == '}') && depth > 0) {
            // The depth is unsigned and damaged text may close more than it opened. Without the
            // test for 0, "]][" would wrap the count to a huge value and be refused as too deep.
            --depth;
        }
    }
    return true;
}

// Takes a value of any kind. A reader that refuses it passes; only an accepted point or count has
// to meet the conditions.
void check_rest_value(const brendosta::json::Json& v) {
    if (auto p = rest_point_from_value(v)) {
        FUZZ_CHECK(std::isfinite(p->x) && std::isfinite(p->y), "a REST point is finite");
        FUZZ_CHECK(v.is_object() && v.contains("x") && v.contains("y"), "a REST point needs x and y");
    }
    const PointCount n = rest_point_count(v);
    if (n.valid) {
        FUZZ_CHECK(n.count >= 3 && n.count <= 1000, "a valid point count is 3 to 1000");
    } else {
        FUZZ_CHECK(n.count == 0, "an invalid point count counts nothing");
    }
}

// The nesting test must come before the parse, which is what it keeps shallow. Text that is too
// deep or not JSON ends here without a failure.
void check_rest(std::string_view text) {
    if (!shallow_enough(text)) return;
    // With false as the last argument, broken text gives a discarded value instead of throwing.
    const brendosta::json::Json root = brendosta::json::Json::parse(text.begin(), text.end(), nullptr, false);
    if (root.is_discarded()) return;
    check_rest_value(root);
    // The layers and positions the importers hand over sit a level or two down.
    std::size_t visited = 0;
    // Both levels share one counter. When the inner loop stops at 257, the outer loop's next
    // increment makes 258 and stops it as well, so a wide document costs at most 256 checks beyond
    // the root.
    for (const auto& child : root) {
        if (++visited > 256) break;
        check_rest_value(child);
        if (!child.is_structured()) continue;
        for (const auto& grandchild : child) {
            if (++visited > 256) break;
            check_rest_value(grandchild);
        }
    }
    ImportNotes notes;
    // Three identical notes must merge into one entry whose count is 3, not three entries.
    for (int i = 0; i < 3; ++i)
        note_default_point_count(notes);
    FUZZ_CHECK(notes.size() == 1 && notes[0].count == 3, "the default point count note counts repeats");
}

// --- Kiwi values -------------------------------------------------------------------------------------

constexpr std::string_view kNames[] = {
    "x",
    "y",
    "sessionID",
    "localID",
    "m00",
    "m01",
    "m02",
    "m10",
    "m11",
    "m12",
    "dataType",
    "value",
    "alias",
    "guid",
    "colorVar",
    "stopsVar",
    "size",
    "normalizedSize",
    "isSlotContent",
    "commandsBlob",
    "endpointNodeID",
    "relativePosition",
    "transform",
    "position",
    "parentIndex",
    "fillPaints",
    "fillGeometry",
    "strokeGeometry",
    "horizontalConstraint",
    "connectorStart",
    "connectorEnd",
    "ALIAS",
    "MAX",
    "FIXED_MAX",
    "CENTER",
    "STRETCH",
    "SCALE",
    "MIN",
    "",
    "a\nb",
};

// Turns input bytes into a tree of Kiwi values. It keeps a reference to the caller's source, so
// the source must outlive it, and each value built moves on the position from which check_fig
// reads next.
class KiwiBuilder {
  public:
    explicit KiwiBuilder(ByteSource& in) : in_(in) {}

    KiwiValue value(int depth) {
        // Once the budget or the input is used up, every request gives a plain false, which is
        // neither counted nor reads a byte.
        if (count_ >= kMaxKiwiValues || in_.empty()) return KiwiValue{false};
        ++count_;
        // Cases 0 to 6 are leaves, 7 is an array and 8 an object. At the depth limit the draw is
        // below 7, which leaves only the leaves. A new leaf kind has to go before the array case
        // and raise both numbers.
        switch (in_.below(depth >= kMaxKiwiDepth ? 7 : 9)) {
            case 0:
                return KiwiValue{in_.below(2) == 1};
            case 1:
                return KiwiValue{integer()};
            case 2:
                // Negative draws wrap: -1 becomes 18446744073709551615, so values near the top of
                // the unsigned range turn up often.
                return KiwiValue{static_cast<std::uint64_t>(integer())};
            case 3:
                return KiwiValue{single()};
            case 4:
                return KiwiValue{KiwiStr{name()}};
            case 5: {
                KiwiBytes b;
                for (std::size_t n = in_.below(6); n > 0; --n)
                    b.bytes.push_back(in_.byte());
                return KiwiValue{std::move(b)};
            }
            case 6:
                return KiwiValue{KiwiEnum{name()}};
            case 7: {
                KiwiArray a;
                // The budget test ends the array early. When only the input runs out, the loop
                // goes on and fills the remaining places, at most four, with false.
                for (std::size_t n = in_.below(5); n > 0 && count_ < kMaxKiwiValues; --n)
                    a.push_back(value(depth + 1));
                return KiwiValue{std::move(a)};
            }
            default: {
                KiwiObject o;
                for (std::size_t n = in_.below(7); n > 0 && count_ < kMaxKiwiValues; --n) {
                    // Names are drawn independently, so one object can hold the same field twice,
                    // with values of different kinds.
                    std::string field = name();
                    o.push_back(KiwiField{std::move(field), value(depth + 1)});
                }
                return KiwiValue{std::move(o)};
            }
        }
    }

    // Field names, enum names and strings share one table, so the fields the readers look for do
    // occur, often with a value of the wrong kind. The empty name and the one with a line break
    // reach the text checks.
    std::string name() { return std::string(kNames[in_.below(std::size(kNames))]); }

    // Vector data with a normalized size, the one field the scale reads.
    KiwiValue vector_data() {
        // Does not go through value(), so it gives a well-formed size even after the 300 values
        // are spent. The braces fix the order of the draws: x first, then y.
        KiwiObject size{{"x", KiwiValue{single()}}, {"y", KiwiValue{single()}}};
        return KiwiValue{KiwiObject{{"normalizedSize", KiwiValue{std::move(size)}}}};
    }

  private:
    // Mixes small numbers (0 to 3, and 0 to -2), the two ends of the range and eight raw bytes.
    // The small ones make guids that can match each other; raw bytes alone would hardly ever do
    // so.
    std::int64_t integer() {
        switch (in_.below(4)) {
            case 0:
                return static_cast<std::int64_t>(in_.below(4));
            case 1:
                return -static_cast<std::int64_t>(in_.below(3));
            case 2:
                return in_.below(2) ? std::numeric_limits<std::int64_t>::max()
                                    : std::numeric_limits<std::int64_t>::min();
            default: {
                std::uint64_t bits = 0;
                for (int i = 0; i < 8; ++i)
                    bits = bits << 8 | in_.byte();
                // The bytes are gathered in an unsigned number, where shifting cannot overflow,
                // and the bit pattern is then copied over unchanged, sign bit included.
                std::int64_t out = 0;
                std::memcpy(&out, &bits, sizeof out);
                return out;
            }
        }
    }

    // A float from the byte source's doubles: past the float range becomes infinite rather than a
    // conversion out of range.
    float single() {
        const double d = in_.number(true);
        if (std::isnan(d)) return std::numeric_limits<float>::quiet_NaN();
        // Infinite doubles take this branch too. For example 1e39 lies above the largest float,
        // about 3.4e38, and becomes infinity.
        if (std::fabs(d) > std::numeric_limits<float>::max())
            return d > 0 ? std::numeric_limits<float>::infinity() : -std::numeric_limits<float>::infinity();
        return static_cast<float>(d);
    }

    ByteSource& in_;
    // Never reset, so a builder that has reached the limit gives only false from value() from then
    // on.
    std::size_t count_ = 0;
};

// Twenty digits are enough for the largest 64-bit unsigned number, 18446744073709551615. Signs,
// blanks and an empty part are refused.
bool decimal(std::string_view s) {
    if (s.empty() || s.size() > 20) return false;
    for (char c : s)
        if (c < '0' || c > '9') return false;
    return true;
}

void check_guid(const KiwiValue& v) {
    auto guid = read_fig_guid(v);
    if (!guid) return;
    // Splitting at the first colon also catches a second one: "1:2:3" gives "1" and "2:3", and the
    // latter is not decimal.
    const std::size_t colon = guid->find(':');
    FUZZ_CHECK(colon != std::string::npos, "a guid has a colon");
    FUZZ_CHECK(decimal(std::string_view(*guid).substr(0, colon)) &&
                   decimal(std::string_view(*guid).substr(colon + 1)),
               "a guid is two decimal numbers");
}

// Every reader of one value, on the value and on what it holds, down to a bounded depth.
void check_fig_value(const KiwiValue& v, int depth) {
    if (auto n = kiwi_number(v)) {
        // A Kiwi float may itself be infinite or NaN, so only numbers that come from the integer
        // kinds must be finite.
        const bool from_float = std::holds_alternative<float>(v.v);
        FUZZ_CHECK(from_float || std::isfinite(*n), "an integer kiwi number is finite");
    }
    check_guid(v);
    if (auto p = read_fig_vector(v))
        FUZZ_CHECK(std::isfinite(p->x) && std::isfinite(p->y), "a vector is finite");
    if (auto t = read_fig_transform(v)) {
        for (double x : {t->a, t->b, t->c, t->d, t->e, t->f})
            FUZZ_CHECK(std::isfinite(x), "a transform is finite");
    }
    if (auto alias = read_fig_variable_alias(v)) {
        FUZZ_CHECK(!alias->empty() && *alias != kEmptyFigGuid, "an alias names a variable");
    }
    const KiwiValue* slot = kiwi_field(v, "isSlotContent");
    const bool slot_true =
        slot != nullptr && std::holds_alternative<bool>(slot->v) && std::get<bool>(slot->v);
    // A missing field, a field of another kind and a false one all count as not being slot
    // content.
    FUZZ_CHECK(fig_is_not_slot_content(v) == !slot_true, "only a true isSlotContent is slot content");
    if (auto name = kiwi_name(v)) {
        // A separate view, because text_has_line_break moves its argument forward as it reads; the
        // whole name is still needed below.
        std::string_view chars = *name;
        const bool broken = text_has_line_break(chars);
        FUZZ_CHECK(broken || chars.empty(), "a text without a break is read to its end");
        FUZZ_CHECK(broken == (name->find_first_of("\r\n") != std::string_view::npos),
                   "a line break is found where there is one");
        if (auto entries = library_image_entry_names(*name)) {
            FUZZ_CHECK((*entries)[0] == "library/images/" + std::string(*name) &&
                           (*entries)[1] == "images/" + std::string(*name),
                       "a library image is looked up in its two folders");
        }
    }
    // Values at depth 3 are still checked themselves, but not what they hold.
    if (depth >= 3) return;
    if (const auto* a = std::get_if<KiwiArray>(&v.v)) {
        for (const KiwiValue& e : *a)
            check_fig_value(e, depth + 1);
    } else if (const auto* o = std::get_if<KiwiObject>(&v.v)) {
        for (const KiwiField& f : *o)
            check_fig_value(f.value, depth + 1);
    }
}

void check_stack(const LayerStack& stack, const KiwiValue& extra, const FigLayerTable& layers,
                 std::span<const KiwiBytes> blobs, std::optional<std::string_view> parent,
                 std::optional<geom::Vec2> settled, const KiwiValue& sized_data) {
    static constexpr std::string_view kAllowed[] = {"LEFT", "RIGHT", "LEFT_RIGHT", "CENTER", "SCALE"};
    const std::string_view constraint =
        fig_constraint_name(stack, "horizontalConstraint", "LEFT", "RIGHT", "LEFT_RIGHT");
    bool known = false;
    for (std::string_view a : kAllowed)
        known = known || a == constraint;
    FUZZ_CHECK(known, "a constraint name comes from its table");

    if (const KiwiValue* paints = fig_variable_bound_paints(stack, "fillPaints")) {
        // Compares addresses: the result must be the very field the stack finds, not a copy or an
        // equal one.
        FUZZ_CHECK(paints == stack_field(stack, "fillPaints"), "bound paints are the layer's own field");
        FUZZ_CHECK(std::holds_alternative<KiwiArray>(paints->v), "bound paints are an array");
    }

    MappingContext ctx{stack, std::nullopt};
    if (auto size = layer_size(ctx))
        FUZZ_CHECK(std::isfinite(size->x) && std::isfinite(size->y), "a size is finite");
    // A size the mapping settled may be any double.
    const MappingContext sized{stack, settled};
    // Each axis is tried with an arbitrary value and with well-formed vector data, both without a
    // settled size and with one that may be infinite or NaN. The scale has to be finite in all
    // these cases.
    for (char axis : {'x', 'y'}) {
        for (const KiwiValue* data : {&extra, &sized_data}) {
            FUZZ_CHECK(std::isfinite(fig_normalized_scale(ctx, *data, axis)), "a normalized scale is finite");
            FUZZ_CHECK(std::isfinite(fig_normalized_scale(sized, *data, axis)),
                       "a normalized scale is finite");
        }
    }
    // check_fig may put a null record last, so the pointer is tested before it is dereferenced.
    if (!stack.empty() && stack.back() != nullptr) {
        const double single = fig_normalized_scale(single_record_stack(*stack.back()), extra, 'x');
        FUZZ_CHECK(std::isfinite(single), "a normalized scale of one record is finite");
    }

    std::size_t decoded = 0;
    // The first byte of the blob picks the outcome: remainder 0 fails, 1 gives an empty path and 2
    // a path with one move. A blob starting with 5 therefore decodes to "M0 0".
    const FigPathDecoder decode = [&](std::span<const std::uint8_t> blob) -> std::optional<std::string> {
        ++decoded;
        if (blob.empty() || blob[0] % 3 == 0) return std::nullopt;
        return std::string(blob[0] % 3 == 1 ? "" : "M0 0");
    };
    static constexpr std::string_view kGeometry[] = {"fillGeometry", "strokeGeometry"};
    for (const KiwiValue* record : stack) {
        if (record == nullptr) continue;
        const bool drawable = fig_has_drawable_geometry(kGeometry, *record, blobs, decode);
        FUZZ_CHECK(!drawable || decoded > 0, "drawable geometry was decoded");
    }

    for (std::string_view end : {"connectorStart", "connectorEnd"}) {
        if (auto p = fig_connector_endpoint(stack, layers, parent, end))
            FUZZ_CHECK(std::isfinite(p->x) && std::isfinite(p->y), "a connector end is finite");
    }
}

void check_lists_and_keys(ByteSource& in, KiwiBuilder& names) {
    ImportNotes notes;
    WarningList warnings;
    for (std::size_t i = 0; i < 500 && !in.empty(); ++i) {
        // A name with a number from 0 to 249 gives far more than 200 different texts, and repeats
        // as well, so 500 rounds can reach both the cap and the merging.
        std::string text = names.name() + std::to_string(in.below(250));
        push_import_note(notes, text);
        warning_sink(warnings, text);
        warn_text_path(warnings, text);
    }
    FUZZ_CHECK(notes.size() <= kMaxDistinctNotes && warnings.size() <= kMaxDistinctNotes,
               "notes and warnings keep at most 200 texts");
    for (std::size_t i = 0; i < warnings.size(); ++i)
        for (std::size_t j = i + 1; j < warnings.size(); ++j)
            FUZZ_CHECK(warnings[i] != warnings[j], "warnings are distinct");

    std::map<std::string, std::string, std::less<>> redirects;
    std::map<std::string, std::string, std::less<>> targets;
    // Keys and targets come from the same six numbers, so redirects form chains and loops such as
    // 2 to 3 to 2. Resolving has to end on these too.
    for (std::size_t n = in.below(12); n > 0; --n)
        redirects[std::to_string(in.below(6))] = std::to_string(in.below(6));
    for (std::size_t n = in.below(4); n > 0; --n)
        targets[std::to_string(in.below(6))] = names.name();
    const std::string key = std::to_string(in.below(6));
    FUZZ_CHECK(!resolve_redirected_key(nullptr, redirects, key), "no targets resolve nothing");
    if (auto found = resolve_redirected_key(&targets, redirects, key)) {
        bool among = false;
        for (const auto& [k, v] : targets)
            among = among || v == *found;
        FUZZ_CHECK(among, "a resolved key is a target's text");
    }

    const std::uint64_t budget = in.below(2) ? std::numeric_limits<std::uint64_t>::max() : in.below(1000);
    std::uint64_t asked = 0;
    // Records the limit it is given and always succeeds with no bytes, so the check below looks
    // only at the limit asked for.
    const ArchiveEntryReader archive =
        [&](std::string_view, std::uint64_t limit) -> tl::expected<std::vector<std::uint8_t>, std::string> {
        asked = limit;
        return std::vector<std::uint8_t>{};
    };
    const std::string entry = (in.below(2) ? "images/" : "library/images/") + names.name();
    if (read_library_image_entry(archive, budget, entry)) {
        FUZZ_CHECK(asked <= budget && asked <= kMaxLibraryImageBytes,
                   "an image entry is read under its limit");
    }
}

void check_fig(ByteSource& in) {
    KiwiBuilder build(in);
    std::vector<KiwiValue> records;
    for (std::size_t n = 1 + in.below(3); n > 0; --n)
        records.push_back(build.value(0));
    const KiwiValue extra = build.value(0);
    std::vector<KiwiValue> others;
    for (std::size_t n = in.below(4); n > 0; --n)
        others.push_back(build.value(1));
    std::vector<KiwiBytes> blobs;
    for (std::size_t n = in.below(4); n > 0; --n) {
        KiwiBytes b;
        for (std::size_t k = in.below(3); k > 0; --k)
            b.bytes.push_back(in.byte());
        blobs.push_back(std::move(b));
    }

    for (const KiwiValue& r : records)
        check_fig_value(r, 0);
    check_fig_value(extra, 0);

    // Layers findable by the guids they carry, the records themselves among them.
    FigLayerTable layers;
    // The table points into the two vectors, which must not grow after this. For a repeated guid
    // emplace keeps the first layer, and the records come first, so they win over the others.
    for (const std::vector<KiwiValue>* list : {&records, &others}) {
        for (const KiwiValue& v : *list) {
            const KiwiValue* guid = kiwi_field(v, "guid");
            if (auto id = guid ? read_fig_guid(*guid) : std::nullopt) layers.emplace(*id, &v);
        }
    }
    LayerStack stack;
    for (const KiwiValue& r : records)
        stack.push_back(&r);
    if (in.below(4) == 0) stack.push_back(nullptr);
    // Numbers from 0 to 2 give only nine possible parents, which makes a match with a guid in the
    // table likely.
    const std::string parent = std::to_string(in.below(3)) + ":" + std::to_string(in.below(3));
    const geom::Vec2 settled{in.number(true), in.number(true)};
    const KiwiValue sized_data = build.vector_data();
    check_stack(stack, extra, layers, blobs,
                in.below(2) ? std::optional<std::string_view>(parent) : std::nullopt, settled, sized_data);
    check_lists_and_keys(in, build);
}

}  // namespace

// The same bytes serve twice from the start, as text and as a source of draws, so input that is
// not JSON still exercises the Kiwi readers.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    check_rest(std::string_view(reinterpret_cast<const char*>(data), size));
    ByteSource in(data, size);
    check_fig(in);
    return 0;
}
