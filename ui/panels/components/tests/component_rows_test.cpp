/*
 * Checks the component panel's sections, property rows, pickers and menus against small documents,
 * mostly without drawing: a section or list is read from the document, a command is built from it,
 * and its parameters are compared. Where the effect matters, the command runs in an engine session
 * and the section is read again. ComponentDoc builds its document in such a session, while
 * PropsDoc holds a bare document whose nodes the tests change directly. The last two tests draw
 * into a headless interface and look at the painted shapes, one of them also at the steps that
 * clicks give back.
 */
#include "ui/panels/components/component_rows.h"

#include <gtest/gtest.h>

#include "engine/dispatcher.h"
#include "engine/session.h"
#include "json/value.h"
#include "model/tree.h"
#include "ui/panels/components/component_rows_draw.h"
#include "ui/testing/headless_ui.h"

namespace brendosta::ui {
namespace {

using json::Json;
using model::NodeId;

// Reports a failed command with its id and error text, then returns a null value instead of
// stopping, so id_of gives 0 for it and the caller can assert on that.
Json run(engine::Session& s, std::string_view id, Json params) {
    auto r = engine::execute_command(s, id, params);
    EXPECT_TRUE(r.has_value()) << id << ": " << (r ? std::string() : r.error().text());
    return r ? *r : Json();
}

NodeId id_of(const Json& answer) {
    if (answer.is_object() && answer.contains("id")) {
        // An answer may carry its id as text or as a number; both come out as the same NodeId.
        if (answer["id"].is_string()) return *model::parse_node_id(answer["id"].get<std::string>());
        return answer["id"].get<std::uint64_t>();
    }
    return 0;
}

model::Document document_with_page() {
    model::Document d = model::new_document("D");
    model::add_page(d, "Page 1");
    return d;
}

// The reference points into the active tab's current snapshot. Call this again after a command has
// run, as the tab may then hold another snapshot.
const model::Document& doc_of(const engine::Session& s) {
    return *s.tabs[s.active].document;
}

void expect_command(const UiStep& step, const Command& want) {
    const auto* c = std::get_if<Command>(&step);
    // A step of another kind ends this helper here, before c is read, but the calling test goes
    // on.
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->id, want.id);
    EXPECT_TRUE(json::json_value_eq(c->params, want.params))
        << c->params.dump() << " vs " << want.params.dump();
}

// A component "Button" on the page with an instance of it.
struct ComponentDoc {
    // The session must stay declared before page, whose initialiser reads the document out of it.
    engine::Session s = engine::session_with_document(document_with_page());
    NodeId page = doc_of(s).pages.front();
    NodeId main = 0, instance = 0;
    ComponentDoc() {
        // The frame is added to a copy, which then replaces the tab's snapshot. This goes round
        // the command path, so the tab's history is not touched by the set-up.
        model::Document d = doc_of(s);
        const NodeId frame = *model::add_new_node(d, page, model::Frame{}, "Button", 0, 0, 100, 40);
        s.tabs[s.active].document = engine::make_snapshot(std::move(d));
        main = id_of(run(s, "component.create", {{"ids", Json::array({frame})}}));
        // When the answer names no id, id_of gives 0 and the frame's own id is used for the
        // component.
        if (main == 0) main = frame;
        instance = id_of(run(s, "instance.create", {{"component", main}, {"x", 300}, {"y", 0}}));
    }
};

TEST(InstanceSection, DeletedMainRestoresThenGoesToMain) {
    ComponentDoc c;
    ASSERT_NE(c.instance, 0u);
    auto live = instance_section(doc_of(c.s), c.instance);
    ASSERT_TRUE(live);
    EXPECT_EQ(live->shown_name, "Button");
    EXPECT_FALSE(live->main_missing);
    EXPECT_EQ(main_component_button_command(*live).id, "component.goToMain");

    // Made while the main component still exists. It is the witness after the restore, when the
    // first instance has itself become the main and can no longer show an instance section.
    const NodeId other = id_of(run(c.s, "instance.create", {{"component", c.main}, {"x", 500}, {"y", 0}}));
    ASSERT_NE(other, 0u);
    run(c.s, "edit.delete", {{"ids", Json::array({c.main})}});
    auto gone = instance_section(doc_of(c.s), c.instance);
    ASSERT_TRUE(gone);
    EXPECT_TRUE(gone->main_missing);
    EXPECT_EQ(gone->shown_name, "Main component deleted");
    const Command restore = main_component_button_command(*gone);
    EXPECT_EQ(restore.id, "component.restoreMain");
    // The restore is addressed to the instance, not to the deleted main.
    EXPECT_TRUE(json::json_value_eq(restore.params, Json{{"id", c.instance}}));

    // The restore makes that instance the main again: a second instance of it names it once more.
    run(c.s, restore.id, restore.params);
    auto back = instance_section(doc_of(c.s), other);
    ASSERT_TRUE(back);
    EXPECT_FALSE(back->main_missing);
    EXPECT_EQ(back->shown_name, "Button");
    EXPECT_EQ(main_component_button_command(*back).id, "component.goToMain");
}

TEST(InstanceSection, WidthsExposureAndNesting) {
    // The field takes the row's width less 32, but at least 80: 240 gives 208, while 40 would give
    // 8 and is raised to 80. The pop-up follows the field's width, but is at least 200 wide.
    EXPECT_EQ(main_component_field_width(40), 80);
    EXPECT_EQ(main_component_field_width(240), 208);
    EXPECT_EQ(swap_popup_width(80), 200);
    EXPECT_EQ(swap_popup_width(260), 260);

    // An instance inside another main component offers the exposure; toggled twice it is back, in two
    // undo steps.
    ComponentDoc c;
    model::Document d = doc_of(c.s);
    const NodeId outer = *model::add_new_node(d, c.page, model::Frame{}, "Card", 0, 200, 300, 200);
    c.s.tabs[c.s.active].document = engine::make_snapshot(std::move(d));
    const NodeId card = id_of(run(c.s, "component.create", {{"ids", Json::array({outer})}}));
    // The instance goes inside the "Card" component, under the id the create command answered
    // with, or the frame's id when it gave none.
    const NodeId inner =
        id_of(run(c.s, "instance.create", {{"component", c.main}, {"parent", card ? card : outer}}));
    ASSERT_NE(inner, 0u);
    auto section = instance_section(doc_of(c.s), inner);
    ASSERT_TRUE(section);
    EXPECT_TRUE(section->show_exposure);
    EXPECT_FALSE(section->nested);
    EXPECT_EQ(section->title, "Instance");
    // The starting state is read rather than assumed, so the loop below holds whichever way a new
    // instance begins.
    const bool before = section->exposed;
    const std::size_t undo_before = c.s.tabs[c.s.active].history.undo.size();
    for (int i = 0; i < 2; ++i) {
        // The section is read afresh in each round, because the command is the opposite of the
        // state it was built from: first !before, then before.
        const Command toggle = expose_instance_command(*instance_section(doc_of(c.s), inner));
        EXPECT_TRUE(json::json_value_eq(toggle.params["exposed"], Json(i == 0 ? !before : before)));
        run(c.s, toggle.id, toggle.params);
    }
    EXPECT_EQ(instance_section(doc_of(c.s), inner)->exposed, before);
    EXPECT_EQ(c.s.tabs[c.s.active].history.undo.size(), undo_before + 2);

    // A top-level instance has no exposure row.
    EXPECT_FALSE(instance_section(doc_of(c.s), c.instance)->show_exposure);
    // Not an instance: no section.
    EXPECT_FALSE(instance_section(doc_of(c.s), c.page));
}

// The model is built directly, without a session. The variant's own name, "Size=Small", supplies
// the property "Size" and its current value "Small", while the heading shows the set's name,
// "Button".
TEST(InstanceSection, VariantInstanceShowsItsSetsName) {
    model::Document d = document_with_page();
    const NodeId page = d.pages.front();
    const NodeId set = *model::add_new_node(d, page, model::ComponentSet{}, "Button", 0, 0, 300, 100);
    const NodeId variant = *model::add_new_node(d, set, model::Component{}, "Size=Small", 0, 0, 100, 40);
    model::Instance inst;
    inst.component = variant;
    const NodeId instance = *model::add_new_node(d, page, inst, "Button", 0, 200, 100, 40);
    auto s = instance_section(d, instance);
    ASSERT_TRUE(s);
    EXPECT_EQ(s->shown_name, "Button");
    EXPECT_EQ(s->set, set);
    ASSERT_EQ(s->properties.variants.size(), 1u);
    EXPECT_EQ(s->properties.variants[0].name, "Size");
    EXPECT_EQ(s->properties.variants[0].current, "Small");
}

// A main component with the four kinds of property and an instance of it.
struct PropsDoc {
    model::Document d = document_with_page();
    NodeId page = d.pages.front();
    NodeId icon = 0, main = 0, instance = 0;
    PropsDoc() {
        icon = *model::add_new_node(d, page, model::Component{}, "Star", 0, 0, 16, 16);
        model::Component c;
        // The names mix capitals and a lower-case first letter so that the row order can be
        // checked: "Has icon", "Label", "icon". The instance made below stores no values, so its
        // rows begin with these defaults.
        c.props["Label"] = model::PropText{"Buy"};
        c.props["icon"] = model::PropInstanceSwap{icon, {}};
        c.props["Has icon"] = model::PropBoolean{true};
        main = *model::add_new_node(d, page, c, "Button", 0, 100, 100, 40);
        model::Instance inst;
        inst.component = main;
        instance = *model::add_new_node(d, page, inst, "Button", 200, 100, 100, 40);
    }
    // Looks the node up anew at each call, so a test holds no reference across other changes to
    // the document.
    model::Instance& inst() { return std::get<model::Instance>(model::node_mut(d, instance)->kind); }
};

TEST(InstanceProperties, ValuesDefaultsAndCommands) {
    PropsDoc p;
    InstanceProperties props = instance_properties(p.d, p.instance);
    ASSERT_EQ(props.rows.size(), 3u);
    EXPECT_EQ(props.rows[0].name, "Has icon");  // byte order: capitals first
    EXPECT_EQ(props.rows[1].name, "Label");
    EXPECT_EQ(props.rows[2].name, "icon");
    EXPECT_TRUE(props.rows[0].checked);  // the default, as nothing is stored
    EXPECT_EQ(props.rows[1].text, "Buy");
    EXPECT_EQ(props.rows[2].swap_label, "Star");

    // The default is ticked, so the toggle sends false. Only the toggled property is in the
    // parameters.
    const Command toggle = set_instance_property(p.instance, "Has icon", Json(!props.rows[0].checked));
    EXPECT_TRUE(json::json_value_eq(
        toggle.params, Json{{"ids", Json::array({p.instance})}, {"properties", Json{{"Has icon", false}}}}));
    // Committing the text already shown gives no command, so leaving the field untouched changes
    // nothing.
    EXPECT_FALSE(commit_instance_text(props.rows[1], p.instance, "Buy"));
    ASSERT_TRUE(commit_instance_text(props.rows[1], p.instance, "Sell"));

    // Stored values: a text id with a prefix still names the component; a deleted one shows "None".
    p.inst().props["icon"] = model::PropValue(Json("lib:" + std::to_string(p.icon)));
    p.inst().props["Has icon"] = model::PropValue(Json("yes"));  // not a boolean: unticked
    props = instance_properties(p.d, p.instance);
    // The number after the prefix is what names the component: "lib:" followed by the icon's id
    // resolves to the icon.
    EXPECT_EQ(props.rows[2].component, p.icon);
    EXPECT_FALSE(props.rows[0].checked);
    ASSERT_TRUE(model::delete_node(p.d, p.icon));
    props = instance_properties(p.d, p.instance);
    // The stored text still holds the icon's id, but no such node is left to take a label from.
    EXPECT_EQ(props.rows[2].swap_label, "None");

    // A bound property shows the variable.
    (*model::node_mut(p.d, p.instance)->bound)["componentProperties/Label"] = "VariableID:1:2";
    // The variable is found under the key "componentProperties/" followed by the property's name,
    // here the second row's "Label".
    EXPECT_EQ(instance_properties(p.d, p.instance).rows[1].bound_variable, "VariableID:1:2");
}

TEST(PropertyDefinitions, RowsVariantValuesAndCommands) {
    PropsDoc p;
    auto defs = property_definitions(p.d, p.main);
    ASSERT_TRUE(defs);
    std::vector<std::string> names;
    for (const DefinitionRow& r : defs->rows)
        names.push_back(r.name);
    EXPECT_EQ(names, (std::vector<std::string>{"Has icon", "Label", "icon"}));
    EXPECT_EQ(defs->rows[2].swap_label, "Star");
    ASSERT_TRUE(model::delete_node(p.d, p.icon));
    // A definition whose default component is gone reads "Missing", where an instance's row in the
    // same state reads "None".
    EXPECT_EQ(property_definitions(p.d, p.main)->rows[2].swap_label, "Missing");
    // An instance has values but no definitions of its own.
    EXPECT_FALSE(property_definitions(p.d, p.instance));

    // The new number is one past the highest, not the first gap: 1 and 3 give 4, not 2.
    EXPECT_EQ(next_variant_value({"Value 1", "Value 3"}), "Value 4");
    EXPECT_EQ(next_variant_value({}), "Value 1");
    // Values are laid out three to a row, and the last row takes the rest: four values make rows
    // of three and one.
    EXPECT_EQ(variant_value_rows({"a", "b", "c", "d"}),
              (std::vector<std::vector<std::string>>{{"a", "b", "c"}, {"d"}}));
    // A property rename gives a command even when the name is unchanged, unlike the rename of a
    // variant value below, which then gives none.
    const Command rename = rename_property_command(7, "Label", "Label");
    EXPECT_TRUE(
        json::json_value_eq(rename.params, Json{{"id", 7u}, {"name", "Label"}, {"newName", "Label"}}));
    EXPECT_FALSE(rename_variant_value_command(7, "Size", "Small", "Small"));
    // The value's name follows the same rule as next_variant_value, so "Value 1" and "Value 3"
    // again lead to "Value 4".
    const Command add = add_variant_value_command(7, {"Size", {"Value 1", "Value 3"}});
    EXPECT_TRUE(
        json::json_value_eq(add.params, Json{{"id", 7u}, {"property", "Size"}, {"value", "Value 4"}}));
    EXPECT_EQ(preferred_components_label(0), "No preferred components");
    EXPECT_EQ(preferred_components_label(1), "1 preferred component");
    EXPECT_EQ(preferred_components_label(3), "3 preferred components");
}

TEST(PropertyDefinitions, RowsCarryTheDefaultsTheirEditorsSet) {
    PropsDoc p;
    // The rows are copied because the optional they come from is a temporary; a reference into it
    // would dangle after this line.
    const std::vector<DefinitionRow> rows = property_definitions(p.d, p.main)->rows;
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_TRUE(rows[0].checked);
    EXPECT_EQ(rows[1].text, "Buy");
    EXPECT_EQ(rows[2].swap_default, p.icon);
    // The builder negates the row's state, so a ticked default sends false. The id 7 is in no
    // document here: these commands are made from the row and the id alone.
    EXPECT_TRUE(json::json_value_eq(flip_default_command(7, rows[0]).params,
                                    Json{{"id", 7u}, {"name", "Has icon"}, {"default", false}}));
    EXPECT_FALSE(text_default_command(7, rows[1], "Buy"));  // an unchanged commit leaves no step
    EXPECT_TRUE(json::json_value_eq(text_default_command(7, rows[1], "Order")->params,
                                    Json{{"id", 7u}, {"name", "Label"}, {"default", "Order"}}));
    // A swap default is sent as the component's numeric id, not as its label.
    EXPECT_TRUE(json::json_value_eq(swap_default_command(7, "icon", 9).params,
                                    Json{{"id", 7u}, {"name", "icon"}, {"default", 9u}}));
}

TEST(BindingRows, FieldsByKindAndNoneInsideInstances) {
    PropsDoc p;
    // Pairs a layer kind with the fields it can bind, in the order of the rows. Visibility comes
    // first for these four kinds, which the candidate check in the loop relies on.
    const struct {
        model::NodeKind kind;
        std::vector<std::string> fields;
    } cases[] = {
        {model::Rectangle{}, {"visible"}},
        {model::Text{}, {"visible", "characters"}},
        {model::Frame{}, {"visible", "slot"}},
        {model::Instance{p.icon, {}}, {"visible", "mainComponent"}},
    };
    for (const auto& c : cases) {
        // The layer is put inside the main component, as a layer outside one has no binding
        // section; the end of the test checks that.
        const NodeId layer = *model::add_new_node(p.d, p.main, c.kind, "L", 0, 0, 10, 10);
        auto section = binding_section(p.d, layer);
        ASSERT_TRUE(section);
        std::vector<std::string> fields;
        for (const BindingRow& r : section->rows)
            fields.push_back(r.field);
        EXPECT_EQ(fields, c.fields) << model::node_kind_name(c.kind);
        // Visibility takes a boolean property, and "Has icon" is the component's only one, so
        // "Label" and "icon" must not be offered.
        EXPECT_EQ(section->rows[0].candidates, std::vector<std::string>{"Has icon"});
    }
    const NodeId bound = *model::add_new_node(p.d, p.main, model::Rectangle{}, "B", 0, 0, 10, 10);
    (*model::node_mut(p.d, bound)->prop_refs)["visible"] = "Has icon";
    // The layer's prop_refs entry for the field "visible" is what the row reports as bound.
    EXPECT_EQ(binding_section(p.d, bound)->rows[0].bound, "Has icon");

    // This layer lies inside an instance, and there bindings are not offered, although the
    // instance's main component has properties.
    const NodeId in_instance = *model::add_new_node(p.d, p.instance, model::Rectangle{}, "R", 0, 0, 1, 1);
    EXPECT_FALSE(binding_section(p.d, in_instance));
    EXPECT_FALSE(binding_section(p.d, p.main));  // a component itself
    const NodeId loose = *model::add_new_node(p.d, p.page, model::Rectangle{}, "R", 0, 0, 1, 1);
    EXPECT_FALSE(binding_section(p.d, loose));
}

TEST(ComponentPickers, HeadingsMarksPreferredAndSlots) {
    model::Document d = document_with_page();
    const NodeId a = d.pages.front();
    d.nodes.mutate(a)->name = "A";
    const NodeId b = model::add_page(d, "B");
    const NodeId a1 = *model::add_new_node(d, a, model::Component{}, "A1", 0, 0, 1, 1);
    const NodeId b1 = *model::add_new_node(d, b, model::Component{}, "B1", 0, 0, 1, 1);
    const NodeId a2 = *model::add_new_node(d, a, model::Component{}, "A2", 0, 0, 1, 1);
    // The choices alternate between the pages A, B and A. The expected headings show that the list
    // keeps the given order and starts a new heading at each change of page, so "A" appears twice.
    const std::vector<ComponentChoice> alternating = {{a1, "A1"}, {b1, "B1"}, {a2, "A2"}};
    const auto list = swap_list(alternating, d, std::nullopt, b1);
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[0].heading, "A");
    EXPECT_EQ(list[1].heading, "B");
    EXPECT_EQ(list[2].heading, "A");
    EXPECT_EQ(list[1].label, "\u2713 B1");
    // The current component, marked with a tick, gives no command when chosen again. The 99 stands
    // for the instance to swap and need not exist, as the command is built without the document.
    EXPECT_FALSE(swap_choice(list[1], 99));
    const auto swap = swap_choice(list[0], 99);
    ASSERT_TRUE(swap);
    EXPECT_TRUE(json::json_value_eq(swap->params, Json{{"ids", Json::array({99u})}, {"component", a1}}));

