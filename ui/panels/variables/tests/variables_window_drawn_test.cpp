// The local variables window drawn headless on documents built through the engine: selecting
// collections, creating the first one, a number drag as one step, the "Edit variable" window.
#include <filesystem>
#include <fstream>

#include <unistd.h>

#include <gtest/gtest.h>

#include "engine/dispatcher.h"
#include "format/native_archive.h"
#include "json/text_reader.h"
#include "ui-support/theme.h"
#include "ui/control/ui_settings.h"
#include "ui/dialogs/host.h"
#include "ui/panels/variables/variables_window_draw.h"
#include "ui/panels/variables_bind/variable_binding.h"
#include "ui/state/app_state.h"
#include "ui/testing/headless_ui.h"
#include "ui/testing/panel_builders.h"

namespace brendosta::ui {
namespace {

json::Json parse(std::string_view text) {
    return *json::json_value_from_text(text);
}

struct Rig {
    AppState app;
    testing::HeadlessUi h{1000, 700};
    Rig()
        : app(app_state_new(testing::session_for(testing::PanelInputBuilder("Brand").build()),
                            PlatformServices{})) {
        app.variables_window = VariablesWindowState{};
    }
    std::string run(std::string_view id, std::string_view params) {
        const auto r = engine::execute_command(app.session, id, parse(params));
        EXPECT_TRUE(r) << id << " " << params;
        return r && r->is_object() && r->contains("id") ? (*r)["id"].get<std::string>() : std::string();
    }
    void frames(int n = 1) {
        for (int i = 0; i < n; ++i)
            h.frame([&](ui_support::Ui& ui) { show_variables_window(app, ui); });
    }
    std::vector<const ui_support::PaintShape*> texts(std::string_view t) const {
        std::vector<const ui_support::PaintShape*> out;
        for (const auto* s : h.painter.of_kind(ui_support::PaintShape::Kind::galley))
            if (s->text == t) out.push_back(s);
        return out;
    }
    bool shows(std::string_view t) const { return !texts(t).empty(); }
    void click_on(std::string_view t, std::size_t nth = 0) {
        const auto found = texts(t);
        ASSERT_GT(found.size(), nth) << t;
        h.click((found[nth]->rect.x0 + found[nth]->rect.x1) / 2,
                (found[nth]->rect.y0 + found[nth]->rect.y1) / 2);
        frames(3);
    }
    // A press at `from` moved by (dx, dy) in four steps, then released.
    void drag(ui_support::Point from, float dx, float dy) {
        h.move(from.x, from.y);
        frames();
        h.button(true);
        frames();
        for (int i = 1; i <= 4; ++i) {
            h.move(from.x + dx * static_cast<float>(i) / 4, from.y + dy * static_cast<float>(i) / 4);
            frames();
        }
        h.button(false);
        frames(2);
    }
    const model::Document& doc() const { return *(*engine::current_tab(app.session))->document; }
};

TEST(VariablesWindowDrawn, EmptyStateCreatesTheFirstCollection) {
    Rig rig;
    rig.frames(2);
    ASSERT_TRUE(rig.shows("Local variables"));
    ASSERT_TRUE(rig.shows("Create collection"));
    rig.click_on("Create collection");
    ASSERT_EQ(rig.doc().variables.collections.size(), 1u);
    const model::Collection& c = rig.doc().variables.collections.front();
    EXPECT_EQ(c.name, "Collection");
    ASSERT_TRUE(rig.app.variables_window);
    EXPECT_EQ(rig.app.variables_window->collection, c.id);
    EXPECT_FALSE(rig.app.variables_window->source);
    EXPECT_EQ(rig.app.variables_window->rename_target, RenameTarget{RenameCollectionTarget{c.id}});
}

TEST(VariablesWindowDrawn, AnotherCollectionClearsSearchAndGroup) {
    Rig rig;
    const std::string a = rig.run("variable.createCollection", R"({"name": "Alpha"})");
    rig.run("variable.createCollection", R"({"name": "Beta"})");
    rig.run("variable.create",
            R"({"collection": "Alpha", "name": "color/bg", "type": "color", "value": "#FF0000"})");
    rig.app.variables_window->collection = a;
    rig.app.variables_window->group = "color";
    rig.app.variables_window->search = "bg";
    rig.frames(2);
    rig.click_on("Alpha");
    EXPECT_EQ(rig.app.variables_window->group, std::string("color"));
    EXPECT_EQ(rig.app.variables_window->search, "bg");
    rig.click_on("Beta");
    EXPECT_FALSE(rig.app.variables_window->group);
    EXPECT_EQ(rig.app.variables_window->search, "");
    EXPECT_NE(rig.app.variables_window->collection, a);
}

TEST(VariablesWindowDrawn, NumberDragIsOneStep) {
    Rig rig;
    const std::string c = rig.run("variable.createCollection", R"({"name": "Sizes"})");
    const std::string v =
        rig.run("variable.create", R"({"collection": "Sizes", "name": "space", "type": "number",
                                                         "value": 4})");
    const auto undo_before = (*engine::current_tab(rig.app.session))->history.undo.size();
    rig.frames(2);
    const auto four = rig.texts("4");
    ASSERT_FALSE(four.empty());
    // The number field's value is dragged by its left edge: press just left of the text.
    const float x = four[0]->rect.x0 - 2, y = (four[0]->rect.y0 + four[0]->rect.y1) / 2;
    rig.h.move(x, y);
    rig.frames();
    rig.h.button(true);
    rig.frames();
    for (int i = 1; i <= 10; ++i) {
        rig.h.move(x + 3.0f * static_cast<float>(i), y);
        rig.frames();
    }
    rig.h.button(false);
    rig.frames(2);
    const auto& undo = (*engine::current_tab(rig.app.session))->history.undo;
    ASSERT_EQ(undo.size(), undo_before + 1);
    EXPECT_EQ(undo.back().label, "Edit variable");
    const model::Variable* var = model::variable_by_id_or_name(rig.doc().variables, v);
    ASSERT_TRUE(var);
    EXPECT_NE(std::get<model::NumberValue>(var->values.begin()->second).value, 4);
    (void)c;
}

TEST(VariablesWindowDrawn, ClosingTheDetailsKeepsTheWindow) {
    Rig rig;
    rig.run("variable.createCollection", R"({"name": "Brand"})");
    const std::string v = rig.run(
        "variable.create", R"({"collection": "Brand", "name": "flag", "type": "boolean", "value": true})");
    rig.app.variables_window->details_variable = v;
    rig.frames(2);
    ASSERT_TRUE(rig.shows("Edit variable"));
    EXPECT_TRUE(rig.shows("Code syntax"));
    EXPECT_FALSE(rig.shows("Scoping: where pickers offer it"));  // a boolean has no scopes
    // The close button sits at the window's top right, 20 in from its margin.
    const auto title = rig.texts("Edit variable");
    const float left = title[0]->rect.x0 - 20;
    rig.h.click(left + 280 + 40 - 30, title[0]->rect.y0 + 7);
    rig.frames(2);
    ASSERT_TRUE(rig.app.variables_window);
    EXPECT_FALSE(rig.app.variables_window->details_variable);
}

// The header drags the window, and "Edit variable" goes along; a press on a header button stays the
// button's. A fresh window opens centred again.
TEST(VariablesWindowDrawn, TheHeaderMovesTheWindow) {
    Rig rig;
    rig.run("variable.createCollection", R"({"name": "Brand"})");
    const std::string v = rig.run(
        "variable.create", R"({"collection": "Brand", "name": "flag", "type": "boolean", "value": true})");
    rig.app.variables_window->details_variable = v;
    rig.frames(2);
    const auto at = [&](std::string_view text) {
        const auto found = rig.texts(text);
        EXPECT_FALSE(found.empty()) << text;
        return found.empty() ? ui_support::Point{} : ui_support::Point{found[0]->rect.x0, found[0]->rect.y0};
    };
    const auto drag = [&](ui_support::Point from, float dx, float dy) { rig.drag(from, dx, dy); };
    const ui_support::Point title = at("Local variables"), details = at("Edit variable");
    // The 880 px window fills the width: "Edit variable" sits over it at the screen's right edge.
    ASSERT_LT(details.x, title.x + 880);

    // From the header's empty middle, 360 left and 60 up.
    drag({title.x + 300, title.y + 4}, -360, -60);
    ASSERT_TRUE(rig.app.variables_window);
    const ui_support::Point moved = at("Local variables");
    EXPECT_EQ(moved.x, title.x - 360);
    EXPECT_EQ(moved.y, title.y - 60);
    // Now there is room beside it, at the same top.
    const ui_support::Point beside = at("Edit variable");
    EXPECT_GT(beside.x, moved.x - 16 + 880);
    EXPECT_LT(beside.y, moved.y + 44);
    EXPECT_TRUE(rig.app.variables_window->details_variable);

    // A drag that starts on "Export…" moves nothing.
    const ui_support::Point exp = at("Export…");
    drag({exp.x + 4, exp.y + 4}, 200, 100);
    EXPECT_EQ(at("Local variables").x, moved.x);
    EXPECT_EQ(at("Local variables").y, moved.y);

    // Closed for a frame, then opened again: centred.
    rig.app.variables_window.reset();
    rig.frames();
    rig.app.variables_window = VariablesWindowState{};
    rig.frames(2);
    EXPECT_EQ(at("Local variables").x, title.x);
    EXPECT_EQ(at("Local variables").y, title.y);
}

// "Edit variable" is dragged by its title bar on its own, also where it lies over the window, and stays
// where it was put while the window moves; its title bar and 80 px of its width stay on screen.
TEST(VariablesWindowDrawn, TheDetailsTitleBarMovesOnlyTheDetails) {
    Rig rig;
    rig.run("variable.createCollection", R"({"name": "Brand"})");
    const std::string v = rig.run(
        "variable.create", R"({"collection": "Brand", "name": "flag", "type": "boolean", "value": true})");
    rig.app.variables_window->details_variable = v;
    rig.frames(2);
    const auto at = [&](std::string_view text) {
        const auto found = rig.texts(text);
        EXPECT_FALSE(found.empty()) << text;
        return found.empty() ? ui_support::Point{} : ui_support::Point{found[0]->rect.x0, found[0]->rect.y0};
    };
    using P = ui_support::Point;
    const P title = at("Local variables"), details = at("Edit variable");

    rig.drag({details.x + 100, details.y + 4}, -400, 200);
    EXPECT_EQ(at("Edit variable"), (P{details.x - 400, details.y + 200}));
    EXPECT_EQ(at("Local variables"), title);
    ASSERT_TRUE(rig.app.variables_window);
    EXPECT_TRUE(rig.app.variables_window->details_variable);

    // The window's header now moves the window alone.
    rig.drag({title.x + 300, title.y + 4}, -40, -60);
    EXPECT_EQ(at("Local variables"), (P{title.x - 40, title.y - 60}));
    EXPECT_EQ(at("Edit variable"), (P{details.x - 400, details.y + 200}));

    // Over the window's table, its title bar is still its own.
    // The title text stands 20 in from the frame, 320 wide with its title bar 48 high.
    const P d = at("Edit variable");
    rig.drag({d.x + 10, d.y + 4}, 990 - d.x - 10, 696 - d.y - 4);
    EXPECT_EQ(at("Edit variable"), (P{1000 - 80 + 20, 700 - 48 + 20}));
    // Pulled up past the top: the title bar stays.
    const P e = at("Edit variable");
    rig.drag({e.x + 40, e.y + 4}, 5 - e.x - 40, 5 - e.y - 4);
    EXPECT_EQ(at("Edit variable"), (P{5 - 40, 20}));
}

// The dragged place is the window's own state: a toolkit with none of the window's memory draws it where
// it was dragged, and a window opened again with a fresh state is centred.
TEST(VariablesWindowDrawn, TheDraggedPlaceLivesInTheWindowsState) {
    Rig rig;
    rig.frames(2);
    const auto title_in = [](const testing::HeadlessUi& h) {
        for (const auto* s : h.painter.of_kind(ui_support::PaintShape::Kind::galley))
            if (s->text == "Local variables") return std::optional(ui_support::Point{s->rect.x0, s->rect.y0});
        return std::optional<ui_support::Point>();
    };
    const auto title = title_in(rig.h);
    ASSERT_TRUE(title);
    rig.drag({title->x + 300, title->y + 4}, -200, 50);
    ASSERT_TRUE(rig.app.variables_window);
    EXPECT_TRUE(rig.app.variables_window->place);
    EXPECT_EQ(title_in(rig.h), (ui_support::Point{title->x - 200, title->y + 50}));

    testing::HeadlessUi fresh{1000, 700};
    for (int i = 0; i < 2; ++i)
        fresh.frame([&](ui_support::Ui& ui) { show_variables_window(rig.app, ui); });
    EXPECT_EQ(title_in(fresh), (ui_support::Point{title->x - 200, title->y + 50}));

    rig.app.variables_window = VariablesWindowState{};
    rig.frames(2);
    EXPECT_EQ(title_in(rig.h), title);
}

// The row of the variable "Edit variable" shows is highlighted, also when it is named by its name.
TEST(VariablesWindowDrawn, TheEditedVariablesRowIsHighlighted) {
    Rig rig;
    rig.run("variable.createCollection", R"({"name": "Brand"})");
    for (const char* name : {"color/brand", "color/link"})
        rig.run("variable.create", std::string(R"({"collection": "Brand", "type": "number", "value": 1,
                                                  "name": ")") +
                                       name + "\"}");
    rig.app.variables_window->details_variable = "color/brand";
    rig.frames(2);
    ASSERT_TRUE(rig.shows("Edit variable"));
    const auto highlighted = [&](std::string_view name) {
        const auto found = rig.texts(name);
        EXPECT_FALSE(found.empty()) << name;
        if (found.empty()) return false;
        const float cy = (found[0]->rect.y0 + found[0]->rect.y1) / 2;
        for (const auto* f : rig.h.painter.of_kind(ui_support::PaintShape::Kind::fill_rect))
            if (f->colour == ui_support::light_tokens()[10] && f->rect.y0 < cy && f->rect.y1 > cy &&
                f->rect.x0 < found[0]->rect.x0)
                return true;
        return false;
    };
    EXPECT_TRUE(highlighted("brand"));
    EXPECT_FALSE(highlighted("link"));
}

// The group's menu deletes "brand/" only: "branding/x" stays, and the chosen group goes with it.
TEST(VariablesWindowDrawn, GroupMenuDeletesOnlyThatGroup) {
    Rig rig;
    rig.run("variable.createCollection", R"({"name": "Brand"})");
    for (const char* name : {"brand/primary", "branding/x", "brand/dark/bg"})
        rig.run(
            "variable.create",
            std::string(R"({"collection": "Brand", "type": "number", "value": 1, "name": ")") + name + "\"}");
    rig.app.variables_window->group = "brand/dark";
    rig.frames(2);
    const auto brand = rig.texts("brand");
    ASSERT_FALSE(brand.empty());
    rig.h.move((brand[0]->rect.x0 + brand[0]->rect.x1) / 2, (brand[0]->rect.y0 + brand[0]->rect.y1) / 2);
    rig.frames();
    rig.h.button(true, 1);
    rig.frames();
    rig.h.button(false, 1);
    rig.frames(2);
    rig.click_on("Delete group");
    std::vector<std::string> left;
    for (const model::Variable& v : rig.doc().variables.variables)
        left.push_back(v.name);
    EXPECT_EQ(left, std::vector<std::string>{"branding/x"});
    EXPECT_EQ((*engine::current_tab(rig.app.session))->history.undo.back().label, "Delete group");
    EXPECT_FALSE(rig.app.variables_window->group);
}

// The row and mode menus, opened by a secondary click.
TEST(VariablesWindowDrawn, RowAndModeMenus) {
    Rig rig;
    rig.run("variable.createCollection", R"({"name": "Sizes"})");
    const std::string v = rig.run(
        "variable.create", R"({"collection": "Sizes", "name": "space", "type": "number", "value": 4})");
    rig.frames(2);
    const auto secondary_click = [&](std::string_view text) {
        const auto found = rig.texts(text);
        ASSERT_FALSE(found.empty()) << text;
        rig.h.move((found[0]->rect.x0 + found[0]->rect.x1) / 2, (found[0]->rect.y0 + found[0]->rect.y1) / 2);
        rig.frames();
        rig.h.button(true, 1);
        rig.frames();
        rig.h.button(false, 1);
        rig.frames(2);
    };
    secondary_click("space");
    EXPECT_FALSE(rig.shows("Reset overrides"));  // nothing is overridden
    rig.click_on("Edit variable");
    EXPECT_EQ(rig.app.variables_window->details_variable, v);
    rig.app.variables_window->details_variable.reset();
    rig.frames(2);
    secondary_click("Mode 1");
    EXPECT_FALSE(rig.shows("Delete mode"));  // the only mode
    EXPECT_FALSE(rig.shows("Set as default"));
    rig.click_on("Duplicate mode");
    const model::Collection& c = rig.doc().variables.collections.front();
    ASSERT_EQ(c.modes.size(), 2u);
    EXPECT_EQ(c.modes[1].name, "Mode 1 copy");
    const RenameTarget renamed = RenameModeTarget{c.id, c.modes[1].id};
    EXPECT_EQ(rig.app.variables_window->rename_target, renamed);
}

// A colour cell's swatch opens the colour picker on that variable and mode, drawn above the window and
// closed with it.
TEST(VariablesWindowDrawn, AColourSwatchOpensThePickerAboveTheWindow) {
    Rig rig;
    const std::string collection = rig.run("variable.createCollection", R"({"name": "Brand"})");
    const std::string id =
        rig.run("variable.create",
                R"({"collection": "Brand", "name": "accent", "type": "color", "value": "#FF0000"})");
    rig.app.variables_window->collection = collection;
    rig.frames(3);
    const auto hex = rig.texts("FF0000");
    ASSERT_EQ(hex.size(), 1u);
    // The swatch sits left of the hex field.
    rig.h.click(hex[0]->rect.x0 - 15, (hex[0]->rect.y0 + hex[0]->rect.y1) / 2);
    rig.frames(3);
    ASSERT_TRUE(rig.app.color_picker_target);
    const auto* target = std::get_if<VariableColorTarget>(&*rig.app.color_picker_target);
    ASSERT_NE(target, nullptr);
    EXPECT_EQ(target->variable, id);
    EXPECT_EQ(target->mode, rig.doc().variables.collections.front().modes.front().id);
    EXPECT_GE(rig.texts("FF0000").size(), 2u) << "the picker shows the value too";

    // The window's close button, at its header's right end, takes the picker along.
    const auto [w, h] = variables_window_size(1000, 700);
    const float right = std::round((1000 - w) / 2) + w;
    const auto title = rig.texts("Local variables");
    ASSERT_FALSE(title.empty());
    rig.h.click(right - 22, (title[0]->rect.y0 + title[0]->rect.y1) / 2);
    rig.frames(2);
    EXPECT_FALSE(rig.app.variables_window);
    EXPECT_FALSE(rig.app.color_picker_target);
}

// The control server opens the window on a collection and group, and closes it.
TEST(VariablesWindowDrawn, AutomationOpensAndClosesTheWindow) {
    Rig rig;
    rig.app.variables_window.reset();
    ASSERT_TRUE(apply_ui_settings(
        rig.app, parse(R"({"variablesWindow": {"collection": "Brand", "group": "color"}})")));
    ASSERT_TRUE(rig.app.variables_window);
    EXPECT_EQ(rig.app.variables_window->collection, std::string("Brand"));
    EXPECT_EQ(rig.app.variables_window->group, std::string("color"));
    ASSERT_TRUE(apply_ui_settings(rig.app, parse(R"({"variablesWindow": false})")));
    EXPECT_FALSE(rig.app.variables_window);
}

// A dialog that never answers: the window's request stays pending.
struct Waiting : PendingPaths {
    std::optional<std::vector<std::string>> poll() override { return std::nullopt; }
};

TEST(VariablesWindowDrawn, ExportSuggestsANameAndImportWaitsForIt) {
    std::vector<std::string> asked;
    PlatformServices p;
    p.save_file_dialog = [&](std::string_view title, std::string_view name,
                             const std::vector<std::string>& ext) {
        asked.push_back(std::string(title) + "|" + std::string(name) + "|" + ext.at(0));
        return std::make_shared<Waiting>();
    };
    p.pick_file_dialog = [&](std::string_view title, const std::vector<std::string>& ext) {
        asked.push_back(std::string(title) + "|" + ext.at(0));
        return std::make_shared<Waiting>();
    };
    Rig rig;
    rig.app.platform = p;
    rig.run("variable.createCollection", R"({"name": "Brand"})");
    rig.frames(2);
    rig.click_on("Export…");
    rig.click_on("Variables JSON…");
    EXPECT_EQ(asked, std::vector<std::string>{"Export variables|Brand.variables.json|json"});
    // One file dialog at a time: "Import…" asks for nothing while the export's is open.
    rig.click_on("Import…");
    EXPECT_EQ(asked.size(), 1u);
    rig.app.pending_dialog.reset();
    rig.click_on("Import…");
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_EQ(asked[1], "Import variables|json");
}

TEST(VariablesWindowDrawn, LibraryCollectionsAreReadOnly) {
    auto lib_doc = std::make_shared<model::Document>();
    model::Collection c;
    c.id = "VariableCollectionId:7";
    c.name = "Kit tokens";
    c.modes = {{c.id + "/1", "Light"}};
    lib_doc->variables.collections = std::vector<model::Collection>{c};
    model::Variable v;
    v.id = "VariableID:70";
    v.name = "ink";
    v.collection = c.id;
    v.resolved_type = model::VariableType::number;
    v.values[c.id + "/1"] = model::NumberValue{12};
    lib_doc->variables.variables = std::vector<model::Variable>{v};
    auto published = std::make_shared<model::PublishedLibrary>();
    published->document = lib_doc;
    published->manifest.collections = {{c.id, c.name, 1, true}};

    testing::PanelInputBuilder b("Brand");
    auto records = std::make_shared<model::Libraries>();
    records->enabled.push_back({"lib-1", "Kit", "/libs/kit.pelto", 1});
    b.document().libraries = records;
    Rig rig;
    rig.app = app_state_new(testing::session_for(b.build()), PlatformServices{});
    rig.app.session.libraries.entries["/libs/kit.pelto"].result = engine::SharedLibrary(published);
    rig.app.variables_window = VariablesWindowState{};
    rig.app.variables_window->source = "lib-1";
    rig.frames(2);
    ASSERT_TRUE(rig.shows("Kit"));
    EXPECT_TRUE(rig.shows("From the library \"Kit\": read-only"));
    EXPECT_TRUE(rig.shows("Extend collection"));
    EXPECT_FALSE(rig.shows("+ Create variable"));
    EXPECT_TRUE(rig.shows("12"));  // the value as text, no field
    // A double click on a library collection starts no rename.
    const auto name = rig.texts("Kit tokens");
    ASSERT_FALSE(name.empty());
    const float x = (name[0]->rect.x0 + name[0]->rect.x1) / 2, y = (name[0]->rect.y0 + name[0]->rect.y1) / 2;
    rig.h.click(x, y);
    rig.h.click(x, y);
    rig.frames(3);
    EXPECT_FALSE(rig.app.variables_window->rename_target);
}

// Extending a collection of a library file (published and added through the engine) selects the new
// collection of this file, with no search and no group left from the library's.
TEST(VariablesWindowDrawn, ExtendingSelectsTheNewCollection) {
    namespace fs = std::filesystem;
    const fs::path dir = fs::temp_directory_path() / ("pelto-vars-extend-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const fs::path file = dir / "kit.pelto";
    {
        AppState lib(app_state_new(testing::session_for(testing::PanelInputBuilder("Kit").build()),
                                   PlatformServices{}));
        ASSERT_TRUE(run_ui_command(lib, "variable.createCollection", parse(R"({"name": "Kit tokens"})")));
        ASSERT_TRUE(run_ui_command(lib, "variable.create", parse(R"({"collection": "Kit tokens", "name":
                                   "tone/ink", "type": "number", "value": 12})")));
        ASSERT_TRUE(run_ui_command(lib, "library.publish", json::Json::object()));
        const auto bytes = format::write_native_document(*lib.session.tabs[0].document, std::nullopt);
        ASSERT_TRUE(bytes);
        std::ofstream(file, std::ios::binary) << *bytes;
    }
    Rig rig;
    ASSERT_TRUE(run_ui_command(rig.app, "library.add", json::Json{{"path", file.string()}}));
    ASSERT_TRUE(rig.doc().libraries && rig.doc().libraries->enabled.size() == 1);
    rig.app.variables_window->source = rig.doc().libraries->enabled[0].id;
    rig.app.variables_window->search = "ink";
    rig.app.variables_window->group = "tone";
    rig.frames(2);
    ASSERT_TRUE(rig.shows("From the library \"Kit\": read-only"));
    rig.click_on("Extend collection");
    const model::Collection* made = nullptr;
    for (const model::Collection& c : rig.doc().variables.collections)
        if (c.extends) made = &c;
    ASSERT_TRUE(made);
    ASSERT_TRUE(rig.app.variables_window);
    EXPECT_FALSE(rig.app.variables_window->source);
    EXPECT_EQ(rig.app.variables_window->collection, made->id);
    EXPECT_EQ(rig.app.variables_window->search, "");
    EXPECT_FALSE(rig.app.variables_window->group);
    std::error_code ec;
    fs::remove_all(dir, ec);
}

// A variable made from "+ Create variable" takes the next free name of its kind and opens it for renaming.
TEST(VariablesWindowDrawn, ACreatedVariableOpensItsName) {
    Rig rig;
    rig.run("variable.createCollection", R"({"name": "Sizes"})");
    rig.run("variable.create", R"({"collection": "Sizes", "name": "Number", "type": "number", "value": 1})");
    rig.frames(2);
    const auto button = rig.texts("+ Create variable");
    ASSERT_FALSE(button.empty());
    const float below = button[0]->rect.y1;
    rig.click_on("+ Create variable");
    // The menu's entry opens under the button; the row named "Number" stands above it.
    const auto named = rig.texts("Number");
    std::size_t entry = named.size();
    for (std::size_t i = 0; i < named.size(); ++i)
        if (named[i]->rect.y0 > below && (entry == named.size() || named[i]->rect.y0 < named[entry]->rect.y0))
            entry = i;
    ASSERT_LT(entry, named.size());
    rig.click_on("Number", entry);
    const model::Variable* made = model::variable_by_id_or_name(rig.doc().variables, "Number 2");
    ASSERT_TRUE(made);
    EXPECT_EQ(made->resolved_type, model::VariableType::number);
    ASSERT_TRUE(rig.app.variables_window);
    EXPECT_EQ(rig.app.variables_window->rename_target, RenameTarget{RenameVariableTarget{made->id}});
}

// Escape, drawn through the dialog host: what stands above the window goes first (a rename field, a menu,
// the alias picker, the "Edit variable" window), one per press, then the window itself.
TEST(VariablesWindowDrawn, EscapeClosesWhatIsAboveFirstThenTheWindow) {
    enum class Above { details, rename, menu, picker };
    for (const Above above : {Above::details, Above::rename, Above::menu, Above::picker}) {
        SCOPED_TRACE(static_cast<int>(above));
        Rig rig;
        const std::string c = rig.run("variable.createCollection", R"({"name": "Brand"})");
        const std::string v = rig.run(
            "variable.create", R"({"collection": "Brand", "name": "space", "type": "number", "value": 4})");
        DialogHostContext ctx;
        const auto frames = [&](int n) {
            for (int i = 0; i < n; ++i)
                rig.h.frame([&](ui_support::Ui& ui) { dialog_host(rig.app, ui, ctx); });
        };
        if (above == Above::details) rig.app.variables_window->details_variable = v;
        if (above == Above::rename) begin_rename(*rig.app.variables_window, RenameCollectionTarget{c});
        frames(2);
        if (above == Above::menu) {
            const auto found = rig.texts("Export\u2026");
            ASSERT_FALSE(found.empty());
            rig.h.click((found[0]->rect.x0 + found[0]->rect.x1) / 2,
                        (found[0]->rect.y0 + found[0]->rect.y1) / 2);
            frames(3);
            ASSERT_TRUE(rig.shows("Variables JSON\u2026"));
        }
        if (above == Above::picker) {
            request_variable_alias_picker(rig.h.memory, v,
                                          rig.doc().variables.collections.front().modes.front().id,
                                          VariableTypeFilter::number, {100, 100});
            frames(2);
            ASSERT_TRUE(variable_picker_request_get(rig.h.memory));
        }
        if (above == Above::details) ASSERT_TRUE(rig.shows("Edit variable"));
        rig.h.key("Escape");
        frames(2);
        ASSERT_TRUE(rig.app.variables_window) << "the first press closes only what is above";
        EXPECT_TRUE(rig.shows("Local variables"));
        EXPECT_FALSE(rig.shows("Edit variable"));
        EXPECT_FALSE(rig.app.variables_window->details_variable);
        EXPECT_FALSE(rig.app.variables_window->rename_target);
        EXPECT_FALSE(rig.shows("Variables JSON\u2026"));
        EXPECT_FALSE(variable_picker_request_get(rig.h.memory));
        rig.h.key("Escape");
        frames(2);
        EXPECT_FALSE(rig.app.variables_window);
        EXPECT_FALSE(rig.shows("Local variables"));
    }
}

// An alias whose variable is gone reads "Missing variable";
// an alias to a live one names it.
TEST(VariablesWindowDrawn, AnAliasToAVanishedVariableReadsMissing) {
    Rig rig;
    rig.run("variable.createCollection", R"({"name": "Brand"})");
    const std::string base = rig.run(
        "variable.create", R"({"collection": "Brand", "name": "base", "type": "color", "value": "#FF0000"})");
    const std::string accent =
        rig.run("variable.create",
                R"({"collection": "Brand", "name": "accent", "type": "color", "value": "#00FF00"})");
    json::Json params = parse(R"({"value": {}})");
    params["variable"] = accent;
    params["value"]["alias"] = base;
    ASSERT_TRUE(engine::execute_command(rig.app.session, "variable.set", params));
    rig.frames(3);
    EXPECT_EQ(rig.texts("base").size(), 2u) << "its own row and the alias chip";
    EXPECT_FALSE(rig.shows("Missing variable"));
    model::Document& doc = engine::document_make_mut((*engine::current_tab(rig.app.session))->document);
    std::vector<model::Variable> vars = doc.variables.variables.to_vector();
    for (model::Variable& v : vars)
        for (auto& [mode, value] : v.values)
            if (auto* alias = std::get_if<model::AliasValue>(&value)) alias->value = "VariableID:404";
    doc.variables.variables = vars;
    rig.frames(3);
    EXPECT_TRUE(rig.shows("Missing variable"));
    EXPECT_EQ(rig.texts("base").size(), 1u);
}

}  // namespace
}  // namespace brendosta::ui
