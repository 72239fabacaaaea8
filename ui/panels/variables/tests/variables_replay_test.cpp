// Every command the variables window and the layout section build, run on the engine with exactly those
// parameters: each must be one the engine takes.
#include <gtest/gtest.h>

#include "engine/dispatcher.h"
#include "json/text_reader.h"
#include "ui/panels/design/layout_values.h"
#include "ui/panels/variables/variables_table.h"
#include "ui/panels/variables/variables_window.h"
#include "ui/testing/panel_builders.h"

namespace brendosta::ui {
namespace {

// The result is dereferenced unchecked, so the text must be valid JSON.
json::Json parse(std::string_view text) {
    return *json::json_value_from_text(text);
}

// The session is made from the builder's input in the constructor, so nodes have to be added to
// the builder before this is created.
struct Engine {
    engine::Session s;
    explicit Engine(testing::PanelInputBuilder& b) : s(testing::session_for(b.build())) {}
    const model::Document& doc() const { return *(*engine::current_tab(s))->document; }
    // Runs a command and returns the "id" of its answer. A failure marks the test failed but lets
    // it go on with an empty id.
    std::string id(std::string_view command, std::string_view params) {
        const auto r = engine::execute_command(s, command, parse(params));
        EXPECT_TRUE(r) << command;
        return r ? (*r)["id"].get<std::string>() : std::string();
    }
    void run(const Command& c) {
        const auto r = engine::execute_command(s, c.id, c.params);
        // The error is read only on failure, since a successful result holds none; the parameters
        // are printed to show which call was refused.
        EXPECT_TRUE(r) << c.id << " " << c.params.dump() << ": " << (r ? "" : r.error().text());
    }
};

// One long session in which later commands rely on what earlier ones left behind, so their order
// matters.
TEST(VariablesReplay, WindowCommandsRunOnTheEngine) {
    testing::PanelInputBuilder b("Brand");
    Engine e(b);
    const std::string coll =
        e.id("variable.createCollection", R"({"name": "Brand", "modes": ["Light", "Dark"]})");
    const std::string primary =
        e.id("variable.create",
             R"({"collection": "Brand", "name": "color/primary", "type": "color", "value": "#FF0000"})");
    const std::string alias =
        e.id("variable.create",
             R"({"collection": "Brand", "name": "color/alias", "type": "color", "value": "#00FF00"})");
    // Points the first mode's value at the other variable, so that the detach below has an alias
    // to work on.
    e.run(set_variable_command(alias, e.doc().variables.collections.front().modes[0].id,
                               json::Json{{"alias", primary}}));

    // Both lookups return copies of the current state, so a result stays usable after the next
    // command changes the document. They dereference what they find, so the variable or collection
    // must still exist.
    const auto var = [&](const std::string& id) {
        return *model::variable_by_id_or_name(e.doc().variables, id);
    };
    const auto collection = [&] { return *model::collection_by_id_or_name(e.doc().variables, coll); };
    // Kept as an id, which goes on naming the same mode when positions change.
    const std::string light = collection().modes[0].id;

    e.run(*detach_alias_command(e.doc().variables, var(alias), coll, light));
    e.run(set_variable_command(primary, light, *typed_colour_hex("#12345680", 1)));
    e.run(variable_update_command(primary, "description", "Main"));
    e.run(variable_update_command(primary, "hiddenFromPublishing", true));
    e.run(code_syntax_command(var(primary), "WEB", "--primary"));
    {
        const model::Variable v = var(primary);
        const auto rows = scope_rows(v);
        e.run(scope_toggle_command(v, rows, 2));
    }
    e.run(all_scopes_command(var(primary)));
    e.run(create_variable_command(e.doc().variables, coll, 1));
    e.run(*variable_action_command(VariableMenuAction::duplicate, primary));
    // The collection starts with two modes, Light and Dark. Duplicating one makes three, which is
    // why index 2 can be used below, and removing one later brings it back to two. The collection
    // is read again for each command because the indexes refer to the current order.
    for (const ModeAction a : {ModeAction::duplicate, ModeAction::move_right})
        e.run(*mode_action_command(a, collection(), 0));
    e.run(*mode_action_command(ModeAction::set_default, collection(), 2));
    e.run(*mode_action_command(ModeAction::move_left, collection(), 1));
    e.run(*mode_action_command(ModeAction::remove, collection(), 2));
    e.run(rename_mode_command(collection(), collection().modes[0].id, "Day"));
    e.run(add_mode_command(collection()));

    const auto sources = variable_sources(e.doc(), {});
    e.run(rename_group_command(sources[0], coll, "color", *renamed_group_path("color", "tint")));
    // Renaming the group rewrites the path of the variables in it: color/primary becomes
    // tint/primary.
    EXPECT_EQ(var(primary).name, "tint/primary");
    e.run(rename_collection_command(coll, "Tokens"));
    e.run(create_collection_command(e.doc()));
    // Taken again because the first list dates from before the renames and the new collection.
    const auto after = variable_sources(e.doc(), {});
    e.run(delete_group_command(after[0], coll, "tint"));
    // Looked up by name, so this relies on the variable created earlier being called Number. It
    // lies outside the tint group and so outlasts that group's removal.
    e.run(*variable_action_command(VariableMenuAction::remove, var("Number").id));
    // Comes last because the commands above need the collection.
    e.run(delete_collection_command(coll));
    // The name comes from the document, still Brand, and not from the collection, which had been
    // renamed to Tokens.
    EXPECT_EQ(variables_export_name(e.doc().name, "json"), "Brand.variables.json");
}

// Collects the props first and runs them all at the end, so they are all built from the document
// as it was before any change.
TEST(VariablesReplay, LayoutPropsRunOnTheEngine) {
    testing::PanelInputBuilder b("Doc");
    const NodeId frame = b.add(model::Frame{}, "Stack");
    // The frame needs a layout here because it is dereferenced further down.
    b.node(frame).layout = model::AutoLayout{};
    const NodeId child = b.add(model::Rectangle{}, "A", 0, 0, 40, 40, frame);
    Engine e(b);
    // These arrays back the spans stored in the list of sets, so they must live until the final
    // loop.
    const NodeId child_only[] = {child};
    const NodeId frame_only[] = {frame};
    const DimensionsState d = layout_section_model(e.doc(), child_only).dimensions;
    std::vector<std::pair<std::span<const NodeId>, json::Json>> sets;
    std::vector<json::Json> props;
    for (const bool h : {true, false})
        for (const SizingMenuEntry& entry : sizing_menu_entries(d, h))
            if (!entry.label.empty()) props.push_back(entry.props);
    props.push_back(add_limit_props(d, 3));
    props.push_back(remove_limits_props(true));
    props.push_back(constrain_props(Tristate::mixed));
    for (json::Json& p : props)
        sets.emplace_back(child_only, std::move(p));
    // The loop above moved the values out but left the emptied elements in place; without the
    // clear they would be run against the frame too.
    props.clear();
    // A reference into the document, used only while props are built and before any command runs.
    const model::AutoLayout& layout = *e.doc().nodes.find(frame)->layout;
    props.push_back(alignment_cell_props(layout, 2, 1));
    props.push_back(baseline_props(layout));
    for (const auto& [label, value] : kSpacingModes)
        props.push_back(json::Json{{"mainAlign", std::string(value)}});
    for (const auto& [label, value] : kCrossGapModes)
        props.push_back(json::Json{{"contentAlign", std::string(value)}});
    for (json::Json& p : props)
        sets.emplace_back(frame_only, std::move(p));
    // Each set applies on top of the ones before it, on the same child or frame.
    for (const auto& [ids, p] : sets) {
        const json::Json params{{"ids", ids_json(ids)}, {"props", p}};
        const auto r = engine::execute_command(e.s, "node.set", params);
        EXPECT_TRUE(r) << params.dump() << ": " << (r ? "" : r.error().text());
    }
}

}  // namespace
}  // namespace brendosta::ui
