/*
 * Checks the kiwi codec by feeding it small hand-written byte strings, values and schema texts and
 * comparing whole results or exact error texts. The usual path is schema text to KiwiSchema, then
 * bytes to KiwiValue or a value to bytes and back, through the small helpers below. The plain
 * one-pass decode is the reference: side-by-side decoding, decoding with fields left out and
 * decoding with a sink must give its values or its errors, also on damaged data. The streaming
 * writer is held to the whole-message encoder in the same way. The rest covers the stack arena's
 * mark and rewind and pins the shape of the built-in schema.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <iterator>
#include <utility>

#include "base/thread_pool.h"
#include "format/fig/kiwi.h"

namespace brendosta::format::fig {
namespace {

using model::json::KiwiArray;
using model::json::KiwiBytes;
using model::json::KiwiEnum;
using model::json::KiwiObject;
using model::json::KiwiStr;
using Entry = model::json::KiwiField;
using Bytes = std::vector<std::uint8_t>;

// A text that does not parse is recorded as a failure, yet an empty schema comes back and the test
// runs on. The error is only read when there is one, since gtest evaluates the streamed part on
// failure alone.
KiwiSchema schema_of(std::string_view text) {
    auto s = parse_schema_text(text);
    EXPECT_TRUE(s.has_value()) << s.error();
    return s.value_or(KiwiSchema{});
}

// Entries keep their order and repeated names stay apart, which the comparisons with decoded
// values rely on. The entries are moved in, so large nested lists are not copied at this step.
KiwiValue object(std::vector<Entry> entries) {
    return KiwiValue{
        KiwiObject(std::make_move_iterator(entries.begin()), std::make_move_iterator(entries.end()))};
}

// Decodes by definition name. The name must exist in the schema, because the lookup is
// dereferenced unchecked. The budget limits how many values one decode may make, and 1000 is ample
// for the short inputs here.
tl::expected<KiwiValue, std::string> decode(const KiwiSchema& schema, std::string_view def,
                                            const Bytes& bytes, std::uint64_t budget = 1000) {
    return decode_kiwi_message(schema, *find_kiwi_definition(schema, def), bytes, budget);
}

TEST(KiwiCodec, VarintsReadByTheirRules) {
    const auto schema = schema_of(
        "struct U uint a, uint b\nstruct I int a, int b, int c, int d\nstruct L uint64 a, byte b\n");
    // A 32-bit varint ends at its fifth byte even when that byte has its high bit set. Four empty
    // groups and 0xFF give 0x7F << 28, cut to 32 bits: 0xF0000000, or 4026531840. The 0x05 left
    // over is then b.
    auto u = decode(schema, "U", {0x80, 0x80, 0x80, 0x80, 0xFF, 0x05});
    ASSERT_TRUE(u) << u.error();
    EXPECT_EQ(*u, object({{"a", {std::uint64_t{4026531840u}}}, {"b", {std::uint64_t{5}}}}));

    // Signed numbers are zigzag coded: the lowest bit is the sign, so 0, 1, 2, 3 read as 0, -1, 1,
    // -2.
    auto i = decode(schema, "I", {0, 1, 2, 3});
    ASSERT_TRUE(i) << i.error();
    EXPECT_EQ(*i, object({{"a", {std::int64_t{0}}},
                          {"b", {std::int64_t{-1}}},
                          {"c", {std::int64_t{1}}},
                          {"d", {std::int64_t{-2}}}}));

    // A 64-bit varint ends at its ninth byte, which carries no continuation flag. Eight bytes of
    // 0xFF give 56 one bits and the ninth, 0x01, adds bit 56, so a is 2^57 - 1 and the last byte
    // is b.
    auto l = decode(schema, "L", {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x01, 0x07});
    ASSERT_TRUE(l) << l.error();
    EXPECT_EQ(*l, object({{"a", {std::uint64_t{144115188075855871ull}}}, {"b", {std::uint64_t{7}}}}));
}

TEST(KiwiCodec, FloatsReadByTheirRules) {
    const auto schema = schema_of("struct F float a, float b, float c");
    // A float whose first byte is 0 is zero and takes that byte alone. Otherwise four
    // little-endian bytes hold the bits turned so that the exponent comes first and the sign is
    // bit 8: 0x7F is exponent 127 with no sign, hence 1.0, and 0x17F is the same with the sign
    // set, hence -1.0.
    auto f = decode(schema, "F", {0x00, 0x7F, 0x00, 0x00, 0x00, 0x7F, 0x01, 0x00, 0x00});
    ASSERT_TRUE(f) << f.error();
    EXPECT_EQ(*f, object({{"a", {0.0f}}, {"b", {1.0f}}, {"c", {-1.0f}}}));
    // The first zero is complete after one byte, but b starts with a non-zero byte and has only
    // two of its four.
    EXPECT_EQ(decode(schema, "F", {0x00, 0x7F, 0x00}).error(), "unexpected end of data");
}

TEST(KiwiCodec, SchemaErrors) {
    struct Case {
        Bytes bytes;
        std::string error;
    };
    // Layout of a binary schema: the count of definitions, then for each a name ended by 0, a kind
    // byte, a field count and the fields. A field is a name, a zigzag type, an array flag and a
    // number. Type 17 therefore reads as -9, and 14 as definition 7, where only one exists. Counts
    // are checked before what they count: five definitions with two bytes behind them fail at
    // once, as do nine fields.
    const Case cases[] = {
        {{}, "unexpected end of data"},
        {{0x05, 'A', 0}, "schema: too many definitions"},
        {{0x01, 'A', 0, 3}, "schema: unknown definition kind 3"},
        {{0x01, 'M', 0, 2, 1, 'f', 0, 17, 0, 1}, "schema: unknown type -9"},
        {{0x01, 'M', 0, 2, 1, 'f', 0, 14, 0, 1}, "schema: field f names missing definition 7"},
        {{0x01, 'M', 0, 2, 9, 'f', 0}, "schema: too many fields"},
        {{0x01, 'M', 0, 2, 1, 'f', 0, 1, 0}, "unexpected end of data"},
        {{0x01, 'M', 'x'}, "unterminated string"},
    };
    for (const auto& c : cases) {
        auto s = decode_kiwi_schema(c.bytes);
        ASSERT_FALSE(s.has_value()) << c.error;
        EXPECT_EQ(s.error(), c.error);
    }
}

TEST(KiwiCodec, MessageDecodingRulesAndErrors) {
    auto schema = schema_of(
        "enum E A=1 B=2\n"
        "message M E e=1, uint n=2, byte[] raw=3, M child=4, uint[] list=5, byte one=6\n");
    // The text grammar refuses a struct without fields, so this one is added by hand.
    schema.definitions.emplace_back("Empty", DefinitionKind::Struct, std::vector<KiwiField>{});
    // Repeated fields keep both entries, an unknown enum value stays a number, a byte array is Bytes.
    auto m = decode(schema, "M", {1, 2, 1, 9, 2, 3, 3, 3, 2, 1, 0, 6, 200, 0});
    ASSERT_TRUE(m) << m.error();
    // The bytes read in pairs of field number and value: 1,2 is B; 1,9 has no enum name; 2,3 is n;
    // 3 starts raw with length 3 and bytes 2,1,0; 6,200 is one; the last 0 ends the message.
    EXPECT_EQ(*m, object({{"e", {KiwiEnum{"B"}}},
                          {"e", {std::uint64_t{9}}},
                          {"n", {std::uint64_t{3}}},
                          {"raw", {KiwiBytes{{2, 1, 0}}}},
                          {"one", {std::uint64_t{200}}}}));
    // With a name present twice, get returns the first entry, here B and not the later 9.
    EXPECT_EQ(m->get("e")->v, KiwiValue{KiwiEnum{"B"}}.v);

    EXPECT_EQ(decode(schema, "M", {7, 0}).error(), "message: M has no field 7");
    EXPECT_EQ(decode(schema, "M", {}).error(), "unexpected end of data");
    // The count is held against what is left before elements are read: nine elements cannot come
    // from the two bytes 1 and 0.
    EXPECT_EQ(decode(schema, "M", {5, 9, 1, 0}).error(), "message: array longer than the data");
    // The budget boundary: this list of three numbers fails with a budget of 3 and decodes with 4,
    // so a list costs more than its elements alone.
    EXPECT_EQ(decode(schema, "M", {5, 3, 1, 2, 3, 0}, 3).error(), "message: too many values");
    EXPECT_EQ(decode(schema, "M", {5, 3, 1, 2, 3, 0}, 4)->get("list")->v,
              (KiwiValue{KiwiArray{{std::uint64_t{1}}, {std::uint64_t{2}}, {std::uint64_t{3}}}}.v));
    // A struct has no end marker, so one without fields decodes from no bytes at all, where the
    // message above needs at least its closing 0.
    EXPECT_EQ(*decode(schema, "Empty", {}), object({}));
    // A text where the data has ended, the data's own buffer none at all.
    const auto texts = schema_of("struct T string s\n");
    EXPECT_EQ(decode(texts, "T", {}).error(), decode(texts, "T", {'a'}).error());

    // The top level is depth 0: 64 nested children decode, 65 do not.
    auto nested = [](int children) {
        Bytes b;
        for (int i = 0; i < children; ++i)
            b.push_back(4);
        // Every message needs its own closing 0, the top one too, hence children + 1 zeros:
        // nested(2) is 4, 4, 0, 0, 0.
        b.insert(b.end(), static_cast<std::size_t>(children) + 1, 0);
        return b;
    };
    EXPECT_TRUE(decode(schema, "M", nested(64)));
    EXPECT_EQ(decode(schema, "M", nested(65)).error(), "message: nested too deeply");
}

// Empty structs take no bytes: an array of them is capped by count, not by the data left, and what the
// encoder writes decodes again.
TEST(KiwiCodec, ArraysOfEmptyStructsRoundTripWithinTheirCap) {
    KiwiSchema schema;
    schema.definitions.emplace_back("E", DefinitionKind::Struct, std::vector<KiwiField>{});
    KiwiField list;
    // The 0 is the index of E in the definitions, so E has to be added before M.
    list.type = KiwiFieldType{KiwiType::Def, 0};
    list.name = "list";
    list.value = 1;
    list.is_array = true;
    schema.definitions.emplace_back("M", DefinitionKind::Message, std::vector<KiwiField>{list});
    schema.reindex();
    const std::uint32_t m = *find_kiwi_definition(schema, "M");
    const KiwiValue three = object({{"list", {KiwiArray{object({}), object({}), object({})}}}});
    auto bytes = encode_kiwi_message(schema, m, three);
    ASSERT_TRUE(bytes) << bytes.error();
    // Field 1, a count of 3, the closing 0: the three elements leave no trace but their count.
    EXPECT_EQ(*bytes, (Bytes{1, 3, 0}));
    auto back = decode(schema, "M", *bytes);
    ASSERT_TRUE(back) << back.error();
    EXPECT_EQ(*back, three);
    // 2^16 + 1 elements from four bytes: refused both ways.
    EXPECT_EQ(decode(schema, "M", {1, 0x81, 0x80, 0x04, 0}, 1u << 20).error(),
              "message: array longer than the data");
    // 65537 is one past the cap of 2^16, the same count that 0x81 0x80 0x04 spells above (1 + (4
    // << 14)). The decode above gets a budget of 2^20, so it is the cap that refuses it and not
    // the budget. The encoder keeps the same cap, or it would write data that does not decode.
    KiwiArray many(65537, object({}));
    EXPECT_FALSE(encode_kiwi_message(schema, m, object({{"list", {std::move(many)}}})));

    // 0 ends a message, so a field numbered 0 is not written (it would end the message early).
    schema.definitions[1].fields[0].value = 0;
    schema.reindex();
    EXPECT_EQ(encode_kiwi_message(schema, m, three).error(), "encode: M.list is numbered 0");
}

// A long list decoded side by side gives what the plain decode gives, whatever the damage: the same
// value, or the same error where the plain decode fails (cut short, bytes changed, budgets too small).
// Stands in for every other item with its id alone, and notes where each item's bytes are.
struct HalfStandIns final : KiwiItemSink {
    // Offset and size of each item in the encoded data, by the item's index in the list.
    std::vector<std::pair<std::size_t, std::size_t>> parts;
    std::size_t blocks = 0;
    void begin(std::size_t items, std::size_t block_count, std::size_t) override {
        // All slots are made before the first item is told, so keep only writes to the slot of its
        // own index and the vector does not grow while blocks are at work.
        parts.assign(items, {});
        blocks = block_count;
    }
    bool keep(std::size_t, std::size_t index, const KiwiValue& item, std::size_t offset, std::size_t size,
              KiwiValue& stand_in, std::pmr::memory_resource& scratch) override {
        // Noted for kept and replaced items alike, so the test can decode every item from its own
        // bytes.
        parts[index] = {offset, size};
        if (index % 2) return true;
        stand_in.v = id_alone(item, &scratch).v;
        return false;
    }
    // Also called by the tests, with a null resource, to build the value expected in place of an
    // even item. An item without an id gives an empty object, which damaged data can bring about.
    static KiwiValue id_alone(const KiwiValue& item, std::pmr::memory_resource* res) {
        KiwiObject members(res);
        if (const KiwiValue* id = item.get("id")) members.push_back({"id", copy_kiwi_value(*id, res)});
        return KiwiValue{std::move(members)};
    }
};

// Encodes one message with 40 varied items, then decodes it in four ways: plain, side by side,
// side by side with fields left out, and side by side with a sink. The intact message is examined
// in detail first; after that every cut, byte change and small budget goes through the same
// comparison.
TEST(KiwiCodec, ListsDecodedSideBySideMatchThePlainDecode) {
    const auto schema = schema_of(
        "enum E A=1 B=2\n"
        "struct P float x, float y\n"
        "message Item uint id=1, string name=2, P p=3, Item[] kids=4, byte[] raw=5, E e=6, int64 big=7\n"
        "message M uint n=1, Item[] items=2, string tail=3\n");
    const std::uint32_t m = *find_kiwi_definition(schema, "M");
    KiwiArray items;
    for (std::uint64_t i = 0; i < 40; ++i) {
        // Names of items 3, 10, 17 and so on hold a byte that is not valid UTF-8, so mending texts
        // is part of what the four decodes must agree on.
        std::vector<Entry> e{{"id", {i}},
                             {"name", {KiwiStr{i % 7 == 3 ? std::string("bad \xff text") : "item"}}},
                             {"p", object({{"x", {float(i)}}, {"y", {0.5f}}})},
                             {"e", {KiwiEnum{i % 2 ? "A" : "B"}}}};
        // Every fifth item holds two items of its own type, with fields the outer ones lack. Items
        // thus differ in size, and no item's start can be worked out from its index.
        if (i % 5 == 0)
            e.push_back({"kids",
                         {KiwiArray{object({{"id", {i * 100}}, {"raw", {KiwiBytes{{1, 2, 3}}}}}),
                                    object({{"big", {std::int64_t{-7}}}})}}});
        items.push_back(object(std::move(e)));
    }
    const auto bytes = encode_kiwi_message(
        schema, m,
        object({{"n", {std::uint64_t{40}}}, {"items", {std::move(items)}}, {"tail", {KiwiStr{"end"}}}}));
    ASSERT_TRUE(bytes) << bytes.error();
    base::ThreadPool pool("kiwi-test", 4);
    // Fields left out are walked and counted as when built: the same failures, the rest the same values.
    static const KiwiName kLeftOut[] = {"name", "kids"};
    // Turns a plainly decoded value into what a decode with left-out fields should give, by
    // dropping the two names at every depth, inside kids and lists too. It is a std::function
    // because the lambda calls itself by name.
    std::function<KiwiValue(const KiwiValue&)> without = [&](const KiwiValue& v) -> KiwiValue {
        if (const auto* o = std::get_if<KiwiObject>(&v.v)) {
            KiwiObject kept;
            for (const auto& f : *o)
                if (std::find(std::begin(kLeftOut), std::end(kLeftOut), f.name) == std::end(kLeftOut))
                    kept.push_back({f.name, without(f.value)});
            return KiwiValue{std::move(kept)};
        }
        if (const auto* a = std::get_if<KiwiArray>(&v.v)) {
            KiwiArray kept;
            for (const auto& item : *a)
                kept.push_back(without(item));
            return KiwiValue{std::move(kept)};
        }
        return v;
    };
    // Runs one input through all four decodes and holds the other three to the plain one. The
    // ASSERT lines return from this lambda only, so the loops below go on with their next input.
    // Each arena is declared before the value decoded with it and so outlives it.
    auto both = [&](const Bytes& b, std::uint64_t budget, const std::string& what) {
        auto plain = decode_kiwi_message(schema, m, b, budget);
        KiwiArena arena(64);
        auto side = decode_kiwi_message(schema, m, b, budget, KiwiSideBySide{pool, arena, 8, 3});
        KiwiArena lean_arena(64);
        KiwiSideBySide lean{pool, lean_arena, 8, 3};
        lean.left_out = kLeftOut;
        auto left = decode_kiwi_message(schema, m, b, budget, lean);
        // Items told to a sink, in blocks and stood in for: the same failures, the same other values.
        KiwiArena sink_arena(64);
        HalfStandIns sink;
        KiwiSideBySide told{pool, sink_arena, 8, 3};
        told.items = &sink;
        told.items_field = "items";
        auto stood = decode_kiwi_message(schema, m, b, budget, told);
        ASSERT_EQ(plain.has_value(), side.has_value()) << what;
        ASSERT_EQ(plain.has_value(), left.has_value()) << what;
        ASSERT_EQ(plain.has_value(), stood.has_value()) << what;
        if (plain) {
            // The sink replaces even items, so the same is done to a copy of the plain value
            // before comparing. Each top-level entry named items is treated, should changed bytes
            // read as more than one.
            KiwiValue expected = *plain;
            if (auto* o = std::get_if<KiwiObject>(&expected.v))
                for (Entry& f : *o)
                    if (auto* list = std::get_if<KiwiArray>(&f.value.v); list && f.name == "items")
                        for (std::size_t i = 0; i < list->size(); i += 2)
                            (*list)[i] = HalfStandIns::id_alone((*list)[i], nullptr);
            // Equality is tried first, and the texts are the second chance for values holding a
            // NaN.
            EXPECT_TRUE(expected == *stood || kiwi_debug_text(expected) == kiwi_debug_text(*stood)) << what;
        } else {
            EXPECT_EQ(plain.error(), stood.error()) << what;
        }
        // As texts: a changed byte can make a NaN, which equals nothing.
        if (plain) {
            EXPECT_TRUE(*plain == *side || kiwi_debug_text(*plain) == kiwi_debug_text(*side)) << what;
            const KiwiValue lean_plain = without(*plain);
            EXPECT_TRUE(lean_plain == *left || kiwi_debug_text(lean_plain) == kiwi_debug_text(*left)) << what;
        } else {
            EXPECT_EQ(plain.error(), side.error()) << what;
            EXPECT_EQ(plain.error(), left.error()) << what;
        }
    };
    // The whole message, built in arenas of the blocks.
    KiwiArena arena(64);
    auto whole = decode_kiwi_message(schema, m, *bytes, 1000, KiwiSideBySide{pool, arena, 8, 3});
    ASSERT_TRUE(whole) << whole.error();
    EXPECT_EQ(*whole, *decode(schema, "M", *bytes));
    const auto& list = std::get<KiwiArray>(whole->get("items")->v);
    ASSERT_EQ(list.size(), 40u);
    // The items belong to their block's memory, not to the arena passed in; item 20 stands for the
    // rest.
    EXPECT_NE(std::get<KiwiObject>(list[20].v).get_allocator().resource(), &arena);
    // The lone 0xFF comes back as EF BF BD, the UTF-8 form of the replacement character U+FFFD.
    EXPECT_EQ(std::get<KiwiStr>(list[3].get("name")->v).text, "bad \xef\xbf\xbd text");
    // A sink is told of each item with its own bytes, which decode to it alone; an item stood in for
    // leaves only its stand-in, in blocks side by side.
    KiwiArena sink_arena(64);
    HalfStandIns sink;
    KiwiSideBySide told{pool, sink_arena, 8, 3};
    told.items = &sink;
    told.items_field = "items";
    auto stood = decode_kiwi_message(schema, m, *bytes, 1000, told);
    ASSERT_TRUE(stood) << stood.error();
    // With 3 as the block size, 40 items make 13 full blocks and one block with the last item.
    EXPECT_EQ(sink.blocks, 14u);
    const auto& stood_list = std::get<KiwiArray>(stood->get("items")->v);
    ASSERT_EQ(stood_list.size(), 40u);
    const std::uint32_t item_def = *find_kiwi_definition(schema, "Item");
    for (std::size_t i = 0; i < 40; ++i) {
        // Offsets count from the start of the whole message, which is why they can cut the item
        // straight out of the encoded bytes. Such a piece includes the item's closing 0, or it
        // would not decode alone.
        const auto [offset, size] = sink.parts[i];
        ASSERT_LE(offset + size, bytes->size()) << i;
        auto alone = decode_kiwi_message(schema, item_def, std::span(*bytes).subspan(offset, size), 1000);
        ASSERT_TRUE(alone) << i;
        EXPECT_EQ(*alone, list[i]) << i;
        EXPECT_EQ(stood_list[i], i % 2 ? list[i] : HalfStandIns::id_alone(list[i], nullptr)) << i;
    }
    // The field behind the list must be read from the right place after the blocks are done.
    EXPECT_EQ(*stood->get("tail"), *whole->get("tail"));

    // Covers every proper prefix, from no bytes to all but the closing 0.
    for (std::size_t cut = 0; cut < bytes->size(); ++cut)
        both(Bytes(bytes->begin(), bytes->begin() + static_cast<std::ptrdiff_t>(cut)), 1000,
             "cut at " + std::to_string(cut));
    // 0x00 ends messages and texts early, and 0xFF makes numbers run on into the next byte or
    // counts grow large. Where the byte already has that value the input is simply the intact one.
    for (std::size_t at = 0; at < bytes->size(); ++at)
        for (std::uint8_t to : {0x00, 0xFF}) {
            Bytes changed = *bytes;
            changed[at] = to;
            both(changed, 1000, "byte " + std::to_string(at) + " set to " + std::to_string(to));
        }
    for (std::uint64_t budget = 0; budget < 200; ++budget)
        both(*bytes, budget, "budget " + std::to_string(budget));
}

// Items told to a sink are walked by a plan made from the schema (structs of scalars in one run, fields
// found by number), and where the plan cannot be sure the plain walk takes over: each case gives the
// plain decode's value or error, whole, cut at every byte and under every budget, between good items.
TEST(KiwiCodec, ItemsWalkedByPlanMatchThePlainDecode) {
    // The types are chosen to try the plan: Box mixes fixed and varying sizes and holds flat
    // structs, L puts an array before a struct, R holds itself without end, and far has a number
    // well above the others. Z gets a field only because the grammar demands one. Once that is
    // cleared, Holder takes no bytes either, since Z is all it has.
    auto schema = schema_of(
        "enum E A=1 B=2\n"
        "struct G uint a, uint b\n"
        "struct P float x, float y\n"
        "struct Box G g, P p, E e, string s, int64 big, uint64 huge, bool on, byte k\n"
        "struct Z bool unused\n"
        "struct Holder Z z\n"
        "struct L uint[] xs, P p\n"
        "struct R R r\n"
        "message Item G id=1, Box box=2, Item[] kids=3, byte[] raw=4, L l=5, Holder[] empties=6, "
        "string name=7, R r=8, uint far=5000\n"
        "message M Item[] items=1, uint n=2\n");
    // A struct of nothing takes no bytes: its arrays are capped by count.
    schema.definitions[*find_kiwi_definition(schema, "Z")].fields.clear();
    schema.reindex();
    const std::uint32_t m = *find_kiwi_definition(schema, "M");
    // Keeps every item unchanged, so the sink's presence switches the walk while the result must
    // still equal the plain decode.
    struct KeepAll final : KiwiItemSink {
        void begin(std::size_t, std::size_t, std::size_t) override {}
        bool keep(std::size_t, std::size_t, const KiwiValue&, std::size_t, std::size_t, KiwiValue&,
                  std::pmr::memory_resource&) override {
            return true;
        }
    };
    base::ThreadPool pool("kiwi-plan", 3);
    auto same = [&](const Bytes& b, std::uint64_t budget, const std::string& what) {
        auto plain = decode_kiwi_message(schema, m, b, budget);
        KiwiArena arena(64);
        KeepAll sink;
        KiwiSideBySide told{pool, arena, 8, 2};
        told.items = &sink;
        told.items_field = "items";
        auto walked = decode_kiwi_message(schema, m, b, budget, told);
        // If the two disagree, exactly one holds an error; the expression picks that one, so
        // error() is not called on a success.
        ASSERT_EQ(plain.has_value(), walked.has_value()) << what << ": " << (plain ? walked : plain).error();
        if (plain)
            EXPECT_EQ(kiwi_debug_text(*plain), kiwi_debug_text(*walked)) << what;
        else
            EXPECT_EQ(plain.error(), walked.error()) << what;
    };
    // Field 2 of an item: g is 1 and 2; p is a one-byte 0 and then 1.5 (0x7F, 0, 0, 0x80); e is 2,
    // or B; s is "ab" with its 0; big is 0x81 0x01, 129 in zigzag, or -65; huge is nine 0xFF
    // bytes, all 64 bits set; on is 1 and k is 9.
    const Bytes box = {2,    1,    2,    0,    0x7F, 0,    0,    0x80, 2,    'a',  'b', 0, 0x81,
                       0x01, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 1,   9};
    // An item with id 5 and 7, then the box, which brings its own field number, then name "nm" and
    // the closing 0.
    Bytes good = {1, 5, 7};
    good.insert(good.end(), box.begin(), box.end());
    good.insert(good.end(), {7, 'n', 'm', 0, 0});
    // `levels` items nested as kids, the innermost holding a box (whose enum sits one deeper).
    auto nested = [&](int levels) {
        // Each level is field 3 with a count of 1, and each item needs its closing 0: nested(1) is
        // 3, 1, the box, 0, 0.
        Bytes b;
        for (int i = 0; i < levels; ++i)
            b.insert(b.end(), {3, 1});
        b.insert(b.end(), box.begin(), box.end());
        b.insert(b.end(), static_cast<std::size_t>(levels) + 1, 0);
        return b;
    };
    // 0x70 + (0x22 << 7) + (4 << 14) is 70000. That is above the cap of 65536 for elements without
    // bytes, a cap that must not apply to an array whose bytes are all there.
    Bytes long_bytes = {4, 0xF0, 0xA2, 0x04};  // 70000
    long_bytes.resize(long_bytes.size() + 70000, 7);
    long_bytes.push_back(0);
    struct Case {
        std::string what;
        Bytes item;
        std::uint64_t budget = 1000;
        bool whole_only = false;  // a long list: cut and short budgets are the other cases'
    };
    // Each entry is the bytes of one item, starting with a field number. 0x88 0x27 is 8 + (39 <<
    // 7) = 5000, the field far. 0x80 0x80 0x04 is 65536 empty structs, which are allowed, and 0x81
    // in front makes it 65537. The large budget in those two leaves the decision to the cap. The
    // three nested cases step across the depth limit one level at a time.
    const Case cases[] = {
        {"every scalar, a flat struct in a flat struct", good},
        {"kids", {3, 2, 0, 1, 1, 2, 0, 0}},
        {"varints of five bytes", {1, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x80, 0x00, 0}},
        {"bytes", {4, 3, 1, 2, 3, 0}},
        {"a struct holding an array", {5, 2, 9, 8, 0, 0, 0}},
        {"a field numbered past the table", {0x88, 0x27, 5, 0}},
        {"no such field", {9, 0}},
        {"empty structs, as many as allowed", {6, 0x80, 0x80, 0x04, 0}, 1u << 20, true},
        {"empty structs, over the cap", {6, 0x81, 0x80, 0x04, 0}, 1u << 20, true},
        {"empty structs, more than the bytes left", {6, 100, 0}},
        {"a struct holding itself", {8, 0}},
        {"an array longer than the data", {4, 100, 0}},
        {"bytes past the count of empty items", long_bytes, 1000, true},
        {"nested as deep as allowed", nested(62)},
        {"a box one level too deep", nested(63)},
        {"kids too deep", nested(64)},
    };
    for (const Case& c : cases) {
        // Field 1 with a count of 3, the case between two good items, then n = 3 and the closing
        // 0. A walk that stops at the wrong byte in the middle item would spoil the good one after
        // it.
        Bytes message = {1, 3};
        // as_const gives all three pointers the type const Bytes*; a braced list with mixed
        // pointer types would not compile here.
        for (const Bytes* item : {&std::as_const(good), &c.item, &std::as_const(good)})
            message.insert(message.end(), item->begin(), item->end());
        message.insert(message.end(), {2, 3, 0});
        same(message, c.budget, c.what);
        // Cutting a 70000-byte item at each byte would mean as many decodes of long data.
        if (c.whole_only) continue;
        for (std::size_t cut = 0; cut < message.size(); ++cut)
            same(Bytes(message.begin(), message.begin() + static_cast<std::ptrdiff_t>(cut)), c.budget,
                 c.what + ", cut at " + std::to_string(cut));
        for (std::uint64_t budget = 0; budget < 120; ++budget)
            same(message, budget, c.what + ", budget " + std::to_string(budget));
    }
}

// What a stack arena handed out after a mark is handed out again after a rewind, across blocks too, and
// what came before the mark stays as it was.
TEST(KiwiStackArena, MemoryAfterAMarkIsHandedOutAgainAfterARewind) {
    KiwiArena owner(64);
    KiwiStackArena& arena = owner.stack_side(4096);
    // These 100 bytes are filled before the mark and looked at again at the end, to show that
    // neither the rewinds nor later allocations touch them.
    auto* before = static_cast<char*>(arena.allocate(100, 8));
    std::fill(before, before + 100, 'a');
    const KiwiStackArena::Mark mark = arena.mark();
    void* first = arena.allocate(64, 8);
    // Only what these allocations take of the arena is checked, not where they are.
    (void)arena.allocate(20000, 8);  // past the first block
    const std::size_t used = arena.used_bytes();
    arena.rewind(mark);
    EXPECT_LT(arena.used_bytes(), used);
    // The same size and alignment after the rewind give the same address, so the memory is reused
    // and not just counted as free.
    EXPECT_EQ(arena.allocate(64, 8), first);
    (void)arena.allocate(20000, 8);
    // Read after the second round. The third round makes the same two allocations, so the figure
    // must stay where it is: a rewind keeps the larger block for later use and does not ask the
    // owner for another.
    const std::size_t taken = owner.side_spill();
    arena.rewind(mark);
    (void)arena.allocate(64, 8);
    (void)arena.allocate(20000, 8);
    EXPECT_EQ(owner.side_spill(), taken);  // the kept block serves again
    EXPECT_TRUE(std::all_of(before, before + 100, [](char c) { return c == 'a'; }));
}

// The walk before a side-by-side decode counts what each block takes, and the block is built in a room
// of that size: every kind of value, empty and long lists and texts, members left out, large numbers.
TEST(KiwiCodec, EachBlockIsBuiltInTheRoomItsWalkCounted) {
    const auto schema = schema_of(
        "enum E A=1 B=2\n"
        "struct P float x, float y\n"
        "message Item bool on=1, byte small=2, int i=3, uint u=4, float f=5, string s=6, int64 big=7, "
        "uint64 huge=8, E e=9, P p=10, P[] ps=11, byte[] raw=12, Item[] kids=13, string note=14, "
        "uint[] us=15\n"
        "message M Item[] items=1, string tail=2\n");
    const std::uint32_t m = *find_kiwi_definition(schema, "M");
    // Makes the fields of one item, with sizes and extremes that follow i: empty texts at
    // multiples of 3, lists of 0 to 3 points, both ends of the signed ranges. The small field is
    // taken modulo 256 because ids of kids reach 492 and the encoder refuses a number that does
    // not fit a byte.
    auto item = [](std::uint64_t i, bool with_kids) {
        std::vector<Entry> e{{"on", {i % 2 == 0}},
                             {"small", {std::uint64_t{i % 256}}},
                             {"i", {std::int64_t{i % 3 == 0 ? INT32_MIN : INT32_MAX}}},
                             {"u", {std::uint64_t{UINT32_MAX - i}}},
                             {"f", {i % 4 == 0 ? 0.0f : -3.25e38f}},
                             {"s", {KiwiStr{i % 3 == 0 ? std::string() : std::string(i * 7 % 300, 'x')}}},
                             {"big", {std::int64_t{i % 2 ? INT64_MIN : INT64_MAX}}},
                             {"huge", {std::uint64_t{UINT64_MAX - i}}},
                             {"e", {KiwiEnum{i % 2 ? "A" : "B"}}},
                             {"p", object({{"x", {1.5f}}, {"y", {float(i)}}})},
                             {"ps", {KiwiArray(i % 4, object({{"x", {0.0f}}, {"y", {2.0f}}}))}},
                             {"raw", {KiwiBytes{model::json::KiwiList<std::uint8_t>(i * 13 % 97, 7)}}},
                             {"note", {KiwiStr{"left out of the build"}}},
                             {"us", {KiwiArray{}}}};
        // An empty list that is present differs from a missing field, and both have to be counted
        // correctly.
        if (with_kids) e.push_back({"kids", {KiwiArray{}}});
        return e;
    };
    KiwiArray items;
    for (std::uint64_t i = 0; i < 50; ++i) {
        auto e = item(i, i % 6 == 0);
        // Items thus come with no kids field, an empty one, or three kids that are full items
        // themselves.
        if (i % 6 == 1) {
            KiwiArray kids;
            for (std::uint64_t k = 0; k < 3; ++k)
                kids.push_back(object(item(i * 10 + k, false)));
            e.push_back({"kids", {std::move(kids)}});
        }
        items.push_back(object(std::move(e)));
    }
    const auto bytes =
        encode_kiwi_message(schema, m, object({{"items", {std::move(items)}}, {"tail", {KiwiStr{"end"}}}}));
    ASSERT_TRUE(bytes) << bytes.error();
    base::ThreadPool pool("kiwi-test", 4);
    static const KiwiName kLeftOut[] = {"note"};
    for (const bool leave_out : {false, true}) {
        KiwiArena arena(64);
        KiwiSideBySide side{pool, arena, 8, 5};
        if (leave_out) side.left_out = kLeftOut;
        auto decoded = decode_kiwi_message(schema, m, *bytes, 100000, side);
        ASSERT_TRUE(decoded) << decoded.error();
        // Nothing was taken beyond the counted rooms. This must also hold with note left out,
        // where the count has to skip the same fields as the build.
        EXPECT_EQ(arena.side_spill(), 0u) << "left out: " << leave_out;
        auto plain = decode(schema, "M", *bytes, 100000);
        ASSERT_TRUE(plain);
        if (!leave_out) EXPECT_EQ(*decoded, *plain);
        const auto& list = std::get<KiwiArray>(decoded->get("items")->v);
        ASSERT_EQ(list.size(), 50u);
        // The member is gone when left out and there otherwise; leave_out is the expected answer
        // in both runs.
        EXPECT_EQ(list[7].get("note") == nullptr, leave_out);
        // Item 3 is odd, so big is INT64_MIN. Together the two lines show that numbers needing all
        // 64 bits come through whole.
        EXPECT_EQ(std::get<std::uint64_t>(list[3].get("huge")->v), UINT64_MAX - 3);
        EXPECT_EQ(std::get<std::int64_t>(list[3].get("big")->v), INT64_MIN);
    }
    // A text that is mended as UTF-8 grows, and its block takes a little more than it counted; the values
    // are the same.
    KiwiArray bad;
    // One 0xFF is mended to three bytes, so these texts outgrow the 40 bytes each takes in the
    // data, which is the size the walk can see.
    for (std::uint64_t i = 0; i < 20; ++i)
        bad.push_back(object({{"s", {KiwiStr{std::string(40, '\xff')}}}}));
    const auto mended = encode_kiwi_message(schema, m, object({{"items", {std::move(bad)}}}));
    ASSERT_TRUE(mended) << mended.error();
    KiwiArena arena(64);
    auto decoded = decode_kiwi_message(schema, m, *mended, 100000, KiwiSideBySide{pool, arena, 8, 5});
    ASSERT_TRUE(decoded) << decoded.error();
    // The spill shows that the growth took place, and the comparison after it that it did no harm
    // to the values.
    EXPECT_GT(arena.side_spill(), 0u);
    EXPECT_EQ(*decoded, *decode(schema, "M", *mended, 100000));
}

TEST(KiwiSchemaText, GrammarAndNumbers) {
    const auto s = schema_of(
        "\r\n"
        "enum E A B=+5 C\r\n"
        "struct P float x, float y\n"
        "message N uint a=7, P[] points=2, Later later=3\n"
        "message Later\tbool b=1\n");
    ASSERT_EQ(s.definitions.size(), 4u);
    const auto& e = s.definitions[0].fields;
    // An enum value without a number takes its position, counted from 0, and not the previous
    // number plus one: C is 2 although B before it is 5. A plus sign is accepted.
    EXPECT_EQ((std::vector<std::uint32_t>{e[0].value, e[1].value, e[2].value}),
              (std::vector<std::uint32_t>{0, 5, 2}));
    EXPECT_FALSE(e[0].type.has_value());
    // Fields of a struct count from 1, unlike enum values.
    EXPECT_EQ(s.definitions[1].fields[1].value, 2u);
    const auto& n = s.definitions[2].fields;
    EXPECT_EQ(n[0].value, 7u);
    EXPECT_TRUE(n[1].is_array);
    // The second part of the type is the index of the definition. Later is used before its own
    // line, so names are resolved once all definitions are known.
    EXPECT_EQ(n[1].type, (KiwiFieldType{KiwiType::Def, 1}));
    EXPECT_EQ(n[2].type, (KiwiFieldType{KiwiType::Def, 3}));

    struct Case {
        std::string text, error;
    };
    // A trailing comma leaves an empty field, which is refused like a missing one. Numbers must
    // fit 32 unsigned bits: -1 and 2^32 both fail.
    const Case cases[] = {
        {"enum", "schema text: a definition needs a kind and a name"},
        {"union U", "schema text: unknown kind union"},
        {"struct S", "schema text: bad field `` in S"},
        {"struct S uint a,", "schema text: bad field `` in S"},
        {"struct S Nope[] a", "schema text: unknown type Nope"},
        {"enum E A=-1", "schema text: bad number in `A=-1`"},
        {"enum E A=4294967296", "schema text: bad number in `A=4294967296`"},
        {"message M uint a=", "schema text: bad number in `a=`"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(parse_schema_text(c.text).error(), c.error) << c.text;
    // An enum may be empty where a struct may not, and blank lines alone make a schema without
    // definitions.
    EXPECT_TRUE(parse_schema_text("enum E").has_value());
    EXPECT_TRUE(parse_schema_text(" \n\n")->definitions.empty());
}

TEST(KiwiEncoder, WritesWhatTheDecoderReads) {
    const auto schema = schema_of(
        "enum E A=1 B=2\n"
        "struct P float x, float y\n"
        "message M E e=1, int i=2, P p=3, byte[] raw=4, string s=5, int64 big=6, uint64 u=7, float f=8, "
        "P[] ps=9, byte b=10\n");
    const auto value = object({{"e", {KiwiEnum{"B"}}},
                               {"i", {3.0f}},
                               {"p", object({{"y", {2.0f}}, {"x", {1.0f}}, {"extra", {true}}})},
                               {"raw", {KiwiBytes{{0, 1, 2}}}},
                               {"s", {KiwiStr{std::string("a\0b", 3)}}},
                               {"big", {std::int64_t{-5000000000}}},
                               {"u", {std::uint64_t{1} << 60}},
                               {"f", {1e-45f}},
                               {"ps", {KiwiArray{}}},
                               {"b", {true}},
                               {"e", {std::uint64_t{1}}}});
    // 2 is the index of M, after E and P.
    auto bytes = encode_kiwi_message(schema, 2, value);
    ASSERT_TRUE(bytes) << bytes.error();
    auto back = decode_kiwi_message(schema, 2, *bytes, 100);
    ASSERT_TRUE(back) << back.error();
    // What changes on the way: a whole float becomes an int, struct fields take schema order and
    // lose the extra one, a text drops its inner 0 because 0 ends texts, true becomes 1 in a byte,
    // and 1e-45 becomes 0 because its exponent byte is 0. The repeated e stays twice, and the
    // plain number 1 comes back as the name A.
    EXPECT_EQ(*back, object({{"e", {KiwiEnum{"B"}}},
                             {"i", {std::int64_t{3}}},
                             {"p", object({{"x", {1.0f}}, {"y", {2.0f}}})},
                             {"raw", {KiwiBytes{{0, 1, 2}}}},
                             {"s", {KiwiStr{"ab"}}},
                             {"big", {std::int64_t{-5000000000}}},
                             {"u", {std::uint64_t{1} << 60}},
                             {"f", {0.0f}},
                             {"ps", {KiwiArray{}}},
                             {"b", {std::uint64_t{1}}},
                             {"e", {KiwiEnum{"A"}}}}));

    struct Case {
        KiwiValue value;
        std::string error;
    };
    // A message refuses a name it does not know, while a struct, as above, passes over extra
    // entries and complains only of missing ones. Hence true given for P reads as a missing x, not
    // as a wrong kind. The numbers are one past their range: 2^31 for an int and 256 for a byte.
    const Case cases[] = {
        {object({{"i", {3.5f}}}), "encode: Float(3.5) is not a Int"},
        {object({{"i", {std::int64_t{2147483648}}}}), "encode: Int(2147483648) is not a Int"},
        {object({{"e", {KiwiStr{"Z"}}}}), "encode: Str(\"Z\") is not a value of E"},
        {object({{"p", object({{"x", {1.0f}}})}}), "encode: P needs field y"},
        {object({{"zz", {true}}}), "encode: M has no field zz"},
        {object({{"ps", {true}}}), "encode: ps needs a list"},
        {object({{"p", {true}}}), "encode: P needs field x"},
        {object({{"b", {std::int64_t{256}}}}), "encode: Int(256) is not a Byte"},
        {KiwiValue{true}, "encode: M needs an object"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(encode_kiwi_message(schema, 2, c.value).error(), c.error);

    // A struct field takes the first entry of its name, in order or not.
    for (const auto& p : {object({{"x", {1.0f}}, {"x", {5.0f}}, {"y", {2.0f}}}),
                          object({{"y", {2.0f}}, {"x", {1.0f}}, {"x", {5.0f}}})}) {
        auto encoded = encode_kiwi_message(schema, 2, object({{"p", p}}));
        ASSERT_TRUE(encoded) << encoded.error();
        EXPECT_EQ(*decode_kiwi_message(schema, 2, *encoded, 100),
                  object({{"p", object({{"x", {1.0f}}, {"y", {2.0f}}})}}));
    }

    // Where a struct repeats a field name, each field of the name encodes from its own entry: a decoded
    // value comes back as it was (the first entry for both would write a number as a text).
    const auto repeated = schema_of("struct Q uint a, string a, uint a\nmessage N Q q=1\n");
    const auto q = object(
        {{"q", object({{"a", {std::uint64_t{7}}}, {"a", {KiwiStr{"t"}}}, {"a", {std::uint64_t{9}}}})}});
    auto encoded = encode_kiwi_message(repeated, 1, q);
    ASSERT_TRUE(encoded) << encoded.error();
    EXPECT_EQ(*decode_kiwi_message(repeated, 1, *encoded, 100), q);
    // The extra b shifts the later entries, so they cannot be matched by position. The second and
    // third a must still reach the second and third field of that name.
    const auto shuffled = object({{"q", object({{"a", {std::uint64_t{7}}},
                                                {"b", {true}},
                                                {"a", {KiwiStr{"t"}}},
                                                {"a", {std::uint64_t{9}}}})}});
    encoded = encode_kiwi_message(repeated, 1, shuffled);
    ASSERT_TRUE(encoded) << encoded.error();
    EXPECT_EQ(*decode_kiwi_message(repeated, 1, *encoded, 100), q);

    // A message field is written under a number that reads back as that field, also where a damaged
    // schema gives two fields one number and two fields one name.
    const auto clashing = schema_of("message M string pe=5, uint a=5, uint a=6\n");
    // Number 5 reads back as pe, the first field that has it. So a must be written under its other
    // number, 6, although the first field named a has 5.
    const Bytes six{6, 7, 0};
    auto read = decode_kiwi_message(clashing, 0, six, 100);
    ASSERT_TRUE(read) << read.error();
    EXPECT_EQ(*read, object({{"a", {std::uint64_t{7}}}}));
    EXPECT_EQ(*encode_kiwi_message(clashing, 0, *read), six);
}

// The writer takes a message piece by piece: single fields, then a list opened, filled and closed,
// and finish for the bytes. Each case also encodes the same content as one value, and the two must
// match byte for byte or fail with the same text.
TEST(KiwiMessageWriter, WritesTheBytesOfTheWholeMessage) {
    const auto schema = schema_of(
        "struct P float x, float y\n"
        "message M int i=1, P[] ps=2, string s=3\n");
    auto p = [](float x, float y) { return object({{"x", {x}}, {"y", {y}}}); };
    struct Case {
        std::vector<KiwiValue> items;
        std::string error;  // empty when both succeed
    };
    // An empty list must still write its field number and a count of 0. The last case has two bad
    // items; the first error is the one reported.
    const Case cases[] = {
        {{}, ""},
        {{p(1, 2)}, ""},
        {{p(1, 2), p(0, -3.5f), p(1e6f, 7)}, ""},
        {{p(1, 2), object({{"x", {1.0f}}}), KiwiValue{true}}, "encode: P needs field y"},
    };
    for (const auto& c : cases) {
        KiwiMessageWriter writer(schema, 1);
        writer.field("i", {std::int64_t{-7}});
        writer.begin_list("ps");
        // Calls after a bad item are still allowed: the error is kept and comes out of finish.
        for (const auto& item : c.items)
            writer.item(item);
        writer.end_list();
        writer.field("s", {KiwiStr{"tail"}});
        auto streamed = writer.finish();
        auto whole = encode_kiwi_message(schema, 1,
                                         object({{"i", {std::int64_t{-7}}},
                                                 {"ps", {KiwiArray(c.items.begin(), c.items.end())}},
                                                 {"s", {KiwiStr{"tail"}}}}));
        if (c.error.empty()) {
            ASSERT_TRUE(streamed) << streamed.error();
            ASSERT_TRUE(whole) << whole.error();
            EXPECT_EQ(*streamed, *whole) << c.items.size();
        } else {
            EXPECT_EQ(streamed.error(), c.error);
            EXPECT_EQ(whole.error(), c.error);
        }
    }

    // The field checks of the whole encoder: unknown names, fields that are not lists, other kinds.
    KiwiMessageWriter unknown(schema, 1);
    unknown.field("zz", {true});
    EXPECT_EQ(unknown.finish().error(), "encode: M has no field zz");
    KiwiMessageWriter not_list(schema, 1);
    not_list.begin_list("s");
    EXPECT_EQ(not_list.finish().error(), "encode: s needs a list");
    // Definition 0 is the struct P, and a writer can only be made for a message. This too is
    // reported by finish, not by the constructor.
    KiwiMessageWriter not_message(schema, 0);
    EXPECT_EQ(not_message.finish().error(), "encode: P is not a message");
}

// The writer remembers the field each message went to next and recent enum names: messages of
// changing shapes and enum names sharing a length and both ends must still find their own fields.
TEST(KiwiMessageWriter, MessagesOfChangingShapesKeepTheirFields) {
    // XaY, XbY and XcY have the same length, first and last letter, so only the middle letter
    // tells them apart.
    const auto schema = schema_of(
        "enum E XaY=1 XbY=2 XcY=3 Z=4\n"
        "message N E e=1, int a=2, int b=3, string s=4\n"
        "message M N[] ns=1\n");
    auto e = [](std::string_view n) { return KiwiValue{KiwiEnum{std::string(n)}}; };
    auto i = [](std::int64_t v) { return KiwiValue{v}; };
    // The items swap the order of a and b, skip fields, repeat one and include an empty object. A
    // remembered next field is therefore often the wrong guess and has to be looked up again.
    const std::vector<KiwiValue> items = {
        object({{"a", i(1)}, {"b", i(2)}}),
        object({{"b", i(3)}, {"a", i(4)}}),
        object({{"a", i(5)}, {"s", {KiwiStr{"x"}}}}),
        object({{"e", e("XaY")}, {"a", i(6)}}),
        object({{"e", e("XbY")}, {"b", i(7)}}),
        object({{"e", e("XcY")}, {"a", i(8)}, {"a", i(9)}}),
        object({{"e", e("XaY")}}),
        object({{"e", e("Z")}, {"b", i(-1)}}),
        object({}),
        object({{"a", i(10)}, {"b", i(11)}}),
    };
    KiwiMessageWriter writer(schema, 2);
    writer.begin_list("ns");
    for (const auto& item : items)
        writer.item(item);
    writer.end_list();
    auto bytes = writer.finish();
    ASSERT_TRUE(bytes) << bytes.error();
    auto whole = encode_kiwi_message(schema, 2, object({{"ns", {KiwiArray(items.begin(), items.end())}}}));
    ASSERT_TRUE(whole) << whole.error();
    EXPECT_EQ(*bytes, *whole);
    auto back = decode_kiwi_message(schema, 2, *bytes, 1000);
    ASSERT_TRUE(back) << back.error();
    // Matching the other encoder is not enough, as both could share a mistake; the bytes must also
    // decode to the items put in.
    EXPECT_EQ(*back, object({{"ns", {KiwiArray(items.begin(), items.end())}}}));

    KiwiMessageWriter bad(schema, 2);
    bad.begin_list("ns");
    // XaY goes first so that it is remembered. XdY has the same length and ends but is no value of
    // E, and must not be taken for it.
    bad.item(object({{"e", e("XaY")}}));
    bad.item(object({{"e", e("XdY")}}));
    EXPECT_EQ(bad.finish().error(), "encode: Enum(XdY) is not a value of E");
}

TEST(FigSchema, BuiltInSchemaShapeAndBinaryRoundTrip) {
    const auto text = fig_schema_text();
    // Size, counts and indexes are pinned, so a change to the schema text shows up here and needs
    // these numbers changed along with it.
    EXPECT_EQ(text.size(), 14409u);
    const auto schema = schema_of(text);
    // An ASSERT, because definition 108 is reached by index below.
    ASSERT_EQ(schema.definitions.size(), 111u);
    std::size_t fields = 0;
    for (const auto& d : schema.definitions)
        fields += d.fields.size();
    EXPECT_EQ(fields, 645u);
    EXPECT_EQ(find_kiwi_definition(schema, "Message"), 110u);
    EXPECT_EQ(find_kiwi_definition(schema, "NodeChange"), 108u);
    EXPECT_EQ(find_kiwi_definition(schema, "GUID"), 58u);
    const auto& node_change = schema.definitions[108];
    const auto fill = node_change.field_by_name("fillPaints");
    ASSERT_TRUE(fill);
    // Field types name definitions by index, so moving a definition in the text changes numbers
    // like this 71.
    EXPECT_EQ(node_change.fields[*fill].type, (KiwiFieldType{KiwiType::Def, 71}));
    EXPECT_EQ(node_change.fields[*node_change.field_by_name("mask")].value, 16u);
    EXPECT_EQ(node_change.fields[*node_change.field_by_name("maskType")].value, 317u);
    const auto& cap = schema.definitions[*find_kiwi_definition(schema, "StrokeCap")];
    EXPECT_EQ(cap.fields[*cap.field_by_name("DIAMOND_FILLED")].value, 5u);

    // The binary form must keep everything the schema compares by, across all 111 definitions.
    auto decoded = decode_kiwi_schema(encode_kiwi_schema(schema));
    ASSERT_TRUE(decoded) << decoded.error();
    EXPECT_EQ(*decoded, schema);
}

}  // namespace
}  // namespace brendosta::format::fig
