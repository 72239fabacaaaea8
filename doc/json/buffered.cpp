/*
 * Copies nlohmann JSON trees into BufferedValue and words buffered values for reading errors. Both
 * public converters run the same recursive template and differ only in whether string values are
 * moved or copied. The depth budget starts at what NestingGuard has left and drops by one per
 * array or object; a failure at any depth abandons the whole conversion.
 */
#include "doc/json/buffered.h"

#include <type_traits>

#include "doc/json/nesting.h"
#include "doc/json/value.h"

namespace brendosta::doc::json {

std::string describe(const BufferedValue& v) {
    switch (v.kind()) {
        case ValueKind::Null:
            return "null";
        case ValueKind::Bool:
            return describe_bool(std::get<bool>(v.v));
        case ValueKind::U64:
            return describe_integer(std::get<std::uint64_t>(v.v));
        case ValueKind::I64:
            return describe_integer(std::get<std::int64_t>(v.v));
        case ValueKind::F64:
            return describe_float(std::get<double>(v.v));
        case ValueKind::String:
            return describe_string(*v.string());
        case ValueKind::Seq:
            return "sequence";
        case ValueKind::Map:
            return "map";
    }
    // Reached when the variant is valueless: its index, cut to a byte by kind(), is 255 and
    // matches no case.
    return "null";
}

namespace {

// Hands a child on as an rvalue or as a const lvalue, so that the recursive call deduces the same
// kMove as its parent. The decltype(auto) keeps it a reference; plain auto would create a new
// Json.
template <bool Move, class J>
decltype(auto) pass(J& v) {
    if constexpr (Move) {
        return std::move(v);
    } else {
        return std::as_const(v);
    }
}

template <class J>
CodecResult<BufferedValue> convert(J&& v, std::size_t budget) {
    constexpr bool kMove = std::is_rvalue_reference_v<J&&> && !std::is_const_v<std::remove_reference_t<J>>;
    switch (v.type()) {
        case Json::value_t::null:
        case Json::value_t::discarded:
            return BufferedValue();
        case Json::value_t::boolean:
            return BufferedValue(v.template get<bool>());
        case Json::value_t::number_unsigned:
            return BufferedValue(v.template get<std::uint64_t>());
        case Json::value_t::number_integer: {
            auto i = v.template get<std::int64_t>();
            // A non-negative number becomes U64 even if the tree stored it as signed, so 5 buffers
            // the same either way and I64 here means a negative value.
            if (i >= 0) return BufferedValue(static_cast<std::uint64_t>(i));
            return BufferedValue(i);
        }
        case Json::value_t::number_float:
            return BufferedValue(v.template get<double>());
        case Json::value_t::string:
            if constexpr (kMove) {
                return BufferedValue(std::move(v.template get_ref<std::string&>()));
            } else {
                return BufferedValue(v.template get_ref<const std::string&>());
            }
        case Json::value_t::binary:
            return BufferedValue();
        case Json::value_t::array: {
            // Only containers use up depth: with a budget of 2 an array of numbers passes, but an
            // array inside it arrives with 1 and fails, even when empty.
            if (budget <= 1) return NestingGuard::error();
            BufferedValue::Seq seq;
            seq.reserve(v.size());
            for (auto& e : v) {
                auto c = convert(pass<kMove>(e), budget - 1);
                if (!c) return CodecFailure(std::move(c.error()));
                seq.push_back(std::move(*c));
            }
            return BufferedValue(std::move(seq));
        }
        case Json::value_t::object: {
            if (budget <= 1) return NestingGuard::error();
            BufferedValue::Map map;
            map.reserve(v.size());
            for (auto it = v.begin(); it != v.end(); ++it) {
                auto c = convert(pass<kMove>(it.value()), budget - 1);
                if (!c) return CodecFailure(std::move(c.error()));
                // The key is copied in both modes, since the iterator gives it out as const.
                map.push_back({it.key(), std::move(*c)});
            }
            return BufferedValue(std::move(map));
        }
    }
    return BufferedValue();
}

}  // namespace

CodecResult<BufferedValue> content_from_json_value(const Json& v) {
    return convert(v, NestingGuard::remaining());
}

// After a failure part of the tree's strings may already have been moved out, so v should not be
// read again.
CodecResult<BufferedValue> value_from_tagged(Json&& v) {
    return convert(std::move(v), NestingGuard::remaining());
}

}  // namespace brendosta::doc::json
