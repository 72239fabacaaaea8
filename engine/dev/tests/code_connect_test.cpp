// Code link order, template messages, variant selectors, view attributes and variant enumeration types.

#include <gtest/gtest.h>

#include "engine/dev/code_connect.h"

namespace brendosta::engine {
namespace {

using json::Json;

TEST(CodeConnect, LinkOrder) {
    std::vector<Json> links = {
        Json{{"component", "B"}, {"language", "react"}},
        Json{{"component", "A"}, {"language", "swiftui"}},
        Json{{"component", "A"}, {"language", "css"}},
        Json{{"language", "x"}},
        Json{{"component", 5}, {"language", "a"}, {"n", 1}},
        Json{{"component", 5}, {"language", "a"}, {"n", 2}},
    };
    // Links compare by component, then language. The number 5 and the missing component both count
    // as "", so "a" comes before "x", and n shows that the two equal links did not swap.
    sort_code_links(links);
    // A missing or non-string component sorts as empty, first; equal keys keep their order.
    EXPECT_EQ(links[0]["n"], 1);
    EXPECT_EQ(links[1]["n"], 2);
    EXPECT_EQ(links[2]["language"], "x");
    EXPECT_EQ(code_link_sort_key(links[3]), (std::pair<std::string, std::string>{"A", "css"}));
    EXPECT_EQ(code_link_sort_key(links[4]), (std::pair<std::string, std::string>{"A", "swiftui"}));
    EXPECT_EQ(code_link_sort_key(links[5]), (std::pair<std::string, std::string>{"B", "react"}));
    // A value that is not an object has no fields to read and yields two empty strings.
    EXPECT_EQ(code_link_sort_key(Json(3)), (std::pair<std::string, std::string>{}));
}

TEST(CodeConnect, TemplateAndSelectors) {
    EXPECT_EQ(template_error_text("unclosed `{`"), "template: unclosed `{`");
    VariantValues v = {{"Size", "L\"a\\rge"}, {"State", "On"}};
    // The quote and the backslash are dropped from the value, so they cannot end the quoted
    // selector early: L"a\rge becomes Large.
    EXPECT_EQ(variant_attribute_selector(v, "Size", "data-size"), "[data-size=\"Large\"]");
    // A property the variant does not have gives no selector.
    EXPECT_FALSE(variant_attribute_selector(v, "Tone", "data-tone"));
}

TEST(CodeConnect, ViewAttributes) {
    // The last argument selects snake case, where the reserved word type also gains an underscore.
    // The third field says whether the value is written bare or in braces.
    EXPECT_EQ(view_attribute_text({"handle", "onClick", false}, true), " on_click={handle}");
    EXPECT_EQ(view_attribute_text({"handle", "onClick", false}, false), " onClick={handle}");
    EXPECT_EQ(view_attribute_text({"\"x\"", "type", true}, true), " type_=\"x\"");
}

TEST(CodeConnect, VariantEnumTypes) {
    VariantEnumRun run;
    const std::vector<std::string> opts = {"a", "b"};
    // The names are chosen to collide. "Component" and "text" get the suffix Variant, so "Text
    // variant" then finds TextVariant taken and becomes TextVariant2. Type names that differ in
    // case count as different: SIZE needs no number after Size.
    register_variant_enum(run, "Component", opts, nullptr);
    register_variant_enum(run, "text", opts, nullptr);
    register_variant_enum(run, "Text variant", opts, nullptr);
    register_variant_enum(run, "size", opts, nullptr);
    register_variant_enum(run, "Size", opts, nullptr);
    register_variant_enum(run, "SIZE", opts, nullptr);
    // Without options there is no enumeration: the type name stays empty and nothing is added to
    // the used types, hence six types for seven properties.
    register_variant_enum(run, "Label", std::nullopt, Json("d"));
    ASSERT_EQ(run.properties.size(), 7u);
    std::vector<std::string> types;
    for (const auto& p : run.properties)
        types.push_back(p.type_name);
    EXPECT_EQ(types, (std::vector<std::string>{"ComponentVariant", "TextVariant", "TextVariant2", "Size",
                                               "Size2", "SIZE", ""}));
    EXPECT_EQ(run.properties[6].descriptor, "d");
    EXPECT_EQ(run.properties[4].member, "size2");  // "size" was taken by the property before
    EXPECT_EQ(run.used_types.size(), 6u);
}

}  // namespace
}  // namespace brendosta::engine
