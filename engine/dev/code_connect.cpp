/*
 * Holds the naming and ordering steps that code export builds on. Links are sorted by a key of two
 * texts, attributes and selectors are put together as plain strings, and register_variant_enum
 * gathers properties in a VariantEnumRun. One run must serve all properties whose names have to
 * differ, since its two used lists are what later calls are checked against.
 */
#include "engine/dev/code_connect.h"

#include <algorithm>
#include <array>

#include "base/number_text.h"
#include "base/unicode.h"
#include "engine/dev/code_names.h"
#include "geom/path_ops.h"
#include "model/node_geometry.h"

namespace brendosta::engine {

namespace {

std::string string_member(const json::Json& link, const char* key) {
    if (!link.is_object()) return {};
    auto it = link.find(key);
    if (it == link.end() || !it->is_string()) return {};
    return it->get<std::string>();
}

}  // namespace

std::pair<std::string, std::string> code_link_sort_key(const json::Json& link) {
    return {string_member(link, "component"), string_member(link, "language")};
}

bool code_link_order(const json::Json& a, const json::Json& b) {
    // Pairs compare component first and language only on a tie. A missing text counts as empty, so
    // such links come first.
    return code_link_sort_key(a) < code_link_sort_key(b);
}

void sort_code_links(std::vector<json::Json>& links) {
    std::stable_sort(links.begin(), links.end(), code_link_order);
}

std::string template_error_text(std::string_view parser_message) {
    return "template: " + std::string(parser_message);
}

std::optional<std::string> variant_attribute_selector(const VariantValues& values, std::string_view property,
                                                      std::string_view attribute) {
    auto it = values.find(property);
    if (it == values.end()) return std::nullopt;
    std::string out = "[";
    out += attribute;
    out += "=\"";
    for (char c : it->second) {
        // A quote would end the CSS string early and a backslash would start an escape, so both
        // are left out: the value 12" gives 12.
        if (c != '"' && c != '\\') out += c;
    }
    out += "\"]";
    return out;
}

std::string view_attribute_text(const ViewAttribute& attribute, bool snake_names) {
    std::string out = " ";
    // With snake_names, fontSize with the value 12 gives " font_size={12}"; a reserved word gains
    // an underscore, so type becomes type_.
    out += snake_names ? snake_identifier(attribute.name) : attribute.name;
    out += '=';
    if (attribute.literal) {
        out += attribute.value;
    } else {
        out += '{';
        out += attribute.value;
        out += '}';
    }
    return out;
}

void register_variant_enum(VariantEnumRun& run, std::string_view name,
                           const std::optional<std::vector<std::string>>& options, json::Json descriptor) {
    RegisteredProperty p;
    p.name = std::string(name);
    p.options = options.value_or(std::vector<std::string>{});
    p.descriptor = std::move(descriptor);
    if (options) {
        std::string base_name = pascal_type_name(name);
        // "Component" is also what pascal_type_name returns for a name without ASCII letters or
        // digits. It and the reserved names get a suffix before the uniqueness test: Color becomes
        // ColorVariant, and a second one ColorVariant2.
        if (base_name == "Component" || is_reserved_type_name(base_name)) base_name += "Variant";
        std::string candidate = base_name;
        for (std::uint64_t n = 2;
             std::find(run.used_types.begin(), run.used_types.end(), candidate) != run.used_types.end(); ++n)
            candidate = base_name + base::format_uint(n);
        run.used_types.push_back(candidate);
        p.type_name = std::move(candidate);
    }
    // The member comes from the raw name, not from the type name, and is made for properties
    // without options too, so both kinds share one set of unique members.
    p.member = unique_param_identifier(name, run.used_members);
    run.properties.push_back(std::move(p));
}

std::pair<std::string, std::string> connect_link_key(const json::Json& link) {
    auto text_of = [&](const char* key) -> std::string {
        if (!link.is_object()) return {};
        auto it = link.find(key);
        return it != link.end() && it->is_string() ? it->get<std::string>() : std::string();
    };
    return {text_of("component"), text_of("language")};
}

}  // namespace brendosta::engine
