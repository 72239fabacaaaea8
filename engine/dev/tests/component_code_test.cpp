// Component code values: identifiers, property entries and values, defaults, case names, corners, stops.

#include <gtest/gtest.h>

#include "engine/dev/code_names.h"
#include "engine/dev/component_code.h"
#include "engine/dev/inspect_texts.h"
#include "engine/dev/layer_css.h"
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
    // Some literals are split because a hex escape takes in every hex digit that follows: "\x9F"
    // directly before "e" would be read as one longer escape.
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
    // Only the first letter of each word is raised and the rest keeps its case. A name with no
    // usable characters becomes Component, a leading digit gets Component in front, and the result
    // is cut to 60 characters.
    EXPECT_EQ(pascal_type_name("my URL"), "MyURL");
    EXPECT_EQ(pascal_type_name("--"), "Component");
    EXPECT_EQ(pascal_type_name("3 columns"), "Component3Columns");
    EXPECT_EQ(pascal_type_name(std::string(70, 'a')).size(), 60u);
    EXPECT_EQ(case_identifier("Show Icon"), "showIcon");
    // The first word is put in lower case as a whole, so "isOpen", which has no separator, becomes
    // isopen, and "URL path" becomes urlPath.
    EXPECT_EQ(case_identifier("isOpen"), "isopen");
    EXPECT_EQ(case_identifier("URL path"), "urlPath");
    // Reserved words, empty results and leading digits each need a repair to give a valid
    // identifier: a suffix, the fallback "prop", and a "p" in front.
    EXPECT_EQ(case_identifier("default"), "defaultValue");
    EXPECT_EQ(case_identifier("!!"), "prop");
    EXPECT_EQ(case_identifier("2 up"), "p2Up");
    std::vector<std::string> used;
    EXPECT_EQ(unique_param_identifier("Size", used), "size");
    // The used list carries the names already given between calls. "Size" and "size" both come to
    // size, so the second gets a number.
    EXPECT_EQ(unique_param_identifier("size", used), "size2");
    EXPECT_EQ(snake_identifier("showIcon"), "show_icon");
    // Each capital starts a new part, so a run of capitals falls into single letters.
    EXPECT_EQ(snake_identifier("URL"), "u_r_l");
    EXPECT_EQ(snake_identifier("Self"), "self_");
    EXPECT_EQ(snake_identifier("children"), "children_");
    EXPECT_EQ(css_custom_property_name("Radius / Large"), "--radius-large");
}

TEST(ComponentCode, EnumCaseNames) {
    std::vector<std::string> used;
    // With true the case is in camel form and a reserved word goes into backquotes. With false it
    // is in Pascal form, where Default needs none.
    EXPECT_EQ(variant_case_name("default", true, used), "`default`");
    used.clear();
    EXPECT_EQ(variant_case_name("default", false, used), "Default");
    used.clear();
    EXPECT_EQ(variant_case_name("large", false, used), "Large");
    EXPECT_EQ(variant_case_name("Large", false, used), "Large2");
    // Names are compared with case, so LARGE is free although Large is taken. "large!" also comes
    // to Large and, as Large2 is used too, gets 3.
    EXPECT_EQ(variant_case_name("LARGE", false, used), "LARGE");
    EXPECT_EQ(variant_case_name("large!", false, used), "Large3");
    EXPECT_EQ(used, (std::vector<std::string>{"Large", "Large2", "LARGE", "Large3"}));
    used.clear();
    // The two fallbacks differ: text with no usable characters gives Value, while empty text gives
    // Component.
    EXPECT_EQ(variant_case_name("?!", false, used), "Value");
    EXPECT_EQ(variant_case_name("", false, used), "Component");
    // Camel cases are made unique before a reserved word goes into backquotes: a second "default"
    // is a plain identifier, not `default` with a number after the quote.
    EXPECT_EQ(variant_case_names({"default", "Default", "default value", "Large"}, true),
              (std::vector<std::string>{"`default`", "defaultValue2", "defaultValue3", "large"}));
}

TEST(CodeNames, VariableReferences) {
    struct Case {
        const char* name;
        const char* web;  // none when null
        const char* out;
    };
    // A valid custom property name in the WEB syntax keeps its case, as --Brand_1 does, and a
    // fallback inside var( ) is dropped. Other text is turned into a lower-case name with hyphens,
    // and "--variable" stands in when nothing usable is left.
    const Case cases[] = {
        {"Size", "var(--size-lg, 12px)", "--size-lg"},
        {"Size", "--Brand_1", "--Brand_1"},
        {"Size", "var(Brand Color)", "--brand-color"},  // what var( ) names, not the call
        {"Size", "var(--a b)", "--a-b"},
        {"Size", " var( --Gap ) ", "--Gap"},
        {"Size", "Spacing / Large", "--spacing-large"},
        {"Size", "--", "--variable"},
        {"Brand / Primary", nullptr, "--brand-primary"},
        {"%%%", nullptr, "--variable"},
    };
    for (const Case& c : cases) {
        model::Variable v;
        v.name = c.name;
        // With a null web there is no WEB entry at all, and the reference is built from the
        // variable's name.
        if (c.web) v.code_syntax["WEB"] = c.web;
        EXPECT_EQ(css_variable_reference(v), c.out) << (c.web ? c.web : c.name);
    }
}

