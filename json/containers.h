#pragma once
// Maps keyed by node id (decimal integers written as JSON strings) and sets of texts, from each source.

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <utility>

#include "json/json_fwd.h"

#include "json/buffered.h"
#include "json/errors.h"
#include "json/nesting.h"
#include "json/record.h"
#include "json/scalars.h"
#include "json/text_reader.h"
#include "json/tree_access.h"

namespace brendosta::json {

// A key of an id-keyed map given as text: the number must start the key ("invalid value: expected key to
// be a number in quotes" otherwise, also for anything after it) and read as u64.
CodecResult<std::uint64_t> id_from_key_text(std::string_view key);

// Entries inserted in source order, so a repeated id (possible in buffered content and text) keeps the
// value that came last.
template <Codec C>
struct IdMapCodec {
    using Value = std::map<std::uint64_t, typename C::Value>;

    static CodecResult<Value> from_value(const Json& v) {
        if (!json_is_object(v)) return de_invalid_type(describe_json(v), "a map");
        NestingGuard guard;
        if (!guard.ok()) return NestingGuard::error();
        Value out;
        auto r = json_object_each(v, [&](std::string_view key, const Json& e) -> CodecResult<void> {
            auto id = id_from_key_text(key);
            if (!id) return CodecFailure(std::move(id.error()));
            auto x = C::from_value(e);
            if (!x) return CodecFailure(std::move(x.error()));
            out.insert_or_assign(*id, std::move(*x));
            return {};
        });
        if (!r) return CodecFailure(std::move(r.error()));
        return out;
    }

    static CodecResult<Value> from_buffered(const BufferedValue& v) {
        return map_from_buffered<Value, C>(v, [](const std::string& key) { return id_from_key_text(key); });
    }

    static CodecResult<Value> from_text(TextReader& r) {
        if (r.peek() != TextReader::Next::Object) return r.refuse("a map");
        if (auto b = r.begin_object(); !b) return CodecFailure(std::move(b.error()));
        LeaveOnExit leave{r};
        Value out;
        bool first = true;
        while (true) {
            auto id = r.next_id_key(first);
            if (!id) return CodecFailure(std::move(id.error()));
            if (!*id) break;
            if (auto c = r.expect_colon(); !c) return CodecFailure(std::move(c.error()));
            auto x = C::from_text(r);
            if (!x) return r.place(std::move(x.error()));
            out.insert_or_assign(**id, std::move(*x));
        }
        return out;
    }
};

// Texts held once each, in byte order; a repeated text is dropped without error. S is the set type the
// record holds.
template <class S = std::set<std::string, std::less<>>>
struct TextSetCodecOf {
    using Value = S;
    static CodecResult<Value> from_value(const Json& v) {
        return collect(ListCodec<TextCodec>::from_value(v));
    }
    static CodecResult<Value> from_buffered(const BufferedValue& v) {
        return collect(ListCodec<TextCodec>::from_buffered(v));
    }
    static CodecResult<Value> from_text(TextReader& r) { return collect(ListCodec<TextCodec>::from_text(r)); }

  private:
    static CodecResult<Value> collect(CodecResult<std::vector<std::string>>&& list) {
        if (!list) return CodecFailure(std::move(list.error()));
        Value out;
        for (auto& s : *list)
            out.insert(std::move(s));
        return out;
    }
};
using TextSetCodec = TextSetCodecOf<>;

}  // namespace brendosta::json
