/*
 * Reads variant names leniently and writes them back: a name is cut at commas into a sorted map,
 * and the way back, like the property order of a set, rests on the component lookups.
 */
#include "engine/components/variant_names.h"

#include "base/text_search.h"
#include "base/unicode.h"
#include "engine/components/component_lookups.h"

namespace brendosta::engine {

VariantNameValues variant_values_of_name(std::string_view name) {
    VariantNameValues out;
    for (std::string_view piece : base::split_at_char(name, U',')) {
        // The first "=" divides the piece, so "A=1=2" gives A the value "1=2", and "=x" is stored
        // under an empty property name.
        const std::size_t eq = piece.find('=');
        if (eq == std::string_view::npos) continue;
        out[std::string(base::trim_white_space(piece.substr(0, eq)))] =
            std::string(base::trim_white_space(piece.substr(eq + 1)));
    }
    return out;
}

std::vector<std::string> variant_property_order(const model::Document& doc, NodeId set) {
    std::vector<std::string> out;
    for (auto& [name, values] : variant_properties_of_set(doc, set))
        out.push_back(name);
    return out;
}

std::string variant_name_from_values(const VariantNameValues& values, std::span<const std::string> order) {
    return variant_name_text(values, order);
}

std::string bracketed_options(std::span<const std::string> options) {
    std::string out = "[";
    for (std::size_t i = 0; i < options.size(); ++i) {
        // The separator goes before each option but the first, so an empty list gives "[]".
        if (i) out += ", ";
        out += '"';
        for (char c : options[i]) {
            if (c == '"' || c == '\\') out += '\\';
            out += c;
        }
        out += '"';
    }
    return out + "]";
}

}  // namespace brendosta::engine