struct Fixture {
    model::Document doc = model::new_document("D");
    model::NodeId page = 0, set = 0, variant = 0, inst = 0, slot = 0;
    ComponentCodeModel model;

    Fixture() {
        page = model::add_page(doc, "P");
        set = *model::add_new_node(doc, page, model::ComponentSet{}, "Button", 0, 0, 10, 10);
        model::Component c;
        // The default Small does not show up in the model. The layer name below says Size=Large,
        // and that value wins.
        c.props.emplace("Size", model::PropVariant{{"Small", "Large"}, "Small"});
        c.props.emplace("Label", model::PropText{"OK"});
        c.props.emplace("Icon", model::PropBoolean{true});
        c.props.emplace("Content", model::PropSlot{});
        // The set defines no properties of its own, so State exists only through this layer name.
        variant = *model::add_new_node(doc, set, c, "Size=Large, State=On", 0, 0, 10, 10);
        model::Instance i;
        i.component = variant;
        // Label is the only value the instance overrides; the others have to come from the
        // component.
        i.props.emplace("Label", Json("Buy"));
        inst = *model::add_new_node(doc, page, i, "Button", 0, 0, 10, 10);
        // The instance's slot frame mirrors the main component's, where the slot is bound.
        const auto main_slot = *model::add_new_node(doc, variant, model::Frame{}, "Slot", 0, 0, 5, 5);
        model::node_mut(doc, main_slot)->prop_refs->emplace("slot", "Content");
        slot = *model::add_new_node(doc, inst, model::Frame{}, "Slot", 0, 0, 5, 5);
        // The source id ties the instance's frame to the main component's slot frame, which
        // carries the "slot" reference to Content.
        model::node_mut(doc, slot)->source = main_slot;
        // The model is read from the finished tree, so it has to come after the set, the component
        // and its slot are in place.
        model = *component_code_model(doc, variant);
    }
};

TEST(ComponentCode, Definitions) {
    Fixture f;
    // The set's variant properties first, then the component's own definitions in name order; a
    // definition named like a variant property is left out.
    ASSERT_EQ(f.model.props.size(), 5u);
    // The type name comes from the set, not from the variant's layer name "Size=Large, State=On".
    EXPECT_EQ(f.model.type_name, "Button");
    EXPECT_EQ(f.model.set, f.set);
    EXPECT_EQ(f.model.props[0].name, "Size");
    EXPECT_EQ(f.model.props[0].enum_type, "Size");
    EXPECT_EQ(f.model.props[0].default_, Json("Large"));  // the variant's own value
    EXPECT_EQ(f.model.props[1].name, "State");
    EXPECT_EQ(f.model.props[2].name, "Content");
    EXPECT_EQ(f.model.props[4].param, "label");
    const Json entries = code_prop_report_entries(f.model.props, nullptr);
    EXPECT_EQ(json::json_to_compact_text(entries[4]),
              R"({"default":"OK","name":"Label","param":"label","type":"text"})");
    // Values are matched by name, not by position: Icon is first in this list but fourth among the
    // properties. Label has no value here and reads as null.
    InstanceValues few = {{"Icon", Json(false)}};
    const Json with_values = code_prop_report_entries(f.model.props, &few);
    EXPECT_TRUE(with_values[4]["value"].is_null());
    EXPECT_EQ(with_values[3]["value"], false);
}

TEST(ComponentCode, InstanceValues) {
    Fixture f;
    // Values follow the order of the model's properties. Size and State come from the variant's
    // name, Content is true while the slot layer exists, Icon falls back to its default, and Label
    // is the instance's own.
    auto values = instance_prop_values(f.doc, *model::node_by_id(f.doc, f.inst), f.model);
    ASSERT_TRUE(values);
    InstanceValues expected = {{"Size", Json("Large")},
                               {"State", Json("On")},
                               {"Content", Json(true)},
                               {"Icon", Json(true)},
                               {"Label", Json("Buy")}};
    EXPECT_EQ(*values, expected);
    // A deleted slot layer gives false, not the default.
    ASSERT_TRUE(model::delete_node(f.doc, f.slot));
    EXPECT_EQ((*instance_prop_values(f.doc, *model::node_by_id(f.doc, f.inst), f.model))[2].second, false);
    // A component is not an instance, so it has no instance values.
    EXPECT_FALSE(instance_prop_values(f.doc, *model::node_by_id(f.doc, f.variant), f.model));
}

