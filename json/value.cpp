/*
 * Turns C++ numbers into tree nodes, compares whole trees and words a value for error messages.
 * The comparison keeps a heap-held list of node pairs: containers of equal size add their children
 * to it, and leaves go to scalar_eq, which reads both sides by the kind of the first and so relies
 * on kind_of having matched them beforehand. The first mismatch ends the walk.
 */
#include "json/value.h"

#include <cmath>
#include <utility>
#include <vector>

#include "json/errors.h"

namespace brendosta::json {

Json json_int(std::int64_t v) {
    if (v >= 0) return Json(static_cast<std::uint64_t>(v));
    return Json(v);
}

Json json_uint(std::uint64_t v) {
    return Json(v);
}

Json json_f64(double v) {
    // JSON has no spelling for NaN or the infinities.
    if (!std::isfinite(v)) return Json(nullptr);
    return Json(v);
}

Json json_f32(float v) {
    // Widening keeps the binary value, so 0.1f is stored as about 0.10000000149, not as 0.1.
    return json_f64(static_cast<double>(v));
}

namespace {

// A non-negative integer held in the signed kind (a tree built around the helpers) is the unsigned value
// it stands for, so that one integer value still compares as one kind.
Json::value_t kind_of(const Json& v) {
    // A signed 5 thus equals an unsigned 5, while -1 stays signed and cannot match the unsigned
    // 2^64-1 that has the same bits.
    if (v.type() == Json::value_t::number_integer && v.get<std::int64_t>() >= 0)
        return Json::value_t::number_unsigned;
    return v.type();
}

bool scalar_eq(const Json& a, const Json& b) {
    switch (kind_of(a)) {
        case Json::value_t::null:
            return true;
        case Json::value_t::boolean:
            return a.get<bool>() == b.get<bool>();
        case Json::value_t::number_unsigned:
            return a.get<std::uint64_t>() == b.get<std::uint64_t>();
        case Json::value_t::number_integer:
            return a.get<std::int64_t>() == b.get<std::int64_t>();
        case Json::value_t::number_float:
            return a.get<double>() == b.get<double>();
        case Json::value_t::string:
            return a.get_ref<const std::string&>() == b.get_ref<const std::string&>();
        case Json::value_t::binary:
            return a.get_binary() == b.get_binary();
        default:
            return false;
    }
}

}  // namespace

bool json_value_eq(const Json& a, const Json& b) {
    std::vector<std::pair<const Json*, const Json*>> pending;
    pending.emplace_back(&a, &b);
    while (!pending.empty()) {
        auto [x, y] = pending.back();
        pending.pop_back();
        if (kind_of(*x) != kind_of(*y)) return false;
        if (x->is_array()) {
            // The sizes must agree before the loop, which indexes both arrays by the length of x.
            if (x->size() != y->size()) return false;
            for (std::size_t i = 0; i < x->size(); ++i)
                pending.emplace_back(&(*x)[i], &(*y)[i]);
        } else if (x->is_object()) {
            if (x->size() != y->size()) return false;
            auto xi = x->begin();
            auto yi = y->begin();
            // Both objects iterate in ascending key order, so equal key sets line up position by
            // position: keys a, b against a, c fail at the second step.
            for (; xi != x->end(); ++xi, ++yi) {
                if (xi.key() != yi.key()) return false;
                pending.emplace_back(&xi.value(), &yi.value());
            }
        } else if (!scalar_eq(*x, *y)) {
            return false;
        }
    }
    return true;
}

std::string describe_json(const Json& v) {
    switch (v.type()) {
        case Json::value_t::null:
            return "null";
        case Json::value_t::boolean:
            return describe_bool(v.get<bool>());
        case Json::value_t::number_unsigned:
            return describe_integer(v.get<std::uint64_t>());
        case Json::value_t::number_integer:
            return describe_integer(v.get<std::int64_t>());
        case Json::value_t::number_float:
            return describe_float(v.get<double>());
        case Json::value_t::string:
            return describe_string(v.get_ref<const std::string&>());
        case Json::value_t::array:
            return "sequence";
        case Json::value_t::object:
            return "map";
        case Json::value_t::binary:
            return "byte array";
        case Json::value_t::discarded:
            return "null";
    }
    return "null";
}

}  // namespace brendosta::json
