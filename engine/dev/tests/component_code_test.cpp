// Component code values: identifiers, property entries and values, defaults, case names, corners, stops.

#include <gtest/gtest.h>

#include "engine/dev/code_names.h"
#include "engine/dev/component_code.h"
#include "engine/dev/inspect_texts.h"
#include "json/print.h"
#include "model/json/paint_codec.h"
#include "model/tree.h"

namespace brendosta::engine {
namespace {

using json::Json;

TEST(CodeNames, CapitalizeFirst) {
    struct Case {
        std::string_view in;
        std::string_view out;
    };
    const Case cases[] = {
        {"", ""},
        {"\xC3\x9F"
         "e",
         "SSe"},                                     // ß: two letters
        {"\xC3\xA9t\xC3\xA9", "\xC3\x89t\xC3\xA9"},  // only the first é
        {"added", "Added"},
        {"9 layers", "9 layers"},
        {"\xEF\xAC\x81x", "FIx"},  // a ligature maps to its letters
        {"\xFF"
         "ab",
         "\xFF"
         "ab"},  // a broken first byte is kept
    };
    for (const Case& c : cases) {
        EXPECT_EQ(capitalize_first(c.in), c.out) << c.in;
    }
}

TEST(CodeNames, Identifiers) {
    EXPECT_EQ(type_identifier("my URL"), "MyURL");
    EXPECT_EQ(type_identifier("--"), "Component");
    EXPECT_EQ(type_identifier("3 columns"), "Component3Columns");
    EXPECT_EQ(type_identifier(std::string(70, 'a')).size(), 60u);
    EXPECT_EQ(case_identifier("Show Icon"), "showIcon");
    EXPECT_EQ(case_identifier("isOpen"), "isopen");
    EXPECT_EQ(case_identifier("URL path"), "urlPath");
    EXPECT_EQ(case_identifier("default"), "defaultValue");
    EXPECT_EQ(case_identifier("!!"), "prop");
    EXPECT_EQ(case_identifier("2 up"), "p2Up");
    std::vector<std::string> used;
    EXPECT_EQ(unique_param_identifier("Size", used), "size");
    EXPECT_EQ(unique_param_identifier("size", used), "size2");
    EXPECT_EQ(snake_identifier("showIcon"), "show_icon");
    EXPECT_EQ(snake_identifier("URL"), "u_r_l");
    EXPECT_EQ(snake_identifier("Self"), "self_");
    EXPECT_EQ(snake_identifier("children"), "children_");
    EXPECT_EQ(css_variable_name("Radius / Large"), "--radius-large");
}

TEST(ComponentCode, EnumCaseNames) {
    std::vector<std::string> used;
    EXPECT_EQ(enum_case_name("default", true, used), "`default`");
    used.clear();
    EXPECT_EQ(enum_case_name("default", false, used), "Default");
    used.clear();
    EXPECT_EQ(enum_case_name("large", false, used), "Large");
    EXPECT_EQ(enum_case_name("Large", false, used), "Large2");
    EXPECT_EQ(enum_case_name("LARGE", false, used), "LARGE");
    EXPECT_EQ(enum_case_name("large!", false, used), "Large3");
    EXPECT_EQ(used, (std::vector<std::string>{"Large", "Large2", "LARGE", "Large3"}));
    used.clear();
    EXPECT_EQ(enum_case_name("?!", false, used), "Value");
    EXPECT_EQ(enum_case_name("", false, used), "Component");
}

struct Fixture {
    model::Document doc = model::new_document("D");
    model::NodeId page = 0, set = 0, variant = 0, inst = 0, slot = 0;
    std::vector<PropertyDefinition> defs;