    // Toggling a preferred component twice gives the list back.
    std::vector<NodeId> preferred = {a2};
    for (int i = 0; i < 2; ++i) {
        // The list in each command is fed back as the next input, as if it had been stored: the
        // first round adds b1 to a2, the second takes it out again.
        const Command c = toggle_preferred(a1, "icon", preferred, b1);
        preferred.clear();
        for (const Json& id : c.params["preferred"])
            preferred.push_back(id.get<std::uint64_t>());
    }
    EXPECT_EQ(preferred, std::vector<NodeId>{a2});
    // With a1 passed as the owner, two of the three choices are left.
    EXPECT_EQ(preferred_list(alternating, a1, std::nullopt, preferred).size(), 2u);

    // A slot inside a1 does not offer a1.
    const NodeId slot = *model::add_new_node(d, a1, model::Frame{}, "Slot", 0, 0, 1, 1);
    // The slot lies in a1, so inserting an instance of a1 would put the component inside itself.
    // That leaves b1 and a2, in their given order.
    const auto inserts = slot_insert_list(alternating, d, slot);
    ASSERT_EQ(inserts.size(), 2u);
    EXPECT_EQ(inserts[0].id, b1);

    // The reset entry follows the last argument; the two calls differ in nothing else.
    const SlotMenu empty = slot_menu(d, slot, {}, alternating, false);
    EXPECT_TRUE(empty.preferred.empty());
    EXPECT_FALSE(empty.reset);
    EXPECT_TRUE(slot_menu(d, slot, {}, alternating, true).reset);
}

