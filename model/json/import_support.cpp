/*
 * Reads single facts out of decoded kiwi records and REST value trees: numbers, names, guids,
 * vectors, transforms, connector ends and image entries. Kiwi lookups build on each other:
 * kiwi_field searches one record, stack_field searches a layer's records from last to first, and
 * the larger readers chain these with finite_number, so an absent, wrongly typed or non-finite
 * value ends as "none" or a fixed default. The one hidden state is a per-thread pointer to the
 * newest StackFieldIndex, which stack_field consults before it scans. Pointers and views handed
 * out borrow from the caller's records, which must stay alive and unchanged while they are used.
 */
#include "model/json/import_support.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <utility>

#include <fmt/format.h>

#include "base/number_text.h"
#include "json/json_type.h"
#include "model/json/library_codec.h"

namespace brendosta::model::json {

std::optional<double> kiwi_number(const KiwiValue& v) {
    if (const auto* b = std::get_if<bool>(&v.v)) return *b ? 1.0 : 0.0;
    // Integers beyond 2^53 are rounded here: 9007199254740993 becomes 9007199254740992. Guid parts
    // pass through this conversion as well.
    if (const auto* i = std::get_if<std::int64_t>(&v.v)) return static_cast<double>(*i);
    if (const auto* u = std::get_if<std::uint64_t>(&v.v)) return static_cast<double>(*u);
    // A NaN or an infinity is passed on as it is; readers that need a usable number go through
    // finite_number or test the result themselves.
    if (const auto* f = std::get_if<float>(&v.v)) return static_cast<double>(*f);
    return std::nullopt;
}

// No text is copied: the view must not outlive the storage behind the value.
std::optional<std::string_view> kiwi_name(const KiwiValue& v) {
    if (const auto* s = std::get_if<KiwiStr>(&v.v)) return std::string_view(s->text);
    if (const auto* e = std::get_if<KiwiEnum>(&v.v)) return std::string_view(e->name);
    return std::nullopt;
}

// The result points into `v` itself. When a name occurs twice the earlier entry wins, and
// StackFieldIndex has to keep the same rule for its answers to match.
const KiwiValue* kiwi_field(const KiwiValue& v, std::string_view name) {
    const auto* o = std::get_if<KiwiObject>(&v.v);
    if (o == nullptr) return nullptr;
    // Records hold many names of one length: the last letters tell most apart without a compare call.
    if (name.empty()) {
        // The empty name needs its own loop, because the fast path below reads the letter at n -
        // 1.
        for (const auto& f : *o)
            if (f.name.empty()) return &f.value;
        return nullptr;
    }
    const std::size_t n = name.size();
    const char last = name[n - 1];
    // The length test comes first, so that reading letter n - 1 of the field's name stays in
    // range. The last letter is then already known to match and memcmp needs only the n - 1 before
    // it: "m00" and "m01" are told apart without the call, and a one-letter name compares zero
    // bytes, which counts as equal.
    for (const auto& f : *o)
        if (f.name.size() == n && f.name.data()[n - 1] == last &&
            std::memcmp(f.name.data(), name.data(), n - 1) == 0)
            return &f.value;
    return nullptr;
}

namespace {
// The newest living index of this thread. Each index remembers the one before it, so nested
// indexes form a chain that unwinds as they are destroyed.
thread_local StackFieldIndex* current_stack_index = nullptr;
// Below this many entries in all a scan is as quick as the table.
constexpr std::size_t kIndexedStackEntries = 32;
}  // namespace

namespace {
// Field names are short and differ in length or at their ends; the table compares whole names anyway.
std::size_t field_name_hash(std::string_view n) {
    // An empty name has no first or last letter to read, so it gets a fixed hash.
    if (n.empty()) return 0;
    // The letters go through unsigned char so that bytes above 127 do not turn negative before
    // they are multiplied. Names that agree in length and in first, middle and last letter
    // collide, which costs only extra probes.
    return n.size() * 0x9E3779B1u ^ static_cast<unsigned char>(n[0]) * 0x85EBCA77u ^
           static_cast<unsigned char>(n[n.size() - 1]) * 0xC2B2AE3Du ^
           static_cast<unsigned char>(n[n.size() / 2]) * 0x27D4EB2Fu;
}
}  // namespace

StackFieldIndex::StackFieldIndex(std::span<const KiwiValue* const> stack)
    : stack_(stack), previous_(current_stack_index) {
    // Registration comes before the size test, so the destructor can restore the previous index in
    // every case. An index without a table therefore still hides an outer one, and lookups in the
    // outer stack fall back to the scan meanwhile.
    current_stack_index = this;
    std::size_t entries = 0;
    for (const KiwiValue* record : stack)
        if (const auto* o = record ? std::get_if<KiwiObject>(&record->v) : nullptr) entries += o->size();
    // The empty slot table is the sign by which find knows that it can't answer.
    if (entries < kIndexedStackEntries) return;
    // The slot count stays a power of two so that `& (slots - 1)` can stand in for a remainder,
    // and at least half the slots stay free so that each probe meets an empty one. 32 entries get
    // 64 slots; 40 entries need 80 and so get 128.
    std::size_t slots = 64;
    while (slots < entries * 2)
        slots *= 2;
    // A null entry pointer marks a free slot. The name can't serve for that, since an empty name
    // is a valid key.
    slots_.assign(slots, {std::string_view(), nullptr});
    // The last record first, each in its own order: the first place a name is met is the answer.
    for (auto it = stack.rbegin(); it != stack.rend(); ++it)
        if (const auto* o = *it ? std::get_if<KiwiObject>(&(*it)->v) : nullptr)
            for (const KiwiField& f : *o) {
                // Linear probing, wrapping at the end of the table: it stops at a free slot or at
                // the slot that already holds this name.
                std::size_t at = field_name_hash(f.name) & (slots - 1);
                while (slots_[at].second && slots_[at].first != f.name)
                    at = (at + 1) & (slots - 1);
                // Only a free slot is filled. If the first and third records both have "size", the
                // third is visited first and its entry stays; the first record's probe stops at
                // that slot and changes nothing.
                if (!slots_[at].second) slots_[at] = {f.name, &f.value};
            }
}

// Indexes on a thread must end in the reverse order of their making, and on the thread that made
// them; otherwise the pointer would be set back to an index that is gone or not the newest.
StackFieldIndex::~StackFieldIndex() {
    current_stack_index = previous_;
}

// There are three outcomes: nullopt means this index doesn't serve the stack and the caller must
// scan, a null pointer means it does and no record has the name, and any other pointer is the
// entry.
std::optional<const KiwiValue*> StackFieldIndex::find(std::span<const KiwiValue* const> stack,
                                                      std::string_view name) const {
    // The stack is recognised by address and length, not by content. An equal copy of the vector
    // is not served, and a record swapped in place would go unnoticed.
    if (slots_.empty() || stack.data() != stack_.data() || stack.size() != stack_.size()) return std::nullopt;
    const std::size_t mask = slots_.size() - 1;
    // The loop needs no bound because the constructor leaves at least half the slots free.
    for (std::size_t at = field_name_hash(name) & mask;; at = (at + 1) & mask) {
        if (!slots_[at].second) return nullptr;
        if (slots_[at].first == name) return slots_[at].second;
    }
}

const KiwiValue* stack_field(std::span<const KiwiValue* const> stack, std::string_view name) {
    // The condition tests the optional, not the pointer in it: a null inside a filled optional is
    // a final "no such entry" and skips the scan.
    if (current_stack_index)
        if (auto found = current_stack_index->find(stack, name)) return *found;
    for (auto it = stack.rbegin(); it != stack.rend(); ++it) {
        // Null records are passed over here and in the index alike, so both routes give one
        // answer.
        if (*it == nullptr) continue;
        if (const KiwiValue* f = kiwi_field(**it, name)) return f;
    }
    return nullptr;
}

namespace {

// Takes a pointer so that a kiwi_field result can be passed straight in, with null read as no
// number. A Bool still counts, as 0 or 1.
std::optional<double> finite_number(const KiwiValue* v) {
    if (v == nullptr) return std::nullopt;
    auto n = kiwi_number(*v);
    if (!n || !std::isfinite(*n)) return std::nullopt;
    return n;
}

// Cut toward zero to an unsigned 64-bit integer: a negative number gives 0, a larger one the largest.
std::uint64_t saturating_u64(double x) {
    // Written as a negated comparison so that NaN gives 0 as well.
    if (!(x > 0)) return 0;
    // The range test must precede the cast, since converting a double of 2^64 or more to 64 bits
    // is undefined. 3.9 gives 3, -2 gives 0.
    if (x >= 18446744073709551616.0) return std::numeric_limits<std::uint64_t>::max();
    return static_cast<std::uint64_t>(x);
}

}  // namespace

std::optional<geom::Vec2> layer_size(const MappingContext& ctx) {
    if (ctx.size) return ctx.size;
    // The last record that has a `size` decides alone. If that one lacks a usable coordinate the
    // answer is none, and earlier records are not tried.
    const KiwiValue* size = stack_field(ctx.stack, "size");
    if (size == nullptr) return std::nullopt;
    return read_fig_vector(*size);
}

std::optional<std::string> read_fig_guid(const KiwiValue& v) {
    auto g = read_fig_guid_numbers(v);
    if (!g) return std::nullopt;
    return fig_guid_text(*g);
}

std::optional<FigGuid> read_fig_guid_numbers(const KiwiValue& v) {
    // By interned name, one pointer compare an entry: every record and reference holds a guid.
    static const KiwiName kSession("sessionID"), kLocal("localID");
    auto session = finite_number(v.get(kSession));
    auto local = finite_number(v.get(kLocal));
    // Half a guid is no guid: a missing or non-finite part is not replaced by zero.
    if (!session || !local) return std::nullopt;
    return FigGuid{saturating_u64(*session), saturating_u64(*local)};
}

std::string fig_guid_text(const FigGuid& g) {
    std::string out;
    // The reserve is only a starting size. Two parts of 20 digits and the colon take 41
    // characters, and the string then grows.
    out.reserve(22);
    base::append_uint(out, g.session);
    out.push_back(':');
    base::append_uint(out, g.local);
    return out;
}

namespace {

// Canonical decimal digits only: no sign, no leading zero (but "0"), within 64 bits.
std::optional<std::uint64_t> parse_guid_part(std::string_view s) {
    // 20 is the digit count of the largest 64-bit value, 18446744073709551615. Refusing leading
    // zeros leaves each number exactly one accepted text, so parsing and fig_guid_text are
    // inverses.
    if (s.empty() || s.size() > 20 || (s.size() > 1 && s[0] == '0')) return std::nullopt;
    std::uint64_t v = 0;
    for (char c : s) {
        if (c < '0' || c > '9') return std::nullopt;
        const auto d = static_cast<std::uint64_t>(c - '0');
        // Tested before multiplying, because unsigned overflow would wrap silently. With v =
        // 1844674407370955161 a next digit of 5 just fits, while 6 lowers the bound to
        // 1844674407370955160 and is refused.
        if (v > (UINT64_MAX - d) / 10) return std::nullopt;
        v = v * 10 + d;
    }
    return v;
}

}  // namespace

std::optional<FigGuid> parse_fig_guid_text(std::string_view text) {
    // Splitting at the first colon is enough: in "1:2:3" the second part is "2:3", whose colon is
    // refused as a non-digit.
    const std::size_t colon = text.find(':');
    if (colon == std::string_view::npos) return std::nullopt;
    auto session = parse_guid_part(text.substr(0, colon));
    auto local = parse_guid_part(text.substr(colon + 1));
    if (!session || !local) return std::nullopt;
    return FigGuid{*session, *local};
}

// Text order is not number order: "10:" sorts before "9:", and the keys agree because their first
// digits are 1 and 9. The local part shifts its digits up by one so that its end differs from a
// zero: "1" becomes 2,0 and "10" becomes 2,1, where unshifted both would read 1,0. The session
// part needs no shift, as its colon marks the end.
FigGuidTextKey fig_guid_text_key(const FigGuid& g) {
    // Texts of up to 21 and 20 symbols; each symbol's place weighs 11^(room left), so the first
    // differing symbol decides, and a shorter text (padded with the lowest symbol) is a prefix.
    auto key = [](std::uint64_t v, bool colon, int width, int shift) {
        char digits[20];
        int n = 0;
        // The digits come out lowest first and are read back in reverse below. The do loop makes
        // zero yield one digit, as its text does.
        do {
            digits[n++] = static_cast<char>(v % 10);
            v /= 10;
        } while (v != 0);
        // 21 base-11 places reach about 7.4e21, beyond 64 bits but well within 128.
        unsigned __int128 k = 0;
        int used = 0;
        for (int i = n - 1; i >= 0; --i, ++used)
            k = k * 11 + static_cast<unsigned>(digits[i] + shift);
        if (colon) {
            k = k * 11 + 10;
            ++used;
        }
        // Padding to a fixed width lines up the first symbols of both keys, so numbers of
        // different lengths compare from the left.
        for (; used < width; ++used)
            k *= 11;
        return k;
    };
    // In the session part a digit is itself and ':' is 10; in the local part the end is 0, digits 1-10.
    return {key(g.session, true, 21, 0), key(g.local, false, 20, 1)};
}

std::optional<geom::Vec2> read_fig_vector(const KiwiValue& v) {
    auto x = finite_number(kiwi_field(v, "x"));
    auto y = finite_number(kiwi_field(v, "y"));
    // Both coordinates are needed. Callers that can do with one, such as the connector's size
    // lookup, read the fields separately.
    if (!x || !y) return std::nullopt;
    return geom::Vec2{*x, *y};
}

std::optional<geom::Affine> read_fig_transform(const KiwiValue& v) {
    // Read row by row but handed to Affine column by column, hence the index order 0, 3, 1, 4, 2,
    // 5 in the result. A move by (5, 7) arrives as m02 and m12 and ends up as the last pair.
    static constexpr std::string_view kNames[] = {"m00", "m01", "m02", "m10", "m11", "m12"};
    double m[6];
    for (int i = 0; i < 6; ++i) {
        auto x = finite_number(kiwi_field(v, kNames[i]));
        if (!x) return std::nullopt;
        m[i] = *x;
    }
    // x' = m00 x + m01 y + m02, y' = m10 x + m11 y + m12.
    return geom::Affine{m[0], m[3], m[1], m[4], m[2], m[5]};
}

std::optional<std::string> read_fig_variable_alias(const KiwiValue& v) {
    const KiwiValue* type = kiwi_field(v, "dataType");
    // An optional without a value compares unequal to the text, so a `dataType` that is no name is
    // refused here too.
    if (type == nullptr || kiwi_name(*type) != "ALIAS") return std::nullopt;
    const KiwiValue* value = kiwi_field(v, "value");
    const KiwiValue* alias = value ? kiwi_field(*value, "alias") : nullptr;
    const KiwiValue* guid = alias ? kiwi_field(*alias, "guid") : nullptr;
    if (guid == nullptr) return std::nullopt;
    auto id = read_fig_guid(*guid);
    // The reserved empty guid counts as no alias, so callers can take any returned id as a real
    // reference.
    if (!id || *id == kEmptyFigGuid) return std::nullopt;
    return id;
}

void push_import_note(ImportNotes& notes, std::string text) {
    for (auto& n : notes) {
        if (n.text == text) {
            ++n.count;
            return;
        }
    }
    // The limit is tested only after the search, so repeats of a held note are still counted when
    // the list is full; only new texts are dropped.
    if (notes.size() < kMaxDistinctNotes) notes.push_back(ImportNote{std::move(text), 1});
}

void push_unique_warning(WarningList& warnings, std::string text) {
    // The limit can be tested first here, unlike for notes: a repeat changes nothing, so a full
    // list needs no search.
    if (warnings.size() >= kMaxDistinctNotes) return;
    for (const auto& w : warnings)
        if (w == text) return;
    warnings.push_back(std::move(text));
}

std::optional<geom::Point> rest_point_from_value(const brendosta::json::Json& v) {
    if (!v.is_object()) return std::nullopt;
    auto x = v.find("x");
    auto y = v.find("y");
    // The end checks must stand before the number checks, which dereference the iterators.
    if (x == v.end() || y == v.end() || !x->is_number() || !y->is_number()) return std::nullopt;
    const double px = x->get<double>();
    const double py = y->get<double>();
    if (!std::isfinite(px) || !std::isfinite(py)) return std::nullopt;
    return geom::Point{px, py};
}

PointCount rest_point_count(const brendosta::json::Json& layer) {
    if (!layer.is_object()) return {};
    auto it = layer.find("pointCount");
    if (it == layer.end() || !it->is_number()) return {};
    const double n = it->get<double>();
    // Compared before cutting, so 2.9 is refused rather than becoming 2. Capping at 1000 before
    // the cast keeps the conversion in range: 7.9 gives 7 and 5000 gives 1000.
    if (!std::isfinite(n) || n < 3) return {};
    return PointCount{true, static_cast<std::uint32_t>(std::trunc(std::min(n, 1000.0)))};
}

void note_default_point_count(ImportNotes& notes) {
    push_import_note(notes, std::string(kDefaultPointCountNote));
}

std::string_view fig_constraint_name(std::span<const KiwiValue* const> stack, std::string_view field,
                                     std::string_view min_side, std::string_view max_side,
                                     std::string_view both_sides) {
    const KiwiValue* v = stack_field(stack, field);
    // An absent field and one whose value is no name both arrive as nullopt and take the min side.
    return fig_constraint_of(v ? kiwi_name(*v) : std::nullopt, min_side, max_side, both_sides);
}

// The result is one of the passed side names or a literal, not a view of `name`. It therefore
// doesn't depend on the record, but the side names must outlive it.
std::string_view fig_constraint_of(std::optional<std::string_view> name, std::string_view min_side,
                                   std::string_view max_side, std::string_view both_sides) {
    if (!name) return min_side;
    if (*name == "MAX" || *name == "FIXED_MAX") return max_side;
    if (*name == "CENTER") return "CENTER";
    if (*name == "STRETCH") return both_sides;
    if (*name == "SCALE") return "SCALE";
    return min_side;
}

namespace {

// Shared by paints and gradient stops. A `colorVar` that is present but holds no alias, or the
// empty guid, does not count as bound.
bool bound_to_variable(const KiwiValue& o) {
    const KiwiValue* var = kiwi_field(o, "colorVar");
    return var != nullptr && read_fig_variable_alias(*var).has_value();
}

}  // namespace

// Returns the whole array as soon as one bound paint is found, not the paint itself. Only the
// array that stack_field picks is examined, so a bound paint in an earlier record has no effect.
const KiwiValue* fig_variable_bound_paints(std::span<const KiwiValue* const> stack, std::string_view field) {
    const KiwiValue* paints = stack_field(stack, field);
    const auto* array = paints ? std::get_if<KiwiArray>(&paints->v) : nullptr;
    if (array == nullptr) return nullptr;
    for (const KiwiValue& p : *array) {
        if (!std::holds_alternative<KiwiObject>(p.v)) continue;
        if (bound_to_variable(p)) return paints;
        // A paint without a bound colour of its own may still have bound stops; a missing or
        // non-array `stopsVar` just moves on to the next paint.
        const KiwiValue* stops = kiwi_field(p, "stopsVar");
        const auto* list = stops ? std::get_if<KiwiArray>(&stops->v) : nullptr;
        if (list == nullptr) continue;
        for (const KiwiValue& s : *list)
            if (std::holds_alternative<KiwiObject>(s.v) && bound_to_variable(s)) return paints;
    }
    return nullptr;
}

// The factor that brings coordinates measured in the normalized size to the layer's size: a width
// of 200 over a normalized 100 gives 2. Any axis other than 'y' is read as x.
double fig_normalized_scale(const MappingContext& ctx, const KiwiValue& vector_data, char axis) {
    const auto size = layer_size(ctx);
    const KiwiValue* normalized = kiwi_field(vector_data, "normalizedSize");
    const KiwiValue* entry = normalized ? kiwi_field(*normalized, axis == 'y' ? "y" : "x") : nullptr;
    const auto divisor = entry ? kiwi_number(*entry) : std::nullopt;
    if (!size || !divisor) return 1;
    const double numerator = axis == 'y' ? size->y : size->x;
    // The divisor came from kiwi_number, which lets NaN and infinity through, so it is tested
    // here. The lower bound also turns away zero and negative sizes.
    if (!std::isfinite(numerator) || !std::isfinite(*divisor) || !(*divisor > 1e-9)) return 1;
    // A settled size near the largest doubles over a small divisor overflows; the factor scales every
    // point of the vector, so it stays finite.
    const double scale = numerator / *divisor;
    // Two finite operands can still overflow: 1e308 over 1e-8 is infinite, and the answer is then
    // 1.
    return std::isfinite(scale) ? scale : 1;
}

bool fig_is_not_slot_content(const KiwiValue& v) {
    const KiwiValue* slot = kiwi_field(v, "isSlotContent");
    // The kind is checked strictly: an integer 1 is not the Bool true, although finite_number
    // would treat the two alike.
    const auto* b = slot ? std::get_if<bool>(&slot->v) : nullptr;
    return !(b != nullptr && *b);
}

bool fig_has_drawable_geometry(std::span<const std::string_view> names, const KiwiValue& v,
                               std::span<const KiwiBytes> blobs, const FigPathDecoder& decode) {
    if (!std::holds_alternative<KiwiObject>(v.v)) return false;
    for (std::string_view name : names) {
        const KiwiValue* field = kiwi_field(v, name);
        const auto* array = field ? std::get_if<KiwiArray>(&field->v) : nullptr;
        if (array == nullptr) continue;
        for (const KiwiValue& e : *array) {
            if (!std::holds_alternative<KiwiObject>(e.v)) continue;
            auto index = finite_number(kiwi_field(e, "commandsBlob"));
            if (!index) continue;
            const std::uint64_t i = saturating_u64(*index);
            // A huge index was capped at the largest 64-bit value, so it fails this test instead
            // of wrapping to a valid position.
            if (i >= blobs.size()) continue;
            // Calling an empty std::function would throw, so without a decoder nothing counts as
            // drawable.
            if (!decode) continue;
            auto path = decode(blobs[static_cast<std::size_t>(i)].bytes);
            // The first usable path settles the answer, and the remaining blobs are not decoded.
            if (path && !path->empty()) return true;
        }
    }
    return false;
}

std::optional<geom::Point> fig_connector_endpoint(std::span<const KiwiValue* const> stack,
                                                  const FigLayerTable& layers,
                                                  std::optional<std::string_view> parent_id,
                                                  std::string_view field) {
    // The adapter's declared type makes the call below choose the finder overload instead of this
    // one again. It holds the table by reference, which is enough since it is used only during
    // that call.
    const FigLayerFinder find = [&layers](std::string_view id) -> const KiwiValue* {
        auto it = layers.find(id);
        return it == layers.end() ? nullptr : it->second;
    };
    return fig_connector_endpoint(stack, find, parent_id, field);
}

std::optional<geom::Point> fig_connector_endpoint(std::span<const KiwiValue* const> stack,
                                                  const FigLayerFinder& layers,
                                                  std::optional<std::string_view> parent_id,
                                                  std::string_view field) {
    const KiwiValue* end = stack_field(stack, field);
    if (end == nullptr || !std::holds_alternative<KiwiObject>(end->v)) return std::nullopt;
    const KiwiValue* endpoint = kiwi_field(*end, "endpointNodeID");
    const auto id = endpoint ? read_fig_guid(*endpoint) : std::nullopt;
    // An absent, unreadable or empty endpoint id means a free end, which takes its place from
    // `position` below.
    if (id && *id != kEmptyFigGuid) {
        const KiwiValue* found = layers(*id);
        // An end attached to an unknown layer has no place; its own `position` is not used
        // instead.
        if (found == nullptr) return std::nullopt;
        const KiwiValue& target = *found;
        const KiwiValue* parent_index = kiwi_field(target, "parentIndex");
        const KiwiValue* guid = parent_index ? kiwi_field(*parent_index, "guid") : nullptr;
        const auto target_parent = guid ? read_fig_guid(*guid) : std::nullopt;
        // Only the target's own transform is applied below, so the point comes out in the space of
        // the target's parent. That is the connector's space only if both have the same parent, or
        // neither has one.
        if (parent_id ? (!target_parent || *target_parent != *parent_id) : target_parent.has_value())
            return std::nullopt;
        const KiwiValue* size = kiwi_field(target, "size");
        // Each missing dimension counts as 0, so with no size at all the end lands on the target's
        // origin.
        const double w = size ? finite_number(kiwi_field(*size, "x")).value_or(0) : 0;
        const double h = size ? finite_number(kiwi_field(*size, "y")).value_or(0) : 0;
        // The default is the centre, and `relativePosition` replaces it only when both coordinates
        // are usable. A 100 by 40 target moved by (10, 20) gives (50, 20) before the transform and
        // (60, 40) after it.
        double rx = 0.5;
        double ry = 0.5;
        if (const KiwiValue* rel = kiwi_field(*end, "relativePosition")) {
            auto x = finite_number(kiwi_field(*rel, "x"));
            auto y = finite_number(kiwi_field(*rel, "y"));
            if (x && y) {
                rx = *x;
                ry = *y;
            }
        }
        const KiwiValue* transform = kiwi_field(target, "transform");
        const geom::Affine t =
            (transform ? read_fig_transform(*transform) : std::nullopt).value_or(geom::Affine::identity());
        const geom::Point p = t.apply(geom::Point{w * rx, h * ry});
        // The inputs are finite, but their products and sums can still overflow.
        if (!std::isfinite(p.x) || !std::isfinite(p.y)) return std::nullopt;
        return p;
    }
    const KiwiValue* position = kiwi_field(*end, "position");
    if (position == nullptr) return std::nullopt;
    auto v = read_fig_vector(*position);
    if (!v) return std::nullopt;
    return geom::Point{v->x, v->y};
}

// The break itself is consumed, so repeated calls on one view count the breaks: "a\nb" gives true
// and leaves "b", then false. A carriage return followed by a line feed gives true twice.
bool text_has_line_break(std::string_view& chars) {
    while (!chars.empty()) {
        const char c = chars.front();
        chars.remove_prefix(1);
        if (c == '\r' || c == '\n') return true;
    }
    return false;
}

void warn_text_path(WarningList& warnings, std::string_view reason) {
    // The finished text is what gets compared, so each distinct reason is held once however many
    // layers report it.
    push_unique_warning(warnings, fmt::format("text path {}; text imports off its path", reason));
}

std::optional<std::string> resolve_redirected_key(
    const std::map<std::string, std::string, std::less<>>* targets,
    const std::map<std::string, std::string, std::less<>>& redirects, std::string key) {
    if (targets == nullptr) return std::nullopt;
    // Redirects are followed to the end before `targets` is asked, so a key with both a redirect
    // and a target of its own follows the redirect. In a cycle from a to b and back, 257 steps
    // from a stop at b, and b is looked up.
    for (std::size_t step = 0; step < kMaxRedirects; ++step) {
        auto next = redirects.find(key);
        if (next == redirects.end()) break;
        key = next->second;
    }
    auto found = targets->find(key);
    if (found == targets->end()) return std::nullopt;
    return found->second;
}

MappingContext single_record_stack(const KiwiValue& record) {
    // The stack holds only the record's address, so the record must outlive the context. With the
    // size left unset, layer_size reads the record's own `size`.
    return MappingContext{LayerStack{&record}, std::nullopt};
}

void warning_sink(WarningList& warnings, std::string text) {
    push_unique_warning(warnings, std::move(text));
}

namespace {

// One list serves both functions below, so the names that are offered and the names that are
// accepted can't drift apart. Its order is the order of lookup.
constexpr std::string_view kImagePrefixes[] = {"library/images/", "images/"};

}  // namespace

std::optional<std::array<std::string, 2>> library_image_entry_names(std::string_view image_name) {
    if (!is_image_hash_text(image_name)) return std::nullopt;
    return std::array<std::string, 2>{std::string(kImagePrefixes[0]) + std::string(image_name),
                                      std::string(kImagePrefixes[1]) + std::string(image_name)};
}

tl::expected<std::vector<std::uint8_t>, std::string> read_library_image_entry(
    const ArchiveEntryReader& archive, std::uint64_t budget_left, std::string entry_name) {
    bool image_entry = false;
    for (std::string_view prefix : kImagePrefixes) {
        const std::string_view name(entry_name);
        // Everything after the prefix must be a hash text, so a name with a valid prefix and any
        // other remainder is refused.
        if (name.starts_with(prefix) && is_image_hash_text(name.substr(prefix.size()))) image_entry = true;
    }
    // An empty archive function gets the same error, as calling it would throw.
    if (!image_entry || !archive)
        return tl::unexpected(fmt::format("{}: not a library image entry", entry_name));
    // The budget comes in by value and is not reduced here; the caller has to subtract the bytes
    // it received.
    const std::uint64_t limit = std::min(budget_left, kMaxLibraryImageBytes);
    return archive(entry_name, limit);
}

}  // namespace brendosta::model::json