TEST(ComponentCode, DefaultEntries) {
    Fixture f;
    const auto entries = react_prop_destructuring(f.doc, f.model);
    // A slot has no default to write, so its entry is the bare parameter name.
    EXPECT_EQ(entries[2], "content");
    EXPECT_EQ(entries[3], "icon = true");
    EXPECT_EQ(entries[4], "label = \"OK\"");
    EXPECT_EQ(entries[0], "size = \"Large\"");
    EXPECT_EQ(prop_value_literal(f.doc, f.model, f.model.props[0], Json("Large"), CodeLanguage::Leptos),
              "ButtonSize::Large");
    // A value that matches no case still gives an existing one, .large, rather than a case made
    // from the unknown text. Swift leaves out the type name that Leptos and Compose write.
    EXPECT_EQ(prop_value_literal(f.doc, f.model, f.model.props[0], Json("nope"), CodeLanguage::SwiftUI),
              ".large");
    EXPECT_EQ(prop_value_literal(f.doc, f.model, f.model.props[0], Json("Large"), CodeLanguage::Compose),
              "ButtonSize.Large");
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
    // The binding on cornerRadius covers all four corners, and a corner's own binding goes before
    // it. Top left and bottom right therefore use the small radius, and the other two the shared
    // one.
    n->bound->emplace("cornerRadius", "VariableID:2");
    n->bound->emplace("topLeftRadius", "VariableID:1");
    n->bound->emplace("bottomRightRadius", "VariableID:1");
    CssCustomProperties collected;
    auto css = corner_radius_css({4, 8.125, 2.5, 0}, f.doc, *n, collected);
    EXPECT_EQ(css[0], "var(--radius-small, 4px)");
    // 8.125 is rounded to two decimals, with the half going up. Corners run clockwise from the top
    // left.
    EXPECT_EQ(css[1], "var(--radius-all, 8.13px)");
    EXPECT_EQ(css[2], "var(--radius-small, 2.5px)");
    EXPECT_EQ(css[3], "var(--radius-all, 0px)");
    // Each custom property is collected once, with the first value met: 4px stays although the
    // third corner gives 2.5px, and 8.13px stays although the fourth gives 0px.
    EXPECT_EQ(collected, (CssCustomProperties{{"--radius-small", "4px"}, {"--radius-all", "8.13px"}}));

    CssCustomProperties none;
    // The set has no bindings, so the radii come out as plain lengths and nothing is collected.
    auto plain = corner_radius_css({1, 2, 3, 4}, f.doc, *model::node_by_id(f.doc, f.set), none);
    EXPECT_EQ(plain[3], "4px");
    EXPECT_TRUE(none.empty());
}

TEST(ComponentCode, GradientStops) {
    const model::Color red{1, 0, 0, 1};
    // 0.125 is 12.5 percent and rounds up to 13. An opaque color is written in hex, while a partly
    // transparent one becomes rgba with two decimals for alpha.
    EXPECT_EQ(css_gradient_stop({0.125f, red}), "#FF0000 13%");
    EXPECT_EQ(css_gradient_stop({0.333f, {1, 0, 0, 0.5f}}), "rgba(255, 0, 0, 0.50) 33%");
    EXPECT_EQ(gradient_stop_text({0.333f, red}, ColorFormat::hex), "#FF0000 33%");
    // Positions are not limited to 0 to 100 percent, and negative zero keeps its sign.
    EXPECT_EQ(gradient_stop_text({1.5f, red}, ColorFormat::hex), "#FF0000 150%");
    EXPECT_EQ(gradient_stop_text({1, red}, ColorFormat::hex), "#FF0000 100%");
    EXPECT_EQ(gradient_stop_text({-0.0f, red}, ColorFormat::hex), "#FF0000 -0%");
}

TEST(InspectTexts, PaintSummaries) {
    // The green value 0.5 * 255 = 127.5 rounds up to 128, which is 80 in hex. Opacity, blend and
    // visibility are left out while they have their defaults.
    model::Paint solid = model::paint_solid({0, 0.5f, 1, 1});
    EXPECT_EQ(json::json_to_compact_text(paint_summary_value(solid)),
              R"({"color":"#0080FF","type":"solid"})");
    solid.opacity = 0.5f;
    solid.blend = model::BlendMode::multiply;
    solid.visible = false;
    EXPECT_EQ(json::json_to_compact_text(paint_summary_value(solid)),
              R"({"blend":"multiply","color":"#0080FF","opacity":0.5,"type":"solid","visible":false})");
    // Neither value is below 1, as any comparison with NaN is false, so no opacity is written.
    for (float o : {1.2f, std::numeric_limits<float>::quiet_NaN()}) {
        solid.opacity = o;
        EXPECT_FALSE(paint_summary_value(solid).contains("opacity"));
    }
    // Negative infinity is below 1 but has no JSON number, so the opacity reads as null.
    solid.opacity = -std::numeric_limits<float>::infinity();
    EXPECT_TRUE(paint_summary_value(solid)["opacity"].is_null());

    model::Paint grad{model::new_gradient(model::GradientKind::radial, {1, 0, 0, 1})};
    grad.opacity = 0.5f;  // the full form, not the compact one
    // Only solid paints have the short summary; a gradient is written exactly as the paint codec
    // writes it.
    EXPECT_TRUE(json::json_value_eq(paint_summary_value(grad), model::json::paint_to_value(grad)));
    EXPECT_EQ(paint_summary_value(grad)["kind"], "radial");
}

}  // namespace
}  // namespace brendosta::engine