TEST(ComponentPropertyMenus, AddPropertyEntries) {
    // The list of components holds just the owner, 5, which cannot be its own swap default. The
    // entry stays in the menu with a label that says why, but carries no command.
    const NodeId only[] = {5};
    const auto lone = add_property_menu(5, "Property 1", only, std::nullopt);
    ASSERT_EQ(lone.size(), 4u);
    EXPECT_EQ(lone[3].label, "Instance swap (no other component)");
    EXPECT_FALSE(lone[3].command);
    ASSERT_TRUE(lone[1].command);
    EXPECT_TRUE(json::json_value_eq(
        lone[1].command->params,
        Json{{"id", 5u}, {"name", "Property 1"}, {"type", "boolean"}, {"default", true}}));
    const NodeId two[] = {5, 8, 9};
    // The default is the first component that is neither the owner, 5, nor the id in the last
    // argument, 8, which leaves 9.
    const auto more = add_property_menu(5, "P", two, NodeId{8});
    ASSERT_TRUE(more[3].command);
    EXPECT_TRUE(json::json_value_eq(more[3].command->params["default"], Json(9u)));
}

TEST(InstanceSectionDrawn, ButtonAndExposureClicksAreCommands) {
    ComponentDoc c;
    model::Document d = doc_of(c.s);
    auto section = instance_section(d, c.instance);
    ASSERT_TRUE(section);
    // A top-level instance has no exposure row, so the flag is set by hand to have the row drawn
    // too.
    section->show_exposure = true;
    testing::HeadlessUi ui(240, 400);
    ComponentRowsOutcome out;
    // The first frame is there to paint the row, so that the click positions can be taken from its
    // shapes.
    ui.frame([&](ui_support::Ui& u) { out = draw_instance_section(u, *section); });
    // The 24-point button sits at the right end of the main component row, 16 points in.
    std::optional<ui_support::Rect> field;
    // The first filled rectangle 24 points high and at least 80 wide is taken as the component
    // field.
    for (const ui_support::PaintShape* shape : ui.painter.of_kind(ui_support::PaintShape::Kind::fill_rect))
        if (shape->rect.width() >= 80 && shape->rect.height() == 24 && !field) field = shape->rect;
    ASSERT_TRUE(field);
    EXPECT_GE(field->width(), 80);
    const float row_y = (field->y0 + field->y1) / 2;
    // Aims at the button's centre: 8 points of gap after the field, then 12, half of the button's
    // 24.
    ui.click(field->x1 + 8 + 12, row_y);
    // Steps are gathered over three frames, so the test does not depend on which one answers the
    // click. A count of one also shows that the click is not acted on twice.
    for (int i = 0; i < 3; ++i)
        ui.frame([&](ui_support::Ui& u) {
            auto o = draw_instance_section(u, *section);
            for (auto& s : o.steps)
                out.steps.push_back(s);
        });
    ASSERT_EQ(out.steps.size(), 1u);
    expect_command(out.steps[0], Command{"component.goToMain", Json{{"id", c.instance}}});

    // Clicking the field asks for the swap list at least 200 wide.
    ui.click(field->x0 + 10, row_y);
    std::optional<ComponentPopupAsk> popup;
    for (int i = 0; i < 3; ++i)
        ui.frame([&](ui_support::Ui& u) {
            auto o = draw_instance_section(u, *section);
            // Kept from whichever frame asks; a later frame without a request must not clear it.
            if (o.popup) popup = o.popup;
        });
    ASSERT_TRUE(popup);
    EXPECT_EQ(popup->kind, ComponentPopupAsk::Kind::swap_list);
    EXPECT_GE(popup->width, 200);
}

