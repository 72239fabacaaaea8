/*
 * Turns single elements of list parameters into width points or pointers to variable collections.
 * Both array readers call their single-element reader in order and give up at the first failure,
 * so a caller gets the whole list or nothing of it. Width points come out sorted by `t`;
 * collections keep the order of the references and point into the `variables` passed in, which has
 * to outlive them.
 */
#include "engine/params/list_params.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "engine/params/params.h"
#include "json/print.h"

namespace brendosta::engine {

namespace {

std::optional<double> member_number(const json::Json& object, const char* key, bool& present) {
    auto it = object.find(key);
    present = it != object.end();
    if (!present) return std::nullopt;
    return value_as_number(*it);
}

// A side that is negative, NaN or infinite counts as 0. Left 2 and right 6 give width 4 and offset
// (6 - 2) / 8 = 0.5; a sum near 0 leaves the offset at 0, so nothing is divided by zero.
model::WidthPoint two_sided(double t, double l, double r) {
    if (!(l >= 0) || !std::isfinite(l)) l = 0;
    if (!(r >= 0) || !std::isfinite(r)) r = 0;
    const double sum = l + r;
    double offset = 0;
    if (sum > 1e-12) offset = std::clamp((r - l) / sum, -1.0, 1.0);
    return {t, sum / 2, offset};
}

}  // namespace

std::optional<model::WidthPoint> width_point_from_value(const json::Json& value) {
    if (value.is_object()) {
        bool present = false;
        auto t = member_number(value, "t", present);
        if (!t) return std::nullopt;
        bool has_left = false;
        bool has_right = false;
        auto left = member_number(value, "left", has_left);
        auto right = member_number(value, "right", has_right);
        // Both sides must read to win over the other keys; one side alone falls through to `scale`
        // or `width`.
        if (left && right) return two_sided(*t, *left, *right);
        bool has_scale = false;
        auto scale = member_number(value, "scale", has_scale);
        if (has_scale) {
            // A `scale` that is no number refuses the point, even with a good `width` beside it.
            if (!scale) return std::nullopt;
            return model::WidthPoint{*t, *scale, 0};
        }
        bool has_width = false;
        auto width = member_number(value, "width", has_width);
        if (!width) return std::nullopt;
        return model::WidthPoint{*t, *width, 0};
    }
    if (value.is_array()) {
        if (value.size() < 2) return std::nullopt;
        auto t = value_as_number(value[0]);
        auto first = value_as_number(value[1]);
        if (!t || !first) return std::nullopt;
        if (value.size() >= 3) {
            if (auto second = value_as_number(value[2])) return two_sided(*t, *first, *second);
        }
        return model::WidthPoint{*t, *first, 0};
    }
    return std::nullopt;
}

std::optional<std::vector<model::WidthPoint>> width_points_from_array(const json::Json& array) {
    if (!array.is_array()) return std::nullopt;
    std::vector<model::WidthPoint> out;
    // Bounded up front: an array from outside reserves no more than its elements can fill.
    out.reserve(std::min<std::size_t>(array.size(), 4096));
    for (const auto& e : array) {
        auto p = width_point_from_value(e);
        if (!p) return std::nullopt;
        out.push_back(*p);
    }
    // Points at the same `t` keep their given order; `value_as_number` lets no NaN through, which
    // would break the comparison.
    std::stable_sort(out.begin(), out.end(), [](const auto& a, const auto& b) { return a.t < b.t; });
    return out;
}

EngineResult<const model::Collection*> collection_from_reference(const model::Variables& variables,
                                                                 const json::Json& reference) {
    if (reference.is_string()) {
        const auto& text = reference.get_ref<const std::string&>();
        // Id and name are tried together on each collection, so an earlier name match wins over a
        // later id match.
        for (const auto& c : variables.collections) {
            if (c.id == text || c.name == text) return &c;
        }
    }
    return invalid_params("variable.export",
                          fmt::format("no collection {}", json::json_to_compact_text(reference)));
}

EngineResult<std::vector<const model::Collection*>> collections_from_references(
    const model::Variables& variables, const json::Json& array) {
    std::vector<const model::Collection*> out;
    // Anything but an array gives an empty list and no error.
    if (!array.is_array()) return out;
    for (const auto& e : array) {
        auto c = collection_from_reference(variables, e);
        if (!c) return fail(c.error());
        out.push_back(*c);
    }
    return out;
}

}  // namespace brendosta::engine