    Fixture() {
        page = model::add_page(doc, "P");
        set = *model::add_new_node(doc, page, model::ComponentSet{}, "Button", 0, 0, 10, 10);
        model::Component c;
        c.props.emplace("Size", model::PropVariant{{"Small", "Large"}, "Small"});
        c.props.emplace("Label", model::PropText{"OK"});
        c.props.emplace("Icon", model::PropBoolean{true});
        c.props.emplace("Content", model::PropSlot{});
        variant = *model::add_new_node(doc, set, c, "Size=Large, State=On", 0, 0, 10, 10);
        model::Instance i;
        i.component = variant;
        i.props.emplace("Label", Json("Buy"));
        inst = *model::add_new_node(doc, page, i, "Button", 0, 0, 10, 10);
        slot = *model::add_new_node(doc, inst, model::Frame{}, "Slot", 0, 0, 5, 5);
        model::node_mut(doc, slot)->prop_refs->emplace("slot", "Content");
        defs = property_definitions(c);
    }
};

TEST(ComponentCode, Definitions) {
    Fixture f;
    ASSERT_EQ(f.defs.size(), 4u);  // in name order
    EXPECT_EQ(f.defs[0].display_name, "Content");
    EXPECT_EQ(f.defs[3].param, "size");
    EXPECT_EQ(f.defs[3].options, (std::vector<std::string>{"Small", "Large"}));
    EXPECT_EQ(json::json_to_compact_text(component_property_entry(f.defs[2], nullptr)),
              R"({"default":"OK","name":"Label","param":"label","type":"text"})");
    InstanceValues few = {{"Icon", Json(false)}};
    EXPECT_TRUE(component_property_entry(f.defs[2], &few)["value"].is_null());
    EXPECT_EQ(component_property_entry(f.defs[1], &few)["value"], false);
}

TEST(ComponentCode, InstanceValues) {
    Fixture f;
    auto values = instance_property_values(f.doc, *model::node_by_id(f.doc, f.inst), f.defs);
    ASSERT_TRUE(values);
    InstanceValues expected = {
        {"Content", Json(true)}, {"Icon", Json(true)}, {"Label", Json("Buy")}, {"Size", Json("Large")}};
    EXPECT_EQ(*values, expected);
    // A deleted slot layer gives false, not the default.
    ASSERT_TRUE(model::delete_node(f.doc, f.slot));
    EXPECT_EQ((*instance_property_values(f.doc, *model::node_by_id(f.doc, f.inst), f.defs))[0].second, false);
    EXPECT_FALSE(instance_property_values(f.doc, *model::node_by_id(f.doc, f.variant), f.defs));
    EXPECT_EQ(property_default_pairs(f.defs)[3], (std::pair<std::string, Json>{"Size", Json("Small")}));
}

TEST(ComponentCode, DefaultEntries) {
    Fixture f;
    EXPECT_EQ(prop_default_entry(f.defs[0], CodeLanguage::React), "content");
    EXPECT_EQ(prop_default_entry(f.defs[1], CodeLanguage::React), "icon = true");
    EXPECT_EQ(prop_default_entry(f.defs[2], CodeLanguage::SwiftUI), "label = \"OK\"");
}

TEST(ComponentCode, CornerRadii) {
    Fixture f;
    model::Variable small;
    small.id = "VariableID:1";
    small.name = "Radius/Small";
    model::Variable all;
    all.id = "VariableID:2";
    all.name = "Radius All";
    f.doc.variables.variables.push_back(small);
    f.doc.variables.variables.push_back(all);
    model::Node* n = model::node_mut(f.doc, f.inst);
    n->bound->emplace("cornerRadius", "VariableID:2");
    n->bound->emplace("topLeftRadius", "VariableID:1");
    n->bound->emplace("bottomRightRadius", "VariableID:1");
    CollectedVariables collected;
    auto css = corner_radius_css({{4, 8.125, 2.5, 0}}, f.doc, *n, collected);
    EXPECT_EQ(css[0], "var(--radius-small, 4px)");
    EXPECT_EQ(css[1], "var(--radius-all, 8.13px)");
    EXPECT_EQ(css[2], "var(--radius-small, 2.5px)");
    EXPECT_EQ(css[3], "var(--radius-all, 0px)");
    EXPECT_EQ(collected, (CollectedVariables{{"--radius-small", "4px"}, {"--radius-all", "8.13px"}}));

    CollectedVariables none;
    auto plain = corner_radius_css({{1, 2, 3, 4}}, f.doc, *model::node_by_id(f.doc, f.set), none);
    EXPECT_EQ(plain[3], "4px");
    EXPECT_TRUE(none.empty());
}

TEST(ComponentCode, GradientStops) {
    const model::Color red{1, 0, 0, 1};
    EXPECT_EQ(css_gradient_stop({0.125f, red}), "#FF0000 13%");
    EXPECT_EQ(css_gradient_stop({0.333f, {1, 0, 0, 0.5f}}), "rgba(255, 0, 0, 0.50) 33%");
    EXPECT_EQ(gradient_stop_text({0.333f, red}, ColorFormat::hex), "#FF0000 33%");
    EXPECT_EQ(gradient_stop_text({1.5f, red}, ColorFormat::hex), "#FF0000 150%");
    EXPECT_EQ(gradient_stop_text({1, red}, ColorFormat::hex), "#FF0000 100%");
    EXPECT_EQ(gradient_stop_text({-0.0f, red}, ColorFormat::hex), "#FF0000 -0%");
}

TEST(InspectTexts, PaintSummaries) {
    model::Paint solid = model::paint_solid({0, 0.5f, 1, 1});
    EXPECT_EQ(json::json_to_compact_text(paint_summary_value(solid)),
              R"({"color":"#0080FF","type":"solid"})");
    solid.opacity = 0.5f;
    solid.blend = model::BlendMode::multiply;
    solid.visible = false;
    EXPECT_EQ(json::json_to_compact_text(paint_summary_value(solid)),
              R"({"blend":"multiply","color":"#0080FF","opacity":0.5,"type":"solid","visible":false})");
    for (float o : {1.2f, std::numeric_limits<float>::quiet_NaN()}) {
        solid.opacity = o;
        EXPECT_FALSE(paint_summary_value(solid).contains("opacity"));
    }
    solid.opacity = -std::numeric_limits<float>::infinity();
    EXPECT_TRUE(paint_summary_value(solid)["opacity"].is_null());

    model::Paint grad{model::new_gradient(model::GradientKind::radial, {1, 0, 0, 1})};
    grad.opacity = 0.5f;  // the full form, not the compact one
    EXPECT_TRUE(json::json_value_eq(paint_summary_value(grad), model::json::paint_to_value(grad)));
    EXPECT_EQ(paint_summary_value(grad)["kind"], "radial");
}

}  // namespace
}  // namespace brendosta::engine
