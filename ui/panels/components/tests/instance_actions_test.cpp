// The instance header's menus and buttons, the instance-swap entries and the overrides list: the commands
// they build and, replayed on the engine, what they do.
#include "ui/panels/components/instance_actions.h"

#include <set>

#include <gtest/gtest.h>

#include <fmt/format.h>

#include "engine/dispatcher.h"
#include "engine/session.h"
#include "json/text_reader.h"
#include "model/tree.h"
#include "ui/panels/components/instance_actions_draw.h"
#include "ui/panels/components/property_editor.h"
#include "ui/panels/components/property_editor_draw.h"
#include "ui/panels/components/property_menus.h"
#include "ui/state/app_state.h"
#include "ui/testing/headless_ui.h"
#include "ui/testing/panel_expectations.h"

namespace brendosta::ui {
namespace {

using json::Json;
using testing::JsonEq;
using ui_support::PaintShape;

// The parse result is dereferenced unchecked, so callers must pass well-formed JSON; in this file
// that means raw literals and fmt::format patterns, where braces are doubled to come out single.
Json parse(std::string_view text) {
    return *json::json_value_from_text(text);
}

// The result holds views instead of copies, so it is compared inside the same expression that
// makes the entries, while that temporary vector is still alive.
std::vector<std::string_view> labels(const std::vector<InstanceMenuEntry>& entries) {
    std::vector<std::string_view> out;
    for (const auto& e : entries)
        out.push_back(e.label);
    return out;
}

TEST(InstanceMenus, TheMoreMenuFollowsTheMainAndTheNesting) {
    // With both flags false the menu offers the main component's entries. The first flag set to
    // true swaps those for the restore entry, and the last flag set to true as well takes away
    // restore and detach, leaving the reset alone.
    EXPECT_EQ(labels(instance_more_menu_entries(false, 7, false)),
              (std::vector<std::string_view>{"Go to main component", "Push changes to main component",
                                             "Reset all changes", "Detach instance"}));
    EXPECT_EQ(labels(instance_more_menu_entries(true, 7, true)),
              (std::vector<std::string_view>{"Reset all changes"}));
    EXPECT_EQ(
        labels(instance_more_menu_entries(true, 7, false)),
        (std::vector<std::string_view>{"Restore main component", "Reset all changes", "Detach instance"}));
    const auto top = instance_more_menu_entries(false, 7, false);
    // Entries are picked by position, so their order is part of what is checked. The parameter
    // shapes differ: going to the main takes a single "id", while resetting takes an "ids" list
    // even for one instance.
    EXPECT_THAT(top[0].command.params, JsonEq(parse(R"({"id":7})")));
    EXPECT_THAT(top[2].command.params, JsonEq(parse(R"({"ids":[7]})")));
    EXPECT_EQ(top[3].command.id, "component.detach");
    EXPECT_FALSE(top[3].shortcut.empty());

    // The flag removes one of the three buttons and leaves more before reset, so the header's
    // order is checked here as well as its count.
    EXPECT_EQ(instance_header_buttons(true),
              (std::vector<InstanceHeaderButton>{InstanceHeaderButton::more, InstanceHeaderButton::reset}));
    EXPECT_EQ(instance_header_buttons(false).size(), 3u);
    EXPECT_THAT(detach_instance_command(7).params, JsonEq(parse(R"({"ids":[7]})")));

    // A variant value travels as text under the property's name, unlike the swap entries below,
    // whose value is a component id sent as a number.
    const Command size = variant_value_command(7, "Size", "Large");
    EXPECT_EQ(size.id, "instance.setProperties");
    EXPECT_THAT(size.params, JsonEq(parse(R"({"ids":[7],"properties":{"Size":"Large"}})")));
}

TEST(InstanceMenus, SwapEntriesMarkTheCurrentComponentAndSendItsIdAsANumber) {
    // The first argument is the component now in use and the fourth is the candidate. Both are 12
    // here, so the label gets the check mark and the entry carries no command: choosing the
    // current component again has nothing to send.
    const SwapPropertyEntry current = instance_property_entry(NodeId{12}, 7, "Icon", 12, "Star");
    EXPECT_EQ(current.label, "\u2713 Star");
    EXPECT_FALSE(current.command);
    const SwapPropertyEntry other = instance_property_entry(NodeId{12}, 7, "Icon", 13, "Heart");
    EXPECT_EQ(other.label, "Heart");
    ASSERT_TRUE(other.command);
    EXPECT_THAT(other.command->params, JsonEq(parse(R"({"ids":[7],"properties":{"Icon":13}})")));
    // With no current component nothing can match, so even candidate 12 stays unmarked and keeps
    // its command.
    const SwapPropertyEntry unset = instance_property_entry(std::nullopt, 7, "Icon", 12, "Star");
    EXPECT_EQ(unset.label, "Star");
    EXPECT_TRUE(unset.command);
}

TEST(Overrides, GroupsInKeyOrderWithTheirLabels) {
    model::Node n = model::new_node(5, model::Text{}, "T", 10, 10);
    // The keys go in unsorted and must come out alphabetically. "zzz" stands for a key without a
    // label of its own: it is still listed, shown under its raw name and can still be reset.
    n.overrides = std::set<std::string>{"size", "fills", "zzz", "characters"};
    EXPECT_EQ(override_groups_of(n), (std::vector<std::string>{"characters", "fills", "size", "zzz"}));
    EXPECT_EQ(override_group_label("fills"), "Fill");
    EXPECT_EQ(override_group_label("characters"), "Text content");
    EXPECT_EQ(override_group_label("zzz"), "zzz");
    // The command carries the raw group key, not the label shown to the user: "fills", not "Fill".
    // Leaving "group" out is what turns the reset into one for the whole layer.
    EXPECT_THAT(reset_override_command(5, "fills").params, JsonEq(parse(R"({"id":5,"group":"fills"})")));
    EXPECT_THAT(reset_override_command(5, "zzz").params, JsonEq(parse(R"({"id":5,"group":"zzz"})")));
    EXPECT_THAT(reset_layer_overrides_command(5).params, JsonEq(parse(R"({"id":5})")));
}

TEST(PropertyMenus, FreshNamesCountFromTwo) {
    const std::vector<std::string> one = {"Label"}, two = {"Label", "Label 2"};
    // A free name is returned untouched. A taken one gets the first free number from 2 up: with
    // Label used it becomes Label 2, and with Label 2 used as well it becomes Label 3.
    EXPECT_EQ(fresh_property_name("Title", one), "Title");
    EXPECT_EQ(fresh_property_name("Label", one), "Label 2");
    EXPECT_EQ(fresh_property_name("Label", two), "Label 3");
}

TEST(PropertyMenus, BindEntriesForFieldsAndSlots) {
    auto labels_of = [](const std::vector<BindMenuEntry>& entries) {
        std::vector<std::string> out;
        for (const auto& e : entries)
            out.push_back(e.label);
        return out;
    };
    // The first name list holds the properties offered for binding, so Shown, which is just in the
    // second list, gets no entry. The proposed name Label is already taken, so the create entry
    // sends Label 2.
    BindMenuInput text{9, "characters", "text", {"Label"}, {"Label", "Shown"}, "Label", false};
    auto entries = bind_property_entries(text);
    EXPECT_EQ(labels_of(entries), (std::vector<std::string>{"Label", "Create property\u2026"}));
    EXPECT_THAT(entries[0].command.params,
                JsonEq(parse(R"({"layer":9,"property":"Label","field":"characters"})")));
    EXPECT_EQ(entries[1].command.id, "component.addProperty");
    EXPECT_THAT(entries[1].command.params, JsonEq(parse(R"({"id":9,"name":"Label 2","type":"text"})")));

    // Being bound appends a third entry and keeps the other two. Detaching uses the same
    // parameters as binding, with a null property in place of a name.
    text.bound = true;
    entries = bind_property_entries(text);
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[2].label, "Detach property");
    EXPECT_THAT(entries[2].command.params,
                JsonEq(parse(R"({"layer":9,"property":null,"field":"characters"})")));

