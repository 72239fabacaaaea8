// The kiwi codec over damaged data: two bytes give the schema's length, the schema follows, the rest is
// a message decoded as each of the first definitions. Every decode ends within its value budget; a
// message that decodes and encodes again is stable from then on (decode -> encode -> decode equal), and
// long lists decoded side by side give the plain decode's value or error, as do lists told to a sink.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory_resource>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "base/thread_pool.h"
#include "format/fig/kiwi.h"
#include "fuzz/fuzz_check.h"

using namespace brendosta::format::fig;

namespace {

// Stands in for every other item with an empty object, and notes where each item's bytes are.
struct EveryOtherItem final : KiwiItemSink {
    std::vector<std::pair<std::size_t, std::size_t>> parts;
    void begin(std::size_t items, std::size_t, std::size_t) override { parts.assign(items, {}); }
    bool keep(std::size_t, std::size_t index, const KiwiValue&, std::size_t offset, std::size_t size,
              KiwiValue& stand_in, std::pmr::memory_resource& scratch) override {
        parts[index] = {offset, size};
        if (index % 2) return true;
        stand_in.v = brendosta::model::json::KiwiObject(&scratch);
        return false;
    }
};

// The first list of definitions of the message's own whose name no other field has, which a sink can
// be told of.
std::optional<KiwiField> list_of_definitions(const KiwiSchema& schema, std::uint32_t id) {
    const KiwiDefinition& def = schema.definitions[id];
    if (def.kind != DefinitionKind::Message) return std::nullopt;
    for (const KiwiField& f : def.fields)
        if (f.is_array && f.type && f.type->type == KiwiType::Def &&
            std::count_if(def.fields.begin(), def.fields.end(),
                          [&](const KiwiField& o) { return o.name == f.name; }) == 1)
            return f;
    return std::nullopt;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) return 0;
    const std::size_t schema_size = std::min<std::size_t>(data[0] | (std::size_t{data[1]} << 8), size - 2);
    const std::span<const std::uint8_t> schema_bytes(data + 2, schema_size);
    const std::span<const std::uint8_t> message(data + 2 + schema_size, size - 2 - schema_size);
    auto schema = decode_kiwi_schema(schema_bytes);
    if (!schema) return 0;
    auto again = decode_kiwi_schema(encode_kiwi_schema(*schema));
    FUZZ_CHECK(again && *again == *schema, "a decoded schema encodes to itself");
    static brendosta::base::ThreadPool pool("fuzz-kiwi", 3);
    const std::size_t defs = std::min<std::size_t>(schema->definitions.size(), 8);
    for (std::size_t d = 0; d < defs; ++d) {
        const auto id = static_cast<std::uint32_t>(d);
        auto value = decode_kiwi_message(*schema, id, message, 100000);
        KiwiArena arena(64);
        auto side = decode_kiwi_message(*schema, id, message, 100000, KiwiSideBySide{pool, arena, 4, 3});
        FUZZ_CHECK(
            side.has_value() == value.has_value() &&
                (value ? kiwi_debug_text(*side) == kiwi_debug_text(*value) : side.error() == value.error()),
            "a list decoded side by side is what the plain decode gives");
        if (const auto list = list_of_definitions(*schema, id)) {
            KiwiArena sink_arena(64);
            EveryOtherItem sink;
            KiwiSideBySide told{pool, sink_arena, 4, 3};
            told.items = &sink;
            told.items_field = list->name;
            auto stood = decode_kiwi_message(*schema, id, message, 100000, told);
            FUZZ_CHECK(stood.has_value() == value.has_value() && (value || stood.error() == value.error()),
                       "a list told to a sink fails where the plain decode does");
            // Of a message holding the list more than once, the first is the one told.
            const auto* items = value ? value->get(list->name) : nullptr;
            const auto* stood_items = stood ? stood->get(list->name) : nullptr;
            if (items && stood_items && std::holds_alternative<brendosta::model::json::KiwiArray>(items->v)) {
                const auto& a = std::get<brendosta::model::json::KiwiArray>(items->v);
                const auto& b = std::get<brendosta::model::json::KiwiArray>(stood_items->v);
                FUZZ_CHECK(a.size() == b.size() && sink.parts.size() == a.size(), "every item is told");
                for (std::size_t i = 0; i < a.size(); ++i) {
                    FUZZ_CHECK(i % 2 == 0 || kiwi_debug_text(a[i]) == kiwi_debug_text(b[i]),
                               "an item kept is as decoded");
                    const auto [offset, bytes] = sink.parts[i];
                    FUZZ_CHECK(offset <= message.size() && bytes <= message.size() - offset,
                               "an item's bytes");
                    auto alone = decode_kiwi_message(*schema, list->type->def, message.subspan(offset, bytes),
                                                     1u << 30);
                    FUZZ_CHECK(alone && kiwi_debug_text(*alone) == kiwi_debug_text(a[i]),
                               "an item's bytes decode to it alone");
                }
            }
        }
        if (!value) continue;
        auto bytes = encode_kiwi_message(*schema, id, *value);
        if (!bytes) continue;  // NaN floats, for one, do not encode
        auto back = decode_kiwi_message(*schema, id, *bytes, 1u << 30);
        FUZZ_CHECK(back.has_value(), "an encoded message decodes");
        auto bytes2 = encode_kiwi_message(*schema, id, *back);
        FUZZ_CHECK(bytes2 && *bytes2 == *bytes, "re-encoding is stable");
        auto back2 = decode_kiwi_message(*schema, id, *bytes2, 1u << 30);
        FUZZ_CHECK(back2 && *back2 == *back, "decode -> encode -> decode equal");
    }
    return 0;
}
