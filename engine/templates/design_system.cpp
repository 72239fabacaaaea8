// The design-system starter: base styles, Light and Dark colour variables and size variables shown on
// "Foundations", and buttons, inputs, a card and two sign-in examples on "Components".

#include <vector>

#include <fmt/format.h>

#include "engine/templates/builders.h"
#include "engine/templates/kit_compositions.h"
#include "engine/templates/templates.h"

namespace brendosta::engine {
namespace {

using json::Json;

// One row of the Theme collection. The name is both the variable's name and the caption under its
// swatch; light and dark are hex strings that build_design_system pushes in that order, so they
// line up with the two entries of kModes.
struct ThemeColour {
    std::string_view name, light, dark;
};
// These names are repeated as plain strings in kButtons, kInputs and the bind calls below.
// Renaming a row here means changing each of those uses too, because bindings find variables by
// name. Row order is also the order of the swatches.
constexpr ThemeColour kTheme[] = {
    {"Surface", "#FFFFFF", "#121816"},    {"Surface raised", "#F5F7F6", "#1C2421"},
    {"Text", "#14201C", "#F2F5F4"},       {"Text muted", "#5C6B66", "#9FADA8"},
    {"Primary", "#1F6F5C", "#58C2A6"},    {"Primary hover", "#185848", "#7AD3BA"},
    {"On primary", "#FFFFFF", "#0C1A16"}, {"Border", "#D8DFDC", "#34403B"},
    {"Danger", "#B4472E", "#F08A72"},
};

// A number variable with a single value. The part of the name before the slash matters:
// sizes_section uses it to choose which kind of sample to draw.
struct SizeVariable {
    std::string_view name;
    double value;
};
constexpr SizeVariable kSizes[] = {{"Radius/S", 6}, {"Radius/M", 12}, {"Radius/L", 24}, {"Space/S", 8},
                                   {"Space/M", 16}, {"Space/L", 24},  {"Space/XL", 40}};

// The index into this array does three jobs: it pairs with the light and dark values of
// ThemeColour, gives the mode name for kit_set_mode, and sets the horizontal position of the
// sections and examples built per mode.
constexpr std::string_view kModes[] = {"Light", "Dark"};
// The same hex as the Light value of "Text". bound_text gives it to each text at creation, before
// the variable is bound to the fill.
constexpr std::string_view kTextLiteral = "#14201C";
constexpr std::string_view kSampleEmail = "petra@fellwick.example";

// One cell of the button matrix. Type and state become the variant's name, while label is not a
// caption: it names the colour variable for the text, which reads "Button" in each variant.
struct ButtonVariant {
    std::string_view type, state;
    std::string_view fill;  // the bound variable; empty: no fill
    bool stroke;
    std::string_view label;
    bool disabled;
};
// The order is relied on: three states per type, with the types kept together.
// button_component_set works out column and row from the index alone, so a fourth state or a
// missing row would shift the grid.
constexpr ButtonVariant kButtons[] = {
    {"Primary", "Default", "Primary", false, "On primary", false},
    {"Primary", "Hover", "Primary hover", false, "On primary", false},
    {"Primary", "Disabled", "Primary", false, "On primary", true},
    {"Secondary", "Default", "Surface", true, "Text", false},
    {"Secondary", "Hover", "Surface raised", true, "Text", false},
    {"Secondary", "Disabled", "Surface", true, "Text", true},
    {"Ghost", "Default", "", false, "Primary", false},
    {"Ghost", "Hover", "Surface raised", false, "Primary", false},
    {"Ghost", "Disabled", "", false, "Primary", true},
};

// One state of the text field. Here stroke and helper_colour are Theme variable names, whereas
// weight is a literal stroke width that is not bound to anything.
struct InputVariant {
    std::string_view state, stroke;
    double weight;
    std::string_view helper, helper_colour;
};
constexpr InputVariant kInputs[] = {
    {"Default", "Border", 1, "Helper text", "Text muted"},
    {"Focus", "Primary", 2, "Helper text", "Text muted"},
    {"Error", "Danger", 1, "This field is required", "Danger"},
};

// Padding as a four-entry array in the order top, right, bottom, left. Where all sides are equal,
// callers pass a single number instead.
Json pad(double top, double right, double bottom, double left) {
    Json out = Json::array();
    for (double v : {top, right, bottom, left})
        out.push_back(kit_number(v));
    return out;
}

// Wraps kit_bind_variable for callers that don't need the layer id back. Bindings run one after
// another, so a failure at the second leaves the first in place.
EngineResult<void> bind(TemplateSession& t, NodeId layer, std::vector<KitBinding> bindings) {
    auto r = kit_bind_variable(t, layer, bindings);
    if (!r) return fail(r.error());
    return {};
}

// A text in the literal text colour, its fill then bound to a Theme variable.
EngineResult<NodeId> bound_text(TemplateSession& t, NodeId parent, std::string_view characters,
                                std::string_view style, std::string_view colour,
                                Json props = Json::object()) {
    auto id = kit_text(t, parent, characters, style, kTextLiteral, std::move(props));
    if (!id) return id;
    // If the binding fails the error is returned, although the text layer has already been made;
    // nothing here removes it again.
    if (auto r = bind(t, *id, {{"fill", colour}}); !r) return fail(r.error());
    return id;
}

// Takes the width from the parent and lets the height follow the wrapped lines. This needs a
// parent with a definite width, which the sections get from their fixed width and a filling row.
Json fill_wrap() {
    return Json{{"sizingH", "fill"}, {"textAutoResize", "height"}};
}

// The shared shell of sections, cards and examples: a vertical stack whose fill, border and corner
// radius are bound to variables. The type argument lets the same look serve a plain frame or a
// component.
EngineResult<NodeId> design_panel(TemplateSession& t, std::string_view type, NodeId parent,
                                  std::string_view name, double gap, double padding,
                                  std::string_view fill_variable, Json extra) {
    // Literal paints come first and the bindings follow. The extra props are merged last, so a key
    // given by the caller wins over these and over the hug sizing that kit_stack starts from. No
    // literal corner radius is set; it comes from the "Radius/L" binding.
    Json props = Json{{"fill", "#FFFFFF"}, {"stroke", "#D8DFDC"}, {"strokeWeight", kit_number(1)}};
    auto panel = kit_stack(t, type, parent, name, "vertical", gap, kit_number(padding),
                           merge_props(std::move(props), std::move(extra)));
    if (!panel) return panel;
    if (auto r =
            bind(t, *panel, {{"fill", fill_variable}, {"stroke", "Border"}, {"cornerRadius", "Radius/L"}});
        !r)
        return fail(r.error());
    return panel;
}

// Builds a panel of fixed width with its heading, then returns the panel so that the caller can
// append its content below. The title serves as layer name and as heading text.
EngineResult<NodeId> design_section(TemplateSession& t, NodeId parent, std::string_view title,
                                    std::string_view description, double x, double width) {
    auto panel = design_panel(t, "frame", parent, title, 24, 32, "Surface",
                              Json{{"sizingH", "fixed"}, {"width", kit_number(width)}, {"x", kit_number(x)}});
    if (!panel) return panel;
    auto heading =
        kit_stack_frame(t, *panel, "Heading", "vertical", 4, kit_number(0), Json{{"sizingH", "fill"}});
    if (!heading) return heading;
    if (auto r = bound_text(t, *heading, title, "Heading/M", "Text"); !r) return fail(r.error());
    if (auto r = bound_text(t, *heading, description, "Body/S", "Text muted"); !r) return fail(r.error());
    return panel;
}

// Draws all Theme swatches once for the given mode. The index is used unchecked on kModes and
// multiplied by 600 for x: mode 0 sits at 0 and mode 1 at 600, which leaves 80 between panels that
// are 520 wide.
EngineResult<void> colour_section(TemplateSession& t, NodeId page, std::size_t mode) {
    auto section = design_section(t, page, fmt::format("Colours \u00b7 {}", kModes[mode]),
                                  "The Theme collection's colour variables in this mode", 600.0 * mode, 520);
    if (!section) return fail(section.error());
    // The mode is set once, on the section. The swatches inside get no mode of their own, so they
    // depend on the section for showing Light or Dark values.
    if (auto r = kit_set_mode(t, *section, kModes[mode]); !r) return r;
    // The panel leaves 520 - 2 * 32 = 456 for the swatches. Four squares of 102 with three gaps of
    // 16 take exactly 456, so the nine colours fall into rows of four, four and one. A wider
    // square or gap would drop a row to three.
    auto swatches = kit_stack_frame(t, *section, "Swatches", "horizontal", 16, kit_number(0),
                                    Json{{"crossGap", kit_number(20)}, {"sizingH", "fill"}, {"wrap", true}});
    if (!swatches) return fail(swatches.error());
    for (const ThemeColour& c : kTheme) {
        auto swatch = kit_stack_frame(t, *swatches, c.name, "vertical", 8, kit_number(0), Json::object());
        if (!swatch) return fail(swatch.error());
        auto colour = kit_rect(t, *swatch, "Colour", KitRect{0, 0, 102, 64},
                               Json{{"cornerRadius", kit_number(12)},
                                    {"fill", "#FFFFFF"},
                                    {"stroke", "#D8DFDC"},
                                    {"strokeWeight", kit_number(1)}});
        if (!colour) return fail(colour.error());
        // The swatch is bound to the variable of its own row, so editing a Theme colour changes
        // the square as well. The border and radius bindings keep light colours visible against
        // the panel.
        if (auto r = bind(t, *colour, {{"fill", c.name}, {"stroke", "Border"}, {"cornerRadius", "Radius/M"}});
            !r)
            return r;
        if (auto r = bound_text(t, *swatch, c.name, "Label/S", "Text"); !r) return fail(r.error());
    }
    return {};
}

EngineResult<void> type_section(TemplateSession& t, NodeId page) {
    auto section = design_section(t, page, "Type", "The text styles, largest first", 1200, 520);
    if (!section) return fail(section.error());
    // One row per base text style, in the order the list gives them. Each style must already have
    // been created and remembered by template_base_styles, since the sample below refers to it by
    // name.
    for (const KitTextStyle& style : template_base_text_styles()) {
        auto row =
            kit_stack_frame(t, *section, style.name, "vertical", 2, kit_number(0), Json{{"sizingH", "fill"}});
        if (!row) return fail(row.error());
        const std::string label =
            fmt::format("{} \u00b7 {} {} / {}", style.name, style.font_style,
                        kit_path_number(style.font_size), kit_path_number(style.line_height));
        if (auto r = bound_text(t, *row, label, "Label/S", "Text muted"); !r) return fail(r.error());
        // The sample is set in the style it documents and wraps, so a large size grows downwards
        // instead of running out of the panel.
        if (auto r = bound_text(t, *row, "Fellwick at first light", style.name, "Text", fill_wrap()); !r)
            return fail(r.error());
    }
    return {};
}

// Shows each size variable applied to a real layer: radii as rounded squares in one row, spacing
// as bars stacked beneath. Both containers are made before the loop, so their order on the panel
// does not depend on the order of kSizes.
EngineResult<void> sizes_section(TemplateSession& t, NodeId page) {
    auto section =
        design_section(t, page, "Sizes", "Number variables for corner radius and spacing", 1800, 400);
    if (!section) return fail(section.error());
    auto radius =
        kit_stack_frame(t, *section, "Radius", "horizontal", 16, kit_number(0), Json{{"sizingH", "fill"}});
    if (!radius) return fail(radius.error());
    auto space =
        kit_stack_frame(t, *section, "Space", "vertical", 12, kit_number(0), Json{{"sizingH", "fill"}});
    if (!space) return fail(space.error());
    for (const SizeVariable& v : kSizes) {
        const std::string caption = fmt::format("{} \u00b7 {}", v.name, kit_path_number(v.value));
        // Any name that does not begin with "Radius" is treated as spacing. A new family in kSizes
        // would therefore be drawn as bars unless it gets a branch here.
        if (v.name.starts_with("Radius")) {
            auto column = kit_stack_frame(t, *radius, v.name, "vertical", 8, kit_number(0), Json::object());
            if (!column) return fail(column.error());
            auto corner =
                kit_rect(t, *column, "Corner", KitRect{0, 0, 72, 72},
                         Json{{"fill", "#F5F7F6"}, {"stroke", "#D8DFDC"}, {"strokeWeight", kit_number(1)}});
            if (!corner) return fail(corner.error());
            // The radius is given only through the binding, so the square shows what the variable
            // does and not a copied number.
            if (auto r = bind(t, *corner,
                              {{"fill", "Surface raised"}, {"stroke", "Border"}, {"cornerRadius", v.name}});
                !r)
                return r;
            if (auto r = bound_text(t, *column, caption, "Label/S", "Text"); !r) return fail(r.error());
        } else {
            auto row = kit_stack_frame(t, *space, v.name, "horizontal", 12, kit_number(0),
                                       Json{{"crossAlign", "center"}});
            if (!row) return fail(row.error());
            // The bar is created at the variable's value and its width is then bound to that
            // variable: "Space/XL" makes a bar 40 wide and 16 high. Its own radius of 3 stays a
            // literal.
            auto bar = kit_rect(t, *row, "Space", KitRect{0, 0, v.value, 16},
                                Json{{"cornerRadius", kit_number(3)}, {"fill", "#1F6F5C"}});
            if (!bar) return fail(bar.error());
            if (auto r = bind(t, *bar, {{"fill", "Primary"}, {"width", v.name}}); !r) return r;
            if (auto r = bound_text(t, *row, caption, "Label/S", "Text"); !r) return fail(r.error());
        }
    }
    return {};
}

// Makes nine separate components on the page, then combines them into one set. Variant ids and
// label ids are collected side by side, because the shared text property can only be added once
// the set exists.
EngineResult<NodeId> button_component_set(TemplateSession& t, NodeId page) {
    std::vector<NodeId> variants, labels;
    for (std::size_t i = 0; i < std::size(kButtons); ++i) {
        const ButtonVariant& b = kButtons[i];
        // Column from the remainder, row from the quotient. Index 7, the Ghost button in its Hover
        // state, gives s = 1 and type = 2, so it is placed at x = 150, y = 136.
        const double s = static_cast<double>(i % 3), type = static_cast<double>(i / 3);
        Json props = Json{{"crossAlign", "center"},
                          {"mainAlign", "center"},
                          {"x", kit_number(150 * s)},
                          {"y", kit_number(68 * type)}};
        Json paint = Json::object();
        // With an empty fill no key is written at all. kit_stack then finds neither "fill" nor
        // "fills" and sets an empty fill list, which keeps the Ghost variants transparent.
        if (!b.fill.empty()) paint["fill"] = "#1F6F5C";
        if (b.stroke) {
            paint["stroke"] = "#D8DFDC";
            paint["strokeWeight"] = kit_number(1);
        }
        // Opacity sits on the whole component, so the label fades with the background and the
        // disabled rows can reuse the colours of the default state.
        if (b.disabled) paint["opacity"] = kit_number(0.4);
        auto variant =
            kit_stack(t, "component", page, fmt::format("Type={}, State={}", b.type, b.state), "horizontal",
                      8, pad(11, 20, 11, 20), merge_props(std::move(props), std::move(paint)));
        if (!variant) return variant;
        // Only paints that were given a literal above are bound: fill and stroke follow the same
        // two conditions, while the radius applies to each variant.
        std::vector<KitBinding> bindings = {{"cornerRadius", "Radius/M"}};
        if (!b.fill.empty()) bindings.push_back({"fill", b.fill});
        if (b.stroke) bindings.push_back({"stroke", "Border"});
        if (auto r = bind(t, *variant, bindings); !r) return fail(r.error());
        auto label = bound_text(t, *variant, "Button", "Label/M", b.label);
        if (!label) return label;
        variants.push_back(*variant);
        labels.push_back(*label);
    }
    // The set takes its properties from the "Type=..., State=..." names. Later calls choose a
    // variant by these same words, such as Type "Ghost", so the name format must stay as it is.
    auto set = kit_combine_variants(t, "Button", variants, Json::object());
    if (!set) return set;
    if (auto r = kit_component_property(t, *set, "Label", "Button", labels); !r) return fail(r.error());
    return set;
}

// Builds the three field states and combines them like the buttons, but with two text properties.
// Variants are 300 wide and placed 340 apart at y = 300, clear of the last button row at 136.
EngineResult<NodeId> input_component_set(TemplateSession& t, NodeId page) {
    std::vector<NodeId> variants, labels, values;
    for (std::size_t i = 0; i < std::size(kInputs); ++i) {
        const InputVariant& in = kInputs[i];
        auto variant =
            kit_stack(t, "component", page, fmt::format("State={}", in.state), "vertical", 6, kit_number(0),
                      Json{{"sizingH", "fixed"},
                           {"width", kit_number(300)},
                           {"x", kit_number(340.0 * static_cast<double>(i))},
                           {"y", kit_number(300)}});
        if (!variant) return variant;
        auto label = bound_text(t, *variant, "Label", "Label/S", "Text");
        if (!label) return label;
        auto field = kit_stack_frame(t, *variant, "Field", "horizontal", 8, pad(11, 14, 11, 14),
                                     Json{{"crossAlign", "center"},
                                          {"fill", "#FFFFFF"},
                                          {"sizingH", "fill"},
                                          {"stroke", "#D8DFDC"},
                                          {"strokeWeight", kit_number(in.weight)}});
        if (!field) return field;
        if (auto r =
                bind(t, *field, {{"fill", "Surface"}, {"stroke", in.stroke}, {"cornerRadius", "Radius/M"}});
            !r)
            return fail(r.error());
        auto value = bound_text(t, *field, "Value", "Body/M", "Text", Json{{"sizingH", "fill"}});
        if (!value) return value;
        // The helper line is not collected, so it does not become a property: its wording belongs
        // to the state and an instance changes it by switching State.
        if (auto r = bound_text(t, *variant, in.helper, "Body/S", in.helper_colour); !r) return r;
        variants.push_back(*variant);
        labels.push_back(*label);
        values.push_back(*value);
    }
    auto set = kit_combine_variants(t, "Input", variants, Json::object());
    if (!set) return set;
    // Each default equals the text already in the layers, so adding the properties does not alter
    // how the variants look.
    if (auto r = kit_component_property(t, *set, "Label", "Label", labels); !r) return fail(r.error());
    if (auto r = kit_component_property(t, *set, "Value", "Value", values); !r) return fail(r.error());
    return set;
}

// A component that holds an instance of the button set, so the set must be built first and its id
// passed in. Title and body become properties; the button's caption stays fixed at "Open".
EngineResult<NodeId> card_component(TemplateSession& t, NodeId page, NodeId button) {
    auto card = design_panel(t, "component", page, "Card", 16, 24, "Surface raised",
                             Json{{"sizingH", "fixed"}, {"width", kit_number(320)}, {"y", kit_number(480)}});
    if (!card) return card;
    auto words = kit_stack_frame(t, *card, "Words", "vertical", 6, kit_number(0), Json{{"sizingH", "fill"}});
    if (!words) return words;
    auto title = bound_text(t, *words, "Card title", "Heading/S", "Text", fill_wrap());
    if (!title) return title;
    constexpr std::string_view kBody = "A short line that says what this card is about.";
    auto body = bound_text(t, *words, kBody, "Body/M", "Text muted", fill_wrap());
    if (!body) return body;
    // Only Label is given. Type and State are left to the set's default, and the name "Label" must
    // match the property added in button_component_set.
    if (auto r = kit_instance(t, button, *card, Json{{"Label", "Open"}}, Json::object()); !r) return r;
    // kit_component_property takes a list of layers, so the single ids are wrapped in arrays of
    // one.
    const NodeId title_ids[] = {*title};
    const NodeId body_ids[] = {*body};
    if (auto r = kit_component_property(t, *card, "Title", "Card title", title_ids); !r)
        return fail(r.error());
    if (auto r = kit_component_property(t, *card, "Body", kBody, body_ids); !r) return fail(r.error());
    return card;
}

// Assembles a small form from instances of the two sets. It is called once per mode with identical
// content, so the two panels differ only in name, position and the mode set on them.
EngineResult<void> sign_in_example(TemplateSession& t, NodeId page, std::string_view mode, double x,
                                   NodeId button, NodeId input) {
    auto panel = design_panel(t, "frame", page, fmt::format("Example \u00b7 {}", mode), 20, 40, "Surface",
                              Json{{"sizingH", "fixed"}, {"width", kit_number(400)}, {"x", kit_number(x)}});
    if (!panel) return fail(panel.error());
    // Set on the panel before its content is added; no layer inside sets a mode itself.
    if (auto r = kit_set_mode(t, *panel, mode); !r) return r;
    auto words = kit_stack_frame(t, *panel, "Words", "vertical", 6, kit_number(0), Json{{"sizingH", "fill"}});
    if (!words) return fail(words.error());
    if (auto r = bound_text(t, *words, "Welcome back", "Heading/M", "Text"); !r) return fail(r.error());
    if (auto r = bound_text(t, *words, "Sign in to plan your next walk.", "Body/M", "Text muted"); !r)
        return fail(r.error());
    // Passed as an override to each instance, replacing its own width with that of the container.
    // It is shared by four calls, hence const and copied into each.
    const Json fill = Json{{"sizingH", "fill"}};
    if (auto r = kit_instance(t, input, *panel, Json{{"Label", "Email"}, {"Value", kSampleEmail}}, fill); !r)
        return fail(r.error());
    // State "Focus" picks that variant of the input set, so the example shows one field at rest
    // and one in focus.
    if (auto r = kit_instance(t, input, *panel,
                              Json{{"Label", "Password"},
                                   {"State", "Focus"},
                                   {"Value", "\u2022\u2022\u2022\u2022\u2022\u2022\u2022\u2022\u2022\u2022"}},
                              fill);
        !r)
        return fail(r.error());
    // The top padding of 8 adds to the panel's gap of 20, setting the buttons 28 below the last
    // field.
    auto actions =
        kit_stack_frame(t, *panel, "Actions", "vertical", 8, pad(8, 0, 0, 0), Json{{"sizingH", "fill"}});
    if (!actions) return fail(actions.error());
    if (auto r = kit_instance(t, button, *actions, Json{{"Label", "Sign in"}}, fill); !r)
        return fail(r.error());
    if (auto r =
            kit_instance(t, button, *actions, Json{{"Label", "Create an account"}, {"Type", "Ghost"}}, fill);
        !r)
        return fail(r.error());
    return {};
}

}  // namespace

// The order is fixed by names and ids: text styles and variables must exist before any layer
// refers to them, and both component sets before the card and the examples that place instances of
// them. The first error ends the build and leaves what was made so far.
EngineResult<void> build_design_system(TemplateSession& t) {
    if (auto r = template_base_styles(t); !r) return r;
    std::vector<KitVariable> theme;
    // Values are pushed light first, matching kModes. Swapping either order would silently give
    // each mode the other's colours. The collection name "Theme" is also written into
    // kit_set_mode.
    for (const ThemeColour& c : kTheme)
        theme.push_back({c.name, "color", {Json(std::string(c.light)), Json(std::string(c.dark))}});
    if (auto r = kit_variables(t, "Theme", kModes, theme); !r) return r;
    std::vector<KitVariable> sizes;
    for (const SizeVariable& v : kSizes)
        sizes.push_back({v.name, "number", {kit_number(v.value)}});
    // Sizes do not change between Light and Dark, so this collection has one mode and one value
    // per variable.
    constexpr std::string_view kDefault[] = {"Default"};
    if (auto r = kit_variables(t, "Sizes", kDefault, sizes); !r) return r;
    // The page already open is reused under a new name, so no blank page is left in front.
    if (auto r = kit_rename_page(t, "Foundations"); !r) return r;
    auto foundations = kit_current_page(t);
    if (!foundations) return fail(foundations.error());
    for (std::size_t mode = 0; mode < std::size(kModes); ++mode)
        if (auto r = colour_section(t, *foundations, mode); !r) return r;
    if (auto r = type_section(t, *foundations); !r) return r;
    if (auto r = sizes_section(t, *foundations); !r) return r;
    auto components = kit_add_page(t, "Components");
    if (!components) return fail(components.error());
    auto button = button_component_set(t, *components);
    if (!button) return fail(button.error());
    auto input = input_component_set(t, *components);
    if (!input) return fail(input.error());
    if (auto r = card_component(t, *components, *button); !r) return fail(r.error());
    // Places the examples at x = 1120 and 1600. The inputs end at 680 + 300 = 980, which leaves
    // 140 before the first panel, and panels 400 wide leave 80 between them.
    for (std::size_t mode = 0; mode < std::size(kModes); ++mode)
        if (auto r = sign_in_example(t, *components, kModes[mode], 1120 + 480.0 * mode, *button, *input); !r)
            return r;
    return {};
}

}  // namespace brendosta::engine