    // A slot has no create entry: after the offered properties comes one that makes the slot. Once
    // bound, that same position holds the command that removes the slot, so the entry switches
    // instead of a further one being added.
    BindMenuInput slot{4, "slot", "slot", {"Content"}, {"Content"}, "Frame", false};
    EXPECT_EQ(labels_of(bind_property_entries(slot)), (std::vector<std::string>{"Content", "Make slot"}));
    EXPECT_THAT(bind_property_entries(slot)[1].command.params, JsonEq(parse(R"({"id":4})")));
    slot.bound = true;
    EXPECT_EQ(bind_property_entries(slot)[1].command.id, "component.removeSlot");

    EXPECT_THAT(variant_default_command(3, "Size", "Large").params,
                JsonEq(parse(R"({"id":3,"name":"Size","default":"Large"})")));
}

TEST(PropertyMenus, ADescriptionKeepsItsFirstTenThousandScalars) {
    std::string text;
    // 12000 characters of two bytes make 24000 bytes. The limit counts characters, so 10000 of
    // them remain, which is 20000 bytes. A limit counted in bytes would give a different size
    // here, which plain ASCII text could not show.
    for (int i = 0; i < 12000; ++i)
        text += "\u00E9";  // two bytes each
    const Command c = description_command(6, text);
    EXPECT_EQ(c.id, "node.set");
    EXPECT_THAT(c.params["ids"], JsonEq(parse("[6]")));
    const std::string kept = c.params["props"]["description"].get<std::string>();
    EXPECT_EQ(kept.size(), 20000u);
    EXPECT_EQ(description_command(6, "short").params["props"]["description"], "short");
}

TEST(Slots, TheContentLabelCountsReplacedLayers) {
    model::Node slot = model::new_node(5, model::Frame{}, "Slot", 10, 10);
    // No children gives "Empty". With children, the "slot" key among the overrides decides:
    // without it the three layers count as the default content, with it they are counted and shown
    // as "3 layers".
    EXPECT_EQ(slot_content_label(slot), "Empty");
    slot.children = model::ChildList(std::vector<NodeId>{6, 7, 8});
    EXPECT_EQ(slot_content_label(slot), "Default content");
    slot.overrides = std::set<std::string>{"slot"};
    EXPECT_EQ(slot_content_label(slot), "3 layers");
}

// Runs a set-up command and reports a failure under the command's id. It uses EXPECT because
// gtest's ASSERT macros need a function returning void. After a failure it returns a null Json,
// which id_of turns into 0.
Json run(engine::Session& s, std::string_view id, Json params) {
    auto r = engine::execute_command(s, id, params);
    EXPECT_TRUE(r.has_value()) << id << ": " << (r ? std::string() : r.error().text());
    return r ? *r : Json();
}

// Accepts an id given as text or as a number. An answer without an id gives 0, which the callers
// read as "no id named" and replace with a fallback or check for.
NodeId id_of(const Json& answer) {
    if (answer.is_object() && answer.contains("id")) {
        if (answer["id"].is_string()) return *model::parse_node_id(answer["id"].get<std::string>());
        return answer["id"].get<std::uint64_t>();
    }
    return 0;
}

// A component with a text layer, an instance of it whose text fill is overridden, drawn by the
// component section.
struct InstanceRig {
    // The app starts on an empty session because its members must exist before the constructor
    // body runs. The body builds the document and then replaces the whole app, so anything that
    // reads app.session has to come after that assignment.
    AppState app = app_state_new(engine::Session{}, PlatformServices{});
    testing::HeadlessUi h{300, 700};
    NodeId main = 0, instance = 0, text = 0;
    std::size_t journal_start = 0;
    InstanceRig() {
        model::Document d = model::new_document("D");
        const NodeId page = model::add_page(d, "Page 1");
        const NodeId frame = *model::add_new_node(d, page, model::Frame{}, "Button", 0, 0, 100, 40);
        (void)*model::add_new_node(d, frame, model::Text{}, "Label", 0, 0, 50, 20);
        app = app_state_new(engine::session_with_document(std::move(d)), PlatformServices{});
        main = id_of(run(app.session, "component.create", {{"ids", Json::array({frame})}}));
        // When the answer names no id, the frame's own id serves as the main component's id.
        if (main == 0) main = frame;
        instance = id_of(run(app.session, "instance.create", {{"component", main}, {"x", 300}, {"y", 0}}));
        const model::Node* inst = doc().nodes.find(instance);
        // The instance's first child is its counterpart of the main's Label layer. If the instance
        // or its children are absent this stays 0, so a test that depends on the layer checks for
        // 0 first.
        text = inst && !inst->children.empty() ? inst->children.front() : 0;
        // Changing the fills of a layer inside an instance is what records the "fills" override;
        // the overrides test confirms that key before it draws anything.
        run(app.session, "node.set",
            {{"ids", Json::array({json::json_uint(text)})},
             {"props", {{"fills", Json::array({"#FF0000"})}}}});
        // Taken after all the set-up commands, so commands() returns just what the drawn interface
        // sent afterwards.
        journal_start = app.session.journal.size();
    }
    // Looked up on each call instead of being kept, so that checks made after a command read the
    // document the tab holds by then.
    const model::Document& doc() const { return *(*engine::current_tab(app.session))->document; }
    std::vector<std::pair<std::string, Json>> commands() const {
        std::vector<std::pair<std::string, Json>> out;
        for (std::size_t i = journal_start; i < app.session.journal.size(); ++i)
            out.emplace_back(app.session.journal[i].command, *app.session.journal[i].params);
        return out;
    }
    // Hands the layer straight to the section without touching the tab's selection. Tests draw
    // several frames after a click so that the press, the release and whatever they open or send
    // can take effect.
    void frames(NodeId selected, int n = 1) {
        const std::vector<NodeId> ids = {selected};
        for (int i = 0; i < n; ++i)
            h.frame([&](ui_support::Ui& ui) { component_section(app, ui, doc(), ids); });
    }
    // Returns pointers to drawn shapes, not copies, so take the rects you need before drawing
    // further frames. An empty result means the text is not on screen as one whole string.
    std::vector<const PaintShape*> texts(std::string_view t) const {
        std::vector<const PaintShape*> out;
        for (const auto* s : h.painter.of_kind(PaintShape::Kind::galley))
            if (s->text == t) out.push_back(s);
        return out;
    }
};

TEST(OverridesList, RowsResetOneGroupOrTheWholeLayer) {
    InstanceRig rig;
    ASSERT_NE(rig.text, 0u);
    ASSERT_TRUE(rig.doc().nodes.find(rig.text)->overrides->contains("fills"));
    rig.frames(rig.text, 2);
    ASSERT_FALSE(rig.texts("Overrides").empty());
    const auto fill = rig.texts("Fill");
    ASSERT_EQ(fill.size(), 1u);
    // The row's reset button sits at its right end, 16 in.
    const float cy = (fill[0]->rect.y0 + fill[0]->rect.y1) / 2;
    // x is 300 - 16 - 10 = 274: the panel's width less the inset, then 10 points further left to
    // land inside the button and not on its edge. The y is the middle of the Fill label, which
    // shares the row.
    rig.h.click(300 - 16 - 10, cy);
    rig.frames(rig.text, 3);
    const auto cmds = rig.commands();
    // Exactly one command: a second one would mean that the click also reached another control or
    // that the reset was sent again on a later frame.
    ASSERT_EQ(cmds.size(), 1u);
    EXPECT_EQ(cmds[0].first, "component.resetOverride");
    EXPECT_THAT(cmds[0].second, JsonEq(parse(fmt::format(R"({{"id":{},"group":"fills"}})", rig.text))));
    EXPECT_FALSE(rig.doc().nodes.find(rig.text)->overrides->contains("fills"));
    // Once the override is gone from the document its row must go too, so the list is drawn from
    // the current overrides.
    rig.frames(rig.text, 2);
    EXPECT_TRUE(rig.texts("Fill").empty());
}

TEST(ComponentSection, TwoLayersDrawNothing) {
    InstanceRig rig;
    // The count of layers matters here, not their kinds: the main alone draws its section below,
    // yet together with its instance no text is drawn at all. This is the rig's first frame, so no
    // earlier drawing can blur the check.
    const std::vector<NodeId> two = {rig.instance, rig.main};
    rig.h.frame([&](ui_support::Ui& ui) { component_section(rig.app, ui, rig.doc(), two); });
    EXPECT_TRUE(rig.h.painter.of_kind(PaintShape::Kind::galley).empty());
    rig.frames(rig.main, 1);  // one main component: its properties and description
    EXPECT_FALSE(rig.texts("Properties").empty());
    EXPECT_FALSE(rig.texts("Description").empty());
    EXPECT_EQ(rig.texts("Add properties to make instances configurable").size(), 1u);
}

// A variant shows its set's properties and edits its own description; the commit names the variant
// even while the tab's selection is another layer (a description commits when the field loses focus,
// after the selection may have moved on).
TEST(ComponentSection, AVariantsDescriptionGoesToTheVariantNotTheSelection) {
    model::Document d = model::new_document("D");
    const NodeId page = model::add_page(d, "Page 1");
    const NodeId set = *model::add_new_node(d, page, model::ComponentSet{}, "Button", 0, 0, 300, 100);
    // A variant's values are carried in its name as Property=Value. These two names give the set
    // its Size property, which the test later looks for in the panel.
    const NodeId variant = *model::add_new_node(d, set, model::Component{}, "Size=Small", 0, 0, 100, 40);
    (void)*model::add_new_node(d, set, model::Component{}, "Size=Large", 120, 0, 100, 40);
    const NodeId box = *model::add_new_node(d, page, model::Rectangle{}, "Box", 0, 200, 10, 10);
    AppState app = app_state_new(engine::session_with_document(std::move(d)), PlatformServices{});
    engine::DocumentTab& tab = **engine::current_tab(app.session);
    // The tab selects the box while the panel is drawn for the variant. If the commit took its
    // target from the selection, the command would name the box.
    tab.selection = {box};
    const std::size_t journal_start = app.session.journal.size();
    testing::HeadlessUi h{300, 700};
    const std::vector<NodeId> ids = {variant};
    auto frames = [&](int n) {
        for (int i = 0; i < n; ++i)
            h.frame([&](ui_support::Ui& ui) { component_section(app, ui, *tab.document, ids); });
    };
    auto find = [&](std::string_view t) -> const PaintShape* {
        for (const auto* sh : h.painter.of_kind(PaintShape::Kind::galley))
            if (sh->text == t) return sh;
        return nullptr;
    };
    frames(2);
    EXPECT_TRUE(find("Size"));  // the set's variant property
    // An empty description shows this hint, and its rect is how the test finds the field to click.
    const PaintShape* placeholder = find("Describe how and when to use this component");
    ASSERT_TRUE(placeholder);
    h.click((placeholder->rect.x0 + placeholder->rect.x1) / 2,
            (placeholder->rect.y0 + placeholder->rect.y1) / 2);
    // The field needs frames to take the focus before text is typed, and the typed text needs a
    // frame before the click elsewhere; otherwise there would be nothing to commit.
    frames(3);
    h.type("Use in forms");
    frames(1);
    h.click(150, 690);  // away from the field: it loses the focus and commits
    frames(3);
    // The whole text arrives as one journal entry made on losing the focus, not as one entry per
    // character or per frame.
    ASSERT_EQ(app.session.journal.size(), journal_start + 1);
    const auto& e = app.session.journal.back();
    EXPECT_EQ(e.command, "node.set");
    EXPECT_THAT(
        *e.params,
        JsonEq(parse(fmt::format(R"({{"ids":[{}],"props":{{"description":"Use in forms"}}}})", variant))));
    // Components and sets each store a description of their own. "(none)" differs from an empty
    // description, so a layer of another kind cannot pass the check that the set's text stayed
    // empty.
    const auto description = [&](NodeId id) -> std::string {
        const model::Node* n = tab.document->nodes.find(id);
        if (const auto* c = std::get_if<model::Component>(&n->kind)) return c->description;
        if (const auto* cs = std::get_if<model::ComponentSet>(&n->kind)) return cs->description;
        return "(none)";
    };
    EXPECT_EQ(description(variant), "Use in forms");
    EXPECT_EQ(description(set), "");
}

TEST(InstanceHeader, TheMoreMenuOpensFromTheHeaderAndDetaches) {
    InstanceRig rig;
    rig.frames(rig.instance, 2);
    const auto title = rig.texts("Instance");
    ASSERT_FALSE(title.empty());
    // More is the rightmost button of the title row.
    const float cy = (title[0]->rect.y0 + title[0]->rect.y1) / 2;
    // x is 300 - 16 - 12 = 272, which is 12 points inside the right inset and so within the last
    // button; y is the middle of the title in the same row.
    rig.h.click(300 - 16 - 12, cy);
    rig.frames(rig.instance, 3);
    const auto detach = rig.texts("Detach instance");
    // The entry's text appears once, so its rect is a sure click target. The comparison of y0 then
    // checks that the drawn menu keeps the order of its entries, with the main component's entry
    // higher up.
    ASSERT_EQ(detach.size(), 1u);
    const auto go = rig.texts("Go to main component");
    ASSERT_EQ(go.size(), 1u);
    EXPECT_LT(go[0]->rect.y0, detach[0]->rect.y0);
    rig.h.click((detach[0]->rect.x0 + detach[0]->rect.x1) / 2, (detach[0]->rect.y0 + detach[0]->rect.y1) / 2);
    rig.frames(rig.instance, 3);
    const auto cmds = rig.commands();
    ASSERT_EQ(cmds.size(), 1u);
    EXPECT_EQ(cmds[0].first, "component.detach");
    EXPECT_THAT(cmds[0].second, JsonEq(parse(fmt::format(R"({{"ids":[{}]}})", rig.instance))));
    // Detaching keeps the layer under the same id and changes its kind; the lookup is dereferenced
    // directly, so the id must still exist.
    EXPECT_FALSE(model::is_kind<model::Instance>(rig.doc().nodes.find(rig.instance)->kind));
}

TEST(Slots, TheSlotMenuSelectsTheSlotAndOffersResetOnlyWithContent) {
    model::Document d = model::new_document("D");
    const NodeId page = model::add_page(d, "Page 1");
    const NodeId card = *model::add_new_node(d, page, model::Frame{}, "Card", 0, 0, 100, 100);
    const NodeId body = *model::add_new_node(d, card, model::Frame{}, "Body", 0, 0, 100, 60);
    AppState app = app_state_new(engine::session_with_document(std::move(d)), PlatformServices{});
    NodeId main = id_of(run(app.session, "component.create", {{"ids", Json::array({card})}}));
    if (main == 0) main = card;
    // The slot is made in the main before the instance is created, so the instance's first child
    // is a slot from the start. Body has no children, which is why the field reads "Empty" below.
    run(app.session, "component.makeSlot", {{"ids", Json::array({body})}});
    const NodeId instance =
        id_of(run(app.session, "instance.create", {{"component", main}, {"x", 300}, {"y", 0}}));
    const auto doc = [&]() -> const model::Document& {
        return *(*engine::current_tab(app.session))->document;
    };
    const model::Node* inst = doc().nodes.find(instance);
    ASSERT_TRUE(inst && !inst->children.empty());
    const NodeId slot = inst->children.front();
    ASSERT_TRUE(doc().nodes.find(slot)->children.empty());

    testing::HeadlessUi h{300, 700};
    const std::vector<NodeId> ids = {slot};
    const auto frames = [&](int n) {
        for (int i = 0; i < n; ++i)
            h.frame([&](ui_support::Ui& ui) { component_section(app, ui, doc(), ids); });
    };
    const auto find = [&](std::string_view t) -> const PaintShape* {
        for (const auto* s : h.painter.of_kind(PaintShape::Kind::galley))
            if (s->text == t) return s;
        return nullptr;
    };
    const auto click = [&](const PaintShape* s) {
        h.click((s->rect.x0 + s->rect.x1) / 2, (s->rect.y0 + s->rect.y1) / 2);
    };
    frames(2);
    const PaintShape* field = find("Empty");
    ASSERT_TRUE(field);
    click(field);
    frames(3);
    EXPECT_TRUE(find("All components"));
    EXPECT_FALSE(find("Reset slot"));  // nothing in the slot to reset
    const PaintShape* select = find("Select slot");
    ASSERT_TRUE(select);
    click(select);
    frames(3);
    // The test passed the slot straight to the section and did not set the tab's selection itself,
    // so this checks what the menu entry did.
    EXPECT_EQ((*engine::current_tab(app.session))->selection, ids);
}

TEST(PropertyEditor, NamesDefaultsAndMoves) {
    const std::vector<std::string> used = {"Property 1", "Property 3"};
    // The lowest free number wins, gaps included: with 1 and 3 used the next name is Property 2,
    // not Property 4. With nothing used it starts at 1.
    EXPECT_EQ(new_property_name(used), "Property 2");
    EXPECT_EQ(new_property_name({}), "Property 1");
    const std::vector<std::string> values = {"Small", "Large"};
    // A stored default wins. Without one for this property, the first of its values is shown, here
    // Small although another property has a default. With no values either, the result is empty.
    EXPECT_EQ(variant_default_shown({{"Size", "Large"}}, "Size", values), "Large");
    EXPECT_EQ(variant_default_shown({{"State", "On"}}, "Size", values), "Small");
    EXPECT_EQ(variant_default_shown({}, "Size", {}), "");
    EXPECT_THAT(move_variant_property_command(8, "State", 0).params,
                JsonEq(parse(R"({"id":8,"name":"State","index":0})")));
    // Values are laid out three to a row with the remainder last: seven give rows of 3, 3 and 1.
    const std::vector<std::string> seven = {"a", "b", "c", "d", "e", "f", "g"};
    std::vector<std::size_t> sizes;
    for (const auto& row : variant_value_rows(seven))
        sizes.push_back(row.size());
    EXPECT_EQ(sizes, (std::vector<std::size_t>{3, 3, 1}));
}

TEST(PropertyEditor, ASetsVariantsShareACombinationAndLocalComponentsListTheSet) {
    model::Document d = model::new_document("D");
    const NodeId page = model::add_page(d, "Page 1");
    engine::Session s = engine::session_with_document(std::move(d));
    // Builds the tree by copying the tab's document, adding the layer and putting a new snapshot
    // in the tab. No command runs, so kinds and nestings can be set up directly.
    auto add = [&](NodeId parent, model::NodeKind kind, std::string name) {
        model::Document doc = *s.tabs[s.active].document;
        const NodeId id = *model::add_new_node(doc, parent, std::move(kind), std::move(name), 0, 0, 10, 10);
        s.tabs[s.active].document = engine::make_snapshot(std::move(doc));
        return id;
    };
    const NodeId set = add(page, model::ComponentSet{}, "Button");
    const NodeId a = add(set, model::Component{}, "Size=Small, State=On");
    // This is the same combination as the variant before it with the properties in another order.
    // It must count as a duplicate, so combinations are compared by property and value, not by the
    // name's text.
    add(set, model::Component{}, "State=On, Size=Small");
    const NodeId lone = add(page, model::Component{}, "Icon");
    const NodeId instance = add(page, model::Instance{lone, {}}, "Icon");
    // A component nested inside an instance, there to show that it is left out of the local
    // components.
    add(instance, model::Component{}, "Hidden");
    const model::Document& doc = *s.tabs[s.active].document;

    const auto m = property_editor_model(doc, a);  // a variant edits its set's properties
    ASSERT_TRUE(m);
    EXPECT_EQ(m->definitions.owner, set);
    EXPECT_TRUE(m->duplicate_combinations);
    ASSERT_EQ(m->definitions.variants.size(), 2u);
    EXPECT_EQ(m->defaults.at("Size"), "Small");
    // There are two ways of having nothing to show: an instance has no model at all, while a lone
    // component without properties has a model that is empty.
    EXPECT_FALSE(property_editor_model(doc, instance));

    const auto lonely = property_editor_model(doc, lone);
    ASSERT_TRUE(lonely);
    EXPECT_TRUE(lonely->empty());

    const std::vector<ComponentChoice> local = local_components(doc);
    // The set stands for its variants, which are not listed themselves, and the component inside
    // the instance is missing too. What remains follows the order of the layers on the page.
    EXPECT_EQ(local, (std::vector<ComponentChoice>{{set, "Button"}, {lone, "Icon"}}));
}

// Both kept lists stay the same object while the document's layers do, whatever else the tab runs (the
// editor and the pickers ask every frame), and follow an edit, its undo, a page order and another document.
TEST(PropertyEditor, TheKeptComponentListsFollowEditsUndoAndAnotherDocument) {
    model::Document d = model::new_document("D");
    const NodeId page = model::add_page(d, "Page 1");
    const NodeId icon = *model::add_new_node(d, page, model::Component{}, "Icon", 0, 0, 10, 10);
    const NodeId box = *model::add_new_node(d, page, model::Rectangle{}, "Box", 20, 0, 10, 10);
    const NodeId second = model::add_page(d, "Page 2");
    (void)*model::add_new_node(d, second, model::Component{}, "Badge", 0, 0, 10, 10);
    model::Document other = model::new_document("E");
    (void)*model::add_new_node(other, model::add_page(other, "Page 1"), model::Component{}, "Other", 0, 0, 5,
                               5);
    engine::Session s = engine::session_with_document(std::move(d));
    s.tabs.push_back(engine::new_tab_from_document(std::move(other)));
    auto doc = [&]() -> const model::Document& { return *s.tabs[s.active].document; };
    auto names = [](const std::shared_ptr<const std::vector<ComponentChoice>>& list) {
        std::vector<std::string> out;
        for (const ComponentChoice& c : *list)
            out.push_back(c.name);
        return out;
    };
    using Kept = std::shared_ptr<const std::vector<ComponentChoice>> (*)(ui_support::WidgetMemory&,
                                                                         const model::Document&);
    // Both functions share one signature, so a single loop puts each through the same steps, with
    // the trace naming the one that failed.
    const struct {
        const char* name;
        Kept kept;
    } lists[] = {{"local", &local_components_cached}, {"all", &component_choices_cached}};
    for (const auto& l : lists) {
        SCOPED_TRACE(l.name);
        // The previous pass ends on the second tab, so the first is made active again. The undo in
        // that pass has already restored the name Icon, so both passes start from the same
        // content. Each gets its own memory, so neither sees what the other kept.
        s.active = 0;
        ui_support::WidgetMemory memory;
        const auto first = l.kept(memory, doc());
        EXPECT_EQ(names(first), (std::vector<std::string>{"Icon", "Badge"}));
        ASSERT_TRUE(
            engine::execute_command(s, "select.set", Json{{"ids", Json::array({json::json_uint(box)})}}));
        // Comparing shared pointers compares identity: an equal list built anew would fail here.
        EXPECT_EQ(l.kept(memory, doc()), first);  // a selection is no edit: not walked again

        ASSERT_TRUE(engine::execute_command(
            s, "node.set",
            Json{{"ids", Json::array({json::json_uint(icon)})}, {"props", {{"name", "Star"}}}}));
        EXPECT_EQ(names(l.kept(memory, doc())), (std::vector<std::string>{"Star", "Badge"}));
        ASSERT_TRUE(engine::execute_command(s, "edit.undo", Json::object()));
        EXPECT_EQ(names(l.kept(memory, doc())), (std::vector<std::string>{"Icon", "Badge"}));

        // The copy has the same layers and differs in its page order alone. A kept list checked
        // against the layers and nothing else would come back in the old order.
        model::Document reordered = doc();
        std::swap(reordered.pages[0], reordered.pages[1]);  // the same layers, the pages the other way
        EXPECT_EQ(names(l.kept(memory, reordered)), (std::vector<std::string>{"Badge", "Icon"}));

        s.active = 1;
        // The same memory is now asked about another document, and nothing kept for the first one
        // may be returned.
        EXPECT_EQ(names(l.kept(memory, doc())), std::vector<std::string>{"Other"});
    }
}

// The editor's model is kept while the document's layers are the same, and made again after an edit, for
// another layer and for a layer that has none.
TEST(PropertyEditor, TheKeptModelFollowsEditsAndTheLayerAskedFor) {
    model::Document d = model::new_document("D");
    const NodeId page = model::add_page(d, "Page 1");
    const NodeId set = *model::add_new_node(d, page, model::ComponentSet{}, "Button", 0, 0, 10, 10);
    const NodeId a = *model::add_new_node(d, set, model::Component{}, "Size=Small", 0, 0, 10, 10);
    const NodeId lone = *model::add_new_node(d, page, model::Component{}, "Icon", 0, 0, 10, 10);
    const NodeId rect = *model::add_new_node(d, page, model::Rectangle{}, "Box", 0, 0, 10, 10);
    ui_support::WidgetMemory memory;
    // The result is a pointer kept in the memory, so the equality checks that follow test for the
    // same object, not for equal content.
    const auto first = property_editor_model_cached(memory, d, a);
    ASSERT_TRUE(first);
    EXPECT_EQ(property_editor_model_cached(memory, d, a), first);
    EXPECT_FALSE(first->duplicate_combinations);

    model::Document edited = d;  // an unchanged copy shares the layers
    EXPECT_EQ(property_editor_model_cached(memory, edited, a), first);
    (void)*model::add_new_node(edited, set, model::Component{}, "Size=Small", 0, 0, 10, 10);
    // The added variant repeats Size=Small, so a model made anew reports a duplicate combination
    // while a stale one would not.
    const auto after = property_editor_model_cached(memory, edited, a);
    ASSERT_TRUE(after);
    EXPECT_TRUE(after->duplicate_combinations);

    const auto other = property_editor_model_cached(memory, edited, lone);
    ASSERT_TRUE(other);
    EXPECT_EQ(other->definitions.owner, lone);
    // A layer with no properties to edit gives null. Asking for the lone component again
    // afterwards must still give a model, so a kept null answers just for the layer it was made
    // for.
    EXPECT_FALSE(property_editor_model_cached(memory, edited, rect));
    EXPECT_TRUE(property_editor_model_cached(memory, edited, lone));
}

TEST(PropertyEditorDrawn, AnUnchangedRenameIsSentEscapeSendsNothingAndTheCurrentDefaultRunsAgain) {
    model::Document d = model::new_document("D");
    const NodeId page = model::add_page(d, "Page 1");
    const NodeId frame = *model::add_new_node(d, page, model::Frame{}, "Button", 0, 0, 100, 40);
    AppState app = app_state_new(engine::session_with_document(std::move(d)), PlatformServices{});
    NodeId main = id_of(run(app.session, "component.create", {{"ids", Json::array({frame})}}));
    if (main == 0) main = frame;
    run(app.session, "component.addProperty",
        {{"id", main}, {"name", "Size"}, {"type", "variant"}, {"default", "Small"}});
    const model::Document& doc0 = *(*engine::current_tab(app.session))->document;
    const auto m = property_editor_model(doc0, main);
    ASSERT_TRUE(m && !m->definitions.variants.empty());
    // Property commands are addressed to the owner of the definitions, which need not be the layer
    // the editor is drawn for, so the expected ids are built from the owner.
    const NodeId owner = m->definitions.owner;
    const std::size_t start = app.session.journal.size();
    testing::HeadlessUi h{300, 500};
    auto frames = [&](int n) {
        for (int i = 0; i < n; ++i)
            h.frame([&](ui_support::Ui& ui) {
                component_property_editor(app, ui, *(*engine::current_tab(app.session))->document, main);
            });
    };
    // Clicks the nth drawn copy of a text, counted from 0 in drawing order, then draws frames so
    // that the click takes effect. A missing copy fails the assertion and leaves this helper, not
    // the test around it.
    auto click_on = [&](std::string_view text, std::size_t nth) {
        std::vector<const PaintShape*> all;
        for (const auto* s : h.painter.of_kind(PaintShape::Kind::galley))
            if (s->text == text) all.push_back(s);
        ASSERT_GT(all.size(), nth) << text;
        const PaintShape* found = all[nth];
        h.click((found->rect.x0 + found->rect.x1) / 2, (found->rect.y0 + found->rect.y1) / 2);
        frames(3);
    };
    frames(2);
    // Enter on an unchanged name still sends the rename, with "newName" equal to "name". Escape
    // after typing Scale discards the text and sends nothing, so the rename is the first of the
    // two commands expected.
    click_on("Size", 0);
    h.key("Enter");
    frames(2);
    click_on("Size", 0);
    h.type("Scale");
    frames(1);
    h.key("Escape");
    frames(2);
    click_on("Small", 0);  // the default select
    // With the menu open, copy 0 of Small is the closed select and copy 1 the menu's entry.
    // Choosing the value that is already the default still sends the command, unlike the swap
    // list, whose current entry has none.
    click_on("Small", 1);  // its menu's entry, the current default (drawn before the value chips)
    std::vector<std::pair<std::string, Json>> cmds;
    for (std::size_t i = start; i < app.session.journal.size(); ++i)
        cmds.emplace_back(app.session.journal[i].command, *app.session.journal[i].params);
    ASSERT_EQ(cmds.size(), 2u);
    EXPECT_THAT(cmds[0].second,
                JsonEq(parse(fmt::format(R"({{"id":{},"name":"Size","newName":"Size"}})", owner))));
    EXPECT_THAT(cmds[1].second,
                JsonEq(parse(fmt::format(R"({{"id":{},"name":"Size","default":"Small"}})", owner))));
}

// A set with the variant properties Size and State, its editor drawn, and a drag of a row's grip.
struct VariantDrag {
    AppState app = app_state_new(engine::Session{}, PlatformServices{});
    testing::HeadlessUi h{300, 600};
    NodeId main = 0, owner = 0;
    std::size_t start = 0;
    // The width is a parameter because the narrow-panel test needs 240. This initialiser takes the
    // place of the member's default size of 300 by 600.
    explicit VariantDrag(float width = 300) : h(width, 600) {
        model::Document d = model::new_document("D");
        const NodeId page = model::add_page(d, "Page 1");
        const NodeId frame = *model::add_new_node(d, page, model::Frame{}, "Button", 0, 0, 100, 40);
        app = app_state_new(engine::session_with_document(std::move(d)), PlatformServices{});
        main = id_of(run(app.session, "component.create", {{"ids", Json::array({frame})}}));
        if (main == 0) main = frame;
        run(app.session, "component.addProperty",
            {{"id", main}, {"name", "Size"}, {"type", "variant"}, {"default", "Small"}});
        // The owner is read once the first variant property exists, and the second property is
        // added to that owner, so both end up in the same definitions.
        owner = property_editor_model(doc(), main)->definitions.owner;
        run(app.session, "component.addProperty",
            {{"id", owner}, {"name", "State"}, {"type", "variant"}, {"default", "On"}});
        start = app.session.journal.size();
        // The frames are drawn here so that name() can find the rows as soon as the object is
        // built.
        frames(2);
    }
    const model::Document& doc() const { return *(*engine::current_tab(app.session))->document; }
    void frames(int n) {
        for (int i = 0; i < n; ++i)
            h.frame([&](ui_support::Ui& ui) { component_property_editor(app, ui, doc(), main); });
    }
    // The name field's text of a variant row: its row is the 32 high band around it.
    const PaintShape* name(std::string_view text) const {
        for (const auto* s : h.painter.of_kind(PaintShape::Kind::galley))
            if (s->text == text) return s;
        return nullptr;
    }
    // Reads the order from the document's definitions, not from the drawn rows, so it shows what
    // was really stored.
    std::vector<std::string> order() const {
        std::vector<std::string> out;
        const auto m = property_editor_model(doc(), main);
        for (const auto& v : m->definitions.variants)
            out.push_back(v.name);
        return out;
    }
    std::vector<std::pair<std::string, Json>> commands() const {
        std::vector<std::pair<std::string, Json>> out;
        for (std::size_t i = start; i < app.session.journal.size(); ++i)
            out.emplace_back(app.session.journal[i].command, *app.session.journal[i].params);
        return out;
    }
    // The button is held for two frames before moving, then the pointer goes the distance in eight
    // steps with a frame after each. From y 100 to 180 it moves 10 at a time, and the eighth step
    // lands exactly on the target before the release.
    void drag(ui_support::Point from, ui_support::Point to) {
        h.move(from.x, from.y);
        h.button(true);
        frames(2);
        for (int i = 1; i <= 8; ++i) {
            h.move(from.x + (to.x - from.x) * i / 8, from.y + (to.y - from.y) * i / 8);
            frames(1);
        }
        h.button(false);
        frames(3);
    }
};

TEST(PropertyEditorDrawn, DraggingTheSecondVariantPropertyToTheTopMovesItThere) {
    VariantDrag t;
    ASSERT_EQ(t.order(), (std::vector<std::string>{"Size", "State"}));
    const PaintShape* size = t.name("Size");
    const PaintShape* state = t.name("State");
    ASSERT_TRUE(size && state);
    // The grip is the row's first 16 points; the name's text starts 46 points into the row.
    const float grip = size->rect.x0 - 40;
    // A row is 32 high, so 12 above its middle is 4 below its top edge: in the upper half of
    // Size's row, which means a drop before it.
    const float top = (size->rect.y0 + size->rect.y1) / 2 - 12;
    t.drag({grip, (state->rect.y0 + state->rect.y1) / 2}, {grip, top});
    const auto cmds = t.commands();
    ASSERT_EQ(cmds.size(), 1u);
    // The move is sent once, on the drop, although the drag passed through many frames. Index 0 is
    // the first place.
    EXPECT_EQ(cmds[0].first, "component.editProperty");
    EXPECT_THAT(cmds[0].second,
                JsonEq(parse(fmt::format(R"({{"id":{},"name":"State","index":0}})", t.owner))));
    EXPECT_EQ(t.order(), (std::vector<std::string>{"State", "Size"}));
}

TEST(PropertyEditorDrawn, AVariantPropertyDroppedAwayFromTheListOrOnItsOwnPlaceStays) {
    VariantDrag t;
    const PaintShape* size = t.name("Size");
    const PaintShape* state = t.name("State");
    ASSERT_TRUE(size && state);
    const float grip = size->rect.x0 - 40;
    const float state_y = (state->rect.y0 + state->rect.y1) / 2;
    const float top = (size->rect.y0 + size->rect.y1) / 2 - 12;
    const float size_y = (size->rect.y0 + size->rect.y1) / 2;
    // Size dropped inside the list's band would go last; far below the rows it stays.
    t.drag({grip, size_y}, {grip, state_y + 400});
    // Four points from the middle is still within Size's own 32 high row, so the drop changes
    // nothing and no command is sent.
    t.drag({grip, size_y}, {grip, size_y + 4});        // its own slot
    // This press is 106 points into the row, past the 16 of the grip, so it starts no drag
    // although it ends where a real one would move State first.
    t.drag({grip + 100, state_y}, {grip + 100, top});  // a press beside the grip
    EXPECT_TRUE(t.commands().empty()) << t.commands().size();
    EXPECT_EQ(t.order(), (std::vector<std::string>{"Size", "State"}));
    // The same drag ending just under State's middle moves Size last.
    t.drag({grip, size_y}, {grip, state_y + 6});
    // commands() counts from the start of the test, so a size of 1 also confirms that the three
    // earlier drags left nothing behind.
    ASSERT_EQ(t.commands().size(), 1u);
    EXPECT_THAT(t.commands()[0].second,
                JsonEq(parse(fmt::format(R"({{"id":{},"name":"Size","index":1}})", t.owner))));
}

// In a panel 240 wide a value reads whole, and typing over it renames the value across the set.
TEST(PropertyEditorDrawn, VariantValuesReadWholeAndTypingOverOneRenamesIt) {
    VariantDrag t(240);
    run(t.app.session, "component.editProperty",
        {{"id", t.owner}, {"name", "Size"}, {"value", "Small"}, {"newValue", "Variant 1"}});
    // The renaming above is set-up, so the journal mark moves past it; otherwise commands() would
    // return it along with the edit under test.
    t.start = t.app.session.journal.size();
    t.frames(2);
    std::vector<const PaintShape*> shown;
    for (const auto* s : t.h.painter.of_kind(PaintShape::Kind::galley))
        if (s->text == "Variant 1") shown.push_back(s);
    // The value's field, after the default select (which is narrower and may shorten it).
    ASSERT_FALSE(shown.empty()) << "the value is cut short";
    // Matching needs the whole string, so a shortened value would not be in the list. The last
    // match is taken because the value's field is drawn after the select.
    const PaintShape* value = shown.back();
    t.h.click((value->rect.x0 + value->rect.x1) / 2, (value->rect.y0 + value->rect.y1) / 2);
    t.frames(3);
    // The old value has to be fully selected before typing: the expected "newValue" is exactly
    // Large, not Variant 1 with Large inserted.
    t.h.key("A", false, false, true);
    t.frames(1);
    t.h.type("Large");
    t.frames(1);
    t.h.key("Enter");
    t.frames(2);
    const auto cmds = t.commands();
    ASSERT_EQ(cmds.size(), 1u);
    EXPECT_EQ(cmds[0].first, "component.editProperty");
    EXPECT_THAT(cmds[0].second,
                JsonEq(parse(fmt::format(
                    R"({{"id":{},"name":"Size","value":"Variant 1","newValue":"Large"}})", t.owner))));
    const auto m = property_editor_model(t.doc(), t.main);
    ASSERT_TRUE(m);
    // The new value takes the old one's place, so the property ends with one value, not two.
    EXPECT_EQ(m->definitions.variants[0].values, (std::vector<std::string>{"Large"}));
}

// The height follows the list between two bounds. Forty rows of 26 need 1040 and are held to 320,
// three rows take their own 78, and a list of 10 is raised to the minimum of 64.
TEST(SwapListScroll, AtMost320HighAndNoTallerThanItsList) {
    EXPECT_EQ(swap_list_scroll_height(26 * 40), 320);
    EXPECT_EQ(swap_list_scroll_height(26 * 3), 78);
    EXPECT_EQ(swap_list_scroll_height(10), 64);
}

}  // namespace
}  // namespace brendosta::ui
