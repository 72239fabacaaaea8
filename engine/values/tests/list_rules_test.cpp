/*
 * Checks small rules that filter or rewrite lists belonging to a document: layers with exports,
 * text layers, prototype flows, component and slot checks, option names and asset files. Most
 * tests build a fresh Doc, add layers to its page and pass their ids in, often with an id that
 * doesn't exist, to show that such ids are skipped.
 */
#include <unistd.h>

#include <fstream>

#include <gtest/gtest.h>

#include "engine/values/list_rules.h"
#include "model/tree.h"

namespace brendosta::engine {
namespace {

// The member order matters: page is made by adding to doc, so doc must be declared, and thus
// initialised, first.
struct Doc {
    model::Document doc = model::new_document("D");
    model::NodeId page = model::add_page(doc, "P");
    // Dereferences the result of add_new_node unchecked, so the parent must be one that can take
    // the layer.
    model::NodeId add(model::NodeId parent, model::NodeKind kind) {
        return *model::add_new_node(doc, parent, std::move(kind), "L", 0, 0, 10, 10);
    }
};

TEST(ListRules, LayersWithExports) {
    Doc d;
    const model::NodeId a = d.add(d.page, model::Frame{});
    const model::NodeId b = d.add(d.page, model::Frame{});
    model::node_mut(d.doc, d.page)->extras->exports.emplace_back();  // the page itself never counts
    // 999 names no node; it must be passed over without failing.
    const model::NodeId ids[] = {d.page, a, b, 999};
    EXPECT_TRUE(layers_with_exports(d.doc, ids).empty());
    model::node_mut(d.doc, b)->extras->exports.emplace_back();
    EXPECT_EQ(layers_with_exports(d.doc, ids), (std::vector<model::NodeId>{b}));
}

TEST(ListRules, TextLayersAndFlows) {
    Doc d;
    const model::NodeId t = d.add(d.page, model::Text{});
    const model::NodeId f = d.add(d.page, model::Frame{});
    const std::pair<model::NodeId, int> entries[] = {{f, 1}, {t, 2}, {77, 3}};
    // The callback tells the rule where an entry keeps its id. The frame and the unknown id 77
    // drop out, and the text entry survives whole, with its 2.
    auto kept = text_layers_only<std::pair<model::NodeId, int>>(d.doc, entries,
                                                                [](const auto& e) { return e.first; });
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(kept[0].second, 2);

    const model::Flow flows[] = {{"A", 5, "a"}, {"B", 6, "b"}};
    const std::pair<model::NodeId, model::NodeId> copies[] = {{6, 60}, {6, 61}};
    // Flow A's node 5 was not copied, so A is left out. Node 6 was copied twice, and the first
    // copy, 60, wins, giving one flow instead of two.
    EXPECT_EQ(flows_for_copy(flows, copies), (std::vector<model::Flow>{{"B", 60, "b"}}));
}

TEST(ListRules, ComponentRules) {
    Doc d;
    const model::NodeId set = d.add(d.page, model::ComponentSet{});
    const model::NodeId main = d.add(set, model::Component{});
    const model::NodeId loose = d.add(d.page, model::Component{});
    const model::NodeId inst = d.add(d.page, model::Instance{main, {}});
    const model::NodeId other = d.add(d.page, model::Instance{loose, {}});
    const model::NodeId a[] = {other, inst};
    // One match in the list is enough: inst points at main, which sits inside the set, while other
    // points at a component outside it.
    EXPECT_TRUE(instance_of_set_variant(d.doc, a, set));
    const model::NodeId b[] = {other};
    EXPECT_FALSE(instance_of_set_variant(d.doc, b, set));
    EXPECT_FALSE(instance_of_set_variant(d.doc, a, std::nullopt));

    (*model::node_mut(d.doc, main)->prop_refs)["slot"] = "Content";
    const model::NodeId layers[] = {main, loose};
    // The slot is held by main, so it is taken from loose's point of view, but main doesn't clash
    // with itself. Slot names are compared with case.
    EXPECT_TRUE(slot_taken_by_other(d.doc, layers, loose, "Content"));
    EXPECT_FALSE(slot_taken_by_other(d.doc, layers, main, "Content"));
    EXPECT_FALSE(slot_taken_by_other(d.doc, layers, loose, "content"));

    const std::vector<std::string> options = {"S", "M", "S"};
    // Both "S" entries are renamed and the order is kept; with no new name, the list comes back
    // unchanged.
    EXPECT_EQ(rename_option(options, "S", "XS"), (std::vector<std::string>{"XS", "M", "XS"}));
    EXPECT_EQ(rename_option(options, "S", std::nullopt), options);
    const std::vector<std::string> names = {"Self", "self", "SelfValue"};
    EXPECT_EQ(leptos_variant_names(names), (std::vector<std::string>{"SelfValue", "self", "SelfValue"}));
    const std::map<std::string, model::PropDef> defs = {{"Label", model::PropText{"x"}}};
    EXPECT_NE(definition_named(defs, "Label"), nullptr);
    EXPECT_EQ(definition_named(defs, "label"), nullptr);
}

TEST(ListRules, AssetFilesArePlainFilesOnly) {
    namespace fs = std::filesystem;
    // The process id keeps runs at the same time apart, and remove_all clears leftovers of an
    // earlier run that had the same id.
    const fs::path dir = fs::temp_directory_path() / ("pelto-assets-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir / "sub");
    std::ofstream(dir / "a.png") << "x";
    std::ofstream(dir / "b.txt") << "y";
    // The link leads to a plain file yet must be left out, so an entry is judged by itself and not
    // by its target.
    fs::create_symlink(dir / "a.png", dir / "link.png");
    std::vector<fs::directory_entry> entries = {fs::directory_entry(dir / "b.txt"),
                                                fs::directory_entry(dir / "sub"),
                                                fs::directory_entry(dir / "link.png"),
                                                fs::directory_entry(dir / "gone.png"),  // kind unreadable
                                                fs::directory_entry(dir / "a.png")};
    std::vector<fs::path> kept;
    for (const auto& e : asset_files(entries))
        kept.push_back(e.path().filename());
    // The kept entries stay in the order given, not sorted by name.
    EXPECT_EQ(kept, (std::vector<fs::path>{"b.txt", "a.png"}));
    // The checks above are EXPECT, not ASSERT, so a failed one still reaches this cleanup.
    fs::remove_all(dir);
}

}  // namespace
}  // namespace brendosta::engine