TEST(BindingRowsDrawn, ABoundFieldIconIsInTheComponentColour) {
    const ui_support::Colour component{0x97, 0x47, 0xFF, 255};
    const auto accent_shapes = [&](const BindingSection& section) {
        // A new interface for each count, so shapes painted for an earlier section are not counted
        // again.
        testing::HeadlessUi ui(320, 300);
        ui.frame([&](ui_support::Ui& u) { draw_binding_section(u, section); });
        std::size_t n = 0;
        for (const ui_support::PaintShape& shape : ui.painter.shapes())
            if (shape.colour == component) ++n;
        return n;
    };
    BindingSection section;
    section.layer = 9;
    section.rows.push_back({"visible", "Visibility", "boolean", std::nullopt, {"Shown"}});
    EXPECT_EQ(accent_shapes(section), 0u);
    // Nothing but the binding changes between the two counts, so the coloured shapes must come
    // from it.
    section.rows[0].bound = "Shown";
    EXPECT_GT(accent_shapes(section), 0u);

    // The nested-instance title's diamond: a closed outline in the same colour.
    testing::HeadlessUi ui(320, 100);
    ui.frame([&](ui_support::Ui& u) { nested_instance_title(u, "Icon"); });
    bool diamond = false;
    for (const ui_support::PaintShape* p : ui.painter.of_kind(ui_support::PaintShape::Kind::polyline))
        diamond = diamond || (p->closed && p->colour == component && p->points.size() == 4);
    EXPECT_TRUE(diamond);
}

}  // namespace
}  // namespace brendosta::ui
